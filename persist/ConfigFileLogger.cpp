// CConfigFile::SetLogger: binds the file operations to the parts of a CLogger they read and write.

#include "persist/ConfigFile.h"

#if __has_include("logger/Logger.h")
#include "logger/Logger.h"
// Without the logger header this stays undefined, the binding helpers drop out, and SetLogger just
// stores the pointer beside an empty view.
#define MORVANE_HAVE_LOGGER 1
#endif

#ifdef MORVANE_HAVE_LOGGER
namespace {

// The device type and the compressed page length live in the connection's CSerial (or, while the CLogger has none
// yet, in its own stand-in member).
template <class L> void BindSerial(L& l, CConfigLoggerView& v)
{
    // The test works because l is a template parameter type: a branch naming a member that is
    // absent is discarded instead of failing to compile. With neither member, the getter stays
    // unset.
    if constexpr (requires { l.m_Serial.m_nDeviceType; }) {
        v.getDeviceType = [&l] { return static_cast<int>(l.m_Serial.m_nDeviceType); };
    } else if constexpr (requires { l.m_nDeviceType; }) {
        v.getDeviceType = [&l] { return static_cast<int>(l.m_nDeviceType); };
    }
    if constexpr (requires { l.m_Serial.m_nCompPageLen; }) {
        v.getCompPageLen = [&l] { return static_cast<int>(l.m_Serial.m_nCompPageLen); };
        // The lambdas hold l by reference and read or write it at call time, so the logger must
        // outlive the view.
        v.setCompPageLen = [&l](int n) { l.m_Serial.m_nCompPageLen = n; };
    } else if constexpr (requires { l.m_nCompPageLen; }) {
        v.getCompPageLen = [&l] { return static_cast<int>(l.m_nCompPageLen); };
        v.setCompPageLen = [&l](int n) { l.m_nCompPageLen = n; };
    }
}

template <class L> void BindIntervals(L& l, CConfigLoggerView& v)
{
    if constexpr (requires { l.m_ReadIntervals.get(); })
        v.pReadIntervals = l.m_ReadIntervals.get();
    else
        v.pReadIntervals = &l.m_ReadIntervals[0];
    // An owning pointer that is still empty gives a null table, and the count is then 0 so that
    // loops over it do nothing.
    v.nReadIntervals = v.pReadIntervals ? INTERVAL_TABLE_SIZE : 0;
}

} // namespace
#endif

void CConfigFile::SetLogger(CLogger* pLogger)
{
    m_pLogger = pLogger;
    // Resetting first drops the pointers and lambdas of the previous logger, also when pLogger is
    // null.
    m_View = CConfigLoggerView();
#ifdef MORVANE_HAVE_LOGGER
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
    // The division gives the element count because m_BusNodeIndex is an array; a pointer member
    // would give a wrong count here.
    m_View.nBusNodeIndex = static_cast<int>(sizeof(l.m_BusNodeIndex) / sizeof(l.m_BusNodeIndex[0]));
    m_View.pBusNodeSerials = &l.m_BusNodeSerials;
    m_View.pModbusNodeAddresses = &l.m_ModbusNodeAddresses;
#endif
}
