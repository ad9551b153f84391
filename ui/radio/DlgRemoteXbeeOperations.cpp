// The radio operations of the remote-logger dialog: discover, ping, connect, download, stop, disconnect and the
// download's cancel, their polls and the animated status line.

#include <algorithm>
#include <iterator>

#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include "logger/LoggerCodes.h"
#include "persist/AppSettings.h"
#include "ui/radio/DlgRemoteXbee.h"

namespace {

const TCHAR kSelectNode[] = _T("Select node first");
const TCHAR kBadAddress[] = _T("The radio address of this node is not valid.\nEdit it first (1 to 8 Hex characters ")
                            _T("in each half).");

// The animation cycles of the status line; the first frame is the entry frame.
const TCHAR* const kStarting[] = {_T("  /\tStarting..."), _T("  --\tStarting..."), _T("  \\\tStarting..."),
                                  _T("  |\tStarting...")};
const TCHAR* const kConnecting[] = {_T("  o\tConnecting..."), _T("  o>\tConnecting..."), _T("<o\tConnecting...")};
const TCHAR* const kStartingDownload[] = {_T("  o\tStarting..."), _T("  o>\tStarting..."), _T("<o\tStarting...")};
const TCHAR* const kStepA[] = {_T("Step A--\tHandshake..."), _T("Step A>-\tHandshake..."),
                               _T("Step A->\tHandshake...")};
const TCHAR* const kStepR[] = {_T("Step R--\tHandshake..."), _T("Step R>-\tHandshake..."),
                               _T("Step R->\tHandshake...")};
const TCHAR* const kStepC[] = {_T("Step C--\tHandshake..."), _T("Step C>-\tHandshake..."),
                               _T("Step C->\tHandshake...")};
const TCHAR* const kStepX[] = {_T("Step X--\tHandshake..."), _T("Step X>-\tHandshake..."),
                               _T("Step X->\tHandshake...")};
const TCHAR* const kTransmit[] = {_T("  -\tTransmit..."), _T("  ->\tTransmit..."), _T("<-\tTransmit...")};
const TCHAR* const kError[] = {_T("  Error"), _T("  Error>"), _T("<Error")};
const TCHAR* const kDiscovering[] = {_T("   ()\tDiscovering..."), _T("  ( )\tDiscovering..."),
                                     _T(" (   )\tDiscovering..."), _T(" -   -\tDiscovering...")};

template <size_t N> constexpr int CountOf(const TCHAR* const (&)[N])
{
    return static_cast<int>(N);
}

// Buttons of the table, in its column order.
enum ButtonState : signed char { OFF = 0, ON = 1, KEEP = -1 };
constexpr int kButtonColumns = 10;
const ButtonState kButtonTable[][kButtonColumns] = {
    // Edit, Ping, Stop, Discover, Connect, Download, up and down, Append and Overwrite, Settings, Disconnect
    {OFF, OFF, ON, OFF, OFF, OFF, OFF, OFF, OFF, KEEP},          // Discover
    {OFF, OFF, ON, OFF, OFF, OFF, OFF, OFF, OFF, OFF},           // Ping
    {KEEP, OFF, ON, OFF, OFF, KEEP, KEEP, KEEP, OFF, ON},        // Connect
    {OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, OFF, ON},           // Download
    {ON, ON, OFF, ON, ON, ON, KEEP, ON, ON, KEEP},               // Stop
    {ON, ON, OFF, ON, ON, ON, ON, ON, KEEP, OFF},                // Disconnect
    {KEEP, KEEP, OFF, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP}, // the connect ended
    {KEEP, ON, OFF, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP},   // the ping ended
    {ON, KEEP, OFF, ON, KEEP, KEEP, ON, KEEP, ON, KEEP},         // the discovery ended
    {ON, ON, KEEP, ON, ON, ON, ON, ON, ON, OFF},                 // the download ended
};

} // namespace

// ---- Buttons and the status line -----------------------------------------------------------------------------------

void CDlgRemoteXbee::SetButtons(ButtonEvent event)
{
    const ButtonState* row = kButtonTable[event];
    CButton* const columns[kButtonColumns][2] = {
        {&m_btnEdit, nullptr},     {&m_btnPing, nullptr},       {&m_btnStop, nullptr},  {&m_btnDiscover, nullptr},
        {&m_btnConnect, nullptr},  {&m_btnDownload, nullptr},   {&m_btnUp, &m_btnDown}, {&m_btnAppend, &m_btnOverwrite},
        {&m_btnSettings, nullptr}, {&m_btnDisconnect, nullptr},
    };
    for (int c = 0; c < kButtonColumns; ++c) {
        if (row[c] == KEEP)
            continue;
        for (CButton* b : columns[c])
            if (b)
                b->EnableWindow(row[c] == ON);
    }
}

