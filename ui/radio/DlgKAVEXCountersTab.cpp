/*
 * Serves two pages that show figures from the current radio record: one with error and retry
 * counters that can be cleared, one with module versions and encryption key status. Gaining focus
 * refills a page from the record without asking the radio. Clearing the counters and rereading the
 * key status are posted as requests, and a timer then polls until a final result arrives. The
 * version fields depend on a finished query, which neither page starts.
 */
#include "ui/radio/DlgKAVEXCountersTab.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "ui/radio/DlgXbeeEncryption.h"

using namespace radio_ui;

namespace {

constexpr int OPERATION_CLEAR_COUNTERS = 8;

// Formats a single integer, so the format string must contain exactly one integer conversion such
// as %d or %X.
CString Format(const TCHAR* format, int v)
{
    CString s;
    s.Format(format, v);
    return s;
}

} // namespace

// ---- Counters -------------------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDlgKAVEXCountersTab, CRadioDialog)

BEGIN_MESSAGE_MAP(CDlgKAVEXCountersTab, CRadioDialog)
ON_WM_SETFOCUS()
ON_WM_CLOSE()
ON_WM_TIMER()
ON_BN_CLICKED(CDlgKAVEXCountersTab::IDC_CLEAR, &CDlgKAVEXCountersTab::OnBnClickedClear)
END_MESSAGE_MAP()

void CDlgKAVEXCountersTab::DoDataExchange(CDataExchange* pDX)
{
    CRadioDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STATUS, m_status);
    DDX_Control(pDX, IDC_TX_RETRY, m_editTxRetry);
    DDX_Control(pDX, IDC_DECODE_ERRORS, m_editDecodeErrors);
    DDX_Control(pDX, IDC_PACKET_ERRORS, m_editPacketErrors);
    DDX_Control(pDX, IDC_SECOND_SLOT, m_editSecondSlot);
    DDX_Control(pDX, IDC_CLEAR, m_btnClear);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
}

BOOL CDlgKAVEXCountersTab::OnInitDialog()
{
    // Has to run first: MFC's OnInitDialog performs the data exchange that binds the controls used
    // below.
    CRadioDialog::OnInitDialog();
    SetStatus(m_status, _T(" "), kBlack, kWhite);
    for (CColorEdit* e : {&m_editTxRetry, &m_editDecodeErrors, &m_editPacketErrors, &m_editSecondSlot})
        e->SetReadOnly(TRUE);
    ResetProgress(m_progress, FALSE);
    return TRUE;
}

void CDlgKAVEXCountersTab::OnSetFocus(CWnd* pOldWnd)
{
    CRadioDialog::OnSetFocus(pOldWnd);
    if (!m_pLogger)
        return;
    CColorEdit* edits[] = {&m_editTxRetry, &m_editDecodeErrors, &m_editPacketErrors, &m_editSecondSlot};
    // Dashes stand for no device and blanks for a logger without radio capability, and in both
    // cases Clear is disabled. This test comes first, so the record's figures are not shown for a
    // logger that is not ready.
    if (!LoggerReady()) {
        SetStatusBk(m_status, _T("No device connected."), kLightRed);
        for (CColorEdit* e : edits)
            e->SetWindowText(_T("---"));
        m_btnClear.EnableWindow(FALSE);
        return;
    }
    const CRadioNetworkRecord& cur = CurRadio();
    if (cur.xBeeCapable != 1) {
        for (CColorEdit* e : edits)
            e->SetWindowText(_T(" "));
        m_btnClear.EnableWindow(FALSE);
        return;
    }
    // The order must match the edits array above, since the loop pairs them by index: the decode
    // error count at index 1 goes to m_editDecodeErrors.
    const int values[] = {cur.xBeeTXRetryCount, cur.xBeePacDecodeErrCount, cur.xBeePacketErrCount,
                          cur.xBee2ndSlotRetryCount};
    for (int i = 0; i < 4; ++i)
        edits[i]->SetWindowText(Format(_T("%d"), values[i]));
    m_btnClear.EnableWindow(TRUE);
}

void CDlgKAVEXCountersTab::OnBnClickedClear()
{
    if (!LoggerReady()) {
        SetStatusBk(m_status, _T("No device connected."), kLightRed);
        return;
    }
    ResetProgress(m_progress, TRUE);
    // The status text is set when the post succeeded; after that, OnTimer takes over the display.
    if (PostRadioOperation(OPERATION_CLEAR_COUNTERS, TIMER_CLEAR, &m_progress))
        SetStatusBk(m_status, _T("Starting clear process..."), kLightBlue);
}

