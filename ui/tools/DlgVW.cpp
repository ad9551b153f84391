// The VW sweep settings dialog and its decrement and sweep-time helper: the estimates, the checks, Save and OK.

#include <algorithm>
#include <cmath>

#include "logger/Logger.h"
#include "model/LoggerModels.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/Window.h"
#include "ui/tools/SensorToolDialogs.h"

IMPLEMENT_DYNAMIC(CDlgVW, CDialog)
IMPLEMENT_DYNAMIC(CDlgDecrSweep, CDialog)

namespace {

constexpr int kMinStartHz = 350;
constexpr int kMaxEndHz = 10000;
constexpr int kMinDelayMs = 1;
constexpr int kMinSweepMs = 10;
constexpr int kMinPulses = 1;
// A soft limit: AskTotalTime lets the user go beyond it, whereas TimesAccepted refuses outright on
// kMaxReplyMs.
constexpr int kMaxTotalMs = 900;
constexpr int kMaxReplyMs = 1000;  ///< the reading's whole window
constexpr int kReplyMarginMs = 50; ///< kept free of the reply time-out
const wchar_t kNoTime[] = L"---";

BOOL AskTotalTime(double total)
{
    if (total <= kMaxTotalMs)
        return TRUE;
    CString text;
    text.Format(L"Total time may cause invalid readings.\nMaximum value is %d.\nDo you want to proceed anyway?",
                kMaxTotalMs);
    return AfxMessageBox(text, MB_YESNO | MB_TOPMOST) == IDYES;
}

void Stop(const CString& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

} // namespace

// ---- CDlgVW -------------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgVW, CDialog)
ON_BN_CLICKED(CDlgVW::IDC_DEFAULTS, &CDlgVW::OnBnClickedDefaults)
ON_BN_CLICKED(CDlgVW::IDC_CUSTOM, &CDlgVW::OnBnClickedCustom)
ON_BN_CLICKED(CDlgVW::IDC_SAVE, &CDlgVW::OnBnClickedSave)
ON_BN_CLICKED(IDOK, &CDlgVW::OnBnClickedOk)
ON_BN_CLICKED(CDlgVW::IDC_SWEEP, &CDlgVW::OnBnClickedSweep)
ON_EN_SETFOCUS(CDlgVW::IDC_START, &CDlgVW::OnEditSetFocus)
ON_EN_SETFOCUS(CDlgVW::IDC_END, &CDlgVW::OnEditSetFocus)
ON_EN_SETFOCUS(CDlgVW::IDC_DELAY, &CDlgVW::OnEditSetFocus)
ON_EN_SETFOCUS(CDlgVW::IDC_PULSES, &CDlgVW::OnEditSetFocus)
ON_EN_KILLFOCUS(CDlgVW::IDC_START, &CDlgVW::OnEditKillFocus)
ON_EN_KILLFOCUS(CDlgVW::IDC_END, &CDlgVW::OnEditKillFocus)
ON_EN_KILLFOCUS(CDlgVW::IDC_DELAY, &CDlgVW::OnEditKillFocus)
ON_EN_KILLFOCUS(CDlgVW::IDC_PULSES, &CDlgVW::OnEditKillFocus)
END_MESSAGE_MAP()

int CDlgVW::EstimateSweepTime(int fs, int fe, int d, int h)
{
    // The count is taken as a signed byte, so 256 becomes 0 and gives -1 below.
    const signed char halfCycles = static_cast<signed char>(h);
    // Each of these would end in a division by zero or a meaningless time; -1 tells the caller
    // that there is no estimate.
    if (d == 0 || halfCycles == 0 || fs == 0 || fe == 0)
        return -1;
    // Squared in 64 bits, because records are shown without a range check and an int overflows
    // from 46341 squared.
    const long long fs2 = static_cast<long long>(fs) * fs;
    const long long fe2 = static_cast<long long>(fe) * fe;
    // Half a period at f lasts kClockHz / (2f) clock counts. Lowering that count by d per step
    // from fs to fe adds up to about (cs^2 - ce^2) / (2d) counts, where cs and ce are the counts
    // at both ends. Multiplied by the half cycles per step and divided by the clock, that gives
    // this formula in milliseconds. Doubling d halves the time.
    const double t = 1000.0 * halfCycles * kClockHz / static_cast<double>(8LL * d) *
                     (1.0 / static_cast<double>(fs2) - 1.0 / static_cast<double>(fe2));
    // Tested before the cast, since converting a double outside the range of int is undefined.
    if (!std::isfinite(t) || t > 2e9 || t < -2e9)
        return -1;
    return static_cast<int>(t);
}

CString CDlgVW::CheckValues(int fs, int fe, int delay, int pulses, int sweepMs, BOOL bSave)
{
    CString text;
    // The first failing rule gives the text, and an empty text means accepted. Once accepted, fs
    // is at least 350, which is why the callers can divide by it.
    if (fs < kMinStartHz)
        text.Format(L"Start Frequency value is invalid.\nMinimum value is %d.", kMinStartHz);
    else if (fe > kMaxEndHz)
        text.Format(L"End Frequency value is invalid.\nMaximum value is %d.", kMaxEndHz);
    else if (fe <= fs)
        text = L"Start Frequency must be smaller than End Frequency";
    else if (delay < kMinDelayMs)
        text.Format(L"Delay after sweep is invalid.\nMinimum value is %d.", kMinDelayMs);
    else if (bSave && sweepMs < kMinSweepMs)
        text.Format(L"Sweep Time is invalid.\nMinimum value is %d.", kMinSweepMs);
    else if (pulses < kMinPulses)
        text.Format(L"Count Value is invalid.\nMinimum value is %d.", kMinPulses);
    return text;
}

void CDlgVW::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DEFAULTS, m_btnDefaults);
    DDX_Control(pDX, IDC_CUSTOM, m_btnCustom);
    DDX_Control(pDX, IDC_SAVE, m_btnSave);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDC_SWEEP, m_btnSweep);
}

