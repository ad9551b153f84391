/*
 * Sends command lines to a logger and lists what comes back, either one typed line or a file of
 * commands run one after another. OnSend and OnFileSend both check LoggerReady, drop stale
 * replies, wake the logger, start their timer and hand over through PostCommand. From then on
 * OnTimer polls the logger's status word: it takes the replies, and at completion ends the typed
 * command or posts the file's next line. EndTyped and EndRun undo the busy state.
 */
#include "ui/tools/DlgHyperTerm.h"

#include "controls/FileBrowseDlg.h"
#include "logger/Logger.h"
#include "persist/AppSettings.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "platform/Window.h"

IMPLEMENT_DYNAMIC(CDlgHyperTerm, CDialog)

namespace {

const wchar_t kCommandFileHeader[] = L"QOR Command File";

// What the worker's terminal status word says (CLogger::GetTerminalStatus).
constexpr int kStatusStarted = 0;
constexpr int kStatusNewLines = 1;
constexpr int kStatusComplete = 3;

} // namespace

BEGIN_MESSAGE_MAP(CDlgHyperTerm, CDialog)
ON_BN_CLICKED(CDlgHyperTerm::IDC_SEND, &CDlgHyperTerm::OnSend)
ON_BN_CLICKED(CDlgHyperTerm::IDC_CLEAR, &CDlgHyperTerm::OnClear)
ON_BN_CLICKED(CDlgHyperTerm::IDC_BROWSE, &CDlgHyperTerm::OnBrowse)
ON_BN_CLICKED(CDlgHyperTerm::IDC_FILE_SEND, &CDlgHyperTerm::OnFileSend)
ON_BN_CLICKED(CDlgHyperTerm::IDC_STOP, &CDlgHyperTerm::OnStop)
ON_EN_SETFOCUS(CDlgHyperTerm::IDC_COMMAND, &CDlgHyperTerm::OnCommandSetFocus)
ON_EN_KILLFOCUS(CDlgHyperTerm::IDC_COMMAND, &CDlgHyperTerm::OnCommandKillFocus)
ON_WM_TIMER()
END_MESSAGE_MAP()

CDlgHyperTerm::CDlgHyperTerm(CWnd* pParent) : CDialog(IDD, pParent) {}

CDlgHyperTerm::~CDlgHyperTerm() = default;

CString CDlgHyperTerm::OutputFileName(const CString& commandFile)
{
    // ReverseFind gives -1 without a backslash, which makes nameStart 0. For \a.b\run the dot is
    // at 2 and the name starts at 5, so the dot is the folder's and .log is appended; run.lcf has
    // its dot at 3 and becomes run.log.
    const int nameStart = commandFile.ReverseFind(L'\\') + 1;
    const int dot = commandFile.ReverseFind(L'.');
    if (dot >= nameStart)
        return commandFile.Left(dot + 1) + L"log";
    return commandFile + L".log";
}

CString CDlgHyperTerm::CleanCommand(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (c < 0x20 || c == 0x7F)
            continue;
        out.AppendChar(c);
    }
    return out;
}

BOOL CDlgHyperTerm::IsCommandFileHeader(const CString& line)
{
    return line == kCommandFileHeader;
}

void CDlgHyperTerm::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COMMAND, m_editCommand);
    DDX_Control(pDX, IDC_REPLIES, m_listReplies);
    DDX_Control(pDX, IDC_FILE_SEND, m_btnFileSend);
    DDX_Control(pDX, IDC_ACTIVITY, m_staticActivity);
    DDX_Control(pDX, IDC_FILE, m_editFile);
    DDX_Control(pDX, IDC_SEND, m_btnSend);
    DDX_Control(pDX, IDC_WARNING, m_staticWarning);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_STOP, m_btnStop);
    DDX_Control(pDX, IDC_BROWSE, m_btnBrowse);
}

