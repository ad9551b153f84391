// The settings write that request 0x400 runs: CLogger::UploadSettings for the page-based loggers and
// CLogger::UploadSettingsSingleChannel for the single-channel logger. Both are built in logger/upload/ with their
// steps (UploadDriver.cpp, UploadSteps.cpp, UploadRadio.cpp, SensorPageWriter.cpp, SingleChannelUpload.cpp).

#include "logger/Logger.h"
