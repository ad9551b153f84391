// CLogger::RestartLoggingCommand: which restart-logging command the logger's model and firmware take.

#include "logger/Logger.h"
#include "model/LoggerModels.h"

CString CLogger::RestartLoggingCommand(int deviceType) const
{
    const CLoggerModel& model = LoggerModel(deviceType);
    // Single precision widened to double: a logger that reports exactly 3.09 (or 2.09) gets "RL 6".
    const double firmware = m_CurrentRecord.Firmware;
    const bool newCommand =
        model.restartAlwaysZero || (model.restartZeroAboveFirmware > 0.0 && firmware > model.restartZeroAboveFirmware);
    return newCommand ? _T("RL 0") : _T("RL 6");
}
