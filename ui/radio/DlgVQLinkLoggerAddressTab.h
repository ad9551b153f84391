#pragma once
// CDlgVQLinkLoggerAddressTab: the "Addr" page of the logger radio settings (template 284). It shows what the settings
// read left in the current record (the hub address the logger sends to, its own radio address, network ID, preamble,
// power level, band and module type); after the program's access code it writes the changed hub address, network ID,
// preamble, power level and module type with radio operation 10, resets the logger's radio to its defaults
// (REQUEST_LOGGER_RADIO_DEFAULTS) and opens the data-encryption dialog.
//
// Typed values are taken only when the whole text is one: address halves of 1 to 8 hexadecimal digits, a hexadecimal
// network ID, decimal preamble and power level, each range checked on the value as typed.
//
// Threads: the user-interface thread only.

#include "ui/radio/RadioDialog.h"

class CDlgVQLinkLoggerAddressTab : public CRadioDialog {
    DECLARE_DYNAMIC(CDlgVQLinkLoggerAddressTab)
public:
    enum {
        IDD = 284,
        IDC_HUB_HIGH = 1356,
        IDC_HUB_LOW = 1357,
        IDC_LOG_HIGH = 1358,
        IDC_LOG_LOW = 1359,
        IDC_NETWORK_ID = 1447,
        IDC_PREAMBLE = 1448,
        IDC_POWER = 1399,
        IDC_BAND = 1361,
        IDC_MODULE_COMBO = 1410,
        IDC_MODULE_TEXT = 1470,
        IDC_ENABLE_EDIT = 1363,
        IDC_UPDATE = 1353,
        IDC_DATA_ENCR = 1354,
        IDC_DEFAULT = 1438,
        IDC_PROGRESS = 1364,
        IDC_STATUS = 1346,
    };
    enum { TIMER_UPDATE = 24, TIMER_RESET = 33 };

    CDlgVQLinkLoggerAddressTab() : CRadioDialog(IDD, nullptr) {}

    CRadioNetworkRecord m_radioBefore; ///< the current radio settings when Update or Default was pressed
    int m_bRegionLocked = 0;           ///< a fixed-region module has been shown
    CFontHolder m_font{_T("Arial"), 10};
    CColorEdit m_editHubHigh, m_editHubLow, m_editLogHigh, m_editLogLow;
    CColorEdit m_editNetworkId, m_editPreamble, m_editPower, m_editBand;
    CComboBox m_cmbModule;
    CEdit m_editModule;
    CButton m_btnEnableEdit, m_btnUpdate, m_btnDataEncr, m_btnDefault;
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
    afx_msg void OnBnClickedDefault();
    DECLARE_MESSAGE_MAP()

    void DisableEditing();
    void EnableEditing();

private:
    /// The display of initialisation (bInit) and focus.
    void ShowCurrent(BOOL bInit);
    void ShowBaseSerial(const CRadioNetworkRecord& r);
    void ShowModuleText(int code);
    void EditableFields();
    BOOL CanEdit() const { return Calibration() || AccessAccepted(); }
};
