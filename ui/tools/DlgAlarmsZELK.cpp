/*
 * Edits the alarm limits and LED pulse times held in the ZELK part of a working record. The record
 * stores each limit as a distance from the baseline while the user sees and types absolute values,
 * so OnInitDialog converts one way and OnBnClickedUpdate the other. Update checks every field
 * before it stores any, and Clear only sets a request flag. Nothing is sent from here: both close
 * with IDOK and leave the result in the record for the opener.
 */
#include "ui/tools/DlgAlarmsZELK.h"

#include <cmath>
#include <cwchar>

#include "model/LoggerRecord.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/Window.h"

IMPLEMENT_DYNAMIC(CDlgAlarmsZELK, CDialog)

BEGIN_MESSAGE_MAP(CDlgAlarmsZELK, CDialog)
ON_BN_CLICKED(IDOK, &CDlgAlarmsZELK::OnBnClickedUpdate)
ON_BN_CLICKED(CDlgAlarmsZELK::IDC_CLEAR, &CDlgAlarmsZELK::OnBnClickedClear)
ON_EN_SETFOCUS(CDlgAlarmsZELK::IDC_BASELINE, &CDlgAlarmsZELK::OnEditSetFocus)
ON_EN_SETFOCUS(CDlgAlarmsZELK::IDC_UPPER, &CDlgAlarmsZELK::OnEditSetFocus)
ON_EN_SETFOCUS(CDlgAlarmsZELK::IDC_LOWER, &CDlgAlarmsZELK::OnEditSetFocus)
ON_EN_SETFOCUS(CDlgAlarmsZELK::IDC_PULSE_ON, &CDlgAlarmsZELK::OnEditSetFocus)
ON_EN_SETFOCUS(CDlgAlarmsZELK::IDC_PERIOD, &CDlgAlarmsZELK::OnEditSetFocus)
ON_EN_KILLFOCUS(CDlgAlarmsZELK::IDC_BASELINE, &CDlgAlarmsZELK::OnEditKillFocus)
ON_EN_KILLFOCUS(CDlgAlarmsZELK::IDC_UPPER, &CDlgAlarmsZELK::OnEditKillFocus)
ON_EN_KILLFOCUS(CDlgAlarmsZELK::IDC_LOWER, &CDlgAlarmsZELK::OnEditKillFocus)
ON_EN_KILLFOCUS(CDlgAlarmsZELK::IDC_PULSE_ON, &CDlgAlarmsZELK::OnEditKillFocus)
ON_EN_KILLFOCUS(CDlgAlarmsZELK::IDC_PERIOD, &CDlgAlarmsZELK::OnEditKillFocus)
END_MESSAGE_MAP()

BOOL CDlgAlarmsZELK::ParseNumber(const CString& text, double* value)
{
    // wcstod skips leading blanks and leaves end at the first character it cannot use; end equal
    // to begin means that no number was found. The caller's value is written only on success.
    const wchar_t* begin = text.GetString();
    wchar_t* end = nullptr;
    const double d = std::wcstod(begin, &end);
    if (end == begin)
        return FALSE;
    while (*end == L' ' || *end == L'\t')
        ++end;
    // Text left after the trailing blanks refuses the whole entry: "12 " passes, "12x" does not.
    // The finite test refuses "inf", "nan" and overflowing input such as 1e999.
    if (*end != 0 || !std::isfinite(d))
        return FALSE;
    *value = d;
    return TRUE;
}

// Accepts whole decimal numbers only: "25" passes, while "2.5" stops at the point and is refused.
BOOL CDlgAlarmsZELK::ParseInteger(const CString& text, int* value)
{
    const wchar_t* begin = text.GetString();
    wchar_t* end = nullptr;
    const long long n = std::wcstoll(begin, &end, 10);
    if (end == begin)
        return FALSE;
    while (*end == L' ' || *end == L'\t')
        ++end;
    // Parsing in the wider type lets a number beyond the int range be refused instead of wrapped;
    // 99999999999 fails here.
    if (*end != 0 || n < INT_MIN || n > INT_MAX)
        return FALSE;
    *value = static_cast<int>(n);
    return TRUE;
}

