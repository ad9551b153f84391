#pragma once
// The encryption dialogs of the logger's radio module, each run modally by a radio page with the CLogger and the
// page's working record:
// - CDlgXbeeEncryption ("KAVEX Data Encryption", template 180): switches the radio's data encryption on or off
//   (radio operation 4) and writes its data-encryption key (operation 5), or a key of sixteen "0".
// - CDlgXbeeModuleEncryption ("KAVEX Module Encryption", template 183): reads the module's device code
//   (REQUEST_RADIO_KEY_GET) and writes the module's hardware key (operation 9).
// Both ask for the program's access code as they open and close again when it is refused. Every write is a settings
// write of the working record under UPLOAD_RADIO, its result polled every 2 s.
//
// Keys: a data key is 1 to 16 hexadecimal digits (padded on the left with "0" to 16), a module key 1 to 16 letters or
// digits; nothing else reaches a radio command. A key is never shown in a status line or a notice: the key edit is
// emptied once the write is posted, and the working record's key text is wiped when the poll ends.
//
// Threads: the user-interface thread only.

#include "ui/radio/RadioDialog.h"

class CDlgXbeeEncryption : public CRadioDialog {
    DECLARE_DYNAMIC(CDlgXbeeEncryption)
public:
    enum {
        IDD = 180,
        IDC_UPDATE = 1395,
        IDC_WRITE_ZERO = 1396,
        IDC_KEY = 1392,
        IDC_ENABLE = 1426,
        IDC_STATE = 1427,
        IDC_STATUS = 1346,
        IDC_PROGRESS = 1364,
    };
    enum { TIMER_ENABLE = 22, TIMER_KEY = 23 };
    static constexpr const TCHAR* kZeroKey = _T("0000000000000000");

    explicit CDlgXbeeEncryption(CWnd* pParent = nullptr) : CRadioDialog(IDD, pParent) {}

    CString m_strKey; ///< the key taken from the edit (wiped after the post)
    CButton m_btnExit;
    CEdit m_editKey;
    CColorStatic m_status;
    CProgressCtrl m_progress;
    CButton m_btnEnable;
    CStatic m_state;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnClose();
    afx_msg void OnBnClickedUpdate();
    afx_msg void OnBnClickedWriteZero();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnBnClickedExit();
    afx_msg void OnBnClickedEnable();
    DECLARE_MESSAGE_MAP()

private:
    void ShowState();
    void PostKey();
    void StopPolls();
};

class CDlgXbeeModuleEncryption : public CRadioDialog {
    DECLARE_DYNAMIC(CDlgXbeeModuleEncryption)
public:
    enum {
        IDD = 183,
        IDC_GET_CODE = 1414,
        IDC_KEY = 1415,
        IDC_CODE = 1416,
        IDC_WRITE_KEY = 1417,
        IDC_STATUS = 1346,
        IDC_PROGRESS = 1364,
    };
    enum { TIMER_CODE = 25, TIMER_KEY = 26 };

    explicit CDlgXbeeModuleEncryption(CWnd* pParent = nullptr) : CRadioDialog(IDD, pParent) {}

    CString m_strText; ///< the spinner
    CProgressCtrl m_progress;
    CColorStatic m_status;
    CEdit m_editCode;
    CEdit m_editKey;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    afx_msg void OnBnClickedGetCode();
    afx_msg void OnBnClickedWriteKey();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()
};
