#include "ui/tools/DlgTabLogging.h"

IMPLEMENT_DYNAMIC(CDlgTabLogging, CLoggerTabPage)

CDlgTabLogging::CDlgTabLogging(CWnd* pParent) : CLoggerTabPage(IDD, pParent) {}