int CDlgVW::EditInt(int id)
{
    CString text;
    GetDlgItemText(id, text);
    // Empty or non-numeric text reads as 0, which CheckValues refuses for the start, the end, the
    // delay and the count.
    return _wtoi(text);
}

void CDlgVW::ShowSweep(const CSweepRecord& sweep)
{
    SetDlgItemInt(IDC_START, sweep.vwFreq1);
    SetDlgItemInt(IDC_END, sweep.vwFreq2);
    SetDlgItemInt(IDC_DELAY, sweep.Delay);
    SetDlgItemInt(IDC_PULSES, sweep.MaxCount);
    SetDlgItemInt(IDC_HALF_CYCLES, sweep.HalfCycles);
    SetDlgItemInt(IDC_DECREMENT, sweep.Decrement);
    // The time is not part of the record, so it is estimated anew; a negative result is shown as
    // kNoTime, which ReadChecked turns back into -1.
    const int t = EstimateSweepTime(sweep.vwFreq1, sweep.vwFreq2, sweep.Decrement, sweep.HalfCycles);
    if (t < 0)
        SetDlgItemText(IDC_SWEEP_TIME, kNoTime);
    else
        SetDlgItemInt(IDC_SWEEP_TIME, t);
}

BOOL CDlgVW::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (CIconButton* b : {&m_btnDefaults, &m_btnCustom, &m_btnSave, &m_btnOK, &m_btnSweep})
        b->SetFlat(FALSE, TRUE);
    ShowSweep(m_sweep);
    const BOOL bEdit = !m_bReadOnly;
    for (const int id : {IDC_START, IDC_END, IDC_DELAY, IDC_PULSES}) {
        if (CEdit* e = dynamic_cast<CEdit*>(GetDlgItem(id)))
            e->SetReadOnly(!bEdit);
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(bEdit);
    }
    // Single-channel loggers get no Custom button.
    const bool single = m_pLogger && LoggerModel(m_pLogger->GetDeviceType()).singleChannel;
    m_btnCustom.ShowWindow(single ? SW_HIDE : SW_SHOW);
    m_btnCustom.EnableWindow(bEdit);
    m_btnSave.ShowWindow(!single || m_bReadOnly ? SW_SHOW : SW_HIDE);
    m_btnSweep.EnableWindow(bEdit);
    m_btnDefaults.EnableWindow(bEdit);
    m_btnOK.SetFocus();
    // FALSE keeps the focus on OK. With TRUE the dialog would move it to its first control, and an
    // edit that receives the focus opens the input panel.
    return FALSE;
}

void CDlgVW::OnBnClickedDefaults()
{
    // Fills the controls only; m_sweep and the logger keep their values until OK, Save or Sweep.
    if (m_pLogger)
        ShowSweep(m_pLogger->m_sweepPresets[0]);
}

void CDlgVW::OnBnClickedCustom()
{
    if (m_pLogger)
        ShowSweep(m_pLogger->m_CurrentRecord.m_Sweep);
}

