#pragma once
// What the tests of the linear-potentiometer and strain sensor pages share: a logger as the worker leaves it after a
// settings read (device type, hardware variant, the lists as read and their working copies, the current record), the
// family's page set and the Sensors tab picked as a user would, the page's short notices caught as they are shown,
// and the File menu's save and load scripted through their dialogs.

#include "ShellTestSupport.h"

#include <fstream>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

#include "controls/FileBrowseDlg.h"
#include "controls/FileSaveDlg.h"
#include "controls/TimedMessageBoxDlg.h"
#include "ui/sensors/DlgTabSensorsStrain.h"
#include "ui/sensors/DlgTabSensorsZELK.h"

namespace linear_test {

// A channel of `kind` with its reading range and line.
inline CSensorRecord* Channel(int kind, const wchar_t* label, float lowR, float highR, float lowE, float highE,
                              int unitsType = UNITS_DISTANCE)
{
    CSensorRecord* s = new CSensorRecord;
    s->SensorType = kind;
    s->SensorLabel = label;
    CCalibrationRecord& c = s->m_Calibration;
    c.LowerReading = lowR;
    c.UpperReading = highR;
    c.LowerEngUnits = lowE;
    c.UpperEngUnits = highE;
    c.LinearCal = (highE - lowE) / (highR - lowR);
    c.LinearZero = (lowE * highR - highE * lowR) / (highR - lowR);
    c.PolyConversion = 1;
    c.EnableEng = 1;
    c.EnableUnits = 1;
    c.UnitsType = unitsType;
    return s;
}
inline CSensorRecord* Pot(const wchar_t* label, float lowR = 0.5f, float highR = 4.5f, float lowE = 0.0f,
                          float highE = 100.0f)
{
    return Channel(SENSOR_LP_ZELK, label, lowR, highR, lowE, highE);
}
inline CSensorRecord* Pot3930(const wchar_t* label, float lowE = 0.0f, float highE = 250.0f)
{
    return Channel(SENSOR_LP_VQ3930, label, 0.0f, 100.0f, lowE, highE);
}
inline CSensorRecord* Gauge(const wchar_t* label, float lowR = 0.0f, float highR = 2.5f, float lowE = 0.0f,
                            float highE = 1000.0f)
{
    return Channel(SENSOR_STRAIN, label, lowR, highR, lowE, highE, UNITS_STRAIN);
}

template <class PageT> class LinearPageTest : public shell_test::ShellTest {
protected:
    using Page = PageT;

    void SetUp() override
    {
        ShellTest::SetUp();
        m_app->m_settings.DeviceID = 0; // nothing chosen: no connect at start-up
        for (const wchar_t* folder :
             {L"\\My Documents", L"\\My Documents\\Morvane", L"\\My Documents\\Morvane\\CfgFiles"})
            CreateDirectory(folder, nullptr);
    }

    // The logger of `type` (variant 2 on a VQ3520B: the VQ3930) with `sensors` (owned by the list as read; the
    // working list gets copies), connected and read, with its page set; then the Sensors tab is picked.
    void Connect(int type, std::vector<CSensorRecord*> sensors, int variant = 0, bool pickTab = true)
    {
        if (!m_main)
            CreateMain();
        CLogger& L = m_main->Logger();
        L.m_Serial.m_nDeviceType = type;
        L.m_Serial.m_bConnected = 1;
        CLoggerRecord& r = L.m_CurrentRecord;
        r.m_Variant = (signed char)variant;
        r.SerialNumber = L"41177";
        r.Firmware = 3.1f;
        r.MaxSensorNum = 18;
        r.SGtype = 4;
        r.m_CustomUnits.m_Label = L"unsup";
        r.m_LastUpdateDate2 = 850000000; // 2026/12/07 ...
        r.m_strRestartCmd = L"RL 0";
        r.m_SettingsValid = 1;
        r.m_ZelkSettings.GraphYAxisAbsMaxZELK = 300.0f;
        r.m_ZelkSettings.GraphYAxisAbsMinZELK = 10.0f;
        r.m_ZelkSettings.GraphYAxisMaxZELK = 250.0f;
        r.m_ZelkSettings.GraphYAxisMinZELK = 20.0f;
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
        if (type == DEVICE_ZELK_G || type == DEVICE_ZELK_C)
            pageSet = STATUS_PAGES_ZELK;
        else if (type == DEVICE_VQ3740)
            pageSet = STATUS_PAGES_VQ3740;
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
    CCalibrationRecord& Cal(int i) { return Working()[i]->m_Calibration; }

    // Catches the page's next short notice (it closes at once).
    void CatchNotice()
    {
        platform::test::OnNextModal([this](CWnd* pDlg) {
            m_notices.push_back(platform::test::Text(pDlg, CTimedMessageBoxDlg::IDC_MESSAGE));
            platform::test::Click(pDlg, IDCANCEL);
        });
    }
    BOOL Menu(int id, UINT command)
    {
        platform::test::AnswerNextMenu(command);
        return platform::test::Click(P(), id);
    }
    BOOL Type(int id, const wchar_t* text) { return platform::test::Type(P(), id, text); }
    BOOL Click(int id) { return platform::test::Click(P(), id); }
    BOOL Pick(int id, int item) { return platform::test::Pick(P(), id, item); }
    CString Text(int id) { return platform::test::Text(P(), id); }
    double Number(int id) { return _wtof(Text(id)); }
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
    std::vector<CString> BoxTexts()
    {
        std::vector<CString> out;
        for (const auto& b : platform::test::MessageBoxes())
            out.push_back(b.text);
        return out;
    }
    void ClickApply()
    {
        platform::test::ClearMessageBoxes();
        ASSERT_TRUE(Click(Page::IDC_APPLY));
    }
    // File menu: save under name, answering the result message.
    void Save(const wchar_t* name)
    {
        platform::test::OnNextModal([name](CWnd* pDlg) {
            platform::test::Type(pDlg, CFileSaveDlg::IDC_NAME, name);
            platform::test::Click(pDlg, IDOK);
        });
        AnswerNextMessageBox(IDOK);
        ASSERT_TRUE(Menu(Page::IDC_FILE, Page::ID_SAVE_FILE));
    }
    // File menu: load the file name from the list, answering the result message.
    void Load(const wchar_t* name)
    {
        platform::test::ClearMessageBoxes();
        platform::test::OnNextModal([name](CWnd* pDlg) {
            platform::test::Pick(pDlg, CFileBrowseDlg::IDC_FILE_LIST, name);
            platform::test::Click(pDlg, IDOK);
        });
        AnswerNextMessageBox(IDOK);
        ASSERT_TRUE(Menu(Page::IDC_FILE, Page::ID_LOAD_FILE));
    }
    static void AnswerNextMessageBox(int answer) { platform::test::AnswerNextMessageBox(answer); }
    // Writes a .cfg file of `count` sensor sections of `kind` into the configuration folder.
    static void WriteConfig(const wchar_t* name, int deviceId, int count, int kind)
    {
        const std::wstring path = std::wstring(L"\\My Documents\\Morvane\\CfgFiles\\") + name + L".cfg";
        // The handheld's files end their lines with CR LF.
        std::string text = "[QOR Morvane Configuration File]\r\nDeviceID=" + std::to_string(deviceId) +
                           "\r\nSensorNumber=" + std::to_string(count) + "\r\n";
        for (int i = 0; i < count; ++i)
            text += "[Sensor Info " + std::to_string(i) + "]\r\nSensorType=" + std::to_string(kind) +
                    "\r\nSensorLabel=F" + std::to_string(i + 1) + "\r\nLinearCal=2.5\r\nEnableEng=1\r\n";
        std::ofstream out(platform::ToLinuxPath(path.c_str()));
        out << text;
    }

    std::vector<CString> m_notices;
};

} // namespace linear_test
