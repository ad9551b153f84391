#pragma once
// CDlgAlarmsZELK: the alarm settings of the convergence loggers ("ZELK Alarms", dialog 142), opened by the Status
// tab's Alarm on a working copy of the current record: alarm on or off, the baseline with the absolute upper and lower
// limits (stored relative to the baseline), the LED pulse on-time and period, and the last alarm's count, reading and
// time. Update checks every field before it stores any and ends with IDOK; Clear, after its question, ends with IDOK
// and the clear request on the record as it was opened. The opener writes the record with UPLOAD_ZELK_ALARMS.
//
// Threads: the user-interface thread only.

#include "controls/IconButton.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/String.h"

class CLoggerRecord;

class CDlgAlarmsZELK : public CDialog {
    DECLARE_DYNAMIC(CDlgAlarmsZELK)
public:
    enum { IDD = 142 };
    enum {
        IDC_ENABLE = 1091,
        IDC_BASELINE = 1092,
        IDC_UPPER = 1083,
        IDC_LOWER = 1093,
        IDC_BASELINE_UNIT = 1094,
        IDC_UPPER_UNIT = 1095,
        IDC_LOWER_UNIT = 1096,
        IDC_PULSE_ON = 1097,
        IDC_PERIOD = 1098,
        IDC_COUNT = 1111,
        IDC_READING = 1112,
        IDC_TIME = 1113,
        IDC_READING_UNIT = 1114,
        IDC_CLEAR = 1115,
    };
    static constexpr int kPulseMax = 1000; ///< ms of the on-time, s of the period

    explicit CDlgAlarmsZELK(CWnd* pParent = nullptr) : CDialog(UINT(IDD), pParent) {}

    /// The text as a finite decimal number (blanks around it allowed); FALSE for anything else.
    static BOOL ParseNumber(const CString& text, double* value);
    /// The text as a whole number (blanks around it allowed); FALSE for anything else.
    static BOOL ParseInteger(const CString& text, int* value);

    CLoggerRecord* m_pRecord = nullptr; ///< the opener's working copy (borrowed)
    CString m_strUnits;                 ///< units of the first sensor ("V", "EU" or the unit's name)
    CString m_strAlarmStatus;           ///< "No Alarm", "Error" or the alarm's date and time

    CButton m_checkEnable;
    CEdit m_editBaseline;
    CEdit m_editUpper;
    CEdit m_editLower;
    CEdit m_editPulseOn;
    CEdit m_editPeriod;
    CEdit m_editCount;
    CEdit m_editReading;
    CEdit m_editTime;
    CIconButton m_btnUpdate;
    CIconButton m_btnCancel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnBnClickedUpdate();
    afx_msg void OnBnClickedClear();
    afx_msg void OnEditSetFocus();
    afx_msg void OnEditKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    CString m_strText; ///< work buffer of the edits' texts
};