void CDlgAlarmsZELK::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ENABLE, m_checkEnable);
    DDX_Control(pDX, IDC_BASELINE, m_editBaseline);
    DDX_Control(pDX, IDC_UPPER, m_editUpper);
    DDX_Control(pDX, IDC_LOWER, m_editLower);
    DDX_Control(pDX, IDC_PULSE_ON, m_editPulseOn);
    DDX_Control(pDX, IDC_PERIOD, m_editPeriod);
    DDX_Control(pDX, IDC_COUNT, m_editCount);
    DDX_Control(pDX, IDC_READING, m_editReading);
    DDX_Control(pDX, IDC_TIME, m_editTime);
    DDX_Control(pDX, IDOK, m_btnUpdate);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CDlgAlarmsZELK::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnCancel.SetFlat(FALSE, TRUE);
    m_btnUpdate.SetFlat(FALSE, TRUE);
    // Without a record the fields stay empty, and OnBnClickedUpdate then ends as a cancel.
    if (!m_pRecord)
        return TRUE;
    const CZELKSettingsRecord& z = m_pRecord->m_ZelkSettings;
    m_checkEnable.SetCheck(z.AlarmEnableZELK ? BST_CHECKED : BST_UNCHECKED);
    // With a baseline of 1000, an upper distance of 200 and a lower distance of 150, the fields
    // show 1200 and 850.
    m_strText.Format(L"%.0f", z.UpperLimitZELK + z.BaselineZELK);
    m_editUpper.SetWindowText(m_strText);
    m_strText.Format(L"%.0f", z.BaselineZELK - z.LowerLimitZELK);
    m_editLower.SetWindowText(m_strText);
    m_strText.Format(L"%.0f", z.BaselineZELK);
    m_editBaseline.SetWindowText(m_strText);
    // The last alarm as the logger reported it: its status word counts the alarms.
    m_strText.Format(L"%d", (int)z.m_Extra2);
    m_editCount.SetWindowText(m_strText);
    m_strText.Format(L"%.0f", z.m_Extra4);
    m_editReading.SetWindowText(m_strText);
    m_strText.Format(L"%d", z.LEDPulseOnTimeZELK);
    m_editPulseOn.SetWindowText(m_strText);
    m_strText.Format(L"%d", z.LEDPeriodZELK);
    m_editPeriod.SetWindowText(m_strText);
    m_editTime.SetWindowText(m_strAlarmStatus);
    for (const int id : {IDC_BASELINE_UNIT, IDC_LOWER_UNIT, IDC_UPPER_UNIT, IDC_READING_UNIT})
        SetDlgItemText(id, m_strUnits);
    // Starting on the button keeps the focus off the edit fields, where OnEditSetFocus would open
    // the input panel at once. Returning FALSE stops the dialog manager from moving the focus
    // elsewhere.
    m_btnUpdate.SetFocus();
    return FALSE; // the focus is set
}

