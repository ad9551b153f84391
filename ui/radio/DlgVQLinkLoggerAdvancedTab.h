#pragma once
// CDlgVQLinkLoggerAdvancedTab: the "Adv" page of the logger radio settings (template 286). Query asks the worker for
// the full parameter set of the logger's radio module (REQUEST_LOGGER_RADIO_REPORT) and lists the answer lines; Freq
// opens the channel dialog of the module type, whose choice goes into the working record for the address page's
// Update to write.
//
// Threads: the user-interface thread only.

#include "ui/radio/RadioDialog.h"

class CDlgVQLinkLoggerAdvancedTab : public CRadioDialog {
    DECLARE_DYNAMIC(CDlgVQLinkLoggerAdvancedTab)
public:
    enum { IDD = 286, IDC_FREQ = 1356, IDC_STATUS = 1346, IDC_LIST = 1451, IDC_PROGRESS = 1364, IDC_QUERY = 1355 };
    enum { TIMER_QUERY = 16 };
    static constexpr int kListWidth = 160;

    CDlgVQLinkLoggerAdvancedTab() : CRadioDialog(IDD, nullptr) {}

    CButton m_btnFreq;
    CColorStatic m_status;
    CListCtrl m_list;
    CProgressCtrl m_progress;
    CButton m_btnQuery;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnClose();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnBnClickedFreq();
    afx_msg void OnBnClickedQuery();
    DECLARE_MESSAGE_MAP()

private:
    void Availability();
    void FillList();
};
