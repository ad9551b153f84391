#include "ui/tools/SensorToolDialogs.h"

IMPLEMENT_DYNAMIC(CDlgPrecisionSensors, CDialog)
IMPLEMENT_DYNAMIC(CDlgVW, CDialog)
IMPLEMENT_DYNAMIC(CDlgVerify, CDialog)
IMPLEMENT_DYNAMIC(CDlgVerify40Chan, CDialog)
