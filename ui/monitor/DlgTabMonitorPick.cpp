#include "ui/monitor/DlgTabMonitorPick.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitorPick, CMonitorTabPage)

CDlgTabMonitorPick::CDlgTabMonitorPick(CWnd* pParent) : CMonitorTabPage(IDD, pParent) {}
