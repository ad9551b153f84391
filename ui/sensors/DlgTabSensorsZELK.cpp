#include "ui/sensors/DlgTabSensorsZELK.h"

IMPLEMENT_DYNAMIC(CDlgTabSensorsZELK, CLoggerTabPage)

CDlgTabSensorsZELK::CDlgTabSensorsZELK(CWnd* pParent) : CLoggerTabPage(IDD, pParent) {}

void CDlgTabSensorsZELK::ReloadSensorList() {}
