#pragma once
// CDlgVQLinkAdvTab: the "Adv" page of the hub radio settings (template 285). Query asks the worker for the full
// parameter set of the hub's own module (REQUEST_HUB_RADIO_ADVANCED) and lists the answers, four columns of 14 lines.
// It changes nothing on the hub.
//
// Threads: the user-interface thread only.

#include "ui/radio/RadioDialog.h"

class CDlgVQLinkAdvTab : public CRadioDialog {
    DECLARE_DYNAMIC(CDlgVQLinkAdvTab)
public:
    enum { IDD = 285, IDC_LIST = 1451, IDC_STATUS = 1346, IDC_PROGRESS = 1364, IDC_QUERY = 1355 };
    enum { TIMER_QUERY = 16, TIMER_UPDATE = 17 };
    static constexpr int kWideColumns = 300;   ///< after the initialisation and a query
    static constexpr int kNarrowColumns = 160; ///< on focus

    CDlgVQLinkAdvTab() : CRadioDialog(IDD, nullptr) {}

    CListCtrl m_list;
    CColorStatic m_status;
    CProgressCtrl m_progress;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnClose();
    afx_msg void OnBnClickedQuery();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    DECLARE_MESSAGE_MAP()

private:
    bool FillList(int width); ///< true when it listed any answer
};