BOOL CDlgHyperTerm::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the control members, so it must come
    // before the first call on them.
    CDialog::OnInitDialog();
    m_staticActivity.SetBkColor(COLOR_BTNFACE);
    m_staticActivity.ShowWindow(SW_HIDE);
    m_btnStop.EnableWindow(FALSE);
    m_editFile.SetWindowText(L"");
    m_btnFileSend.EnableWindow(FALSE);
    const int show = m_bTypedCommands ? SW_SHOW : SW_HIDE;
    m_editCommand.ShowWindow(show);
    m_btnSend.ShowWindow(show);
    m_staticWarning.SetTextColor(RGB(255, 0, 0));
    m_progress.ShowWindow(SW_HIDE);
    m_bRunning = FALSE;
    m_bStopRun = FALSE;
    return TRUE;
}

BOOL CDlgHyperTerm::LoggerReady()
{
    if (m_pLogger && m_pLogger->m_CurrentRecord.m_bLoggerReady)
        return TRUE;
    const BOOL bConnected = m_pLogger && m_pLogger->m_Serial.m_bConnected;
    m_msgBox.Show(3, bConnected ? kBusyNotice : kNotConnectedNotice);
    return FALSE;
}

// Leaves file Send alone, because its state afterwards differs: EndTyped restores what it was,
// EndRun switches it on. Callers disable it themselves.
void CDlgHyperTerm::ShowBusy(BOOL bBusy)
{
    m_bBlinkOn = FALSE;
    m_staticActivity.SetBkColor(COLOR_BTNFACE);
    m_staticActivity.ShowWindow(bBusy ? SW_SHOW : SW_HIDE);
    m_progress.ShowWindow(bBusy ? SW_SHOW : SW_HIDE);
    m_btnStop.EnableWindow(bBusy);
    m_btnSend.EnableWindow(!bBusy);
    m_btnBrowse.EnableWindow(!bBusy);
}

void CDlgHyperTerm::WakeLogger()
{
    // One lock covers all three commands, and their replies are discarded. If each command waits
    // its full timeout, this holds the user-interface thread for 3 x 1200 + 2 x 100 = 3800 ms.
    CSerial::PortLock lock(m_pLogger->m_Serial);
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            Sleep(kWakeGapMs);
        CString reply;
        m_pLogger->m_Serial.CmdSend(CString(), &reply, kWakeTimeoutMs);
    }
}

BOOL CDlgHyperTerm::PostCommand(const CString& command)
{
    m_pLogger->SetTerminalCommand(CleanCommand(command));
    // The command and the started status are set before the request is posted. Set afterwards, the
    // status could overwrite a completion the worker has already written, and OnTimer would wait
    // on.
    m_pLogger->SetTerminalStatus(kStatusStarted);
    if (m_pLogger->PostRequest(REQUEST_TERMINAL_SEND))
        return TRUE;
    m_msgBox.Show(3, kBusyNotice);
    return FALSE;
}

void CDlgHyperTerm::OnSend()
{
    if (!LoggerReady())
        return;
    // Read before the button is disabled below, or EndTyped would restore the wrong state.
    m_bFileSendBefore = m_btnFileSend.IsWindowEnabled();
    ShowBusy(TRUE);
    m_btnFileSend.EnableWindow(FALSE);
    CString command;
    m_editCommand.GetWindowText(command);
    CStringArray stale;
    m_pLogger->TakeTerminalLines(stale); // replies nobody took belong to no command of this one
    m_pLogger->SetTerminalStatus(kStatusStarted);
    WakeLogger();
    // Late answers to the wake-up get kWakeSettleMs to arrive and are then cleared, so they are
    // not listed as replies to the typed command. The inner block releases the port lock before
    // the command is posted.
    Sleep(kWakeSettleMs);
    {
        CSerial::PortLock lock(m_pLogger->m_Serial);
        m_pLogger->m_Serial.ClearRxBuffer();
    }
    SetTimer(TIMER_TYPED, kPollMs, nullptr);
    if (!PostCommand(command))
        EndTyped();
}

