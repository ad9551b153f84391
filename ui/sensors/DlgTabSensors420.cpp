#include "ui/sensors/DlgTabSensors420.h"

IMPLEMENT_DYNAMIC(CDlgTabSensors420, CLoggerTabPage)

CDlgTabSensors420::CDlgTabSensors420(CWnd* pParent) : CLoggerTabPage(IDD, pParent) {}

void CDlgTabSensors420::ReloadSensorList() {}
