/*
 * Runs two radio operations, a sync and a link test, without blocking on either. A click sets a
 * running flag in the logger's records, starts a poll timer and then posts the request; OnTimer
 * reads the flag on each tick and shows progress while it is set, or the outcome once it has been
 * cleared elsewhere. A stop from this page clears the flag and kills the timer itself, so OnTimer
 * reports nothing for it. The two operations exclude each other: a start first ends the other one
 * and pauses.
 */
#include "ui/radio/DlgKAVEXSyncPingTab.h"

#include "platform/Clock.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"

using namespace radio_ui;

IMPLEMENT_DYNAMIC(CDlgKAVEXSyncPingTab, CRadioDialog)

BEGIN_MESSAGE_MAP(CDlgKAVEXSyncPingTab, CRadioDialog)
ON_WM_SETFOCUS()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_BN_CLICKED(CDlgKAVEXSyncPingTab::IDC_SYNC, &CDlgKAVEXSyncPingTab::OnBnClickedSync)
ON_BN_CLICKED(CDlgKAVEXSyncPingTab::IDC_PING, &CDlgKAVEXSyncPingTab::OnBnClickedPing)
END_MESSAGE_MAP()

void CDlgKAVEXSyncPingTab::DoDataExchange(CDataExchange* pDX)
{
    CRadioDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SYNC_STATUS, m_syncStatus);
    DDX_Control(pDX, IDC_RSSI_LOGGER, m_rssiLogger);
    DDX_Control(pDX, IDC_RSSI_BASE, m_rssiBase);
    DDX_Control(pDX, IDC_SYNC, m_btnSync);
    DDX_Control(pDX, IDC_STATUS, m_status);
    DDX_Control(pDX, IDC_PING_LOGGER, m_pingLogger);
    DDX_Control(pDX, IDC_PING_RTU, m_pingRtu);
    DDX_Control(pDX, IDC_PING_STATUS, m_pingStatus);
    DDX_Control(pDX, IDC_PING, m_btnPing);
}

// The base call comes first because it runs DoDataExchange, which attaches the controls; before
// that they have no windows to write to.
BOOL CDlgKAVEXSyncPingTab::OnInitDialog()
{
    CRadioDialog::OnInitDialog();
    SetStatusBk(m_syncStatus, _T(" "), GetSysColor(COLOR_BTNFACE));
    m_rssiLogger.SetWindowText(_T(" "));
    m_rssiBase.SetWindowText(_T(" "));
    SetStatusBk(m_pingStatus, _T("Starting..."), kWhite);
    m_pingStatus.ShowWindow(SW_HIDE);
    SetStatusBk(m_status, _T(" "), kWhite);
    return TRUE;
}

// Takes the button states afresh from the current record whenever the page gets the focus, so a
// change made on another page shows on return.
void CDlgKAVEXSyncPingTab::OnSetFocus(CWnd* pOldWnd)
{
    CRadioDialog::OnSetFocus(pOldWnd);
    if (!m_pLogger)
        return;
    const CRadioNetworkRecord& cur = CurRadio();
    if (!LoggerReady()) {
        SetStatusBk(m_status, _T("No device connected."), kLightRed);
        m_btnPing.EnableWindow(FALSE);
        m_btnSync.EnableWindow(FALSE);
    } else if (cur.xBeeCapable != 1) {
        m_btnPing.EnableWindow(FALSE);
        m_btnSync.EnableWindow(FALSE);
    } else if (cur.xBeeEnabled == 1) {
        if (cur.xBeeSynced == 1)
            SetStatusBk(m_syncStatus, _T("Already Synced"), kLightYellow);
        else
            SetStatusBk(m_syncStatus, _T(" "), GetSysColor(COLOR_BTNFACE));
        // The module check is separate from the sync text: a record with xBeeSynced 1 and
        // xBeeModuleDetected 0 shows "Already Synced" with both buttons disabled.
        m_btnPing.EnableWindow(cur.xBeeModuleDetected == 1);
        m_btnSync.EnableWindow(cur.xBeeModuleDetected == 1);
    }
}

