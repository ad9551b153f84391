// CLogger::RestartLoggingCommand: which restart-logging command the logger's model and firmware take.

#include "logger/Logger.h"

CString CLogger::RestartLoggingCommand(int deviceType) const
{
    // Single precision widened to double: a logger that reports exactly 3.09 (or 2.09) gets "RL 6".
    const double firmware = m_CurrentRecord.Firmware;
    switch (deviceType) {
    case DEVICE_VQ3460:
    case DEVICE_VQ3170B:
    case DEVICE_VQ3520B:
        return firmware > 3.09 ? _T("RL 0") : _T("RL 6");
    case DEVICE_TILT_L:
        return firmware > 2.09 ? _T("RL 0") : _T("RL 6");
    case DEVICE_VQ5280:
    case DEVICE_TILT_LOG:
    case DEVICE_VQ3740:
    case DEVICE_JEX5930:
        return _T("RL 0");
    default:
        return _T("RL 6");
    }
}