CDlgRemoteXbee::ButtonStates CDlgRemoteXbee::SaveButtons()
{
    ButtonStates s;
    CButton* const buttons[] = {&m_btnEdit,    &m_btnPing,      &m_btnStop,     &m_btnDiscover,
                                &m_btnConnect, &m_btnDownload,  &m_btnUp,       &m_btnDown,
                                &m_btnAppend,  &m_btnOverwrite, &m_btnSettings, &m_btnDisconnect};
    int i = 0;
    for (CButton* b : buttons)
        s.enabled[i++] = b->IsWindowEnabled();
    return s;
}

void CDlgRemoteXbee::RestoreButtons(const ButtonStates& states)
{
    CButton* const buttons[] = {&m_btnEdit,    &m_btnPing,      &m_btnStop,     &m_btnDiscover,
                                &m_btnConnect, &m_btnDownload,  &m_btnUp,       &m_btnDown,
                                &m_btnAppend,  &m_btnOverwrite, &m_btnSettings, &m_btnDisconnect};
    int i = 0;
    for (CButton* b : buttons)
        b->EnableWindow(states.enabled[i++]);
}

void CDlgRemoteXbee::ResetStatus()
{
    m_strStatus = _T(" ");
    m_staticStatus.SetBkColor(::GetSysColor(COLOR_BTNFACE));
    m_staticLamp.SetBkColor(::GetSysColor(COLOR_BTNFACE));
    m_staticStatus.SetWindowText(m_strStatus);
    m_staticLamp.Invalidate();
}

void CDlgRemoteXbee::SetStatusText(const CString& text)
{
    m_strStatus = text;
    m_staticStatus.SetWindowText(text);
}

void CDlgRemoteXbee::SetStatus(const CString& text, COLORREF bk)
{
    m_staticStatus.SetBkColor(bk);
    SetStatusText(text);
}

void CDlgRemoteXbee::Animate(const TCHAR* const* frames, int count, COLORREF bk, bool keepBk, bool withReply)
{
    int next = 0;
    for (int i = 0; i < count; ++i) {
        const bool match = withReply ? m_strStatus.Find(frames[i]) == 0 : m_strStatus == frames[i];
        if (match) {
            next = (i + 1) % count;
            break;
        }
    }
    CString text = frames[next];
    if (withReply)
        text += _T(" ") + Rec().m_strHandshakeReply;
    if (keepBk)
        SetStatusText(text);
    else
        SetStatus(text, bk);
}

// ---- Starting an operation ---------------------------------------------------------------------------------------

int CDlgRemoteXbee::AddressableRow()
{
    const int row = ChosenRow();
    if (row < 0 || row >= m_listNodes.GetItemCount()) {
        AfxMessageBox(kSelectNode, MB_OK);
        return -1;
    }
    const CRemoteNodeRecord* node = RowRecord(row);
    if (node == nullptr || !CDlgRemoteXbeeAdd::IsAddressHalf(node->RemoteSerialNumHigh) ||
        !CDlgRemoteXbeeAdd::IsAddressHalf(node->RemoteSerialNumLow)) {
        AfxMessageBox(kBadAddress, MB_OK | MB_ICONSTOP);
        return -1;
    }
    return row;
}

void CDlgRemoteXbee::PutLoggerToSleep()
{
    // The logger on the cable (or the hub's own logger) would otherwise keep the line busy: it is told to power down
    // at once. The worker is idle between requests, and the port lock keeps it off the line meanwhile.
    CSerial& serial = m_pLogger->m_Serial;
    CSerial::PortLock lock(serial);
    serial.SendCmdStr(CString(_T("PDT 10")), 1, 0);
    Sleep(kSleepPauseMs);
    serial.SendCmdStr(CString(_T("SLEEP")), 1, 0);
}

BOOL CDlgRemoteXbee::StartOperation(UINT_PTR timerId, UINT period, DWORD request, const ButtonStates& before)
{
    SetTimer(timerId, period, nullptr);
    if (m_pLogger->PostRequest(request))
        return TRUE;
    // The worker is busy: nothing runs, so nothing is polled and nothing animates.
    KillTimer(timerId);
    RestoreButtons(before);
    ResetStatus();
    m_msgBox.Show(kNoticeSeconds, kBusyNotice);
    return FALSE;
}

