// Live monitor mode: starting and ending it on the logger and reading one reading line per pass.
//
// Not built yet: starting and ending send nothing and report failure (0); the monitor state reads no line and goes
// back to idle, so no reading is posted.

#include "logger/CommWorker.h"

void CCommWorker::MonitorStep()
{
    m_nNextState = STATE_IDLE;
}

int CLogger::StartMonitor()
{
    return 0;
}

int CLogger::StopMonitor()
{
    return 0;
}
