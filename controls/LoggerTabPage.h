#pragma once
// CLoggerTabPage: what every tab page of the main dialog has, whatever it shows: the two pointers the main dialog
// sets before it creates the page (the one CLogger and the main dialog's tab control). Pages are modeless child
// dialogs of the tab control, created once and kept until the program ends.
//
// Threads: the user-interface thread only.

#include "platform/Dialog.h"

class CLogger;
class CLockableTabCtrl;

class CLoggerTabPage : public CDialog {
    DECLARE_DYNAMIC(CLoggerTabPage)
public:
    // nIDTemplate: the page's child-dialog template; pParent: none for the main dialog's pages.
    explicit CLoggerTabPage(UINT nIDTemplate, CWnd* pParent = nullptr) : CDialog(nIDTemplate, pParent) {}

    CLogger* m_pLogger = nullptr;           ///< the main dialog's logger (borrowed)
    CLockableTabCtrl* m_pTabCtrl = nullptr; ///< the main dialog's tab control (borrowed)
};