CRemoteNodeRecord* CDlgRemoteXbee::AddressedNode() const
{
    const int index = Rec().m_nCurrentNode;
    const CRemoteNodeList& list = m_pLogger->m_RemoteNodes;
    return index >= 0 && index < list.GetSize() ? list.GetAt(index) : nullptr;
}

void CDlgRemoteXbee::SetNodeResult(int result)
{
    if (CRemoteNodeRecord* node = AddressedNode())
        node->ConSuccess = result;
}

void CDlgRemoteXbee::OnBnClickedDiscover()
{
    if (!m_pLogger)
        return;
    const ButtonStates before = SaveButtons();
    ResetStatus();
    Rec().m_nDiscoveryStatus = DISCOVERY_STARTING;
    Rec().m_nDiscoveredCount = 0;
    m_nMergedCount = 0;
    if (m_pLogger->m_Serial.m_bConnected)
        PutLoggerToSleep();
    SetButtons(EVENT_DISCOVER);
    StartOperation(kDiscoverTimer, kDiscoverPollMs, REQUEST_REMOTE_DISCOVER, before);
}

void CDlgRemoteXbee::StartNodeOperation(bool ping)
{
    if (!m_pLogger)
        return;
    const ButtonStates before = SaveButtons();
    KillOperationTimers(true);
    ResetStatus();
    SaveNodeList(1);
    const int row = AddressableRow();
    if (row < 0)
        return;
    Rec().m_nCurrentNode = row;
    Rec().m_nRemoteLinkStatus = REMOTE_LINK_STARTING;
    if (m_pLogger->m_Serial.m_bConnected)
        PutLoggerToSleep();
    m_bListShown = 0;
    SetButtons(ping ? EVENT_PING : EVENT_CONNECT);
    if (ping)
        StartOperation(kPingTimer, kPollMs, REQUEST_REMOTE_PING, before);
    else
        StartOperation(kConnectTimer, kPollMs, REQUEST_REMOTE_CONNECT, before);
}

void CDlgRemoteXbee::OnBnClickedPing()
{
    StartNodeOperation(true);
}

void CDlgRemoteXbee::OnBnClickedConnect()
{
    StartNodeOperation(false);
}

void CDlgRemoteXbee::OnBnClickedDownload()
{
    if (!m_pLogger)
        return;
    const CAppSettings* settings = persist::GetActiveSettings();
    if (settings && settings->AutoDownloadOverwrite &&
        AfxMessageBox(_T("Are you sure you want to overwrite existing data after successful download?"), MB_OKCANCEL) !=
            IDOK)
        return; // only OK lets the download clear the logger's memory
    const ButtonStates before = SaveButtons();
    KillOperationTimers(true);
    ResetStatus();
    SaveNodeList(1);
    const int row = AddressableRow();
    if (row < 0)
        return;
    Rec().m_nCurrentNode = row;
    Rec().m_nRemoteDownloadStatus = REMOTE_DOWNLOAD_STARTING;
    if (m_pLogger->m_Serial.m_bConnected) {
        PutLoggerToSleep();
        m_pLogger->NotifyMain(WM_LOGGER_STATUS, STATUS_PAGES_REMOTE, 0);
    }
    SetButtons(EVENT_DOWNLOAD);
    StartOperation(kDownloadTimer, kPollMs, REQUEST_REMOTE_DOWNLOAD, before);
}

void CDlgRemoteXbee::OnBnClickedStop()
{
    if (!m_pLogger)
        return;
    m_pLogger->PostRequest(REQUEST_REMOTE_STOP);
    ResetStatus();
    KillOperationTimers(false);
    SetButtons(EVENT_STOP);
}

void CDlgRemoteXbee::OnBnClickedDisconnect()
{
    if (!m_pLogger)
        return;
    KillOperationTimers(true);
    ResetStatus();
    SetButtons(EVENT_DISCONNECT);
    CLoggerRecord& r = Rec();
    r.m_nRemoteLinkStatus = REMOTE_LINK_FAILED;
    r.m_nDiscoveryStatus = DISCOVERY_ABANDONED;
    r.m_nRemoteDownloadStatus = REMOTE_DOWNLOAD_FAILED;
    if (m_pLogger->m_pDataDownloaded)
        *m_pLogger->m_pDataDownloaded = 0;
    if (m_pLogger->m_Serial.m_bRadioLink)
        PutLoggerToSleep();
    m_pLogger->PostRequest(REQUEST_CONNECT);
}

