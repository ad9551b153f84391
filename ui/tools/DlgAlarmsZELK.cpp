#include "ui/tools/DlgAlarmsZELK.h"

IMPLEMENT_DYNAMIC(CDlgAlarmsZELK, CDialog)
