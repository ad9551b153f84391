/*
 * Edits the display range and time span held in m_pRecord, while the logging interval and the unit
 * come from m_pLogger, so both pointers have to be set before the dialog runs. OnInitDialog splits
 * the stored seconds into a number and a unit, and SpanSeconds joins them again. Each change of
 * either one recounts the points as span divided by interval. OnOK repeats that calculation,
 * checks the range, may shorten the span with the user's consent, and only then writes to the
 * record.
 */
#include "graph/DlgGraphZELK.h"

#include <climits>
#include <cmath>

#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/Window.h"

IMPLEMENT_DYNCREATE(CDlgGraphZELK, CDialog)

namespace {

// The unit names and factors are parallel, and the combo row indexes both: 2 with "Hours" is 2 x
// 3600 = 7200 s. The unit number from DurationText is used as a row too, so its numbering has to
// follow this order.
const wchar_t* const kSpanUnits[] = {L"Seconds", L"Minutes", L"Hours", L"Days"};
const float kSpanFactors[] = {1.0f, 60.0f, 3600.0f, 86400.0f};
const int kUnitCount = 4;

// 2 x the interval in the largest of days, hours and minutes that divides it, else in seconds.
void MinimumSpanText(int nSeconds, int* pValue, CString* pUnit)
{
    // Larger units are tried first and must divide exactly. An interval of 45 minutes arrives
    // doubled as 5400 s, which is not a whole number of hours and becomes 90 minutes.
    if (nSeconds >= 86400 && nSeconds % 86400 == 0) {
        *pValue = nSeconds / 86400;
        *pUnit = L" days";
    } else if (nSeconds >= 3600 && nSeconds % 3600 == 0) {
        *pValue = nSeconds / 3600;
        *pUnit = L" hours";
    } else if (nSeconds >= 60 && nSeconds % 60 == 0) {
        *pValue = nSeconds / 60;
        *pUnit = L" minutes";
    } else {
        *pValue = nSeconds;
        *pUnit = L" seconds";
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgGraphZELK, CDialog)
ON_EN_CHANGE(CDlgGraphZELK::IDC_SPAN, &CDlgGraphZELK::OnSpanChange)
ON_CBN_SELCHANGE(CDlgGraphZELK::IDC_SPAN_UNIT, &CDlgGraphZELK::OnSpanChange)
ON_EN_SETFOCUS(CDlgGraphZELK::IDC_AXIS_MAX, &CDlgGraphZELK::OnEditSetFocus)
ON_EN_SETFOCUS(CDlgGraphZELK::IDC_AXIS_MIN, &CDlgGraphZELK::OnEditSetFocus)
ON_EN_SETFOCUS(CDlgGraphZELK::IDC_SPAN, &CDlgGraphZELK::OnEditSetFocus)
ON_EN_KILLFOCUS(CDlgGraphZELK::IDC_AXIS_MAX, &CDlgGraphZELK::OnEditKillFocus)
ON_EN_KILLFOCUS(CDlgGraphZELK::IDC_AXIS_MIN, &CDlgGraphZELK::OnEditKillFocus)
ON_EN_KILLFOCUS(CDlgGraphZELK::IDC_SPAN, &CDlgGraphZELK::OnEditKillFocus)
END_MESSAGE_MAP()

CDlgGraphZELK::CDlgGraphZELK(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_font.SetFont(L"Arial", 10);
}

CDlgGraphZELK::~CDlgGraphZELK() = default;

void CDlgGraphZELK::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AXIS_MAX, m_editAxisMax);
    DDX_Control(pDX, IDC_AXIS_MIN, m_editAxisMin);
    DDX_Control(pDX, IDC_MAX_UNIT, m_staticMaxUnit);
    DDX_Control(pDX, IDC_MIN_UNIT, m_staticMinUnit);
    DDX_Control(pDX, IDC_SPAN, m_editSpan);
    DDX_Control(pDX, IDC_SPAN_UNIT, m_comboSpanUnit);
    DDX_Control(pDX, IDOK, m_btnUpdate);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_POINTS, m_staticPoints);
}

int CDlgGraphZELK::LoggingInterval() const
{
    if (!m_pLogger || !m_pLogger->m_ReadIntervals)
        return 0;
    const CLoggerRecord& rec = m_pLogger->m_CurrentRecord;
    if (rec.m_MultiInterval == 0)
        return m_pLogger->m_ReadIntervals[0].LengthSeconds();
    // The schedule holds at most INTERVAL_TABLE_SIZE entries, whatever count the logger reported.
    const int nEntries = std::min(rec.IntervalNum, (int)INTERVAL_TABLE_SIZE);
    // Each pass overwrites the value, so the last entry wins: 10 s, 60 s, 3600 s gives 3600. With
    // no entries the 0 remains, and callers must test for it before dividing.
    int nInterval = 0;
    for (int i = 0; i < nEntries; ++i)
        nInterval = m_pLogger->m_ReadIntervals[i].LengthSeconds();
    return nInterval;
}

