#include "ui/monitor/DlgTabMonitorSkinny.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitorSkinny, CMonitorTabPage)

CDlgTabMonitorSkinny::CDlgTabMonitorSkinny(CWnd* pParent) : CMonitorTabPage(IDD, pParent) {}
