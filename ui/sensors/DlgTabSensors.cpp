#include "ui/sensors/DlgTabSensors.h"

IMPLEMENT_DYNAMIC(CDlgTabSensors, CLoggerTabPage)

CDlgTabSensors::CDlgTabSensors(CWnd* pParent) : CLoggerTabPage(IDD, pParent) {}

void CDlgTabSensors::ReloadSensorList() {}

void CDlgTabSensors::ReloadSensorList40Chan() {}

void CDlgTabSensors::ReloadSensorListSingle() {}
