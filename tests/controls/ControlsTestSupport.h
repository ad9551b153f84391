#pragma once
// What the tests of the common controls share: a module of test-only dialog templates (hosts for the controls), the
// test driver on the virtual clock, and pictures written into the build folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/MessageBox.h"
#include "platform/Clock.h"
#include "platform/Dialog.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"

namespace controls_test {

// A module handle of our own for the test templates; lookups fall back to the program's set for the real ones.
inline HINSTANCE TestModule(int n)
{
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x7A0000 + n * 0x100));
}

// Installs the script's resources as the set of test module n. Fails the test when the script does not parse.
inline void InstallTestResources(int n, const std::string& script)
{
    auto set = std::make_shared<platform::ResourceSet>();
    std::string error;
    ASSERT_TRUE(set->LoadScript(script, "test" + std::to_string(n) + ".rc", &error)) << error;
    platform::InstallResourceSet(TestModule(n), set);
}

// Creates a modeless dialog from a template of test module n, shown; the program's own set is the resource source
// again afterwards.
inline BOOL CreateFromTestModule(CDialog& dlg, int n, UINT nTemplate, CWnd* pParent = nullptr)
{
    AfxSetResourceHandle(TestModule(n));
    const BOOL bOk = dlg.Create(nTemplate, pParent);
    AfxSetResourceHandle(AfxGetInstanceHandle());
    if (bOk)
        dlg.ShowWindow(SW_SHOW);
    return bOk;
}

// The test driver for every test, on the virtual clock: the 3-second notices take exactly their time, at once.
class ControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::test::Install();
        platform::test::UseVirtualClock();
    }
    void TearDown() override
    {
        platform::test::Run(0);
        platform::test::Uninstall();
    }
    // Writes the window's picture as <name>.png into the working folder (the build folder of the tests).
    static void Picture(CWnd* pWnd, const char* name)
    {
        const std::string file = std::string(name) + ".png";
        EXPECT_TRUE(platform::test::GrabPngToFile(pWnd, std::wstring(file.begin(), file.end()).c_str()));
    }
};

} // namespace controls_test
