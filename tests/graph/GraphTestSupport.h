#pragma once
// What the graph tests share: a memory context with a white bitmap to paint into, colour helpers, and pictures in
// the build folder.

#include <gtest/gtest.h>

#include <string>

#include "graph/QORGraph.h"
#include "platform/Gdi.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"

namespace graph_test {

/// A memory context holding a white bitmap of the given size.
class Canvas {
public:
    Canvas(int cx, int cy)
    {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateCompatibleBitmap(&m_dc, cx, cy);
        m_pOld = m_dc.SelectObject(&m_bitmap);
        m_dc.FillSolidRect(0, 0, cx, cy, 0xFFFFFF);
    }
    ~Canvas()
    {
        m_dc.SelectClipRgn(nullptr);
        m_dc.SelectObject(m_pOld);
    }
    CDC* dc() { return &m_dc; }
    /// A fresh context of a window has no clip region; the graph's paints leave theirs selected.
    void ResetClip() { m_dc.SelectClipRgn(nullptr); }
    COLORREF Pixel(int x, int y) const { return m_dc.GetPixel(x, y); }
    /// Writes the picture as <name>.png into the working folder.
    void Save(const char* name)
    {
        const std::string file = std::string(name) + ".png";
        EXPECT_TRUE(platform::SaveDCImage(&m_dc, std::wstring(file.begin(), file.end()).c_str()));
    }

private:
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_pOld = nullptr;
};

/// The test driver for every graph test, on the 240 x 320 screen unless a test picks the other.
class GraphTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::test::Install();
        platform::SetScreenSize(240, 320);
    }
    void TearDown() override
    {
        platform::test::Run(0);
        platform::SetScreenSize(480, 640);
    }
};

} // namespace graph_test
