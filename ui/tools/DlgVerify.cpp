// The two sensor detection dialogs: the scan request, the per-channel results as they arrive, their colours, and the
// closing "# 0" once every shown channel has reported.

#include <algorithm>

#include "logger/Logger.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "ui/tools/SensorToolDialogs.h"

// Drives a polled exchange between two MFC dialogs and the logger's worker. Detect checks the
// logger, paints the cells as waiting, posts REQUEST_SENSOR_DETECT and starts a 500 ms timer. Each
// tick takes the newly arrived channel results through TakeResult, counts them and draws them with
// ShowResult; once the count reaches m_nExpected, the timer stops and EndScan closes the scan. The
// helpers in the unnamed namespace serve both dialogs, with a fortyChannel flag where texts and
// colours differ. The counters are reset before the timer starts, because OnTimer judges
// completion from them alone.
IMPLEMENT_DYNAMIC(CDlgVerify, CDialog)
IMPLEMENT_DYNAMIC(CDlgVerify40Chan, CDialog)

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kWaiting = RGB(249, 248, 153);
constexpr COLORREF kMatch = RGB(0, 255, 64);
constexpr COLORREF kMismatch = RGB(237, 28, 36);
constexpr double kMinFirmware = 1.07;
constexpr int kVQ3810Channels = 6; ///< vibrating-wire channels the VQ3810 scans at most
const wchar_t kNoSensor[] = L"- - -";
const wchar_t kDetecting[] = L"Detecting...";

// Name of a sensor type code; the 40-channel dialog knows fewer types.
const wchar_t* TypeName(int code, bool fortyChannel)
{
    // Codes without a case, such as 3 or 7 to 11, fall to "ERROR" in both dialogs; only 4 and 12
    // to 14 depend on fortyChannel.
    switch (code) {
    case 0:
        return L"None";
    case 1:
        return L"VW";
    case 2:
        return L"Therm";
    case 4:
        return fortyChannel ? L"ERROR" : L"420";
    case 5:
        return L"Open C.";
    case 6:
        return L"Short C.";
    case 12:
    case 13:
    case 14:
        return fortyChannel ? L"ERROR" : L"None";
    default:
        return L"ERROR";
    }
}

// Checks the index against two limits: the caller's count, which may be a snapshot from when
// Detect was pressed or the end of a group, and the list's present size, so a list that has shrunk
// since is not read past its end. The logger must not be null.
CString SensorLabel(CLogger* logger, int index, int sensors)
{
    if (index >= 0 && index < sensors && index < logger->m_CurrentSensors.GetSize())
        return logger->m_CurrentSensors.GetAt(index)->SensorLabel;
    return kNoSensor;
}

// The cell of one channel's result: label, the two type names, the measured text; coloured by the verdict.
void ShowResult(CColorEdit& cell, const CString& label, const CDetectLine& line, int match, bool fortyChannel)
{
    // Expected type comes before found type: codes 1 and 6 give the middle line "VW   Short C.".
    CString text = label + L"\r\n" + TypeName(line.expected, fortyChannel) + L"   " +
                   TypeName(line.found, fortyChannel) + L"\r\nRes: " + line.text;
    cell.SetWindowText(text);
    // Any verdict other than 1 or 2, including the callers' initial 0, is coloured as a mismatch.
    COLORREF bk = match == 1 ? kMatch : (match == 2 ? kWhite : kMismatch);
    // On the ten-channel dialog an expected code of 7 or more overrides the verdict: expected 12
    // with match 0 shows white, not red.
    if (!fortyChannel && line.expected >= 7)
        bk = kWhite;
    cell.SetBkColor(bk);
}

// Takes a channel's new result: TRUE (and the result) when one arrived since it was last taken.
BOOL TakeResult(CLogger* logger, int channel, CDetectLine* line, int* match)
{
    if (!logger->GetDetectResult(channel, line, match))
        return FALSE;
    // Clearing the flag marks the result as taken. Otherwise the next tick would count the same
    // channel again and m_nResults would reach m_nExpected before every channel had reported.
    logger->m_SensorDetect.GetAt(channel)->m_bUpdated.store(0);
    return TRUE;
}