void CDlgRemoteXbee::OnCancel()
{
    // "Stop" of a running download: the worker abandons it (Escape lands here too and keeps the dialog open).
    if (m_pLogger)
        m_pLogger->m_bCancel = 1;
}

// ---- The polls -----------------------------------------------------------------------------------------------------

void CDlgRemoteXbee::OnConnectTick()
{
    const int state = Rec().m_nRemoteLinkStatus;
    switch (state) {
    case REMOTE_LINK_STARTING:
        Animate(kStarting, CountOf(kStarting), 0, true, false);
        break;
    case REMOTE_LINK_DESTINATION_SET:
        Animate(kConnecting, CountOf(kConnecting), kRowDiscovered, false, false);
        SetNodeResult(2);
        break;
    case REMOTE_LINK_ACKNOWLEDGED:
        Animate(kStepA, CountOf(kStepA), kRowDiscovered, false, true);
        SetNodeResult(2);
        break;
    case REMOTE_LINK_READY:
        Animate(kStepR, CountOf(kStepR), kRowDiscovered, false, true);
        SetNodeResult(2);
        break;
    case REMOTE_LINK_BUSY_OR_PROBING:
        Animate(kStepC, CountOf(kStepC), kRowDiscovered, false, false);
        SetNodeResult(2);
        break;
    case REMOTE_LINK_CONNECTED:
        SetStatus(_T("VQLink Connected"), kRowSuccess);
        SetNodeResult(1);
        KillTimer(kConnectTimer);
        SetButtons(EVENT_CONNECT_ENDED);
        OnOK();
        break;
    default:
        SetStatus(_T("Failed to Connect"), kRowFailure);
        SetNodeResult(2);
        KillTimer(kConnectTimer);
        SetButtons(EVENT_CONNECT_ENDED);
        // The dialog has given the connect up: the worker stops trying too, so it never connects behind it.
        m_pLogger->PostRequest(REQUEST_REMOTE_STOP);
        break;
    }
}

void CDlgRemoteXbee::OnPingTick()
{
    const int state = Rec().m_nRemoteLinkStatus;
    switch (state) {
    case REMOTE_LINK_STARTING:
        Animate(kStarting, CountOf(kStarting), 0, true, false);
        break;
    case REMOTE_PING_DESTINATION_SET:
        Animate(kConnecting, CountOf(kConnecting), kRowDiscovered, false, false);
        SetNodeResult(2);
        break;
    case REMOTE_PING_PARSED:
        if (!m_bListShown) {
            SetStatus(kTransmit[0], kRowDiscovered);
            FillNodeList();
            const int row = Rec().m_nCurrentNode;
            if (row >= 0 && row < m_listNodes.GetItemCount()) {
                m_listNodes.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                m_listNodes.SetFocus();
                m_listNodes.EnsureVisible(row, FALSE);
            }
            m_bListShown = 1;
        }
        break;
    case REMOTE_PING_NOT_PARSED:
        Animate(kError, CountOf(kError), kRowDiscovered, false, false);
        break;
    case REMOTE_PING_RSSI_READ: {
        CString text;
        const CRemoteNodeRecord* node = AddressedNode();
        text.Format(_T("RSSI %d dB"), node ? node->m_nRssi : 0);
        SetStatus(text, kRowSuccess);
        SetNodeResult(1);
        break;
    }
    default:
        SetStatus(_T("Failed Ping"), kRowFailure);
        SetNodeResult(2);
        KillTimer(kPingTimer);
        SetButtons(EVENT_PING_ENDED);
        break;
    }
    // A reply since the last tick lights the lamp for one tick.
    if (Rec().m_bPingReply == 1) {
        m_staticLamp.SetBkColor(kLampOn);
        Rec().m_bPingReply = 0;
    } else {
        m_staticLamp.SetBkColor(::GetSysColor(COLOR_BTNFACE));
    }
    m_staticLamp.Invalidate();
}

void CDlgRemoteXbee::OnDiscoverTick()
{
    const int state = Rec().m_nDiscoveryStatus;
    if (state == DISCOVERY_STARTING) {
        Animate(kStarting, CountOf(kStarting), 0, true, false);
        return;
    }
    // Nodes that arrived just before the end are merged too, so "found" counts every one.
    if (Rec().m_nDiscoveredCount > m_nMergedCount)
        MergeDiscoveredNodes();
    CString found;
    found.Format(_T("%d found"), m_nMergedCount);
    switch (state) {
    case DISCOVERY_RUNNING:
        Animate(kDiscovering, CountOf(kDiscovering), kRowDiscovered, false, false);
        return;
    case DISCOVERY_REPLY_LIMIT:
        SetStatus(found, kRowSuccess);
        break;
    case DISCOVERY_ENDED:
        SetStatus(found, kRowImported);
        Rec().m_nDiscoveryStatus = DISCOVERY_STARTING;
        break;
    default:
        SetStatus(_T("Failed Discovery"), kRowFailure);
        break;
    }
    KillTimer(kDiscoverTimer);
    SetButtons(EVENT_DISCOVER_ENDED);
}

