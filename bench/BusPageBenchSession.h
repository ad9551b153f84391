#pragma once
// What the bus sensors page benchmarks share: the page benchmarks' main dialog with a VQ3690 that no worker serves
// (the mailbox takes requests nobody answers), its bus lists filled by the benchmark, and the bus tab picked.

#include <functional>

#include "PageBenchSession.h"
#include "ui/sensors/DlgTabSensorsBus.h"

namespace bus_bench {

// A bus entry as the readers would make it.
inline CSensorRecord* Entry(int kind, int serial, int entries, const wchar_t* label)
{
    auto* s = new CSensorRecord;
    s->SensorType = kind;
    s->SensorSerial = serial;
    s->NodeSensorNum = entries;
    s->SensorLabel = label;
    s->m_Calibration.EnableEng = kind != SENSOR_BUS_TILT_TEMP;
    s->m_Calibration.UnitsType = UNITS_DISTANCE;
    s->ReadingDelay = 20;
    return s;
}

// fill(add) adds the entries (add puts one into both lists); the node table is filled from the heads.
struct Session : bench::PageBenchSession {
    CDlgTabSensorsBus* page = nullptr;
    int nodes = 0;

    using Add = std::function<void(CSensorRecord*)>;
    explicit Session(const std::function<void(Add)>& fill, int maxSensors, int maxNodes = 0)
    {
        CLogger& L = Logger();
        L.m_Serial.m_nDeviceType = DEVICE_VQ3690;
        CLoggerRecord& r = L.m_CurrentRecord;
        r.Firmware = 3.4f;
        r.MaxSensorNum = maxSensors;
        r.VQBusNodeNumMax = static_cast<BYTE>(maxNodes);
        r.m_CustomUnits.m_Label = L"unsup";
        fill([&](CSensorRecord* s) {
            if (IsBusNodeOpener(s->SensorType))
                L.m_BusNodeIndex[nodes++] = (int)L.m_DesiredBusSensors.GetSize();
            L.m_CurrentBusSensors.Add(s);
            L.m_DesiredBusSensors.Add(new CSensorRecord(*s));
        });
        r.m_BusNodeCount = nodes;
        r.SensorNumIPI = (int)L.m_DesiredBusSensors.GetSize();
        r.SensorNum = r.SensorNumIPI;
        r.m_bLoggerReady = 1;
        Connect(STATUS_PAGES_VQ3690);
        PickTab(bench::kSensorsTab);
        page = Page<CDlgTabSensorsBus>();
    }
};

} // namespace bus_bench
