#pragma once
// The two small pages of the radio network settings:
// - CDlgKAVEXCountersTab ("Counters", template 178): the four transmission error counters of the logger's radio,
//   cleared with radio operation 8.
// - CDlgKAVEXHardwareTab ("HW", template 179): TX slot retry, power pulse, the module's hardware and firmware
//   versions (known after the advanced page's query) and the encryption key status, read again with
//   REQUEST_RADIO_KEY_REFRESH; "Module Lock" opens the module encryption dialog.
//
// Threads: the user-interface thread only.

#include "ui/radio/RadioDialog.h"

class CDlgKAVEXCountersTab : public CRadioDialog {
    DECLARE_DYNAMIC(CDlgKAVEXCountersTab)
public:
    enum {
        IDD = 178,
        IDC_TX_RETRY = 1358,
        IDC_DECODE_ERRORS = 1362,
        IDC_PACKET_ERRORS = 1395,
        IDC_SECOND_SLOT = 1396,
        IDC_CLEAR = 1397,
        IDC_PROGRESS = 1364,
        IDC_STATUS = 1346,
    };
    enum { TIMER_CLEAR = 21 };

    CDlgKAVEXCountersTab() : CRadioDialog(IDD, nullptr) {}

    CColorStatic m_status;
    CColorEdit m_editTxRetry, m_editDecodeErrors, m_editPacketErrors, m_editSecondSlot;
    CButton m_btnClear;
    CProgressCtrl m_progress;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnClose();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnBnClickedClear();
    DECLARE_MESSAGE_MAP()
};

class CDlgKAVEXHardwareTab : public CRadioDialog {
    DECLARE_DYNAMIC(CDlgKAVEXHardwareTab)
public:
    enum {
        IDD = 179,
        IDC_SLOT_RETRY = 1379,
        IDC_POWER_PULSE = 1408,
        IDC_HARDWARE = 1394,
        IDC_FIRMWARE = 1398,
        IDC_VALID_KEY = 1409,
        IDC_INVALID_KEYS = 1410,
        IDC_REFRESH = 1110,
        IDC_MODULE_LOCK = 1111,
        IDC_PROGRESS = 1364,
        IDC_STATUS = 1346,
    };
    enum { TIMER_KEY_STATUS = 27 };

    CDlgKAVEXHardwareTab() : CRadioDialog(IDD, nullptr) {}

    CColorStatic m_status;
    CEdit m_editSlotRetry, m_editPowerPulse, m_editHardware, m_editFirmware;
    CButton m_btnModuleLock;
    CEdit m_editValidKey, m_editInvalidKeys;
    CProgressCtrl m_progress;
    CString m_strSpinner;
    CButton m_btnRefresh;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnBnClickedModuleLock();
    afx_msg void OnBnClickedRefresh();
    afx_msg void OnClose();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    void ShowKeyStatus();
};
