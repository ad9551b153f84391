/*
 * Adds the runtime class data that lets IsKindOf recognise CLoggerTabPage.
 */
#include "app/LoggerTabPage.h"

IMPLEMENT_DYNAMIC(CLoggerTabPage, CDialog)
