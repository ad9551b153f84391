#pragma once
// What the tests of every sensor page share: a logger as the worker leaves it after a settings read (device type,
// the lists as read and their working copies, the fields of the current record every family has), the family's page
// set and the Sensors tab picked as a user would, the page's controls read by id, and its short notices caught as
// they are shown.

#include "ShellTestSupport.h"

#include <vector>

#include "controls/TimedMessageBoxDlg.h"

namespace sensor_tab_test {

template <class PageT> class SensorTabTest : public shell_test::ShellTest {
protected:
    using Page = PageT;

    void SetUp() override
    {
        ShellTest::SetUp();
        m_app->m_settings.DeviceID = 0; // nothing chosen: no connect at start-up
        // The folders the program makes at start-up.
        for (const wchar_t* folder :
             {L"\\My Documents", L"\\My Documents\\Morvane", L"\\My Documents\\Morvane\\CfgFiles"})
            CreateDirectory(folder, nullptr);
    }

    // The logger of `type` with `sensors` (owned by the list as read; the working list gets copies), connected and
    // read with page set `pageSet`; then the Sensors tab is picked. The caller sets the record's family fields first.
    void ConnectLogger(int type, std::vector<CSensorRecord*> sensors, int pageSet, bool pickTab)
    {
        if (!m_main)
            CreateMain();
        CLogger& L = m_main->Logger();
        L.m_Serial.m_nDeviceType = type;
        L.m_Serial.m_bConnected = 1;
        CLoggerRecord& r = L.m_CurrentRecord;
        r.m_CustomUnits.m_Label = L"unsup";
        r.m_LastUpdateDate2 = 850000000; // 2026/12/07 ...
        r.m_strRestartCmd = L"RL 0";
        r.m_SettingsValid = 1;
        for (int i = 0; i < (int)sensors.size(); ++i) {
            sensors[i]->SensorNumber = i;
            L.m_CurrentSensors.Add(sensors[i]);
            L.m_DesiredSensors.Add(new CSensorRecord(*sensors[i]));
        }
        r.SensorNum = (int)sensors.size();
        L.m_DesiredIntervals[0].IntervalStructM = 15;
        L.m_ReadIntervals[0].IntervalStructM = 15;
        m_app->m_bDataDownloaded = TRUE;
        Status(STATUS_CONNECTED, CONNECTED_LOGGER);
        Status(pageSet, 0);
        Status(STATUS_SETTINGS, SETTINGS_FROM_LOGGER);
        platform::test::Run(0);
        if (pickTab)
            PickSensors();
    }
    void PickSensors() { ASSERT_TRUE(platform::test::PickTab(m_main.get(), CDlgMain::IDC_TAB, Page::kTabIndex)); }
    void PickStatus() { ASSERT_TRUE(platform::test::PickTab(m_main.get(), CDlgMain::IDC_TAB, 0)); }

    Page* P() { return dynamic_cast<Page*>(m_main->TabCtrl().GetTabPage(Page::kTabIndex)); }
    CLogger& L() { return m_main->Logger(); }
    CSensorRecordList& Working() { return L().m_DesiredSensors; }
    CSensorRecordList& AsRead() { return L().m_CurrentSensors; }

    // Catches the page's next short notice (it closes at once).
    void CatchNotice()
    {
        platform::test::OnNextModal([this](CWnd* pDlg) {
            m_notices.push_back(platform::test::Text(pDlg, CTimedMessageBoxDlg::IDC_MESSAGE));
            platform::test::Click(pDlg, IDCANCEL);
        });
    }
    // Chooses `command` in the popup menu of button `id`.
    BOOL Menu(int id, UINT command)
    {
        platform::test::AnswerNextMenu(command);
        return platform::test::Click(P(), id);
    }
    CString Text(int id) { return platform::test::Text(P(), id); }
    BOOL Visible(int id)
    {
        CWnd* w = P()->GetDlgItem(id);
        return w && w->IsWindowVisible();
    }
    BOOL Enabled(int id)
    {
        CWnd* w = P()->GetDlgItem(id);
        return w && w->IsWindowEnabled();
    }
    BOOL Checked(int id) { return P()->IsDlgButtonChecked(id) == BST_CHECKED; }
    std::vector<CString> Entries(int id)
    {
        std::vector<CString> out;
        CComboBox* c = dynamic_cast<CComboBox*>(P()->GetDlgItem(id));
        for (int i = 0; c && i < c->GetCount(); ++i) {
            CString t;
            c->GetLBText(i, t);
            out.push_back(t);
        }
        return out;
    }
    int Selection(int id)
    {
        CComboBox* c = dynamic_cast<CComboBox*>(P()->GetDlgItem(id));
        return c ? c->GetCurSel() : -2;
    }
    std::vector<CString> BoxTexts()
    {
        std::vector<CString> out;
        for (const auto& b : platform::test::MessageBoxes())
            out.push_back(b.text);
        return out;
    }

    std::vector<CString> m_notices;
};

} // namespace sensor_tab_test
