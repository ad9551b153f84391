#pragma once
// CDlgKAVEXsettings: the logger's radio network settings, opened by the wireless settings' "KAVEX Settings". The opener
// sets the CLogger and its working record before DoModal; the result is not used. Until its pages are built it has no
// template (IDD 0): DoModal shows nothing and returns -1.
//
// Threads: the user-interface thread only.

#include "platform/Dialog.h"

class CLogger;
class CLoggerRecord;

class CDlgKAVEXsettings : public CDialog {
    DECLARE_DYNAMIC(CDlgKAVEXsettings)
public:
    enum { IDD = 0 };
    explicit CDlgKAVEXsettings(CWnd* pParent = nullptr) : CDialog(UINT(IDD), pParent) {}

    CLogger* m_pLogger = nullptr;       ///< borrowed
    CLoggerRecord* m_pRecord = nullptr; ///< the opener's working record (borrowed)
};
