#include "ui/monitor/DlgTabMonitorTilt.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitorTilt, CMonitorTabPage)

CDlgTabMonitorTilt::CDlgTabMonitorTilt(CWnd* pParent) : CMonitorTabPage(IDD, pParent) {}
