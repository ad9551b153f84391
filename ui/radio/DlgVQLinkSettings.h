#pragma once
// CDlgVQLinkSettings: the radio hub's own module settings, opened by the remote loggers dialog's "Settings". The opener
// sets the CLogger and its working record before DoModal; the result is not used. Until its pages are built it has no
// template (IDD 0): DoModal shows nothing and returns -1.
//
// Threads: the user-interface thread only.

#include "platform/Dialog.h"

class CLogger;
class CLoggerRecord;

class CDlgVQLinkSettings : public CDialog {
    DECLARE_DYNAMIC(CDlgVQLinkSettings)
public:
    enum { IDD = 0 };
    explicit CDlgVQLinkSettings(CWnd* pParent = nullptr) : CDialog(UINT(IDD), pParent) {}

    CLogger* m_pLogger = nullptr;       ///< borrowed
    CLoggerRecord* m_pRecord = nullptr; ///< the opener's working record (borrowed)
};
