#include "ui/radio/DlgRemoteXbee.h"

IMPLEMENT_DYNAMIC(CDlgRemoteXbee, CDialog)
