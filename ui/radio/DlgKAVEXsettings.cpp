#include "ui/radio/DlgKAVEXsettings.h"

IMPLEMENT_DYNAMIC(CDlgKAVEXsettings, CDialog)