BOOL CDlgVW::ReadChecked(BOOL bSave, int* fs, int* fe, int* delay, int* pulses, int* sweepMs)
{
    *fs = EditInt(IDC_START);
    *fe = EditInt(IDC_END);
    *delay = EditInt(IDC_DELAY);
    *pulses = EditInt(IDC_PULSES);
    // The sweep time is taken from the displayed text, which only ShowSweep and the sweep helper
    // set; typing new frequencies does not change it.
    CString t;
    GetDlgItemText(IDC_SWEEP_TIME, t);
    *sweepMs = t == kNoTime ? -1 : _wtoi(t);
    const CString refusal = CheckValues(*fs, *fe, *delay, *pulses, *sweepMs, bSave);
    if (!refusal.IsEmpty()) {
        Stop(refusal);
        return FALSE;
    }
    return TRUE;
}

// A hard check comes first, then a question. With a sweep of 100 ms and a delay of 10 ms the
// time-out may be at most 1000 - 100 - 10 - 50 = 840 ms. As this holds time-out, sweep and delay
// together to 950 ms, the question can only arise for totals from just over 900 to about 950 ms.
BOOL CDlgVW::TimesAccepted(int timeoutMs, int fs, int delay, int pulses, int sweepMs)
{
    // A reply time-out that leaves no room in the reading's window: the logger would read nothing usable.
    if (timeoutMs > kMaxReplyMs - sweepMs - delay - kReplyMarginMs) {
        CString text;
        text.Format(L"Time out Value is invalid.\nMaximum value is %d.", kMaxReplyMs);
        Stop(text);
        return FALSE;
    }
    return AskTotalTime(CDlgDecrSweep::TotalTime(delay, sweepMs, pulses, fs));
}

void CDlgVW::OnBnClickedSave()
{
    if (!m_pLogger)
        return;
    int fs = 0, fe = 0, delay = 0, pulses = 0, sweepMs = 0;
    if (!ReadChecked(TRUE, &fs, &fe, &delay, &pulses, &sweepMs))
        return;
    // Allows one period more than the count: 200 pulses at 1000 Hz give 201 ms. This value goes
    // into the uploaded record.
    const int timeout = static_cast<int>(1000.0 * (pulses + 1) / fs);
    if (!TimesAccepted(timeout, fs, delay, pulses, sweepMs))
        return;
    // The desired record is the worker's once posted: touch it only when the write can be posted.
    if (!m_pLogger->m_CurrentRecord.m_bLoggerReady) {
        m_msgBox.Show(3, m_pLogger->m_Serial.m_bConnected ? kBusyNotice : kNotConnectedNotice);
        return;
    }
    if (m_pLogger->IsRequestPending()) {
        m_msgBox.Show(3, kBusyNotice);
        return;
    }
    // Filled only after every check has passed, because the request below uploads this same
    // record.
    CSweepRecord& custom = m_pLogger->m_DesiredRecord.m_Sweep;
    custom.vwFreq1 = fs;
    custom.vwFreq2 = fe;
    custom.Decrement = EditInt(IDC_DECREMENT);
    custom.HalfCycles = EditInt(IDC_HALF_CYCLES);
    custom.Delay = delay;
    custom.MaxCount = pulses;
    custom.TimeOut = timeout;
    m_pLogger->m_CurrentRecord.m_bCheckSensorChanges = 0;
    // Saving neither closes the dialog nor copies the controls into m_sweep; OK does both.
    if (!m_pLogger->PostCustomRequest(&m_pLogger->m_DesiredRecord, UPLOAD_CUSTOM_SWEEP))
        m_msgBox.Show(3, kBusyNotice);
}

void CDlgVW::OnBnClickedOk()
{
    int fs = 0, fe = 0, delay = 0, pulses = 0, sweepMs = 0;
    if (!ReadChecked(FALSE, &fs, &fe, &delay, &pulses, &sweepMs))
        return;
    // Serves the check alone; m_sweep.TimeOut is not written here.
    const int timeout = static_cast<int>(1000.0 * pulses / fs);
    // An unknown time (-1) counts as 0, so that it cannot lower the total.
    if (!TimesAccepted(timeout, fs, delay, pulses, std::max(0, sweepMs)))
        return;
    // Reached only after all checks, so a refused OK leaves m_sweep alone and the dialog open.
    m_sweep.vwFreq1 = fs;
    m_sweep.vwFreq2 = fe;
    m_sweep.Delay = delay;
    m_sweep.MaxCount = pulses;
    m_sweep.Decrement = EditInt(IDC_DECREMENT);
    m_sweep.HalfCycles = EditInt(IDC_HALF_CYCLES);
    EndDialog(IDOK);
}

