#pragma once
// CTimedMessageBoxDlg: the program's short notice. A small modal box with a centred text and a Cancel button that
// closes itself after a number of seconds ("Logger is not connected", "Communication in progress.\nPlease wait...").
// Owners keep one as a member and call Show as often as they like; each call creates the box from its template, runs
// it and destroys it again.
//
// Threads: the user-interface thread only. While the box is up its modal loop keeps dispatching the thread's timers
// and posted messages, so handlers of other windows run meanwhile.

#include "platform/Dialog.h"
#include "platform/MessageBox.h"

#include "controls/IconButton.h"

// The notices of a request the worker cannot take now: it is busy, or no logger is connected.
inline const TCHAR kBusyNotice[] = _T("Communication in progress.\nPlease wait...");
inline const TCHAR kNotConnectedNotice[] = _T("Logger is not connected");

class CTimedMessageBoxDlg : public CDialog {
    DECLARE_DYNAMIC(CTimedMessageBoxDlg)
public:
    enum { IDD = 136 };
    enum { IDC_MESSAGE = 1051 };
    enum { kTimerId = 9, kTimerPeriod = 200 }; ///< ms
    enum { kDefaultSeconds = 3 };
    // The longest display time taken as given (about 23 days); longer ones are cut to it, so the deadline stays
    // well inside the tick count's half range.
    enum { kMaxSeconds = 2000000 };

    // pParent may be null (the application's main window is then the owner).
    explicit CTimedMessageBoxDlg(CWnd* pParent = nullptr);
    ~CTimedMessageBoxDlg() override;

    // Shows the text and returns when the box has ended: after nSeconds (negative: the default 3 s; 0: only when
    // the user presses Cancel or Enter), or at once on Cancel. Callers cannot tell the two ends apart.
    void Show(int nSeconds, CString text);

    DWORD m_dwDeadline = 0; ///< GetTickCount value after which the box ends; 0 = no automatic end
    int m_nSeconds = -1;    ///< display time as given to Show; -1 = the default
    CString m_strText;      ///< the message, shown in control 1051
    CIconButton m_btnCancel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
