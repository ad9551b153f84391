#include "ui/radio/DlgVQLinkLoggerSettings.h"

IMPLEMENT_DYNAMIC(CDlgVQLinkLoggerSettings, CDialog)
