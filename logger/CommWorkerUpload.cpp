// The settings write of the page-based loggers and of the single-channel logger, one step per mask bit.
//
// Not built yet: both writes send nothing and report failure (0), which the worker posts as a failed write.

#include "logger/Logger.h"

int CLogger::UploadSettings(CLoggerRecord*, int)
{
    return 0;
}

int CLogger::UploadSettingsSingleChannel(CLoggerRecord*, int)
{
    return 0;
}
