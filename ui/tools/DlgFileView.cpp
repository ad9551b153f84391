#include "ui/tools/DlgFileView.h"

IMPLEMENT_DYNAMIC(CDlgFileView, CDialog)
