#pragma once
// CDlgVQLinkAddressTab: the "Addr" page of the hub radio settings (template 283). Query asks the worker for the hub
// module's address, network ID and preamble (REQUEST_HUB_RADIO_ADDRESS); after the program's access code (or in
// calibration mode) the network ID and preamble can be changed and the channels chosen in the dialog of the hub's
// module, and Update writes what changed with radio operation 13: network ID, preamble, the channel choice of the
// module (900 MHz mask, 868 MHz mask or 2.4 GHz channel) and the power level, each write counted.
//
// Only what the user changed goes out: a successful query copies the hub's settings into the working record, and
// channels not chosen here stay the hub's own.
//
// Threads: the user-interface thread only.

#include "ui/radio/RadioDialog.h"

class CDlgVQLinkAddressTab : public CRadioDialog {
    DECLARE_DYNAMIC(CDlgVQLinkAddressTab)
public:
    enum {
        IDD = 283,
        IDC_ENABLE_EDIT = 1363,
        IDC_UPDATE = 1353,
        IDC_DATA_ENCR = 1354,
        IDC_NETWORK_ID = 1447,
        IDC_PREAMBLE = 1448,
        IDC_STATUS = 1346,
        IDC_PROGRESS = 1364,
        IDC_HUB_ADDRESS = 1449,
        IDC_QUERY = 1355,
        IDC_FREQ = 1356,
    };
    enum { TIMER_QUERY = 16, TIMER_UPDATE = 17 };

    CDlgVQLinkAddressTab() : CRadioDialog(IDD, nullptr) {}

    CRadioNetworkRecord m_radioBefore; ///< the current radio settings when Update was pressed
    BOOL m_bChannelsChosen = FALSE;    ///< the channel dialog ended with OK since the last query
    CButton m_btnEnableEdit, m_btnUpdate, m_btnDataEncr;
    CColorEdit m_editNetworkId, m_editPreamble;
    CColorStatic m_status;
    CProgressCtrl m_progress;
    CEdit m_editHubAddress;
    CButton m_btnQuery, m_btnFreq;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    afx_msg void OnBnClickedEnableEdit();
    afx_msg void OnBnClickedUpdate();
    afx_msg void OnBnClickedQuery();
    afx_msg void OnBnClickedFreq();
    DECLARE_MESSAGE_MAP()

private:
    void AllowEditing();
    void ShowValues();
};
