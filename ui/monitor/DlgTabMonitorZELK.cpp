#include "ui/monitor/DlgTabMonitorZELK.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitorZELK, CMonitorTabPage)

CDlgTabMonitorZELK::CDlgTabMonitorZELK(CWnd* pParent) : CMonitorTabPage(IDD, pParent) {}