void CDlgRemoteXbee::OnDownloadTick()
{
    const int state = Rec().m_nRemoteDownloadStatus;
    const CRemoteNodeRecord* node = AddressedNode();
    const CString serial = node ? node->SerialNum : CString();
    bool ended = false;
    int result = 2;
    switch (state) {
    case REMOTE_DOWNLOAD_STARTING:
        Animate(kStarting, CountOf(kStarting), 0, true, false);
        result = -1;
        break;
    case REMOTE_DOWNLOAD_DESTINATION_SET:
        Animate(kStartingDownload, CountOf(kStartingDownload), kRowDiscovered, false, false);
        break;
    case REMOTE_DOWNLOAD_BUSY:
        Animate(kStepX, CountOf(kStepX), kRowDiscovered, false, false);
        break;
    case REMOTE_DOWNLOAD_ACKNOWLEDGED:
        Animate(kStepA, CountOf(kStepA), kRowDiscovered, false, true);
        break;
    case REMOTE_DOWNLOAD_READY:
        Animate(kStepR, CountOf(kStepR), kRowDiscovered, false, false);
        break;
    case REMOTE_DOWNLOAD_PROBING:
        Animate(kStepC, CountOf(kStepC), kRowDiscovered, false, false);
        break;
    case REMOTE_DOWNLOAD_HANDSHAKE_DONE:
        SetStatus(m_strStatus == _T("\tConnecting") ? _T("\tConnecting\t>") : _T("\tConnecting"), kRowDiscovered);
        break;
    case REMOTE_DOWNLOAD_CONNECTED:
        SetStatus(_T("Connected"), kRowSuccess);
        break;
    case REMOTE_DOWNLOAD_BOOTLOADER:
        SetStatus(_T("  Bootloader\tError"), kRowDiscovered);
        break;
    case REMOTE_DOWNLOAD_READING_SETTINGS:
        SetStatus(_T("Reading State from VQ0") + serial, kRowSuccess);
        break;
    case REMOTE_DOWNLOAD_SETTINGS_READ:
        SetStatus(_T("State Read from VQ0") + serial, kRowSuccess);
        break;
    case REMOTE_DOWNLOAD_CACHE_READ:
        SetStatus(_T("Cache Read"), kRowSuccess);
        break;
    case REMOTE_DOWNLOAD_DOWNLOADING: {
        CString text;
        text.Format(_T("Downloading %.0f%%"), m_pLogger->m_dProgress.load());
        SetStatus(text, kRowSuccess);
        result = -1;
        break;
    }
    case REMOTE_DOWNLOAD_READ_DONE:
        SetStatus(_T("Readig Done from VQ0") + serial, kRowSuccess);
        result = -1;
        break;
    case REMOTE_DOWNLOAD_COMPLETE:
        SetStatus(_T("Downloading Done"), kRowSuccess);
        result = -1;
        ended = true;
        break;
    case REMOTE_DOWNLOAD_COMPLETE_NODE:
        SetStatus(_T("Downloading Done from VQ0") + serial, kRowSuccess);
        result = -1;
        ended = true;
        break;
    default:
        SetStatus(_T("Download Fail from VQ0") + serial, kRowFailure);
        ended = true;
        break;
    }
    if (result >= 0)
        SetNodeResult(result);
    if (ended) {
        KillTimer(kDownloadTimer);
        SetButtons(EVENT_DOWNLOAD_ENDED);
    }
}

void CDlgRemoteXbee::OnTimer(UINT_PTR nIDEvent)
{
    if (m_pLogger) {
        switch (nIDEvent) {
        case kConnectTimer:
            OnConnectTick();
            break;
        case kPingTimer:
            OnPingTick();
            break;
        case kDiscoverTimer:
            OnDiscoverTick();
            break;
        case kDownloadTimer:
            OnDownloadTick();
            break;
        default:
            break;
        }
    }
    if (GetSafeHwnd())
        UpdateData(FALSE);
    CDialog::OnTimer(nIDEvent);
}
