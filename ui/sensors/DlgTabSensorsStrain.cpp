#include "ui/sensors/DlgTabSensorsStrain.h"

IMPLEMENT_DYNAMIC(CDlgTabSensorsStrain, CLoggerTabPage)

CDlgTabSensorsStrain::CDlgTabSensorsStrain(CWnd* pParent) : CLoggerTabPage(IDD, pParent) {}

void CDlgTabSensorsStrain::ReloadSensorList() {}
