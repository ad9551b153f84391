#include "ui/monitor/DlgTabMonitorVQBusList.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitorVQBusList, CMonitorTabPage)

CDlgTabMonitorVQBusList::CDlgTabMonitorVQBusList(CWnd* pParent) : CMonitorTabPage(IDD, pParent) {}
