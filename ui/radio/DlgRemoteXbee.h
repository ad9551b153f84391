#pragma once
// CDlgRemoteXbee: the remote loggers behind a radio hub, opened by the Status tab's VQLink. The opener sets the
// CLogger and its working record before DoModal; the result is not used. Built by a later step: until then it has no
// template (IDD 0), DoModal shows nothing and returns -1, and the Status tab shows VQLink disabled.
//
// Threads: the user-interface thread only.

#include "platform/Dialog.h"

class CLogger;
class CLoggerRecord;

class CDlgRemoteXbee : public CDialog {
    DECLARE_DYNAMIC(CDlgRemoteXbee)
public:
    enum { IDD = 0 };
    explicit CDlgRemoteXbee(CWnd* pParent = nullptr) : CDialog(UINT(IDD), pParent) {}

    CLogger* m_pLogger = nullptr;       ///< borrowed
    CLoggerRecord* m_pRecord = nullptr; ///< the Status tab's working record (borrowed)
};
