// CConfigFile::SetLogger: binds the file operations to the parts of a CLogger they read and write.

#include "persist/ConfigFile.h"

#include "logger/Logger.h"

namespace {

// The device type and the compressed page length live in the connection's CSerial.
void BindSerial(CLogger& l, CConfigLoggerView& v)
{
    v.getDeviceType = [&l] { return static_cast<int>(l.m_Serial.m_nDeviceType); };
    v.getCompPageLen = [&l] { return static_cast<int>(l.m_Serial.m_nCompPageLen); };
    v.setCompPageLen = [&l](int n) { l.m_Serial.m_nCompPageLen = n; };
}

void BindIntervals(CLogger& l, CConfigLoggerView& v)
{
    v.pReadIntervals = l.m_ReadIntervals.get();
    v.nReadIntervals = v.pReadIntervals ? INTERVAL_TABLE_SIZE : 0;
}

} // namespace

void CConfigFile::SetLogger(CLogger* pLogger)
{
    m_pLogger = pLogger;
    m_View = CConfigLoggerView();
    if (!pLogger)
        return;
    CLogger& l = *pLogger;
    m_View.pCurrentRecord = &l.m_CurrentRecord;
    BindSerial(l, m_View);
    m_View.currentSensors = CSensorListRef(l.m_CurrentSensors);
    m_View.desiredSensors = CSensorListRef(l.m_DesiredSensors);
    m_View.currentBusSensors = CSensorListRef(l.m_CurrentBusSensors);
    m_View.desiredBusSensors = CSensorListRef(l.m_DesiredBusSensors);
    BindIntervals(l, m_View);
    m_View.pBusNodeIndex = &l.m_BusNodeIndex[0];
    m_View.nBusNodeIndex = static_cast<int>(sizeof(l.m_BusNodeIndex) / sizeof(l.m_BusNodeIndex[0]));
    m_View.pBusNodeSerials = &l.m_BusNodeSerials;
    m_View.pModbusNodeAddresses = &l.m_ModbusNodeAddresses;
}