float CDlgGraphZELK::EditNumber(CEdit& edit) const
{
    CString text;
    edit.GetWindowText(text);
    // _wtof reads the leading number and gives 0 when there is none, so an empty edit counts as 0
    // and not as an error.
    return (float)_wtof(text);
}

int CDlgGraphZELK::SpanSeconds() const
{
    // With no unit selected the number is taken as seconds.
    int nUnit = m_comboSpanUnit.GetCurSel();
    if (nUnit < 0 || nUnit >= kUnitCount)
        nUnit = 0;
    // The product is range-checked as a float before the cast, since converting a value that an
    // int cannot hold is undefined. 1.5 hours gives 5400; 30000 days would be 2,592,000,000 and
    // becomes INT_MAX. A very large negative span becomes INT_MIN, which callers refuse as
    // negative.
    const float fSpan = EditNumber(const_cast<CEdit&>(m_editSpan)) * kSpanFactors[nUnit];
    // A span beyond what an int holds is taken as the longest one (far beyond the 3000 points anyway).
    if (!(fSpan < (float)INT_MAX))
        return fSpan > 0 ? INT_MAX : INT_MIN;
    if (fSpan < (float)INT_MIN)
        return INT_MIN;
    return (int)fSpan;
}

CString CDlgGraphZELK::UnitText() const
{
    // The first desired sensor alone decides the unit shown beside both limits.
    if (!m_pLogger || m_pLogger->m_DesiredSensors.GetSize() < 1)
        return L"---";
    const CCalibrationRecord& cal = m_pLogger->m_DesiredSensors.GetAt(0)->m_Calibration;
    // Without engineering units the label is volts; with them but without named units it is the
    // general "EU".
    if (!cal.EnableEng)
        return L"V";
    if (!cal.EnableUnits)
        return L"EU";
    CString quantity, input, output;
    m_pLogger->SensorUnitNames(cal, quantity, input, output);
    return output;
}

BOOL CDlgGraphZELK::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnUpdate.SetFlat(FALSE, TRUE);
    m_btnCancel.SetFlat(FALSE, TRUE);
    // The combo only borrows the font handle, so the font is kept as a member that lives as long
    // as the dialog.
    m_comboSpanUnit.SetFont(&m_font.m_font);
    m_staticPoints.SetBkColor(0xFFFFFF);
    // Filling only an empty list keeps the units from appearing twice.
    if (m_comboSpanUnit.GetCount() == 0) {
        for (const wchar_t* unit : kSpanUnits)
            m_comboSpanUnit.AddString(unit);
    }
    if (!m_pRecord)
        return TRUE;
    const CZELKSettingsRecord& z = m_pRecord->m_ZelkSettings;
    CString text;
    text.Format(L"%.2f", z.GraphYAxisMaxZELK);
    m_editAxisMax.SetWindowText(text);
    text.Format(L"%.2f", z.GraphYAxisMinZELK);
    m_editAxisMin.SetWindowText(text);
    const CString unit = UnitText();
    m_staticMaxUnit.SetWindowText(unit);
    m_staticMinUnit.SetWindowText(unit);
    int nUnit = 0;
    CString value, word;
    CCodeTexts::DurationText(z.GraphSpanTimeZELK, nUnit, value, word);
    // The unit is selected before the span text is set, because setting the text triggers the
    // recount, which reads both. In the other order, a span of 2 hours would first be counted as 2
    // seconds.
    m_comboSpanUnit.SetCurSel(nUnit);
    m_editSpan.SetWindowText(value); // the edit's change shows the point count at once
    return TRUE;
}

void CDlgGraphZELK::UpdatePointCount()
{
    const int nSpan = SpanSeconds();
    if (nSpan < 0) {
        AfxMessageBox(L"Time Span value invalid.", MB_OK);
        return;
    }
    // Tested before the division below, which a zero interval would break.
    const int nInterval = LoggingInterval();
    if (nInterval == 0) {
        m_staticPoints.SetWindowText(L"Interval equals zero");
        return;
    }
    // Integer division drops the remainder: 100 s at a 30 s interval is 3 points.
    const int n = nSpan / nInterval;
    CString text;
    text.Format(L"Graph display point number:  %d", n);
    // The warning colour is the default, and black is set only for 4 to 3000 points. Counts of 1
    // to 3 and above 3000 keep the number but show it in red; a count of 0 replaces the text as
    // well.
    COLORREF crText = kWarningColor;
    if (n < 1)
        text = L"WARNING Graph will have no data points.";
    else if (n >= 4 && n <= kMaxGraphPoints)
        crText = 0x000000;
    m_staticPoints.SetWindowText(text);
    m_staticPoints.SetTextColor(crText);
    m_staticPoints.ShowWindow(SW_SHOW);
}