// Ends a ping from this page. With the timer gone OnTimer can no longer tidy up, so the caption
// and the three fields are reset here. It uses m_pLogger unchecked: callers must have a logger.
void CDlgKAVEXSyncPingTab::StopPing()
{
    m_btnPing.SetWindowText(_T("Ping"));
    m_pLogger->m_PingReply.m_bPingRunning = 0;
    KillTimer(TIMER_PING);
    m_pLogger->PostRequest(REQUEST_RADIO_END);
    for (CWnd* w : std::initializer_list<CWnd*>{&m_pingStatus, &m_pingLogger, &m_pingRtu})
        w->EnableWindow(FALSE);
}

// Leaves the status text to the caller; OnBnClickedSync writes "Canceled" after it.
void CDlgKAVEXSyncPingTab::StopSync()
{
    CurRadio().m_bSyncRunning = 0;
    KillTimer(TIMER_SYNC);
    m_btnSync.SetWindowText(_T("Sync"));
    m_pLogger->PostRequest(REQUEST_RADIO_END_SYNC);
}

void CDlgKAVEXSyncPingTab::OnBnClickedSync()
{
    if (!LoggerReady()) {
        SetStatusBk(m_status, _T("No device connected."), kLightRed);
        return;
    }
    // A running ping does not use up the click: it is stopped, the user-interface thread sleeps
    // 2000 ms, and the sync then starts from the same click.
    if (m_pLogger->m_PingReply.m_bPingRunning) {
        StopPing();
        Sleep(kStopPauseMs);
    }
    CRadioNetworkRecord& cur = CurRadio();
    // While a sync runs the same button reads "Stop", so a second click cancels and must return
    // before the start below.
    if (cur.m_bSyncRunning) {
        StopSync();
        m_syncStatus.SetWindowText(_T("Canceled"));
        return;
    }
    // The outcome shown after this sync is this sync's: no value of an older one stays.
    cur.m_bSynced = 0;
    cur.m_nSyncRssiLogger = 0;
    cur.m_nSyncRssiBase = 0;
    // Starts as good so that a sync that fails without a battery finding reads "Sync failed" and
    // not "Sync failed, Bat bad".
    cur.m_bSyncBatteryOk = 1;
    m_rssiLogger.SetWindowText(_T(" "));
    m_rssiBase.SetWindowText(_T(" "));
    // Set before the request is posted: a flag set afterwards could overwrite the end of a sync
    // that finished at once, and the page would then wait for an end already past.
    cur.m_bSyncRunning = 1;
    m_btnSync.SetWindowText(_T("Stop"));
    SetTimer(TIMER_SYNC, kSyncPollMs, nullptr);
    // A request that was not accepted will never clear the flag, so flag, timer and caption are
    // put back here; otherwise the spinner would turn without end.
    if (!m_pLogger->PostRequest(REQUEST_RADIO_SYNC)) {
        cur.m_bSyncRunning = 0;
        KillTimer(TIMER_SYNC);
        m_btnSync.SetWindowText(_T("Sync"));
        Notice(kBusyNotice);
    }
}

void CDlgKAVEXSyncPingTab::OnBnClickedPing()
{
    if (!LoggerReady()) {
        SetStatusBk(m_status, _T("No device connected."), kLightRed);
        return;
    }
    CRadioNetworkRecord& cur = CurRadio();
    // The counterpart of the ping stop in OnBnClickedSync: the sync ends, the pause follows, and
    // the ping starts from the same click.
    if (cur.m_bSyncRunning) {
        cur.m_bSyncRunning = 0;
        KillTimer(TIMER_SYNC);
        m_btnSync.SetWindowText(_T("Sync"));
        m_pLogger->PostRequest(REQUEST_RADIO_END_SYNC);
        Sleep(kStopPauseMs);
    }
    if (m_pLogger->m_PingReply.m_bPingRunning) {
        StopPing();
        return;
    }
    m_btnPing.SetWindowText(_T("Stop"));
    m_pLogger->m_PingReply.m_bPingRunning = 1;
    SetTimer(TIMER_PING, kPollMs, nullptr);
    if (!m_pLogger->PostRequest(REQUEST_RADIO_PING)) {
        m_pLogger->m_PingReply.m_bPingRunning = 0;
        KillTimer(TIMER_PING);
        m_btnPing.SetWindowText(_T("Ping"));
        Notice(kBusyNotice);
        return;
    }
    // Hidden since OnInitDialog; it appears with the first accepted ping, so a refused one leaves
    // it as it was.
    m_pingStatus.ShowWindow(SW_SHOW);
    m_pingStatus.EnableWindow(TRUE);
    m_pingStatus.SetWindowText(_T("Starting..."));
    // The dashes stand in until the first tick, which writes numbers over them.
    for (CColorStatic* s : {&m_pingLogger, &m_pingRtu}) {
        s->EnableWindow(TRUE);
        SetStatusBk(*s, _T("- - -"), kWhite);
    }
}

