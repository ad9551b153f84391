/*
 * Carries the live graph's settings from the logger's current record and the graphed sensor into
 * the controls, and back again on OK. The y limits travel through m_dMin and m_dMax by data
 * exchange, while the boxes and the span list are read and set directly. The span list and the
 * kSpans table share one index, so a selected row is also a table position. m_pLogger, m_pSensors
 * and m_nChannel have to be set before the dialog runs, because OnInitDialog and OnOK both work
 * from them.
 */
#include "graph/DlgGraphOptions.h"

#include "platform/Shell.h"
#include "platform/Window.h"

IMPLEMENT_DYNCREATE(CDlgGraphOptions, CDialog)

namespace {

// The order matters: the combo is filled in this order and OnOK turns the selected row back into
// points by index. Each count is the span in seconds divided by 2, so 15 min is 900 s and 450
// points.
struct SpanChoice {
    const wchar_t* text;
    int points; ///< points of 2 s
};
const SpanChoice kSpans[CDlgGraphOptions::kSpanChoices] = {
    {L"1 min", 30}, {L"5 min", 150}, {L"15 min", 450}, {L"30 min", 900}, {L"1 hour", 1800}, {L"2 hours", 3600},
};
const int kDefaultSpanIndex = 1; ///< "5 min", for a span that is none of the choices
// Stored by OnOK when the combo has no selection; equal to the 2-hour choice.
const int kNoSelectionPoints = 3600;

} // namespace

BEGIN_MESSAGE_MAP(CDlgGraphOptions, CDialog)
ON_EN_SETFOCUS(CDlgGraphOptions::IDC_MIN, &CDlgGraphOptions::OnEditSetFocus)
ON_EN_SETFOCUS(CDlgGraphOptions::IDC_MAX, &CDlgGraphOptions::OnEditSetFocus)
ON_EN_KILLFOCUS(CDlgGraphOptions::IDC_MIN, &CDlgGraphOptions::OnEditKillFocus)
ON_EN_KILLFOCUS(CDlgGraphOptions::IDC_MAX, &CDlgGraphOptions::OnEditKillFocus)
END_MESSAGE_MAP()

CDlgGraphOptions::CDlgGraphOptions(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_font.SetFont(L"Arial", 10);
}

CDlgGraphOptions::~CDlgGraphOptions() = default;

const wchar_t* CDlgGraphOptions::SpanText(int nIndex)
{
    return nIndex >= 0 && nIndex < kSpanChoices ? kSpans[nIndex].text : L"";
}

int CDlgGraphOptions::SpanPoints(int nIndex)
{
    return nIndex >= 0 && nIndex < kSpanChoices ? kSpans[nIndex].points : 0;
}

// Only an exact match counts: 450 gives 2, while 200 gives -1 and makes OnInitDialog fall back to
// "5 min".
int CDlgGraphOptions::SpanIndexOf(int nPoints)
{
    for (int i = 0; i < kSpanChoices; ++i) {
        if (kSpans[i].points == nPoints)
            return i;
    }
    return -1;
}

CSensorRecord* CDlgGraphOptions::GraphedSensor() const
{
    if (!m_pSensors || m_nChannel < 0 || m_nChannel >= m_pSensors->GetSize())
        return nullptr;
    return m_pSensors->GetAt(m_nChannel);
}

void CDlgGraphOptions::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SPAN, m_comboSpan);
    DDX_Control(pDX, IDC_ENG_UNITS, m_chkEngUnits);
    DDX_Control(pDX, IDC_AUTO_MIN, m_chkAutoMin);
    DDX_Control(pDX, IDC_AUTO_MAX, m_chkAutoMax);
    DDX_Text(pDX, IDC_MAX, m_dMax);
    DDX_Text(pDX, IDC_MIN, m_dMin);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CDlgGraphOptions::OnInitDialog()
{
    // The base call comes first because its data exchange binds the control members that the lines
    // below use.
    CDialog::OnInitDialog();
    m_btnOK.SetFlat(FALSE, TRUE);
    m_btnCancel.SetFlat(FALSE, TRUE);
    if (AfxGetResourceHandle() != AfxGetInstanceHandle())
        m_comboSpan.SetFont(&m_font.m_font);
    // Stays 0 without a logger, which matches no choice and so selects the default span.
    int nPoints = 0;
    if (m_pLogger) {
        const CLoggerRecord& rec = m_pLogger->m_CurrentRecord;
        m_dMin = rec.m_dGraphMin;
        m_dMax = rec.m_dGraphMax;
        m_chkAutoMin.SetCheck(rec.m_bGraphAutoMin ? BST_CHECKED : BST_UNCHECKED);
        m_chkAutoMax.SetCheck(rec.m_bGraphAutoMax ? BST_CHECKED : BST_UNCHECKED);
        nPoints = rec.m_nGraphPoints;
    }
    // The box can be ticked only when the sensor's calibration has engineering units enabled;
    // otherwise it is cleared and greyed.
    const CSensorRecord* pSensor = GraphedSensor();
    if (pSensor && pSensor->m_Calibration.EnableEng) {
        m_chkEngUnits.EnableWindow(TRUE);
        m_chkEngUnits.SetCheck(pSensor->m_MonitorUnitsOn ? BST_CHECKED : BST_UNCHECKED);
    } else {
        m_chkEngUnits.SetCheck(BST_UNCHECKED);
        m_chkEngUnits.EnableWindow(FALSE);
    }
    m_comboSpan.ResetContent();
    for (int i = 0; i < kSpanChoices; ++i)
        m_comboSpan.AddString(kSpans[i].text);
    const int nIndex = SpanIndexOf(nPoints);
    m_comboSpan.SetCurSel(nIndex >= 0 ? nIndex : kDefaultSpanIndex);
    // Puts the limits just loaded into the edits; the exchange in the base call ran before they
    // were read from the record.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgGraphOptions::OnOK()
{
    // Every control is read and checked before anything is stored: a value that is not a number leaves the record
    // and the sensor as they were (the exchange has shown its message and the dialog stays open).
    if (!UpdateData(TRUE))
        return;
    if (m_pLogger) {
        CLoggerRecord& rec = m_pLogger->m_CurrentRecord;
        rec.m_dGraphMin = m_dMin;
        rec.m_dGraphMax = m_dMax;
        // A greyed box reads as unchecked, so OK stores 0 for a sensor without engineering units.
        if (CSensorRecord* pSensor = GraphedSensor())
            pSensor->m_MonitorUnitsOn = m_chkEngUnits.GetCheck() == BST_CHECKED ? 1 : 0;
        rec.m_bGraphAutoMin = m_chkAutoMin.GetCheck() == BST_CHECKED;
        rec.m_bGraphAutoMax = m_chkAutoMax.GetCheck() == BST_CHECKED;
        // A stored span outside the table was shown as "5 min", so OK replaces it: 200 points
        // become 150.
        const int nSel = m_comboSpan.GetCurSel();
        rec.m_nGraphPoints = nSel >= 0 && nSel < kSpanChoices ? kSpans[nSel].points : kNoSelectionPoints;
    }
    EndDialog(IDOK);
}

LRESULT CDlgGraphOptions::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgGraphOptions::OnEditSetFocus()
{
    // Both limit edits share this pair of handlers: the input panel comes up with the focus and
    // goes away when the edit loses it.
    SipShowIM(SIPF_ON);
}

void CDlgGraphOptions::OnEditKillFocus()
{
    SipShowIM(SIPF_OFF);
}
