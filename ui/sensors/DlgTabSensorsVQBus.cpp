#include "ui/sensors/DlgTabSensorsVQBus.h"

IMPLEMENT_DYNAMIC(CDlgTabSensorsVQBus, CLoggerTabPage)

CDlgTabSensorsVQBus::CDlgTabSensorsVQBus(CWnd* pParent) : CLoggerTabPage(IDD, pParent) {}

void CDlgTabSensorsVQBus::ReloadSensorList() {}
