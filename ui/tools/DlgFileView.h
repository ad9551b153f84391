#pragma once
// CDlgFileView: the data-file viewer over the data folder, opened by the Status tab's View Data. Built by a later
// step; until then DoModal shows nothing and returns -1.
//
// Threads: the user-interface thread only.

#include "platform/Dialog.h"

class CDlgFileView : public CDialog {
    DECLARE_DYNAMIC(CDlgFileView)
public:
    CDlgFileView() = default;
};
