#pragma once
// CDlgKAVEXSyncPingTab: the "Sync" page of the radio network settings (template 175). Sync asks the worker to
// synchronise the logger's radio with its base (REQUEST_RADIO_SYNC) and shows the outcome with its two signal values;
// Ping starts and stops the link test (REQUEST_RADIO_PING, REQUEST_RADIO_END) and shows each reply. Starting one
// stops the other first. The running flags live in the CLogger (the sync's in the current record, the ping's in its
// ping record), so a close of the host can stop what still runs.
//
// A sync clears the previous result first: a sync that fails never shows the values of an older one.
//
// Threads: the user-interface thread only.

#include "ui/radio/RadioDialog.h"

class CDlgKAVEXSyncPingTab : public CRadioDialog {
    DECLARE_DYNAMIC(CDlgKAVEXSyncPingTab)
public:
    enum {
        IDD = 175,
        IDC_SYNC_STATUS = 1385,
        IDC_RSSI_LOGGER = 1386,
        IDC_RSSI_BASE = 1387,
        IDC_SYNC = 1139,
        IDC_STATUS = 1346,
        IDC_PING_LOGGER = 1372,
        IDC_PING_RTU = 1373,
        IDC_PING_STATUS = 1366,
        IDC_PING = 1365,
    };
    enum { TIMER_PING = 18, TIMER_SYNC = 19 };
    static constexpr UINT kSyncPollMs = 250;
    static constexpr DWORD kStopPauseMs = 2000; ///< the worker leaves the stopped operation before the next starts

    CDlgKAVEXSyncPingTab() : CRadioDialog(IDD, nullptr) {}

    CColorStatic m_syncStatus;
    CStatic m_rssiLogger, m_rssiBase;
    CButton m_btnSync;
    CColorStatic m_status;
    CString m_strSpinner;
    CColorStatic m_pingLogger, m_pingRtu;
    CColorStatic m_pingStatus;
    CButton m_btnPing;

    /// Stops a running sync and ping (the host's close and the page's own WM_CLOSE).
    void StopRunning();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    afx_msg void OnBnClickedSync();
    afx_msg void OnBnClickedPing();
    DECLARE_MESSAGE_MAP()

private:
    void StopPing();
    void StopSync();
};
