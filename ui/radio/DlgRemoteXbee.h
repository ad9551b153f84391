#pragma once
// CDlgRemoteXbee: the remote loggers behind a radio hub, opened by the Status tab's VQLink. The opener sets the
// CLogger and its working record before DoModal; the result is not used. Built by a later step; until then DoModal
// shows nothing and returns -1.
//
// Threads: the user-interface thread only.

#include "platform/Dialog.h"

class CLogger;
class CLoggerRecord;

class CDlgRemoteXbee : public CDialog {
    DECLARE_DYNAMIC(CDlgRemoteXbee)
public:
    explicit CDlgRemoteXbee(CWnd* pParent = nullptr) : CDialog(UINT(0), pParent) {}

    CLogger* m_pLogger = nullptr;       ///< borrowed
    CLoggerRecord* m_pRecord = nullptr; ///< the Status tab's working record (borrowed)
};
