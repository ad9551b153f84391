#include "ui/monitor/DlgTabMonitor.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitor, CMonitorTabPage)

CDlgTabMonitor::CDlgTabMonitor(CWnd* pParent) : CMonitorTabPage(IDD, pParent) {}