void CDlgVW::OnBnClickedSweep()
{
    int fs = 0, fe = 0, delay = 0, pulses = 0, sweepMs = 0;
    if (!ReadChecked(FALSE, &fs, &fe, &delay, &pulses, &sweepMs))
        return;
    // The helper calculates from m_sweep, so the typed values must be there before it opens. They
    // remain there even if it is cancelled.
    m_sweep.vwFreq1 = fs;
    m_sweep.vwFreq2 = fe;
    m_sweep.Delay = delay;
    m_sweep.MaxCount = pulses;
    m_decrSweep.m_pSweep = &m_sweep;
    m_decrSweep.m_nSweepTime = std::max(0, sweepMs);
    if (m_decrSweep.DoModal() != IDOK)
        return;
    // The helper wrote the half cycles and the decrement through m_pSweep; the other four fields
    // already show what m_sweep holds.
    SetDlgItemInt(IDC_HALF_CYCLES, m_sweep.HalfCycles);
    SetDlgItemInt(IDC_DECREMENT, m_sweep.Decrement);
    SetDlgItemInt(IDC_SWEEP_TIME, m_decrSweep.m_nSweepTime);
}

LRESULT CDlgVW::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // On Windows CE the input panel announces its opening and closing with this message; kept from
    // the base class, it cannot make the dialog rearrange itself.
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgVW::OnEditSetFocus()
{
    if (!m_bReadOnly)
        SipShowIM(SIPF_ON);
}

void CDlgVW::OnEditKillFocus()
{
    if (!m_bReadOnly)
        SipShowIM(SIPF_OFF);
}

// ---- CDlgDecrSweep ------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgDecrSweep, CDialog)
ON_BN_CLICKED(CDlgDecrSweep::IDC_RECALC, &CDlgDecrSweep::OnBnClickedRecalc)
ON_BN_CLICKED(IDOK, &CDlgDecrSweep::OnBnClickedOk)
ON_EN_SETFOCUS(CDlgDecrSweep::IDC_WANTED, &CDlgDecrSweep::OnEditSetFocus)
ON_EN_KILLFOCUS(CDlgDecrSweep::IDC_WANTED, &CDlgDecrSweep::OnEditKillFocus)
END_MESSAGE_MAP()

double CDlgDecrSweep::EstimateDecrement(int wantedMs, int h, int fs, int fe)
{
    if (wantedMs == 0 || fs == 0 || fe == 0)
        return 0.0;
    // Clock counts of half a period at the start and the end of the sweep; the lower frequency has
    // the larger count.
    const double cs = kClockHz / (2.0 * fs) - 1.0;
    const double ce = kClockHz / (2.0 * fe) - 1.0;
    // The estimate of EstimateSweepTime solved for the decrement and left unrounded. Twice the
    // wanted time halves it, and twice the half cycles doubles it.
    return (cs * cs - ce * ce) * (1000.0 / (2.0 * kClockHz)) * h / wantedMs;
}

int CDlgDecrSweep::ExactSweepTime(int d, int h, int fs, int fe)
{
    if (d <= 0 || fs <= 0 || fe <= 0)
        return -1;
    // Cut to whole counts, unlike in EstimateDecrement, so the result can differ from the wanted
    // time even before the decrement is rounded.
    const unsigned cs = static_cast<unsigned>(kClockHz / (2.0 * fs) - 1.0);
    const unsigned ce = static_cast<unsigned>(kClockHz / (2.0 * fe) - 1.0);
    // Number of steps, including the first at cs. The 64-bit cast keeps the difference from
    // wrapping round when ce is larger than cs.
    const long long n = (static_cast<long long>(cs) - ce) / d + 1;
    const long long s = n * (n - 1) / 2;
    // Sum of the falling series cs, cs - d, cs - 2d and so on. For cs 100, ce 70 and d 10, n is 4
    // and s is 6, so the sum is 400 - 60 = 340, the same as 100 + 90 + 80 + 70.
    const float counts = static_cast<float>(static_cast<long long>(cs) * n - s * d);
    return static_cast<int>(counts * 1000.0 * h / kClockHz);
}

