#pragma once
// What the graph tests share: a memory context with a white bitmap to paint into, colour helpers, and pictures in
// the build folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "graph/QORGraph.h"
#include "persist/IniFile.h"
#include "platform/FileSystem.h"
#include "platform/Gdi.h"
#include "platform/Shell.h"
#include "platform/Resources.h"
#include "platform/TestDriver.h"
#include "platform/Window.h"

namespace graph_test {

/// A rectangle as text, for comparisons that print what they found.
inline std::string R(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

/// Shows the x axis as clock times over exactly first .. last (s), as the live graph window does.
inline void FixTimeAxis(CQORGraph& g, double first, double last)
{
    g.m_XAxis.Units.UnitsAuto = FALSE;
    g.m_XAxis.Units.UnitsFormat = 5;
    g.m_XAxis.AxisAutoScaleMin = g.m_XAxis.AxisAutoScaleMax = FALSE;
    g.m_XAxis.AxisMinimum = first;
    g.m_XAxis.AxisMaximum = last;
    g.m_XAxis.RangeSet = TRUE;
    g.m_XAxis.Center.CenterGraph = FALSE;
}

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
    /// The colour of a pixel (the clip region a paint left selected is removed first).
    COLORREF Pixel(int x, int y)
    {
        m_dc.SelectClipRgn(nullptr);
        return m_dc.GetPixel(x, y);
    }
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

/// A property file in the temporary folder, open and empty; removed again by the destructor.
class TempIni {
public:
    TempIni()
    {
        m_root = std::filesystem::temp_directory_path() /
                 ("graph_props_" + std::to_string(::getpid()) + "_" + std::to_string(++Counter()));
        std::filesystem::create_directories(m_root);
        platform::SetDeviceRootForTest(m_root.string());
        EXPECT_TRUE(ini.Open(L"\\props.ini", TRUE, FALSE));
    }
    ~TempIni()
    {
        ini.Close(FALSE);
        platform::SetDeviceRootForTest(std::string());
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    /// The value of a key as written, or "<missing>".
    CString Value(const wchar_t* sec, const wchar_t* key)
    {
        CString v;
        return ini.FindValue(sec, key, v) ? v : CString(L"<missing>");
    }
    CIniFile ini;

private:
    static int& Counter()
    {
        static int n = 0;
        return n;
    }
    std::filesystem::path m_root;
};

/// The taller screen with its resource library as the resource source, as the program runs on it; the program's own
/// resources again on destruction. ok() is false when the library is not beside the test.
class TallScreen {
public:
    TallScreen()
    {
        platform::SetScreenSize(480, 640);
        m_hLib = LoadLibrary(L"VQLoggerResDLL.dll");
        if (m_hLib)
            AfxSetResourceHandle(m_hLib);
    }
    ~TallScreen()
    {
        AfxSetResourceHandle(AfxGetInstanceHandle());
        platform::SetScreenSize(240, 320);
    }
    bool ok() const { return m_hLib != nullptr; }

private:
    HMODULE m_hLib = nullptr;
};

/// The test driver for every graph test, on the 240 x 320 screen unless a test picks the other.
class GraphTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::test::Install();
        platform::test::UseVirtualClock();
        platform::SetScreenSize(240, 320);
    }
    void TearDown() override
    {
        platform::test::Run(0);
        platform::test::Uninstall(); // the clock back to real
        platform::SetScreenSize(480, 640);
    }
    /// Runs body(screen width) on the 240 x 320 screen, then on the taller one with its resource library; skips the
    /// test when the library is not beside it.
    void OnBothScreens(const std::function<void(int screen)>& body)
    {
        for (int screen : {240, 480}) {
            std::unique_ptr<TallScreen> tall;
            if (screen == 480) {
                tall = std::make_unique<TallScreen>();
                if (!tall->ok())
                    GTEST_SKIP() << "the resource library is not beside the test";
            }
            body(screen);
        }
    }
};

} // namespace graph_test
