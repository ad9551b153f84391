#include "ui/monitor/DlgTabMonitorVQBus.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitorVQBus, CMonitorTabPage)

CDlgTabMonitorVQBus::CDlgTabMonitorVQBus(CWnd* pParent) : CMonitorTabPage(IDD, pParent) {}