// The connection guard and the firmware check; the notice and FALSE when Detect cannot start.
BOOL CanDetect(CLogger* logger, bool checkFirmware, CTimedMessageBoxDlg& box)
{
    // The float is widened before the comparison; 1.07 held as a float is about 1.07000005, so
    // firmware 1.07 itself passes.
    if (checkFirmware && static_cast<double>(logger->m_CurrentRecord.Firmware) < kMinFirmware) {
        CString text;
        text.Format(L"Firmware version %.2f not supported", static_cast<double>(logger->m_CurrentRecord.Firmware));
        box.Show(3, text);
        return FALSE;
    }
    // Not ready has two causes, and the open port tells them apart: connected means the logger is
    // busy, otherwise there is no connection.
    if (!logger->m_CurrentRecord.m_bLoggerReady) {
        box.Show(3, logger->m_Serial.m_bConnected ? kBusyNotice : kNotConnectedNotice);
        return FALSE;
    }
    return TRUE;
}

// Ends the logger's scan mode: "# 0", under the port lock so that it never interleaves with the worker's traffic.
void EndScan(CLogger* logger)
{
    // A scope object: the port is held for this one command and released on return.
    CSerial::PortLock lock(logger->m_Serial);
    logger->m_Serial.SendCmdStr(CString(L"# 0"), 1, 0);
}

// One step of the bar, which starts again after its end: the scan's length is not known.
void StepProgress(CProgressCtrl& bar)
{
    bar.StepIt();
    // With the range 0 to 10 and step 1 set in OnInitDialog, the bar shows 1 to 9 and then 0, one
    // round every ten ticks or 5 seconds.
    if (bar.GetPos() >= 10)
        bar.SetPos(0);
}

} // namespace

// ---- CDlgVerify ---------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgVerify, CDialog)
ON_BN_CLICKED(CDlgVerify::IDC_DETECT, &CDlgVerify::OnBnClickedDetect)
ON_BN_CLICKED(IDOK, &CDlgVerify::OnBnClickedExit)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CDlgVerify::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The cells need consecutive control ids, 1107 to 1116. IDC_PROGRESS is 1117, so raising
    // kCells would run into it.
    for (int k = 0; k < kCells; ++k)
        DDX_Control(pDX, IDC_FIRST_CELL + k, m_cells[k]);
    for (int r = 0; r < kRows; ++r)
        DDX_Control(pDX, IDC_FIRST_ROW_LABEL + r, m_rowLabels[r]);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_DETECT, m_btnDetect);
    DDX_Control(pDX, IDOK, m_btnExit);
}

BOOL CDlgVerify::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the control members to their windows;
    // nothing below may touch them earlier.
    CDialog::OnInitDialog();
    m_btnDetect.SetFlat(FALSE, TRUE);
    m_btnExit.SetFlat(FALSE, TRUE);
    m_bDetecting = FALSE;
    const bool vq3810 = m_pLogger && m_pLogger->GetDeviceType() == DEVICE_VQ3810;
    for (int k = 0; k < kCells; ++k) {
        m_cells[k].SetReadOnly(TRUE);
        m_cells[k].SetBkColor(kWhite);
        // The VQ3810 keeps cells 0 to 5 and loses the other four along with all row labels.
        // Without a logger, vq3810 is false and all ten cells show.
        if (k >= kVQ3810Channels)
            m_cells[k].ShowWindow(vq3810 ? SW_HIDE : SW_SHOW);
    }
    for (CColorStatic& label : m_rowLabels)
        label.ShowWindow(vq3810 ? SW_HIDE : SW_SHOW);
    m_progress.SetRange(0, 10);
    m_progress.SetPos(0);
    m_progress.SetStep(1);
    m_progress.ShowWindow(SW_HIDE);
    if (m_pLogger) {
        const int sensors = (int)m_pLogger->m_CurrentSensors.GetSize();
        for (int k = 0; k < kCells; ++k)
            m_cells[k].SetWindowText(SensorLabel(m_pLogger, k, sensors));
    }
    return TRUE;
}

