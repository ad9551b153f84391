#pragma once
// What the tests of the vibrating-wire sensors page share: a logger as the worker leaves it after a settings read
// (device type, the lists as read and their working copies, the current record), the page set and the Sensors tab
// picked as a user would, and the page's short notices caught as they are shown.

#include "SensorTabTestSupport.h"

#include <string>
#include <utility>
#include <vector>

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

class SensorsPageTest : public sensor_tab_test::SensorTabTest<CDlgTabSensors> {
public:
    // The page of these tests, named in the fixture too: in a batch of test files compiled together, other suites'
    // namespaces name other pages "Page".
    using Page = CDlgTabSensors;

protected:
    using Base = sensor_tab_test::SensorTabTest<CDlgTabSensors>;

    // The logger of `type` with `sensors` (owned by the list as read; the working list gets copies), connected and
    // read, with its page set; then the Sensors tab is picked.
    void Connect(int type, std::vector<CSensorRecord*> sensors, int maxSensors = 10, bool pickTab = true)
    {
        if (!m_main)
            CreateMain();
        CLoggerRecord& r = L().m_CurrentRecord;
        r.LoggerModel = L"VQ3520";
        r.SerialNumber = L"26114";
        r.Firmware = 3.2f;
        r.MaxSensorNum = maxSensors;
        r.SensorMode = 1;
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
        Base::ConnectLogger(type, std::move(sensors), pageSet, pickTab);
    }

    // The page the Sensors tab shows, whichever family's it is; the helpers act on it.
    CWnd* Shown() override { return m_main->TabCtrl().GetTabPage(Page::kTabIndex); }
};

} // namespace sensors_test
