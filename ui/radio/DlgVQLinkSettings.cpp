#include "ui/radio/DlgVQLinkSettings.h"

IMPLEMENT_DYNAMIC(CDlgVQLinkSettings, CDialog)