void CDlgVerify::OnBnClickedDetect()
{
    if (!m_pLogger)
        return;
    const int type = m_pLogger->GetDeviceType();
    // The VQ5280 is exempt from the minimum firmware check, but it must still be ready.
    if (!CanDetect(m_pLogger, type != DEVICE_VQ5280, m_msgBox))
        return;
    const bool vq3810 = type == DEVICE_VQ3810;
    const int shown = vq3810 ? kVQ3810Channels : kCells;
    for (int k = 0; k < shown; ++k) {
        m_cells[k].SetBkColor(kWaiting);
        m_cells[k].SetWindowText(kDetecting);
    }
    m_progress.SetPos(0);
    m_progress.ShowWindow(SW_SHOW);
    m_btnDetect.EnableWindow(FALSE);
    m_nChannel = 0;
    m_nResults = 0;
    // Only the channels shown are waited for, so the detection completes on loggers with more channels.
    const CLoggerRecord& r = m_pLogger->m_CurrentRecord;
    // A VQ3810 reporting 8 channels waits for 6, and a logger with 40 channels waits for 10;
    // waiting for more would never end, as OnTimer polls only the channels shown here.
    m_nExpected = vq3810 ? std::min(r.m_nGroup2Channels, kVQ3810Channels) : std::min(r.MaxChannelNum, (int)kCells);
    // A negative channel count becomes 0, which the first tick treats as complete.
    m_nExpected = std::max(0, m_nExpected);
    m_nSensors = (int)m_pLogger->m_CurrentSensors.GetSize();
    // A refused request undoes everything painted above and returns before the timer starts, so
    // nothing is polled for a scan that was not accepted.
    if (!m_pLogger->PostRequest(REQUEST_SENSOR_DETECT)) {
        m_msgBox.Show(3, kBusyNotice);
        m_progress.ShowWindow(SW_HIDE);
        for (int k = 0; k < shown; ++k) {
            m_cells[k].SetBkColor(kWhite);
            m_cells[k].SetWindowText(SensorLabel(m_pLogger, k, m_nSensors));
        }
        m_btnDetect.EnableWindow(TRUE);
        return;
    }
    m_bDetecting = TRUE;
    KillTimer(TIMER_DETECT);
    SetTimer(TIMER_DETECT, kPollMs, nullptr);
}

void CDlgVerify::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_DETECT || !m_pLogger) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    m_nChannel = 0;
    // Completion is tested before polling, so the tick that draws the last result does not finish;
    // the following one does, 500 ms later.
    if (m_nResults >= m_nExpected) {
        // The count stays at its final value, so a timer left running would send the closing
        // command again on each tick.
        KillTimer(TIMER_DETECT);
        m_progress.ShowWindow(SW_HIDE);
        EndScan(m_pLogger);
        m_bDetecting = FALSE;
        m_btnDetect.EnableWindow(TRUE);
        return;
    }
    StepProgress(m_progress);
    // Each tick looks at all expected channels, because several results may have arrived since the
    // last one and in any order. The kCells bound protects m_cells.
    for (; m_nChannel < m_nExpected && m_nChannel < kCells; ++m_nChannel) {
        CDetectLine line;
        int match = 0;
        if (!TakeResult(m_pLogger, m_nChannel, &line, &match))
            continue;
        ++m_nResults;
        ShowResult(m_cells[m_nChannel], SensorLabel(m_pLogger, m_nChannel, m_nSensors), line, match, false);
    }
}

void CDlgVerify::OnBnClickedExit()
{
    KillTimer(TIMER_DETECT);
    // Posted whether or not a detection is running, unlike in the 40-channel dialog.
    if (m_pLogger)
        m_pLogger->PostRequest(REQUEST_RADIO_END_SYNC);
    EndDialog(IDOK);
}

void CDlgVerify::OnDestroy()
{
    CDialog::OnDestroy();
    // Covers closings that bypass OnBnClickedExit, such as Esc. The window handle is still valid
    // while WM_DESTROY is handled.
    KillTimer(TIMER_DETECT);
}

LRESULT CDlgVerify::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Answered here, so neither the message map nor the default handling sees this message.
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---- CDlgVerify40Chan ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgVerify40Chan, CDialog)
ON_WM_TIMER()
ON_BN_CLICKED(CDlgVerify40Chan::IDC_DETECT, &CDlgVerify40Chan::OnBnClickedDetect)
ON_BN_CLICKED(IDOK, &CDlgVerify40Chan::OnBnClickedExit)
ON_CBN_SELCHANGE(CDlgVerify40Chan::IDC_GROUP, &CDlgVerify40Chan::OnCbnSelchangeGroup)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgVerify40Chan::CDlgVerify40Chan(CWnd* pParent) : CDialog(UINT(IDD), pParent), m_font(L"Arial", 10) {}

