#pragma once
// What the tests of the linear-potentiometer and strain sensor pages share: a logger as the worker leaves it after a
// settings read (device type, hardware variant, the lists as read and their working copies, the current record), the
// family's page set and the Sensors tab picked as a user would, the page's short notices caught as they are shown,
// and the File menu's save and load scripted through their dialogs.

#include "SensorTabTestSupport.h"

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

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

template <class PageT> class LinearPageTest : public sensor_tab_test::SensorTabTest<PageT> {
protected:
    using Base = sensor_tab_test::SensorTabTest<PageT>;
    using Page = PageT;
    using Base::L;
    using Base::Menu;
    using Base::P;
    using Base::Text;
    using Base::Working;

    // The logger of `type` (variant 2 on a VQ3520B: the VQ3930) with `sensors` (owned by the list as read; the
    // working list gets copies), connected and read, with its page set; then the Sensors tab is picked.
    void Connect(int type, std::vector<CSensorRecord*> sensors, int variant = 0, bool pickTab = true)
    {
        if (!this->m_main)
            this->CreateMain();
        CLoggerRecord& r = L().m_CurrentRecord;
        r.m_Variant = (signed char)variant;
        r.SerialNumber = L"41177";
        r.Firmware = 3.1f;
        r.MaxSensorNum = 18;
        r.SGtype = 4;
        r.m_ZelkSettings.GraphYAxisAbsMaxZELK = 300.0f;
        r.m_ZelkSettings.GraphYAxisAbsMinZELK = 10.0f;
        r.m_ZelkSettings.GraphYAxisMaxZELK = 250.0f;
        r.m_ZelkSettings.GraphYAxisMinZELK = 20.0f;
        int pageSet = STATUS_PAGES_VQ3520;
        if (type == DEVICE_ZELK_G || type == DEVICE_ZELK_C)
            pageSet = STATUS_PAGES_ZELK;
        else if (type == DEVICE_VQ3740)
            pageSet = STATUS_PAGES_VQ3740;
        this->ConnectLogger(type, std::move(sensors), pageSet, pickTab);
    }

    CCalibrationRecord& Cal(int i) { return Working()[i]->m_Calibration; }
    double Number(int id) { return _wtof(Text(id)); }
    BOOL Type(int id, const wchar_t* text) { return platform::test::Type(P(), id, text); }
    BOOL Click(int id) { return platform::test::Click(P(), id); }
    BOOL Pick(int id, int item) { return platform::test::Pick(P(), id, item); }
    void ClickApply()
    {
        platform::test::ClearMessageBoxes();
        ASSERT_TRUE(Click(Page::IDC_APPLY));
    }
    // File menu: save under name, answering the result message.
    void Save(const wchar_t* name) { this->SaveCfg(name); }
    // File menu: load the file name from the list, answering the result message.
    void Load(const wchar_t* name)
    {
        platform::test::ClearMessageBoxes();
        this->LoadCfg(name);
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
};

} // namespace linear_test
