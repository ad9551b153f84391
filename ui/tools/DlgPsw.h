#pragma once
// CDlgPsw: the access-code prompt (template 177, "Password"). The opener names the codes it accepts, runs it modally
// and reads m_bMatched after IDOK. The prompt knows no code of its own and says nothing itself: a wrong code ends it
// with IDOK and m_bMatched 0, and the opener reports the refusal. An accepted code left unset (or empty) matches
// nothing, not even an empty entry.
//
// AskAccessCode runs the whole protocol of a protected operation: the skip flags, the prompt, "Invalid password".
// The codes never appear in a message, a log or a control other than the masked edit box.
//
// Threads: the user-interface thread only.

#include "platform/Controls.h"
#include "platform/Dialog.h"

#include "controls/TimedMessageBoxDlg.h"

class CLogger;

class CDlgPsw : public CDialog {
    DECLARE_DYNAMIC(CDlgPsw)
public:
    enum { IDD = 177, IDC_CODE = 1108 };

    explicit CDlgPsw(CWnd* pParent = nullptr);
    ~CDlgPsw() override;

    int m_bMatched = 0;     ///< 1 after OK when the typed text equals an accepted code exactly
    CString m_strAccepted1; ///< the first accepted code; empty: unset
    CString m_strAccepted2; ///< the second accepted code; empty: unset
    CEdit m_editCode;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnEditSetFocus();
    afx_msg void OnEditKillFocus();
    DECLARE_MESSAGE_MAP()
};

/// The program's access code and the reboot code: the application settings, else the built-in defaults.
CString UiAccessCode();
CString RebootCode();

/// One protected operation's prompt.
struct CAccessSite {
    CString code1; ///< accepted codes (empty: unset)
    CString code2;
    bool skipWhenAccepted = false;  ///< no prompt once the program's access code was accepted in this run
    bool skipInCalibration = false; ///< no prompt with "calibration.ini" in the data folder
    bool setsAccepted = false;      ///< an accepted program code is remembered for the run
};

enum AccessResult { ACCESS_GRANTED, ACCESS_CANCELLED, ACCESS_REFUSED };

/// Asks for the site's code unless a skip flag holds; a wrong code shows "Invalid password" (3 s) through msgBox.
AccessResult AskAccessCode(CLogger& logger, CWnd* pParent, CTimedMessageBoxDlg& msgBox, const CAccessSite& site);