void CDlgVerify40Chan::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int k = 0; k < kCells; ++k)
        DDX_Control(pDX, IDC_FIRST_CELL + k, m_cells[k]);
    for (int r = 0; r < kRows; ++r)
        DDX_Control(pDX, IDC_FIRST_ROW_LABEL + r, m_rowLabels[r]);
    DDX_Control(pDX, IDC_GROUP, m_comboGroup);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_DETECT, m_btnDetect);
    DDX_Control(pDX, IDOK, m_btnExit);
}

BOOL CDlgVerify40Chan::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnDetect.SetFlat(FALSE, TRUE);
    m_btnExit.SetFlat(FALSE, TRUE);
    // Differing handles mean that resources come from a separate module; the combo then gets its
    // own font. The font is a member because a control does not copy the font it is given.
    if (AfxGetResourceHandle() != AfxGetInstanceHandle())
        m_comboGroup.SetFont(&m_font.m_font);
    m_bDetecting = FALSE;
    for (CColorEdit& cell : m_cells) {
        cell.SetReadOnly(TRUE);
        cell.SetBkColor(kWhite);
    }
    m_progress.SetRange(0, 10);
    m_progress.SetPos(0);
    m_progress.SetStep(1);
    m_progress.ShowWindow(SW_HIDE);
    m_comboGroup.ResetContent();
    m_comboGroup.AddString(L"A");
    const INT_PTR sensors = m_pLogger ? m_pLogger->m_CurrentSensors.GetSize() : 0;
    // Each started group of ten gets a letter: 10 sensors give only A, 11 add B, and 25 give A, B
    // and C.
    if (sensors > 10)
        m_comboGroup.AddString(L"B");
    if (sensors > 20)
        m_comboGroup.AddString(L"C");
    if (sensors > 30)
        m_comboGroup.AddString(L"D");
    // Rounds the owner's index down to a group start and limits it: 17 becomes 10, 45 becomes 30
    // and -5 becomes 0. ShowGroupLabels relies on this.
    m_nFirstSensor = std::clamp(m_nFirstSensor / 10 * 10, 0, 30);
    m_comboGroup.SetCurSel(m_nFirstSensor / 10);
    ShowGroupLabels();
    m_nResults = 0;
    // Fixed once here, not on each Detect. With m_nResults at 0, a nonzero value also tells
    // OnCbnSelchangeGroup that there are no complete results to draw yet.
    m_nExpected = m_pLogger ? std::clamp(m_pLogger->m_CurrentRecord.MaxChannelNum, 0, (int)SENSOR_DETECT_CHANNELS) : 0;
    return TRUE;
}

void CDlgVerify40Chan::ShowGroupLabels()
{
    const wchar_t letter = static_cast<wchar_t>(L'A' + m_nFirstSensor / 10);
    for (int r = 0; r < kRows; ++r) {
        CString text;
        // Numbering restarts in each group: with m_nFirstSensor 20, row 2 reads "C 5,6".
        text.Format(L"%c %d,%d", letter, 2 * r + 1, 2 * r + 2);
        m_rowLabels[r].SetWindowText(text);
    }
    if (!m_pLogger)
        return;
    const int sensors = (int)m_pLogger->m_CurrentSensors.GetSize();
    // The end of the group or of the list, whichever is first: group C with 25 sensors gives 25,
    // so its first five cells get labels and the rest the placeholder.
    const int n = std::min(m_nFirstSensor + kCells, sensors);
    if (n < 1)
        return;
    for (int k = 0; k < kCells; ++k)
        m_cells[k].SetWindowText(SensorLabel(m_pLogger, m_nFirstSensor + k, n));
}

