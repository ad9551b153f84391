#pragma once
// CDlgFileView: the data-file viewer over the data folder, opened by the Status tab's View Data. Built by a later
// step: until then it has no template (IDD 0), DoModal shows nothing and returns -1, and the Status tab shows View Data
// disabled.
//
// Threads: the user-interface thread only.

#include "platform/Dialog.h"

class CDlgFileView : public CDialog {
    DECLARE_DYNAMIC(CDlgFileView)
public:
    enum { IDD = 0 };
    CDlgFileView() : CDialog(UINT(IDD)) {}
};