void CDlgAlarmsZELK::OnBnClickedUpdate()
{
    if (!m_pRecord) {
        EndDialog(IDCANCEL);
        return;
    }
    // A reference into the working record, so an assignment to z takes effect at once; that is why
    // the writes wait until the end.
    CZELKSettingsRecord& z = m_pRecord->m_ZelkSettings;
    auto refuse = [](const wchar_t* text) { AfxMessageBox(text, MB_OK); };
    // Every value is checked before any is stored: a refusal leaves the working record as it was.
    double b = 0, u = 0, l = 0;
    m_editBaseline.GetWindowText(m_strText);
    if (!ParseNumber(m_strText, &b) || b < 0)
        return refuse(L"Baseline value cannot be negative.");
    // The typed limit is absolute, so the sign test applies to its distance from the baseline: 900
    // with a baseline of 1000 gives -100 and is refused, while 1000 gives 0 and passes.
    m_editUpper.GetWindowText(m_strText);
    if (!ParseNumber(m_strText, &u) || u - b < 0)
        return refuse(L"Upper Limit value cannot be negative.");
    m_editLower.GetWindowText(m_strText);
    const wchar_t kOrder[] = L"Upper Limit value must be greater than Lower Limit value.";
    if (!ParseNumber(m_strText, &l))
        return refuse(kOrder);
    // The limits become distances in the stored float type before the order test, so the test sees
    // the values that will be saved.
    const float baseline = (float)b;
    const float upper = (float)(u - b);
    const float lower = (float)(b - l);
    // Adding the baseline back compares the absolute limits. Equal limits are refused too: with
    // 1000 in all three fields, 1000 > 1000 is false.
    if (!(upper + baseline > baseline - lower))
        return refuse(kOrder);
    // Leaving the graph's range is a warning, not an error: Yes goes on with the checks, and
    // another answer returns to the dialog with nothing stored.
    if (baseline + upper > z.GraphYAxisAbsMaxZELK &&
        AfxMessageBox(L"Upper Limit + Baseline is greater than graph's Y scale range.\nWould you like to proceed with "
                      L"new setup anyway?",
                      MB_YESNO | MB_ICONEXCLAMATION | MB_TOPMOST) != IDYES)
        return;
    if (baseline - lower < z.GraphYAxisAbsMinZELK &&
        AfxMessageBox(L"Baseline - Lower Limit  is lower than graph's Y scale range.\nWould you like to proceed with "
                      L"new setup anyway?",
                      MB_YESNO | MB_ICONEXCLAMATION | MB_TOPMOST) != IDYES)
        return;
    int p = 0, q = 0;
    m_editPulseOn.GetWindowText(m_strText);
    // Unreadable text gets the same message as a value below 1. Both pulse fields accept 1 to
    // kPulseMax.
    if (!ParseInteger(m_strText, &p) || p < 1)
        return refuse(L"Pulse ON Time cannot be zero or negative.");
    if (p > kPulseMax)
        return refuse(L"Pulse ON Time cannot be greater than 1000.");
    m_editPeriod.GetWindowText(m_strText);
    if (!ParseInteger(m_strText, &q) || q < 1)
        return refuse(L"Pulse Period cannot be zero or negative.");
    if (q > kPulseMax)
        return refuse(L"Pulse Period cannot be greater than 1000.");
    // All checks have passed, so the fields are stored together.
    z.AlarmEnableZELK = m_checkEnable.GetCheck() == BST_CHECKED;
    z.BaselineZELK = baseline;
    z.UpperLimitZELK = upper;
    z.LowerLimitZELK = lower;
    z.LEDPulseOnTimeZELK = p;
    z.LEDPeriodZELK = q;
    // Drops a clear request still set in the record, so that an update does not also clear the
    // alarms.
    z.m_bClearAlarms = 0;
    EndDialog(IDOK);
}

// Does not read the edit fields, so values typed before the click are discarded. The dialog closes
// with IDOK as Update does, and m_bClearAlarms is what tells the two apart.
void CDlgAlarmsZELK::OnBnClickedClear()
{
    if (AfxMessageBox(L"Are you sure that you want to clear all alarms?", MB_YESNO | MB_ICONEXCLAMATION | MB_TOPMOST) !=
        IDYES)
        return;
    if (m_pRecord)
        m_pRecord->m_ZelkSettings.m_bClearAlarms = 1;
    EndDialog(IDOK);
}

LRESULT CDlgAlarmsZELK::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

// Shared by the five editable fields: the Windows CE input panel opens when one gains the focus,
// and OnEditKillFocus closes it again.
void CDlgAlarmsZELK::OnEditSetFocus()
{
    SipShowIM(SIPF_ON);
}

void CDlgAlarmsZELK::OnEditKillFocus()
{
    SipShowIM(SIPF_OFF);
}
