#pragma once
// CDlgVQLinkLoggerSettings: the connected logger's hub-radio settings, opened by the wireless settings' "VQLink
// Settings". The opener sets the CLogger and its working record before DoModal; the result is not used. Until its pages
// are built it has no template (IDD 0): DoModal shows nothing and returns -1.
//
// Threads: the user-interface thread only.

#include "platform/Dialog.h"

class CLogger;
class CLoggerRecord;

class CDlgVQLinkLoggerSettings : public CDialog {
    DECLARE_DYNAMIC(CDlgVQLinkLoggerSettings)
public:
    enum { IDD = 0 };
    explicit CDlgVQLinkLoggerSettings(CWnd* pParent = nullptr) : CDialog(UINT(IDD), pParent) {}

    CLogger* m_pLogger = nullptr;       ///< borrowed
    CLoggerRecord* m_pRecord = nullptr; ///< the opener's working record (borrowed)
};
