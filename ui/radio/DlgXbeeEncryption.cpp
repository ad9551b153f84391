/*
 * Drives two dialogs for radio encryption: one switches it on or off and writes the data key, the
 * other reads a device code and writes a module key. Both close at once when AskAccess refuses. A
 * button puts its value into the working record and posts it with a poll timer, and OnTimer
 * follows the result and reports it. Reading the code differs, as its answer arrives in the
 * current record. The working copy of a key is wiped when the post is refused, when the operation
 * ends and when the dialog closes.
 */
#include "ui/radio/DlgXbeeEncryption.h"

#include "platform/MessageBox.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"

using namespace radio_ui;

namespace {

constexpr int kEncryptionOn = 1;
constexpr int kEncryptionOff = 0;
constexpr int OPERATION_ENCRYPTION = 4;
constexpr int OPERATION_DATA_KEY = 5;
constexpr int OPERATION_MODULE_KEY = 9;
// Results other than these two count as failure in both OnTimer handlers.
constexpr int kResultRunning = 0;
constexpr int kResultDone = 1;

} // namespace

// ---- CDlgXbeeEncryption ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDlgXbeeEncryption, CRadioDialog)

BEGIN_MESSAGE_MAP(CDlgXbeeEncryption, CRadioDialog)
ON_WM_CLOSE()
ON_BN_CLICKED(CDlgXbeeEncryption::IDC_UPDATE, &CDlgXbeeEncryption::OnBnClickedUpdate)
ON_BN_CLICKED(CDlgXbeeEncryption::IDC_WRITE_ZERO, &CDlgXbeeEncryption::OnBnClickedWriteZero)
ON_WM_SETFOCUS()
ON_WM_TIMER()
ON_BN_CLICKED(IDCANCEL, &CDlgXbeeEncryption::OnBnClickedExit)
ON_BN_CLICKED(CDlgXbeeEncryption::IDC_ENABLE, &CDlgXbeeEncryption::OnBnClickedEnable)
END_MESSAGE_MAP()

void CDlgXbeeEncryption::DoDataExchange(CDataExchange* pDX)
{
    CRadioDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDCANCEL, m_btnExit);
    DDX_Control(pDX, IDC_KEY, m_editKey);
    DDX_Control(pDX, IDC_STATUS, m_status);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_ENABLE, m_btnEnable);
    DDX_Control(pDX, IDC_STATE, m_state);
}

// Reads the current record and not the working one, so a switch that failed still shows the old
// state. For a value other than 0 or 1 the button keeps the caption it had.
void CDlgXbeeEncryption::ShowState()
{
    const int state = CurRadio().xBeeEncryptionEnabled;
    if (state == kEncryptionOn) {
        m_state.SetWindowText(_T("Enabled"));
        m_btnEnable.SetWindowText(_T("Disable Encr"));
    } else if (state == kEncryptionOff) {
        m_state.SetWindowText(_T("Disabled"));
        m_btnEnable.SetWindowText(_T("Enable Encr"));
    } else {
        m_state.SetWindowText(_T("Unknown"));
    }
    // OnSetFocus comes through here too, so a key typed but not yet sent is dropped when the
    // dialog window itself gets the focus.
    m_editKey.SetWindowText(_T(""));
}

BOOL CDlgXbeeEncryption::OnInitDialog()
{
    CRadioDialog::OnInitDialog();
    ResetProgress(m_progress, FALSE);
    m_status.SetWindowText(_T(" "));
    m_state.SetWindowText(_T(" "));
    // Asked before the record is looked at, so a refusal ends the dialog without showing the
    // encryption state.
    if (!AskAccess()) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    if (!LoggerReady())
        SetStatusBk(m_status, _T("No device connected."), kLightRed);
    else if (CurRadio().xBeeCapable != 1)
        SetStatusBk(m_status, _T("KAVEX incompatible device."), kLightBlue);
    else
        ShowState();
    return TRUE;
}

void CDlgXbeeEncryption::OnSetFocus(CWnd* pOldWnd)
{
    CRadioDialog::OnSetFocus(pOldWnd);
    if (m_pLogger)
        ShowState();
}

void CDlgXbeeEncryption::OnBnClickedEnable()
{
    if (!ReadyOrNotice())
        return;
    // The wanted state is the opposite of the current one; an unknown state counts as off and is
    // switched on. The current record changes only when OnTimer sees success.
    WorkRadio().xBeeEncryptionEnabled =
        CurRadio().xBeeEncryptionEnabled == kEncryptionOn ? kEncryptionOff : kEncryptionOn;
    ResetProgress(m_progress, TRUE);
    if (PostRadioOperation(OPERATION_ENCRYPTION, TIMER_ENABLE, &m_progress))
        SetStatusBk(m_status, _T("Starting update process..."), kLightBlue);
}