double CDlgDecrSweep::TotalTime(int delayMs, int sweepMs, int pulses, int fs)
{
    // The pulses are timed at the start frequency, where a period is longest: a delay of 10 ms, a
    // sweep of 100 ms and 200 pulses at 1000 Hz make 310 ms.
    return delayMs + sweepMs + (fs > 0 ? 1000.0 * pulses / fs : 0.0);
}

void CDlgDecrSweep::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RECALC, m_btnRecalc);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

void CDlgDecrSweep::ShowRows()
{
    // Relies on the decrement and time controls having consecutive ids in row order.
    for (int r = 0; r < kRows; ++r) {
        SetDlgItemInt(IDC_FIRST_DECREMENT + r, m_anDecrement[r]);
        SetDlgItemInt(IDC_FIRST_TIME + r, m_anTime[r]);
    }
}

BOOL CDlgDecrSweep::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnRecalc.SetFlat(FALSE, TRUE);
    m_btnOK.SetFlat(FALSE, TRUE);
    m_btnCancel.SetFlat(FALSE, TRUE);
    SetDlgItemInt(IDC_WANTED, m_nSweepTime);
    // Must come before ShowRows, which only displays the arrays. If the time is refused, the
    // arrays stay as they were.
    Recalc(m_nSweepTime);
    ShowRows();
    return TRUE;
}

void CDlgDecrSweep::Recalc(int wantedMs)
{
    if (!m_pSweep)
        return;
    CString text;
    if (wantedMs < kMinWantedMs) {
        text.Format(L"Sweep Time is invalid.\nMinimum value is %d ms.", kMinWantedMs);
        Stop(text);
        return;
    }
    if (wantedMs > kMaxWantedMs) {
        text.Format(L"Sweep Time is invalid.\nMaximum value is %d ms.", kMaxWantedMs);
        Stop(text);
        return;
    }
    const CSweepRecord& s = *m_pSweep;
    if (!AskTotalTime(TotalTime(s.Delay, wantedMs, s.MaxCount, s.vwFreq1)))
        return;
    // Each half-cycle count fills two rows, one with the decrement rounded up (shorter sweep) and
    // one rounded down (longer sweep). An estimate of 12.4 for h = 3 puts 13 in row 4 and 12 in
    // row 5.
    for (int h = 1; h <= 4; ++h) {
        const double d = EstimateDecrement(wantedMs, h, s.vwFreq1, s.vwFreq2);
        const int up = static_cast<int>(std::ceil(d));
        int down = static_cast<int>(std::floor(d));
        // A decrement of 0 would never move the frequency, so an estimate such as 0.6 gives 1 in
        // both rows.
        if (down == 0)
            down = up;
        const int r = 2 * (h - 1);
        m_anDecrement[r] = up;
        m_anDecrement[r + 1] = down;
        // The real time of the rounded decrement, not the wanted one; a failed calculation (-1) is
        // shown as 0.
        m_anTime[r] = std::max(0, ExactSweepTime(up, h, s.vwFreq1, s.vwFreq2));
        m_anTime[r + 1] = std::max(0, ExactSweepTime(down, h, s.vwFreq1, s.vwFreq2));
    }
}

void CDlgDecrSweep::OnBnClickedRecalc()
{
    CString text;
    GetDlgItemText(IDC_WANTED, text);
    Recalc(_wtoi(text));
    ShowRows();
}

void CDlgDecrSweep::OnBnClickedOk()
{
    for (int r = 0; r < kRows; ++r) {
        CButton* radio = dynamic_cast<CButton*>(GetDlgItem(IDC_FIRST_RADIO + r));
        if (!radio || radio->GetCheck() != BST_CHECKED)
            continue;
        if (m_pSweep) {
            // Reverses the row layout of Recalc: rows 0 and 1 mean one half cycle, row 5 means 5 /
            // 2 + 1 = 3.
            m_pSweep->HalfCycles = r / 2 + 1;
            m_pSweep->Decrement = m_anDecrement[r];
        }
        // Hands back the calculated time of the chosen row, which CDlgVW then displays and checks.
        m_nSweepTime = m_anTime[r];
        EndDialog(IDOK);
        return;
    }
    // Reached when no row is selected; the dialog stays open.
    AfxMessageBox(L"Please make a selection or click Cancel.", MB_OK);
}

LRESULT CDlgDecrSweep::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgDecrSweep::OnEditSetFocus()
{
    SipShowIM(SIPF_ON);
}

void CDlgDecrSweep::OnEditKillFocus()
{
    SipShowIM(SIPF_OFF);
}
