#pragma once
// What the Logging tab's tests share: a logger as the worker leaves it after a settings read (device type, current
// record, the interval tables), the page set built and the Logging tab picked as a user would, and the short notices
// and modal dialogs caught as they are shown.

#include "ShellTestSupport.h"

#include <string>
#include <vector>

#include "controls/TimedMessageBoxDlg.h"
#include "ui/tools/DlgTabLogging.h"

namespace logging_test {

using Page = CDlgTabLogging;

class LoggingTest : public shell_test::ShellTest {
public:
    // The page of these tests, named in the fixture too: in a batch of test files compiled together, other suites'
    // namespaces name other pages "Page".
    using Page = CDlgTabLogging;

protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_app->m_settings.DeviceID = 0; // nothing chosen: no connect at start-up
        MakeStartupFolders(false);
    }

    // The logger of `type`, connected and read, with a fixed interval of h:m:s; then the Logging tab is picked.
    void Connect(int type, int h = 0, int m = 15, int s = 0, bool pick = true)
    {
        if (!m_main)
            CreateMain();
        CLogger& L = m_main->Logger();
        L.m_Serial.m_nDeviceType = type;
        L.m_Serial.m_bConnected = 1;
        CLoggerRecord& r = L.m_CurrentRecord;
        r.LoggerModel = L"VQ3520";
        r.SerialNumber = L"26114";
        r.LoggerLabel = L"North abutment";
        r.Firmware = 3.2f;
        r.m_strRestartCmd = L"RL 0";
        r.m_SettingsValid = 1;
        r.ScanTimeMin = 4200;      // 5 s
        r.ScanTimeWarning = 11000; // 11 s
        r.FlashPageNum = 8192;
        r.m_nMemoryStartPage = 12;
        r.RecordsPerPage = 4;
        SetFixed(h, m, s);
        m_app->m_bDataDownloaded = TRUE;
        int pageSet = STATUS_PAGES_VQ3520;
        if (type == DEVICE_VQ3460)
            pageSet = STATUS_PAGES_VQ3460;
        else if (type == DEVICE_ZELK_G || type == DEVICE_ZELK_C)
            pageSet = STATUS_PAGES_ZELK;
        else if (type == DEVICE_VQ3690)
            pageSet = STATUS_PAGES_VQ3690;
        else if (type == DEVICE_VQ3170)
            pageSet = STATUS_PAGES_VQ3170;
        Status(STATUS_CONNECTED, CONNECTED_LOGGER);
        Status(pageSet, 0);
        Status(STATUS_SETTINGS, SETTINGS_FROM_LOGGER);
        r.m_bLoggerReady = 1;
        r.TimeStart = CTime(2026, 12, 1, 7, 5, 0);
        r.m_LoggerTime = CTime(2026, 12, 17, 10, 0, 0);
        r.m_ReadTime = CTime::GetCurrentTime();
        platform::test::Run(0);
        if (pick)
            PickLogging();
    }
    void SetFixed(int h, int m, int s)
    {
        for (CIntervalEntry* e : {&L().m_ReadIntervals[0], &L().m_DesiredIntervals[0]}) {
            e->IntervalStructH = (signed char)h;
            e->IntervalStructM = (signed char)m;
            e->IntervalStructS = (signed char)s;
            e->IntervalStructIter = 0;
        }
    }
    void PickLogging() { ASSERT_TRUE(platform::test::PickTab(m_main.get(), CDlgMain::IDC_TAB, Page::kTabIndex)); }
    void PickStatus() { ASSERT_TRUE(platform::test::PickTab(m_main.get(), CDlgMain::IDC_TAB, 0)); }

    Page* P() { return dynamic_cast<Page*>(m_main->TabCtrl().GetTabPage(Page::kTabIndex)); }
    CLogger& L() { return m_main->Logger(); }
    CLoggerRecord& Cur() { return L().m_CurrentRecord; }

    CString Text(int id) { return platform::test::Text(P(), id); }
    BOOL Enabled(int id)
    {
        CWnd* w = P()->GetDlgItem(id);
        return w && w->IsWindowEnabled();
    }
    BOOL Visible(CWnd* parent, int id)
    {
        CWnd* w = parent->GetDlgItem(id);
        return w && w->IsWindowVisible();
    }
    BOOL Checked(CWnd* parent, int id)
    {
        CButton* b = dynamic_cast<CButton*>(parent->GetDlgItem(id));
        return b && b->GetCheck() == BST_CHECKED;
    }
    void TypeInterval(const wchar_t* h, const wchar_t* m, const wchar_t* s)
    {
        platform::test::Type(P(), Page::IDC_HOURS, h);
        platform::test::Type(P(), Page::IDC_MINUTES, m);
        platform::test::Type(P(), Page::IDC_SECONDS, s);
    }
    void Click(int id)
    {
        platform::test::ClearMessageBoxes();
        ASSERT_TRUE(platform::test::Click(P(), id));
    }
};

} // namespace logging_test
