#pragma once
// A logger stand-in whose parts a CConfigFile can be bound to (persistence tests and benchmarks). No test framework.

#include "model/LoggerRecord.h"
#include "model/SensorRecord.h"
#include "persist/ConfigFile.h"
#include "platform/Collections.h"

namespace persist_test {

typedef CTypedPtrArray<CPtrArray, CSensorRecord*> CSensorRecordListForTest;

// The parts of a logger that the configuration files read and write.
struct FakeLogger {
    CLoggerRecord rec;
    int deviceType = 0;
    int compPageLen = 518;
    CSensorRecordListForTest current, desired, currentBus, desiredBus;
    CIntervalEntry intervals[INTERVAL_TABLE_SIZE];
    int nodeIndex[256] = {};
    CStringArray busSerials, modbusAddresses;

    FakeLogger() { rec.m_CustomUnits.m_Label = L"mm"; }
    ~FakeLogger()
    {
        CSensorListRef(current).Clear();
        CSensorListRef(desired).Clear();
        CSensorListRef(currentBus).Clear();
        CSensorListRef(desiredBus).Clear();
    }

    CConfigLoggerView View()
    {
        CConfigLoggerView v;
        v.pCurrentRecord = &rec;
        v.getDeviceType = [this] { return deviceType; };
        v.getCompPageLen = [this] { return compPageLen; };
        v.setCompPageLen = [this](int n) { compPageLen = n; };
        v.currentSensors = CSensorListRef(current);
        v.desiredSensors = CSensorListRef(desired);
        v.currentBusSensors = CSensorListRef(currentBus);
        v.desiredBusSensors = CSensorListRef(desiredBus);
        v.pReadIntervals = intervals;
        v.nReadIntervals = INTERVAL_TABLE_SIZE;
        v.pBusNodeIndex = nodeIndex;
        v.nBusNodeIndex = 256;
        v.pBusNodeSerials = &busSerials;
        v.pModbusNodeAddresses = &modbusAddresses;
        return v;
    }
};

} // namespace persist_test