void CDlgKAVEXCountersTab::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_CLEAR) {
        // 0 means the operation is still running, 1 means it succeeded, and any other value is
        // reported as an error. The two final cases stop the timer, so a result is handled once.
        const int result = PollOperation();
        if (result == 0) {
            SetStatusBk(m_status, _T("Updating in progress..."), kLightBlue);
            StepProgress(m_progress);
        } else if (result == 1) {
            m_progress.ShowWindow(SW_HIDE);
            WorkRadio().m_nOperationResult = 0;
            SetStatusBk(m_status, _T("Clearing successful"), kLightGreen);
            // The zeros are written straight to the fields, not read from the record; the next
            // focus change shows the record's own counts again.
            for (CColorEdit* e : {&m_editTxRetry, &m_editDecodeErrors, &m_editPacketErrors, &m_editSecondSlot})
                e->SetWindowText(_T("0"));
            KillTimer(TIMER_CLEAR);
        } else {
            m_progress.ShowWindow(SW_HIDE);
            SetStatusBk(m_status, _T("Clearing error"), kRed);
            KillTimer(TIMER_CLEAR);
        }
    }
    CRadioDialog::OnTimer(nIDEvent);
}

void CDlgKAVEXCountersTab::OnClose()
{
    // Stops the polling if the page is closed while a clear is still running.
    KillTimer(TIMER_CLEAR);
    CRadioDialog::OnClose();
}

// ---- Hardware -------------------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDlgKAVEXHardwareTab, CRadioDialog)

BEGIN_MESSAGE_MAP(CDlgKAVEXHardwareTab, CRadioDialog)
ON_WM_SETFOCUS()
ON_BN_CLICKED(CDlgKAVEXHardwareTab::IDC_MODULE_LOCK, &CDlgKAVEXHardwareTab::OnBnClickedModuleLock)
ON_BN_CLICKED(CDlgKAVEXHardwareTab::IDC_REFRESH, &CDlgKAVEXHardwareTab::OnBnClickedRefresh)
ON_WM_CLOSE()
ON_WM_TIMER()
END_MESSAGE_MAP()

void CDlgKAVEXHardwareTab::DoDataExchange(CDataExchange* pDX)
{
    CRadioDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STATUS, m_status);
    DDX_Control(pDX, IDC_SLOT_RETRY, m_editSlotRetry);
    DDX_Control(pDX, IDC_POWER_PULSE, m_editPowerPulse);
    DDX_Control(pDX, IDC_HARDWARE, m_editHardware);
    DDX_Control(pDX, IDC_FIRMWARE, m_editFirmware);
    DDX_Control(pDX, IDC_MODULE_LOCK, m_btnModuleLock);
    DDX_Control(pDX, IDC_VALID_KEY, m_editValidKey);
    DDX_Control(pDX, IDC_INVALID_KEYS, m_editInvalidKeys);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_REFRESH, m_btnRefresh);
}

BOOL CDlgKAVEXHardwareTab::OnInitDialog()
{
    CRadioDialog::OnInitDialog();
    SetStatus(m_status, _T(" "), kBlack, kWhite);
    for (CEdit* e : {&m_editHardware, &m_editFirmware, &m_editSlotRetry, &m_editPowerPulse})
        e->SetReadOnly(TRUE);
    ResetProgress(m_progress, FALSE);
    return TRUE;
}

// Shared by the focus handler and a finished refresh, so both show the status alike. The first
// value is printed in hexadecimal, the second as a decimal count: 12 appears as "C" in the first
// field and as "12" in the second.
void CDlgKAVEXHardwareTab::ShowKeyStatus()
{
    const CRadioNetworkRecord& cur = CurRadio();
    m_editValidKey.SetWindowText(Format(_T("%X"), cur.xBeeValidEncryptionKeyDetected));
    m_editInvalidKeys.SetWindowText(Format(_T("%d"), cur.xBeeInvalidKeyReadCount));
}

