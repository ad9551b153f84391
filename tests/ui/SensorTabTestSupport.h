#pragma once
// What the tests of every sensor page share: a logger as the worker leaves it after a settings read (device type,
// the lists as read and their working copies, the fields of the current record every family has), the family's page
// set and the Sensors tab picked as a user would, the page's controls read by id (for any page: PageControls), and
// its short notices caught as they are shown.

#include "ShellTestSupport.h"

#include <vector>

#include "controls/FileBrowseDlg.h"
#include "controls/FileSaveDlg.h"
#include "controls/TimedMessageBoxDlg.h"

namespace sensor_tab_test {

// A page's controls read by id; a missing control (or a null page) reads empty, hidden, disabled and unchecked.
struct PageControls {
    static CString TextOf(CWnd* page, int id) { return platform::test::Text(page, id); }
    static BOOL VisibleOf(CWnd* page, int id)
    {
        CWnd* w = page ? page->GetDlgItem(id) : nullptr;
        return w && w->IsWindowVisible();
    }
    static BOOL EnabledOf(CWnd* page, int id)
    {
        CWnd* w = page ? page->GetDlgItem(id) : nullptr;
        return w && w->IsWindowEnabled();
    }
    static BOOL CheckedOf(CWnd* page, int id)
    {
        CButton* b = page ? dynamic_cast<CButton*>(page->GetDlgItem(id)) : nullptr;
        return b && b->GetCheck() == BST_CHECKED;
    }
    static CComboBox* ComboOf(CWnd* page, int id)
    {
        return page ? dynamic_cast<CComboBox*>(page->GetDlgItem(id)) : nullptr;
    }
    static std::vector<CString> EntriesOf(CWnd* page, int id)
    {
        std::vector<CString> out;
        CComboBox* c = ComboOf(page, id);
        for (int i = 0; c && i < c->GetCount(); ++i) {
            CString t;
            c->GetLBText(i, t);
            out.push_back(t);
        }
        return out;
    }
    // The combo's selected item, -2 without the combo.
    static int SelectionOf(CWnd* page, int id)
    {
        CComboBox* c = ComboOf(page, id);
        return c ? c->GetCurSel() : -2;
    }
    // The text of the combo's selected item, empty without one.
    static CString SelectedOf(CWnd* page, int id)
    {
        CComboBox* c = ComboOf(page, id);
        CString t;
        if (c && c->GetCurSel() >= 0)
            c->GetLBText(c->GetCurSel(), t);
        return t;
    }
};

template <class PageT> class SensorTabTest : public shell_test::ShellTest, protected PageControls {
protected:
    using Page = PageT;

    void SetUp() override
    {
        ShellTest::SetUp();
        m_app->m_settings.DeviceID = 0; // nothing chosen: no connect at start-up
        MakeStartupFolders();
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
    // The page the helpers below act on: this fixture's page (null while the tab shows another family's).
    virtual CWnd* Shown() { return P(); }
    CLogger& L() { return m_main->Logger(); }
    CSensorRecordList& Working() { return L().m_DesiredSensors; }
    CSensorRecordList& AsRead() { return L().m_CurrentSensors; }

    // Forgets the notices caught so far and, when `one` is set, catches the next notice.
    void ListenForNotice(bool one = true)
    {
        m_notices.clear();
        if (one)
            CatchNotice();
    }
    // Chooses `command` in the popup menu of button `id`.
    BOOL Menu(int id, UINT command)
    {
        platform::test::AnswerNextMenu(command);
        return platform::test::Click(Shown(), id);
    }
    // Saves the shown page's list as `name` through its File popup and the save dialog (the outcome box answered).
    void SaveCfg(const wchar_t* name)
    {
        platform::test::OnNextModal([name](CWnd* pDlg) {
            platform::test::Type(pDlg, CFileSaveDlg::IDC_NAME, name);
            platform::test::Click(pDlg, IDOK);
        });
        platform::test::AnswerNextMessageBox(IDOK);
        ASSERT_TRUE(Menu(Page::IDC_FILE, Page::ID_SAVE_FILE));
    }
    // Loads `name` through the File popup and the browse dialog (the outcome box answered).
    void LoadCfg(const wchar_t* name)
    {
        platform::test::OnNextModal([name](CWnd* pDlg) {
            platform::test::Pick(pDlg, CFileBrowseDlg::IDC_FILE_LIST, name);
            platform::test::Click(pDlg, IDOK);
        });
        platform::test::AnswerNextMessageBox(IDOK);
        ASSERT_TRUE(Menu(Page::IDC_FILE, Page::ID_LOAD_FILE));
    }
    CString Text(int id) { return TextOf(Shown(), id); }
    BOOL Visible(int id) { return VisibleOf(Shown(), id); }
    BOOL Enabled(int id) { return EnabledOf(Shown(), id); }
    BOOL Checked(int id) { return CheckedOf(Shown(), id); }
    std::vector<CString> Entries(int id) { return EntriesOf(Shown(), id); }
    int Selection(int id) { return SelectionOf(Shown(), id); }
};

} // namespace sensor_tab_test