// On success the file stays open just past its header, so the caller's next ReadLine gives the
// first command.
BOOL CDlgHyperTerm::OpenCommandFile()
{
    m_fileCommands.Close();
    if (!m_fileCommands.OpenForRead(m_strCommandFile)) {
        m_msgBox.Show(3, L"Cannot open file.");
        return FALSE;
    }
    if (!IsCommandFileHeader(m_fileCommands.ReadLine())) {
        m_fileCommands.Close();
        m_msgBox.Show(3, L"Invalid file.");
        return FALSE;
    }
    return TRUE;
}

void CDlgHyperTerm::OnBrowse()
{
    // Cleared first, so that each early return below leaves no file to send.
    m_editFile.SetWindowText(L"");
    m_btnFileSend.EnableWindow(FALSE);
    CFileBrowseDlg dlg(this);
    dlg.m_strFolder = m_strLastFolder;
    if (dlg.m_strFolder.IsEmpty()) {
        dlg.m_strFolder = persist::DataFileFolder();
        if (dlg.m_strFolder.Right(1) != L"\\")
            dlg.m_strFolder += L"\\";
    }
    dlg.m_strPattern = L"*.lcf";
    dlg.m_strExt = L"lcf";
    if (dlg.DoModal() != IDOK || dlg.m_strFile.IsEmpty())
        return;
    m_strCommandFile = dlg.m_strFolder + dlg.m_strFile;
    m_strLastFolder = dlg.m_strFolder;
    m_strOutputFile = OutputFileName(m_strCommandFile);
    if (!OpenCommandFile())
        return;
    m_fileCommands.Close();
    // The log must be writable, but choosing a file leaves an earlier log as it is: only a run starts a fresh one.
    CFile probe;
    if (!probe.Open(m_strOutputFile, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate)) {
        m_msgBox.Show(3, L"Cannot open output file.");
        return;
    }
    probe.Close();
    m_editFile.SetWindowText(m_strCommandFile);
    m_btnFileSend.EnableWindow(TRUE);
}

void CDlgHyperTerm::OnFileSend()
{
    if (!LoggerReady())
        return;
    if (!OpenCommandFile()) {
        m_btnFileSend.EnableWindow(FALSE);
        return;
    }
    if (!m_fileOutput.OpenForWrite(m_strOutputFile, TRUE)) {
        m_fileCommands.Close();
        m_msgBox.Show(3, L"Cannot open output file.");
        m_btnFileSend.EnableWindow(FALSE);
        return;
    }
    m_bLogWriteError = FALSE;
    m_bStopRun = FALSE;
    // Must be set before EndRun can be reached, which reports a failed log only for a run in
    // progress.
    m_bRunning = TRUE;
    ShowBusy(TRUE);
    m_btnFileSend.EnableWindow(FALSE);
    CStringArray stale;
    m_pLogger->TakeTerminalLines(stale);
    m_pLogger->SetTerminalStatus(kStatusStarted);
    // Read before WakeLogger, so a file without commands ends at once and leaves the port alone.
    // TIMER_RUN is not set yet then, and EndRun's KillTimer on it does nothing.
    const CString first = m_fileCommands.ReadLine();
    if (first.IsEmpty()) { // a file of its header alone: nothing to send
        EndRun();
        return;
    }
    WakeLogger();
    SetTimer(TIMER_RUN, kPollMs, nullptr);
    if (!PostCommand(first))
        EndRun();
}

void CDlgHyperTerm::TakeReplies(BOOL bRun)
{
    CStringArray lines;
    m_pLogger->TakeTerminalLines(lines);
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        m_listReplies.AddString(lines[i]);
        // A failed write only sets the flag and the later lines are still tried; EndRun reports it
        // once for the whole run.
        if (bRun && m_fileOutput.IsOpen() && !m_fileOutput.WriteString(L"\r\n" + lines[i], FALSE))
            m_bLogWriteError = TRUE;
    }
    const int count = m_listReplies.GetCount();
    if (count > 0) {
        m_listReplies.SetCurSel(count - 1);
        m_listReplies.SetTopIndex(count - 1);
    }
}

