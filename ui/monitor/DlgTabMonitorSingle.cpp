#include "ui/monitor/DlgTabMonitorSingle.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitorSingle, CMonitorTabPage)

CDlgTabMonitorSingle::CDlgTabMonitorSingle(CWnd* pParent) : CMonitorTabPage(IDD, pParent) {}