void CDlgGraphZELK::OnSpanChange()
{
    UpdatePointCount();
}

void CDlgGraphZELK::OnOK()
{
    // Without a record there is nowhere to store the values, so Update closes the dialog as a
    // cancel.
    if (!m_pRecord) {
        EndDialog(IDCANCEL);
        return;
    }
    CZELKSettingsRecord& z = m_pRecord->m_ZelkSettings;
    // The lambda returns nothing, so "return refuse(...)" shows the message and leaves OnOK in one
    // statement, before anything is stored.
    auto refuse = [](const wchar_t* text) { AfxMessageBox(text, MB_OK); };
    // An empty maximum reads as 0 and passes the sign test; the comparison with the minimum, which
    // cannot be negative by then, refuses it.
    const float mx = EditNumber(m_editAxisMax);
    if (mx < 0)
        return refuse(L"Axis Maximum Display value cannot be negative.");
    if (mx > kMaxDisplayValue)
        return refuse(L"Axis Maximum Display value cannot be larger than 999.");
    if (mx > z.GraphYAxisAbsMaxZELK)
        return refuse(L"Axis Maximum Display value cannot be larger than Axis Maximum Scale.");
    const float mn = EditNumber(m_editAxisMin);
    if (mn < 0)
        return refuse(L"Axis Minimum Display value cannot be negative.");
    if (mn > kMaxDisplayValue)
        return refuse(L"Axis Minimum Display value cannot be larger than 999.");
    // The two absolute scale values in the record bound the range: the maximum may not exceed one
    // and the minimum may not fall below the other.
    if (mn < z.GraphYAxisAbsMinZELK)
        return refuse(L"Axis Minimum Display value cannot be less than Axis Minimum Scale.");
    if (mx <= mn)
        return refuse(L"Axis Maximum Display value must be greater than Minimum Display value.");
    const int nSpan = SpanSeconds();
    if (nSpan < 0)
        return refuse(L"Time Span value invalid.");
    const int nInterval = LoggingInterval();
    int nMinimum = 0;
    CString strMinimumUnit;
    MinimumSpanText(2 * nInterval, &nMinimum, &strMinimumUnit);
    if (nSpan < nInterval) {
        CString text;
        text.Format(L"Time Span too short. Minimum Time Span is %d %s.", nMinimum, strMinimumUnit.GetString());
        return refuse(text);
    }
    // The span is at least 0 here, so a zero interval passes the test above and has to be caught
    // before the division below.
    if (nInterval == 0)
        return refuse(L"Interval equals zero");
    int nNewSpan = nSpan;
    // At a 10 s interval, 12 hours is 43200 s or 4320 points, so the offered span is 10 x 3000 =
    // 30000 s. The product cannot overflow in this branch, because it is smaller than nSpan.
    if (nSpan / nInterval > kMaxGraphPoints) {
        int nUnit = 0;
        CString value, word;
        CCodeTexts::DurationText(nInterval * kMaxGraphPoints, nUnit, value, word);
        const CString question = L"Selected time interval will result in more than 3000 graph points\nand slow graph "
                                 L"refresh rate and performance.\nGraph time span will be reduced to " +
                                 value + word +
                                 L"to keep number of points reasonable.\nWould you like to proceed with new setup?";
        // Any answer but Yes returns to the open dialog with the record unchanged and the typed
        // span still in the edit.
        if (AfxMessageBox(question, MB_YESNO | MB_ICONWARNING | MB_TOPMOST) != IDYES)
            return;
        nNewSpan = nInterval * kMaxGraphPoints;
    }
    z.GraphYAxisMaxZELK = mx;
    z.GraphYAxisMinZELK = mn;
    z.GraphSpanTimeZELK = nNewSpan;
    z.m_nWriteSelect = 0; // the write with UPLOAD_ZELK_GROUP writes the graph block
    EndDialog(IDOK);
}

LRESULT CDlgGraphZELK::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message ends here and does not reach the base dialog. Windows Mobile sends it when the
    // input panel opens or closes, which the edits here cause on each focus change.
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgGraphZELK::OnEditSetFocus()
{
    SipShowIM(SIPF_ON);
}

void CDlgGraphZELK::OnEditKillFocus()
{
    SipShowIM(SIPF_OFF);
}