void CDlgHyperTerm::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_TYPED && nIDEvent != TIMER_RUN) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    m_bBlinkOn = !m_bBlinkOn;
    m_staticActivity.SetBkColor(m_bBlinkOn ? kBlinkColor : COLOR_BTNFACE);
    const BOOL bRun = nIDEvent == TIMER_RUN;
    const int status = m_pLogger ? m_pLogger->GetTerminalStatus() : kStatusComplete;
    // The replies are taken before the next command is posted or the run ends, so the last lines
    // of a command still reach the open log.
    if (m_pLogger && (status == kStatusNewLines || status == kStatusComplete))
        TakeReplies(bRun);
    if (status == kStatusComplete) {
        if (!bRun) {
            EndTyped();
        } else {
            // A stopped run looks like the end of the file: both give an empty line and end in
            // EndRun. At one command a tick at most, a file of three commands takes at least three
            // ticks, about 6 s.
            const CString next = m_bStopRun ? CString() : m_fileCommands.ReadLine();
            if (next.IsEmpty() || !PostCommand(next))
                EndRun();
        }
    }
    CDialog::OnTimer(nIDEvent);
}

void CDlgHyperTerm::EndTyped()
{
    KillTimer(TIMER_TYPED);
    ShowBusy(FALSE);
    m_btnFileSend.EnableWindow(m_bFileSendBefore);
}

void CDlgHyperTerm::EndRun()
{
    KillTimer(TIMER_RUN);
    m_fileCommands.Close();
    // Noted before Close changes it. Below, a failed Close counts as a write failure just as a
    // failed line does.
    const BOOL bWasOpen = m_fileOutput.IsOpen();
    const BOOL bClosed = m_fileOutput.Close();
    const BOOL bWasRunning = m_bRunning;
    m_bRunning = FALSE;
    m_bStopRun = FALSE;
    if (IsWindow(GetSafeHwnd())) {
        ShowBusy(FALSE);
        m_btnFileSend.EnableWindow(TRUE);
    }
    if (bWasRunning && bWasOpen && (!bClosed || m_bLogWriteError)) {
        m_msgBox.Show(3, L"Cannot write output file.\n" + m_strOutputFile);
    }
    m_bLogWriteError = FALSE;
}

void CDlgHyperTerm::OnStop()
{
    if (!m_pLogger)
        return;
    m_pLogger->PostRequest(REQUEST_TERMINAL_STOP);
    if (m_bRunning)
        m_bStopRun = TRUE;
    // The user-interface thread sleeps here, so no timer tick is handled meanwhile. The forced
    // status makes the next tick take the replies that have arrived and end the command or run,
    // even if the worker reports no completion.
    Sleep(kStopWaitMs);
    m_pLogger->SetTerminalStatus(kStatusComplete);
}

void CDlgHyperTerm::OnClear()
{
    m_listReplies.ResetContent();
}

void CDlgHyperTerm::StopTimers()
{
    KillTimer(TIMER_TYPED);
    KillTimer(TIMER_RUN);
    if (m_bRunning)
        EndRun();
}

void CDlgHyperTerm::OnOK()
{
    StopTimers();
    CDialog::OnOK();
}

void CDlgHyperTerm::OnCancel()
{
    StopTimers();
    CDialog::OnCancel();
}

LRESULT CDlgHyperTerm::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Windows CE sends this message when the input panel opens or closes, which the focus handlers
    // below cause. Returning 0 keeps it from the base class.
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgHyperTerm::OnCommandSetFocus()
{
    SipShowIM(SIPF_ON);
}

void CDlgHyperTerm::OnCommandKillFocus()
{
    SipShowIM(SIPF_OFF);
}
