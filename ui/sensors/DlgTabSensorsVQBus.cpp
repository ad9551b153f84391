/*
 * Supplies the run-time class data; the behaviour comes from the base.
 */
#include "ui/sensors/DlgTabSensorsVQBus.h"

IMPLEMENT_DYNAMIC(CDlgTabSensorsVQBus, CDlgTabSensorsBus)
