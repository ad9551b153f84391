#pragma once
// CDlgMulti: the multi-interval schedule (template 132, "Multi Interval Table"): up to nine rows of a rate
// (h:m:s) and an iteration count; the first row with 0 iterations is open-ended and runs until the memory is full.
// Update shows each row's fill time and the totals; Save stores the schedule in the CLogger's working table
// (m_DesiredIntervals) and the current record's entry count (IntervalNumMulti), where the Logging tab's Apply with
// "Multi (Advanced)" writes it from. The Logging tab keeps the dialog as a member, so the rows survive between
// openings; they are loaded from the logger only while row 1 is all zero.
//
// Threads: the user-interface thread only.

#include "platform/Controls.h"
#include "platform/Dialog.h"

#include "controls/IconButton.h"

class CLogger;

class CDlgMulti : public CDialog {
    DECLARE_DYNAMIC(CDlgMulti)
public:
    enum { IDD = 132, IDC_UPDATE = 1020, IDC_TOTAL_ITERATIONS = 1087, IDC_TOTAL_FILL = 1088 };
    enum { kRows = 9, kMaxIterations = 30000, kSingleChannelCapacity = 32000 };
    static const int kHourIds[kRows];
    static const int kMinuteIds[kRows];
    static const int kSecondIds[kRows];
    static const int kIterationIds[kRows];
    static const int kFillIds[kRows];

    explicit CDlgMulti(CWnd* pParent = nullptr);
    ~CDlgMulti() override;

    /// Records the logger's memory holds: 32000 for the single-channel VQ3170, else the data pages times the records
    /// per page (0 when unknown).
    int MemoryCapacity() const;
    /// "%D %H:%M:%S" of a number of seconds (whole days, then the time of day).
    static CString FillText(long long seconds);

    CLogger* m_pLogger = nullptr; ///< set by the Logging tab before every opening; not owned
    int m_bValid = 0;             ///< the last Update found the table valid
    int m_nLastRow = 0;           ///< the open-ended row (1-9) of the last Update; 0 when every row has iterations
    CString m_strTotalFill;
    int m_nTotalIterations = 0;
    CString m_strFill[kRows];
    int m_nHours[kRows] = {};
    int m_nIterations[kRows] = {};
    int m_nMinSec[kRows][2] = {};
    CIconButton m_btnSave, m_btnCancel, m_btnUpdate;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnBnClickedUpdate();
    afx_msg void OnEditSetFocus(UINT nID);
    afx_msg void OnEditKillFocus(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    /// 1 valid; 0 refused after an error box naming the row.
    int ValidateRate(int row, int hours, int minutes, int seconds);
    /// Update's work: FALSE when a range check of the controls or a rate was refused.
    BOOL RunUpdate();
};
