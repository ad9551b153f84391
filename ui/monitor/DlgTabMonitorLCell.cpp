#include "ui/monitor/DlgTabMonitorLCell.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitorLCell, CMonitorTabPage)

CDlgTabMonitorLCell::CDlgTabMonitorLCell(CWnd* pParent) : CMonitorTabPage(IDD, pParent) {}
