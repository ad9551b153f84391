/*
 * Registers the bus sensors page class with MFC's runtime type information.
 */
#include "ui/sensors/DlgTabSensorsMODBus.h"

IMPLEMENT_DYNAMIC(CDlgTabSensorsMODBus, CDlgTabSensorsBus)
