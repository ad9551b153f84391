#pragma once
// Shared by the window platform's tests: a small resource script with the templates the tests use, and a fixture
// that installs it with the test driver and a fast clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/Dialog.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"

namespace uitest {

enum : UINT {
    IDD_FORM = 200,
    IDD_PAGE = 201,
    IDD_NOTICE = 202,
    IDD_CONTROLS = 203,
    IDC_NAME = 1001,
    IDC_COUNT = 1002,
    IDC_GAIN = 1003,
    IDC_ENABLE = 1004,
    IDC_MODE_A = 1005,
    IDC_MODE_B = 1006,
    IDC_MODE_C = 1007,
    IDC_UNITS = 1008,
    IDC_LABEL = 1009,
    IDC_APPLY = 1010,
    IDC_LIST = 1011,
    IDC_TABS = 1012,
    IDC_PROGRESS = 1013,
    IDC_SPIN = 1014,
    IDC_SPIN_EDIT = 1015,
    IDC_ENTRIES = 1016,
    IDC_SLIDER = 1017,
    IDS_TITLE = 104,
    IDM_OPTIONS = 300,
    IDM_WIRELESS = 301,
    IDM_ADVANCED = 302,
};

inline const char* kScript = R"rc(
// The window platform's test resources.
#define IDD_FORM 200
#define IDC_NAME 1001
#define IDC_COUNT 1002

IDD_FORM DIALOG 0, 0, 160, 120
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Form"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT "Name:", -1, 4, 6, 40, 8
    EDITTEXT IDC_NAME, 48, 4, 100, 12, ES_AUTOHSCROLL
    EDITTEXT IDC_COUNT, 48, 20, 40, 12, ES_NUMBER
    EDITTEXT 1003, 48, 36, 40, 12
    AUTOCHECKBOX "Enable", 1004, 4, 52, 60, 10
    AUTORADIOBUTTON "A", 1005, 4, 66, 20, 10, WS_GROUP
    AUTORADIOBUTTON "B", 1006, 28, 66, 20, 10
    AUTORADIOBUTTON "C", 1007, 52, 66, 20, 10
    COMBOBOX 1008, 80, 66, 70, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP
    CTEXT "Status", 1009, 4, 82, 150, 8, SS_NOTIFY
    DEFPUSHBUTTON "OK", IDOK, 20, 100, 50, 14
    PUSHBUTTON "Cancel", IDCANCEL, 90, 100, 50, 14
END

201 DIALOG 0, 0, 152, 150
STYLE WS_CHILD | DS_CONTROL
FONT 8, "MS Sans Serif"
BEGIN
    PUSHBUTTON "Apply", 1010, 4, 4, 50, 14
    EDITTEXT 1001, 4, 24, 60, 12
END

202 DIALOG 0, 0, 135, 60
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Message"
FONT 8, "MS Sans Serif"
BEGIN
    CTEXT "Line 1\nLine 2", 1051, 7, 4, 121, 33
    PUSHBUTTON "Cancel", IDCANCEL, 44, 43, 50, 14
END

203 DIALOG 0, 0, 160, 200
STYLE WS_POPUP | WS_CAPTION
CAPTION "Controls"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL "", 1011, "SysListView32", LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP, 4, 4, 150, 60
    CONTROL "", 1012, "SysTabControl32", TCS_BOTTOM, 4, 68, 150, 40
    CONTROL "", 1013, "msctls_progress32", WS_BORDER, 4, 112, 150, 10
    EDITTEXT 1015, 4, 126, 40, 12, ES_NUMBER
    CONTROL "", 1014, "msctls_updown32", UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 44, 126, 10, 12
    LISTBOX 1016, 60, 126, 90, 40, LBS_NOTIFY | WS_VSCROLL
    CONTROL "", 1017, "msctls_trackbar32", TBS_HORZ | WS_TABSTOP, 4, 170, 150, 14
END

STRINGTABLE
BEGIN
    104 "Operation in Progress, Please Wait..."
END

300 MENU
BEGIN
    POPUP "Options"
    BEGIN
        MENUITEM "Wireless...", 301
        MENUITEM SEPARATOR
        MENUITEM "Advanced", 302, GRAYED
    END
END
)rc";

// Installs the script as the program's resources (once) and the test driver, on the virtual clock. Tests whose
// real threads must run call UseScaledClock() first.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool loaded = false;
        if (!loaded) {
            auto set = std::make_shared<platform::ResourceSet>();
            std::string err;
            ASSERT_TRUE(set->LoadScript(kScript, "test.rc", &err)) << err;
            platform::InstallResourceSet(AfxGetInstanceHandle(), set);
            loaded = true;
        }
        platform::SetScreenSize(480, 640);
        platform::test::Install();
        platform::test::UseVirtualClock();
    }
    void TearDown() override
    {
        platform::PumpMessages(0);
        platform::test::Uninstall();
        platform::SetClockScale(1);
    }
    // For a test with a second thread: the scaled clock (50 times faster), which runs while the other thread works.
    // Such a test waits for a condition within kThreadWaitMs, a bound no loaded machine reaches (12 s of real time).
    static void UseScaledClock()
    {
        platform::test::UseVirtualClock(false);
        platform::SetClockScale(50);
    }
    static constexpr DWORD kThreadWaitMs = 600000;
};

} // namespace uitest