// Works in two steps: the connection decides the six fields and the buttons, then the query state
// decides the two version fields on its own, replacing what the first step put there.
void CDlgKAVEXHardwareTab::OnSetFocus(CWnd* pOldWnd)
{
    CRadioDialog::OnSetFocus(pOldWnd);
    if (!m_pLogger)
        return;
    CEdit* six[] = {&m_editHardware,   &m_editFirmware, &m_editSlotRetry,
                    &m_editPowerPulse, &m_editValidKey, &m_editInvalidKeys};
    const CRadioNetworkRecord& cur = CurRadio();
    if (!LoggerReady()) {
        SetStatusBk(m_status, _T("No device connected."), kLightRed);
        for (CEdit* e : six)
            e->SetWindowText(_T("---"));
        m_btnRefresh.EnableWindow(FALSE);
        m_btnModuleLock.EnableWindow(FALSE);
    } else if (cur.xBeeCapable != 1) {
        for (CEdit* e : six)
            e->SetWindowText(_T(" "));
        m_btnRefresh.EnableWindow(FALSE);
        m_btnModuleLock.EnableWindow(FALSE);
    } else {
        m_editSlotRetry.SetWindowText(Format(_T("%d"), cur.xBeeTxSlotRetry));
        m_editPowerPulse.SetWindowText(cur.xBeePowerPulseOn ? _T("On") : _T("Off"));
        ShowKeyStatus();
        // Both buttons need a module to talk to, so a capable logger with no detected module shows
        // its values but leaves them disabled.
        m_btnRefresh.EnableWindow(cur.xBeeModuleDetected == 1);
        m_btnModuleLock.EnableWindow(cur.xBeeModuleDetected == 1);
    }
    // The versions come from a query, not from connecting, so they have their own condition. Two
    // decimals are shown: 3.1 appears as "3.10".
    if (cur.m_nQueryState == 1) {
        CString s;
        s.Format(_T("%.2f"), static_cast<double>(cur.m_fModuleHardwareVer));
        m_editHardware.SetWindowText(s);
        s.Format(_T("%.2f"), static_cast<double>(cur.m_fModuleFirmwareVer));
        m_editFirmware.SetWindowText(s);
    } else {
        m_editHardware.SetWindowText(_T("---"));
        m_editFirmware.SetWindowText(_T("---"));
        // Tested again so that the "No device connected." status set above is not overwritten.
        if (LoggerReady())
            SetStatusBk(m_status, _T("Run Query first."), kLightRed);
    }
}

void CDlgKAVEXHardwareTab::OnBnClickedRefresh()
{
    if (!ReadyOrNotice())
        return;
    // Must come before the post. OnTimer reads this member directly, and a "done" left from an
    // earlier refresh would be reported as "Retrieved" with the old values on the first tick.
    CurRadio().m_nKeyResult = RADIO_QUERY_RUNNING;
    ResetProgress(m_progress, TRUE);
    if (PostWithPoll(REQUEST_RADIO_KEY_REFRESH, TIMER_KEY_STATUS, &m_progress))
        SetStatusBk(m_status, _T("Starting encr status read..."), kLightBlue);
}

void CDlgKAVEXHardwareTab::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_KEY_STATUS) {
        const int result = CurRadio().m_nKeyResult;
        if (result == RADIO_QUERY_RUNNING) {
            // The next spinner text is derived from the previous one, which is why it is kept in a
            // member between ticks.
            m_strSpinner = NextSpinner(m_strSpinner);
            m_status.SetWindowText(m_strSpinner);
            StepProgress(m_progress);
        } else if (result == RADIO_QUERY_DONE) {
            m_progress.ShowWindow(SW_HIDE);
            SetStatusBk(m_status, _T("Retrieved"), kLightGreen);
            // The record now holds the new status, so just the two key fields are refilled; the
            // others keep what the last focus change showed.
            ShowKeyStatus();
            KillTimer(TIMER_KEY_STATUS);
        } else {
            SetStatusBk(m_status, _T("Read failed"), kLightRed);
            KillTimer(TIMER_KEY_STATUS);
        }
    }
    CRadioDialog::OnTimer(nIDEvent);
}

// The logger and record are handed over before DoModal because the dialog is initialised inside
// that call. The handler returns once the dialog is closed.
void CDlgKAVEXHardwareTab::OnBnClickedModuleLock()
{
    CDlgXbeeModuleEncryption dlg(this);
    dlg.m_pLogger = m_pLogger;
    dlg.m_pRecord = m_pRecord;
    dlg.DoModal();
}

void CDlgKAVEXHardwareTab::OnClose()
{
    // Ends a key status poll that may still be running when the page closes.
    KillTimer(TIMER_KEY_STATUS);
    CRadioDialog::OnClose();
}