void CDlgVerify40Chan::OnBnClickedDetect()
{
    if (!m_pLogger || !CanDetect(m_pLogger, true, m_msgBox))
        return;
    for (CColorEdit& cell : m_cells) {
        cell.SetBkColor(kWaiting);
        cell.SetWindowText(kDetecting);
    }
    m_progress.SetPos(0);
    m_progress.ShowWindow(SW_SHOW);
    m_btnDetect.EnableWindow(FALSE);
    // Locked during the scan so that m_nFirstSensor, which maps channels to cells in OnTimer,
    // cannot change halfway.
    m_comboGroup.EnableWindow(FALSE);
    m_nChannel = 0;
    m_nResults = 0;
    m_nSensors = (int)m_pLogger->m_CurrentSensors.GetSize();
    if (!m_pLogger->PostRequest(REQUEST_SENSOR_DETECT)) {
        m_msgBox.Show(3, kBusyNotice);
        m_progress.ShowWindow(SW_HIDE);
        for (CColorEdit& cell : m_cells)
            cell.SetBkColor(kWhite);
        // Puts the labels back over the waiting text; it leaves colours alone, hence the loop
        // before it.
        ShowGroupLabels();
        m_btnDetect.EnableWindow(TRUE);
        m_comboGroup.EnableWindow(TRUE);
        return;
    }
    m_bDetecting = TRUE;
    KillTimer(TIMER_DETECT);
    SetTimer(TIMER_DETECT, CDlgVerify::kPollMs, nullptr);
}

void CDlgVerify40Chan::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_DETECT || !m_pLogger) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    m_nChannel = 0;
    if (m_nResults < m_nExpected) {
        StepProgress(m_progress);
        for (m_nChannel = 0; m_nChannel < m_nExpected; ++m_nChannel) {
            CDetectLine line;
            int match = 0;
            if (!TakeResult(m_pLogger, m_nChannel, &line, &match))
                continue;
            ++m_nResults;
            // With group C shown, channel 23 lands in cell 3, while channel 7 gives -13 and is
            // counted but not drawn.
            const int k = m_nChannel - m_nFirstSensor;
            if (k >= 0 && k < kCells)
                ShowResult(m_cells[k], SensorLabel(m_pLogger, m_nChannel, m_nSensors), line, match, true);
        }
    }
    // Tested after polling, so the tick that takes the last result also ends the scan. With no
    // channels expected, the first tick ends it without moving the bar.
    if (m_nResults >= m_nExpected) {
        KillTimer(TIMER_DETECT);
        m_progress.ShowWindow(SW_HIDE);
        EndScan(m_pLogger);
        m_bDetecting = FALSE;
        m_btnDetect.EnableWindow(TRUE);
        m_comboGroup.EnableWindow(TRUE);
    }
}

void CDlgVerify40Chan::OnCbnSelchangeGroup()
{
    const int sel = m_comboGroup.GetCurSel();
    // No selection (-1) falls back to the first group.
    m_nFirstSensor = (sel >= 1 && sel <= 3) ? sel * 10 : 0;
    ShowGroupLabels();
    // Until a detection is complete, only the labels follow the combo.
    if (!m_pLogger || m_nExpected == 0 || m_nResults < m_nExpected)
        return;
    const int n = std::min((int)m_pLogger->m_CurrentSensors.GetSize(), m_nFirstSensor + kCells);
    if (n < 1)
        return;
    for (int k = 0; k < kCells; ++k) {
        const int channel = m_nFirstSensor + k;
        // Cells beyond the sensor list are reset, so they do not keep the text and colour of the
        // previous group.
        if (channel >= n) {
            m_cells[k].SetWindowText(kNoSensor);
            m_cells[k].SetBkColor(kWhite);
            continue;
        }
        CDetectLine line;
        int match = 0;
        // Reads directly instead of through TakeResult: OnTimer has already counted these results,
        // and m_bUpdated is left untouched.
        m_pLogger->GetDetectResult(channel, &line, &match);
        ShowResult(m_cells[k], SensorLabel(m_pLogger, channel, n), line, match, true);
    }
}

void CDlgVerify40Chan::OnBnClickedExit()
{
    KillTimer(TIMER_DETECT);
    // A detection still running is ended as the ten-channel dialog ends it: the worker goes back to idle.
    if (m_bDetecting && m_pLogger)
        m_pLogger->PostRequest(REQUEST_RADIO_END_SYNC);
    m_bDetecting = FALSE;
    EndDialog(IDOK);
}

void CDlgVerify40Chan::OnDestroy()
{
    CDialog::OnDestroy();
    KillTimer(TIMER_DETECT);
}

LRESULT CDlgVerify40Chan::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}
