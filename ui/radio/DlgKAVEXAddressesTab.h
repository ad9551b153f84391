#pragma once
// CDlgKAVEXAddressesTab: the "Addr" page of the radio network settings (template 170). It shows the logger's radio
// network addresses (the base serial number in two halves, the RTU data ID, the power level, the TX slot), the band
// and the module type; once the program's access code was given (or in calibration mode, with the network on) it
// writes the base serial number, data ID, power level and module type with radio operation 7, and opens the
// data-encryption dialog.
//
// Threads: the user-interface thread only.

#include "ui/radio/RadioDialog.h"

class CDlgKAVEXAddressesTab : public CRadioDialog {
    DECLARE_DYNAMIC(CDlgKAVEXAddressesTab)
public:
    enum {
        IDD = 170,
        IDC_BASE_HIGH = 1356,
        IDC_BASE_LOW = 1357,
        IDC_ENABLE_EDIT = 1363,
        IDC_DATA_ID = 1378,
        IDC_POWER = 1399,
        IDC_TX_SLOT = 1352,
        IDC_UPDATE = 1353,
        IDC_BAND = 1361,
        IDC_MODULE_COMBO = 1410,
        IDC_MODULE_TEXT = 1470,
        IDC_PROGRESS = 1364,
        IDC_STATUS = 1346,
        IDC_DATA_ENCR = 1354,
    };
    enum { TIMER_UPDATE = 24 };

    CDlgKAVEXAddressesTab() : CRadioDialog(IDD, nullptr) {}

    CRadioNetworkRecord m_radioBefore; ///< the current radio settings when Update was pressed
    CFontHolder m_font{_T("Arial"), 10};
    CColorEdit m_editBaseHigh, m_editBaseLow, m_editDataId, m_editPower, m_editTxSlot;
    CEdit m_editBand;
    CComboBox m_cmbModule;
    CEdit m_editModule;
    CButton m_btnEnableEdit, m_btnUpdate, m_btnDataEncr;
    CProgressCtrl m_progress;
    CColorStatic m_status;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnBnClickedEnableEdit();
    afx_msg void OnBnClickedUpdate();
    afx_msg void OnBnClickedDataEncr();
    afx_msg void OnBaseChanged();
    afx_msg void OnFieldSetFocus(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    void Refresh();
    void EnableFields();
    void ShowBaseSerialColour(const CRadioNetworkRecord& r);
};
