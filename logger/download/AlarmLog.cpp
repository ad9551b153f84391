// The alarm log of the ZELK loggers in the download's CSV file: its heading and one line per entry.
//
// The section's layout belongs to the ZELK loggers' export, which is not built yet: both writers report that the
// alarm log cannot be written, so a ZELK download with alarm entries ends with "Data File Creation Error." and the
// reason in m_strDownloadError instead of writing a section of unknown layout.

#include "logger/Logger.h"

int CLogger::WriteAlarmLogHeader()
{
    m_strDownloadError = L"The alarm log of this logger cannot be written to the data file yet.";
    return 0;
}

int CLogger::WriteAlarmLogEntry(int /*address*/, int /*size*/)
{
    m_strDownloadError = L"The alarm log of this logger cannot be written to the data file yet.";
    return 0;
}
