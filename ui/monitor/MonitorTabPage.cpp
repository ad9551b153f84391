#include "ui/monitor/MonitorTabPage.h"

IMPLEMENT_DYNAMIC(CMonitorTabPage, CLoggerTabPage)
