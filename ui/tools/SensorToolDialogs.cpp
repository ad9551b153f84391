#include "ui/tools/SensorToolDialogs.h"

IMPLEMENT_DYNAMIC(CDlgPrecisionSensors, CPrecisionDialogBase)
IMPLEMENT_DYNAMIC(CDlgVW, CDialog)
IMPLEMENT_DYNAMIC(CDlgVerify, CDialog)
IMPLEMENT_DYNAMIC(CDlgVerify40Chan, CDialog)
