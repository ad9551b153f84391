#include "ui/sensors/DlgTabSensorsMODBus.h"

IMPLEMENT_DYNAMIC(CDlgTabSensorsMODBus, CLoggerTabPage)

CDlgTabSensorsMODBus::CDlgTabSensorsMODBus(CWnd* pParent) : CLoggerTabPage(IDD, pParent) {}

void CDlgTabSensorsMODBus::ReloadSensorList() {}