// Expects the key in the working record. After a refused post no tick will come to wipe it, so
// that is done here.
void CDlgXbeeEncryption::PostKey()
{
    ResetProgress(m_progress, TRUE);
    if (PostRadioOperation(OPERATION_DATA_KEY, TIMER_KEY, &m_progress))
        SetStatusBk(m_status, _T("Starting update process..."), kLightBlue);
    else
        WipeText(WorkRadio().m_strEncryptionKey);
}

void CDlgXbeeEncryption::OnBnClickedUpdate()
{
    if (!ReadyOrNotice())
        return;
    m_editKey.GetWindowText(m_strKey);
    const KeyCheck check = CheckDataKey(m_strKey);
    if (check != KEY_OK) {
        // Wiped before the message box, which waits for the user. The edit box keeps its text, so
        // the entry can be corrected.
        WipeText(m_strKey);
        AfxMessageBox(KeyCheckText(check, FALSE), MB_OK);
        return;
    }
    CString key = m_strKey;
    // Fills up with zeros on the left: a key of four characters gets twelve in front. Nothing is
    // cut here, so the upper limit of the length rests on CheckDataKey.
    while (key.GetLength() < 16)
        key = CString(_T("0")) + key;
    WorkRadio().m_strEncryptionKey = key;
    WipeText(key);
    WipeText(m_strKey);
    // Emptied before the outcome is known, so after an error the key has to be typed again.
    m_editKey.SetWindowText(_T(""));
    PostKey();
}

void CDlgXbeeEncryption::OnBnClickedWriteZero()
{
    if (!ReadyOrNotice())
        return;
    if (AfxMessageBox(_T("Write a key of sixteen 0's to the radio module?"),
                      MB_YESNO | MB_ICONEXCLAMATION | MB_TOPMOST) != IDYES)
        return;
    // The constant needs neither check nor padding; from here it takes the same path as a typed
    // key.
    WorkRadio().m_strEncryptionKey = kZeroKey;
    PostKey();
}

void CDlgXbeeEncryption::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_ENABLE || nIDEvent == TIMER_KEY) {
        CRadioNetworkRecord& w = WorkRadio();
        // The returned value only tells running from finished; success or failure is then read
        // from the working record.
        if (PollOperation() == kResultRunning) {
            SetStatusBk(m_status, _T("Updating in progress..."), kLightBlue);
            StepProgress(m_progress);
        } else {
            m_progress.ShowWindow(SW_HIDE);
            KillTimer(nIDEvent);
            if (w.m_nOperationResult == kResultDone) {
                if (nIDEvent == TIMER_ENABLE) {
                    // Must come before ShowState, which takes the label and the button caption
                    // from the current record.
                    CurRadio().xBeeEncryptionEnabled = w.xBeeEncryptionEnabled;
                    ShowState();
                }
                SetStatusBk(m_status, _T("Update successful"), kGreen);
                w.m_nOperationResult = 0;
            } else {
                SetStatusBk(m_status, _T("Updating error"), kRed);
            }
            // The key was handed to the worker; no copy of it stays in the working record.
            if (nIDEvent == TIMER_KEY)
                WipeText(w.m_strEncryptionKey);
        }
    }
    CRadioDialog::OnTimer(nIDEvent);
}

// Shared by both ways out. Leaving during a write ends the ticks, so OnTimer can no longer wipe
// the key and it is done here.
void CDlgXbeeEncryption::StopPolls()
{
    KillTimer(TIMER_ENABLE);
    KillTimer(TIMER_KEY);
    if (m_pRecord)
        WipeText(WorkRadio().m_strEncryptionKey);
}

void CDlgXbeeEncryption::OnBnClickedExit()
{
    StopPolls();
    EndDialog(IDCANCEL);
}

void CDlgXbeeEncryption::OnClose()
{
    StopPolls();
    CRadioDialog::OnClose();
}

// ---- CDlgXbeeModuleEncryption ---------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDlgXbeeModuleEncryption, CRadioDialog)

BEGIN_MESSAGE_MAP(CDlgXbeeModuleEncryption, CRadioDialog)
ON_BN_CLICKED(CDlgXbeeModuleEncryption::IDC_GET_CODE, &CDlgXbeeModuleEncryption::OnBnClickedGetCode)
ON_BN_CLICKED(CDlgXbeeModuleEncryption::IDC_WRITE_KEY, &CDlgXbeeModuleEncryption::OnBnClickedWriteKey)
ON_WM_TIMER()
ON_WM_CLOSE()
END_MESSAGE_MAP()

void CDlgXbeeModuleEncryption::DoDataExchange(CDataExchange* pDX)
{
    CRadioDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_STATUS, m_status);
    DDX_Control(pDX, IDC_CODE, m_editCode);
    DDX_Control(pDX, IDC_KEY, m_editKey);
}

