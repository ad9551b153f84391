/*
 * Supplies the precision dialog's MFC run-time class data; its behaviour is inherited.
 */
#include "ui/tools/SensorToolDialogs.h"

IMPLEMENT_DYNAMIC(CDlgPrecisionSensors, CPrecisionDialogBase)
