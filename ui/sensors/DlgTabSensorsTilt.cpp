#include "ui/sensors/DlgTabSensorsTilt.h"

IMPLEMENT_DYNAMIC(CDlgTabSensorsTilt, CLoggerTabPage)

CDlgTabSensorsTilt::CDlgTabSensorsTilt(CWnd* pParent) : CLoggerTabPage(IDD, pParent) {}

void CDlgTabSensorsTilt::ReloadSensorList() {}