BOOL CDlgXbeeModuleEncryption::OnInitDialog()
{
    CRadioDialog::OnInitDialog();
    if (!AskAccess()) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    m_status.SetWindowText(_T(" "));
    m_progress.ShowWindow(SW_HIDE);
    if (!LoggerReady())
        SetStatusBk(m_status, _T("No device connected."), kLightRed);
    return TRUE;
}

void CDlgXbeeModuleEncryption::OnBnClickedGetCode()
{
    if (!ReadyOrNotice())
        return;
    // Marked as running before the post, because OnTimer watches this field: a result left from an
    // earlier read would end the new poll at its first tick.
    CurRadio().m_nKeyResult = RADIO_QUERY_RUNNING;
    m_progress.ShowWindow(SW_SHOW);
    if (PostWithPoll(REQUEST_RADIO_KEY_GET, TIMER_CODE, &m_progress))
        SetStatusBk(m_status, _T("Starting device code read..."), kLightBlue);
}

void CDlgXbeeModuleEncryption::OnBnClickedWriteKey()
{
    if (!ReadyOrNotice())
        return;
    CString key;
    m_editKey.GetWindowText(key);
    const KeyCheck check = CheckModuleKey(key);
    if (check != KEY_OK) {
        WipeText(key);
        AfxMessageBox(KeyCheckText(check, TRUE), MB_OK);
        return;
    }
    // Goes in as typed, without the zero padding that the data key gets.
    WorkRadio().m_strModuleKey = key;
    WipeText(key);
    m_editKey.SetWindowText(_T(""));
    m_progress.ShowWindow(SW_SHOW);
    if (PostRadioOperation(OPERATION_MODULE_KEY, TIMER_KEY, &m_progress))
        SetStatusBk(m_status, _T("Starting update process..."), kLightBlue);
    else
        WipeText(WorkRadio().m_strModuleKey);
}

void CDlgXbeeModuleEncryption::OnTimer(UINT_PTR nIDEvent)
{
    // The two polls watch different places: the code read follows m_nKeyResult in the current
    // record, the key write follows PollOperation and the working record.
    if (nIDEvent == TIMER_CODE) {
        CRadioNetworkRecord& cur = CurRadio();
        if (cur.m_nKeyResult == RADIO_QUERY_RUNNING) {
            // The next spinner text is made from the last one, so m_strText carries it from tick
            // to tick and is emptied after a successful read.
            m_strText = NextSpinner(m_strText);
            m_status.SetWindowText(m_strText);
            StepProgress(m_progress);
        } else if (cur.m_nKeyResult == RADIO_QUERY_DONE) {
            m_progress.ShowWindow(SW_HIDE);
            SetStatusBk(m_status, _T("Retrieved"), kLightGreen);
            // The code is shown in its box only; the record keeps no copy.
            m_editCode.SetWindowText(cur.m_strModuleKey);
            WipeText(cur.m_strModuleKey);
            m_strText.Empty();
            KillTimer(TIMER_CODE);
        } else {
            SetStatusBk(m_status, _T("Read failed"), kLightRed);
            KillTimer(TIMER_CODE);
        }
    } else if (nIDEvent == TIMER_KEY) {
        CRadioNetworkRecord& w = WorkRadio();
        if (PollOperation() == kResultRunning) {
            SetStatusBk(m_status, _T("Updating in progress..."), kLightBlue);
            StepProgress(m_progress);
        } else {
            m_progress.ShowWindow(SW_HIDE);
            if (w.m_nOperationResult == kResultDone) {
                SetStatusBk(m_status, _T("Update successful"), kGreen);
                w.m_nOperationResult = 0;
            } else {
                SetStatusBk(m_status, _T("Updating error"), kRed);
            }
            // Wiped after success and failure alike; the edit box is empty too, so another try
            // needs the key typed again.
            WipeText(w.m_strModuleKey);
            KillTimer(TIMER_KEY);
        }
    }
    CRadioDialog::OnTimer(nIDEvent);
}

void CDlgXbeeModuleEncryption::OnClose()
{
    KillTimer(TIMER_CODE);
    KillTimer(TIMER_KEY);
    // The key may still be in the working record if the dialog closes before the write has ended.
    if (m_pRecord)
        WipeText(WorkRadio().m_strModuleKey);
    CRadioDialog::OnClose();
}

// Escape and a button with the id IDCANCEL arrive here without passing through OnClose, so the key
// has to be wiped on this path as well.
void CDlgXbeeModuleEncryption::OnCancel()
{
    if (m_pRecord)
        WipeText(WorkRadio().m_strModuleKey);
    CRadioDialog::OnCancel();
}
