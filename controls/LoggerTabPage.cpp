/*
 * Supplies the run-time class data that CLoggerTabPage's dynamic declaration needs.
 */
#include "controls/LoggerTabPage.h"

IMPLEMENT_DYNAMIC(CLoggerTabPage, CDialog)