void CDlgKAVEXSyncPingTab::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_SYNC) {
        const CRadioNetworkRecord& cur = CurRadio();
        if (cur.m_bSyncRunning) {
            m_strSpinner = NextSpinner(m_strSpinner);
            m_syncStatus.SetWindowText(m_strSpinner);
        } else {
            // The outcome and the battery are judged apart: m_bSynced 1 with m_bSyncBatteryOk 0
            // gives a red "Synced, Bat bad" and still shows both signal values. After a failure
            // the two fields stay blank, as the click left them.
            if (cur.m_bSynced) {
                if (cur.m_bSyncBatteryOk)
                    SetStatusBk(m_syncStatus, _T("Synced"), kLightGreen);
                else
                    SetStatusBk(m_syncStatus, _T("Synced, Bat bad"), kLightRed);
                CString s;
                s.Format(_T("%d"), cur.m_nSyncRssiLogger);
                m_rssiLogger.SetWindowText(s);
                s.Format(_T("%d"), cur.m_nSyncRssiBase);
                m_rssiBase.SetWindowText(s);
            } else {
                SetStatusBk(m_syncStatus, cur.m_bSyncBatteryOk ? _T("Sync failed") : _T("Sync failed, Bat bad"),
                            kLightRed);
            }
            // The outcome is final, so polling ends with it and the button offers a new sync.
            KillTimer(TIMER_SYNC);
            m_btnSync.SetWindowText(_T("Sync"));
        }
    } else if (nIDEvent == TIMER_PING) {
        const CPingReplyRecord& ping = m_pLogger->m_PingReply;
        // Unlike a sync, a ping shows its values while it runs. With m_nPingOk 0 the numbers are
        // still written, but on red.
        if (ping.m_bPingRunning) {
            m_pingStatus.SetWindowText(ping.m_strPingText);
            CString s;
            s.Format(_T("%d"), ping.m_nPingRssiLogger);
            SetStatusBk(m_pingLogger, s, ping.m_nPingOk ? kWhite : kLightRed);
            s.Format(_T("%d"), ping.m_nPingRssiRtu);
            SetStatusBk(m_pingRtu, s, ping.m_nPingOk ? kWhite : kLightRed);
        } else {
            // Reached when the ping ended without StopPing. The last readings stay in their
            // fields.
            m_pingStatus.EnableWindow(FALSE);
            KillTimer(TIMER_PING);
            m_btnPing.SetWindowText(_T("Ping"));
        }
    }
    CRadioDialog::OnTimer(nIDEvent);
}

// Can be called repeatedly: the flags are cleared after their end requests are posted, so a second
// call posts nothing. The timers belong to the window and go even without a logger. No pause is
// needed, as nothing is started afterwards.
void CDlgKAVEXSyncPingTab::StopRunning()
{
    KillTimer(TIMER_SYNC);
    KillTimer(TIMER_PING);
    if (!m_pLogger)
        return;
    if (m_pLogger->m_PingReply.m_bPingRunning)
        m_pLogger->PostRequest(REQUEST_RADIO_END);
    m_pLogger->m_PingReply.m_bPingRunning = 0;
    if (CurRadio().m_bSyncRunning)
        m_pLogger->PostRequest(REQUEST_RADIO_END_SYNC);
    CurRadio().m_bSyncRunning = 0;
}

void CDlgKAVEXSyncPingTab::OnClose()
{
    StopRunning();
    CRadioDialog::OnClose();
}
