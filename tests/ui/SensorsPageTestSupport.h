#pragma once
// What the tests of the vibrating-wire sensors page share: a logger as the worker leaves it after a settings read
// (device type, the lists as read and their working copies, the current record), the page set and the Sensors tab
// picked as a user would, and the page's short notices caught as they are shown.

#include "ShellTestSupport.h"

#include <string>
#include <vector>

#include "controls/TimedMessageBoxDlg.h"
#include "ui/sensors/DlgTabSensors.h"

namespace sensors_test {

using Page = CDlgTabSensors;

inline CSensorRecord* VW(const wchar_t* label, float gaugeFactor = -0.0125f, int linked = -1)
{
    CSensorRecord* s = new CSensorRecord;
    s->SensorType = SENSOR_VW;
    s->SensorLabel = label;
    s->m_Calibration.LinearCal = gaugeFactor;
    s->m_Calibration.LinearZero = 8123.5f;
    s->m_Calibration.EnableEng = 1;
    s->m_Calibration.TempCal = 1.0f;
    s->m_Calibration.TempInitial = 21.5f;
    s->m_Calibration.EnableUnits = 1;
    s->m_Calibration.UnitsType = UNITS_PRESSURE;
    s->LinkedChannel = linked;
    s->m_Calibration.EnableTemp = linked >= 0;
    s->m_MonitorUnitsOn = 1;
    return s;
}

inline CSensorRecord* TH(const wchar_t* label, int thermType = 0)
{
    CSensorRecord* s = new CSensorRecord;
    s->SensorType = SENSOR_THERMISTOR;
    s->SensorLabel = label;
    s->ThermType = thermType;
    return s;
}

class SensorsPageTest : public shell_test::ShellTest {
public:
    // The page of these tests, named in the fixture too: in a batch of test files compiled together, other suites'
    // namespaces name other pages "Page".
    using Page = CDlgTabSensors;

protected:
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
    // read, with its page set; then the Sensors tab is picked.
    void Connect(int type, std::vector<CSensorRecord*> sensors, int maxSensors = 10, bool pickTab = true)
    {
        if (!m_main)
            CreateMain();
        CLogger& L = m_main->Logger();
        L.m_Serial.m_nDeviceType = type;
        L.m_Serial.m_bConnected = 1;
        CLoggerRecord& r = L.m_CurrentRecord;
        r.LoggerModel = L"VQ3520";
        r.SerialNumber = L"26114";
        r.Firmware = 3.2f;
        r.MaxSensorNum = maxSensors;
        r.SensorMode = 1;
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
        int pageSet = STATUS_PAGES_VQ3520;
        if (type == DEVICE_VQ3460)
            pageSet = STATUS_PAGES_VQ3460;
        else if (type == DEVICE_VQ3170B)
            pageSet = STATUS_PAGES_VQ3170B;
        else if (type == DEVICE_VQ3170)
            pageSet = STATUS_PAGES_VQ3170;
        else if (type == DEVICE_VQ5280)
            pageSet = STATUS_PAGES_VQ5280;
        else if (type == DEVICE_TILT_L || type == DEVICE_TILT_LOG)
            pageSet = STATUS_PAGES_TILT;
        else if (type == DEVICE_VQ3810) {
            pageSet = STATUS_PAGES_VQ3810;
            r.m_HasSkinnyIni = 1; // the marker file that gives the VQ3810 its "VWT" page
            r.MaxVWTHSensorNum = maxSensors;
        }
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
    // The page the Sensors tab shows, whichever family's it is; the helpers below act on it.
    CWnd* Shown() { return m_main->TabCtrl().GetTabPage(Page::kTabIndex); }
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
    CString Text(int id) { return platform::test::Text(Shown(), id); }
    BOOL Visible(int id)
    {
        CWnd* w = Shown()->GetDlgItem(id);
        return w && w->IsWindowVisible();
    }
    BOOL Checked(int id)
    {
        CButton* b = dynamic_cast<CButton*>(Shown()->GetDlgItem(id));
        return b && b->GetCheck() == BST_CHECKED;
    }
    std::vector<CString> Entries(int id)
    {
        std::vector<CString> out;
        CComboBox* c = dynamic_cast<CComboBox*>(Shown()->GetDlgItem(id));
        for (int i = 0; c && i < c->GetCount(); ++i) {
            CString t;
            c->GetLBText(i, t);
            out.push_back(t);
        }
        return out;
    }
    int Selection(int id)
    {
        CComboBox* c = dynamic_cast<CComboBox*>(Shown()->GetDlgItem(id));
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

} // namespace sensors_test
