#pragma once
// CDlgKAVEXsettings: the logger's radio network settings ("KAVEX Settings", template 169), opened by the wireless
// settings' "KAVEX Settings". The opener sets the CLogger and its working record (m_pLogger, m_pRecord) before
// DoModal; the result is not used. Five pages: "Sync" (sync and ping), "Addr", "Adv", "Counters" and "HW". The host
// shows whether the network is on; its hidden button 1110 switches it (radio operation 6). Closing the host stops a
// sync or ping that still runs.
//
// Threads: the user-interface thread only.

#include "ui/radio/RadioDialog.h"

class CDlgKAVEXSyncPingTab;
class CDlgKAVEXAddressesTab;
class CDlgKAVEXAdvTab;
class CDlgKAVEXCountersTab;
class CDlgKAVEXHardwareTab;

class CDlgKAVEXsettings : public CRadioTabHost {
    DECLARE_DYNAMIC(CDlgKAVEXsettings)
public:
    enum {
        IDD = 169,
        IDC_TAB = 1137,
        IDC_STATUS = 1346,
        IDC_PROGRESS = 1364,
        IDC_NETWORK_STATE = 1393,
        IDC_NETWORK_ON_OFF = 1110,
    };
    enum { TIMER_ON_OFF = 20 };

    explicit CDlgKAVEXsettings(CWnd* pParent = nullptr);
    ~CDlgKAVEXsettings() override;

    CDlgKAVEXSyncPingTab* m_pSyncPage = nullptr; ///< the pages, owned by the host
    CDlgKAVEXAddressesTab* m_pAddrPage = nullptr;
    CDlgKAVEXAdvTab* m_pAdvPage = nullptr;
    CDlgKAVEXCountersTab* m_pCountersPage = nullptr;
    CDlgKAVEXHardwareTab* m_pHardwarePage = nullptr;
    CColorStatic m_status;
    CProgressCtrl m_progress;
    CColorStatic m_networkState;
    CButton m_btnOnOff;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    afx_msg void OnBnClickedOnOff();
    DECLARE_MESSAGE_MAP()

private:
    void ShowNetworkState(int enabled);
    void CloseSteps();
};
