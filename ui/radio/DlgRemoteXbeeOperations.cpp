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
// Within one cycle the frames must all differ, because Animate finds its place by comparing the
// text on show with them. Text left by another cycle matches nothing, so a change of cycle starts
// at frame 0: after any frame of kStarting the connect first shows the "o" frame of kConnecting.
const TCHAR* const kConnecting[] = {_T("  o\tConnecting..."), _T("  o>\tConnecting..."), _T("<o\tConnecting...")};
const TCHAR* const kStartingDownload[] = {_T("  o\tStarting..."), _T("  o>\tStarting..."), _T("<o\tStarting...")};
// Step cycles can carry the logger's reply behind the frame, and Animate then compares by prefix
// only. No frame here may therefore be the beginning of another one in the same cycle.
const TCHAR* const kStepA[] = {_T("Step A--\tHandshake..."), _T("Step A>-\tHandshake..."),
                               _T("Step A->\tHandshake...")};
const TCHAR* const kStepR[] = {_T("Step R--\tHandshake..."), _T("Step R>-\tHandshake..."),
                               _T("Step R->\tHandshake...")};
const TCHAR* const kStepC[] = {_T("Step C--\tHandshake..."), _T("Step C>-\tHandshake..."),
                               _T("Step C->\tHandshake...")};
const TCHAR* const kStepX[] = {_T("Step X--\tHandshake..."), _T("Step X>-\tHandshake..."),
                               _T("Step X->\tHandshake...")};
const TCHAR* const kTransmit[] = {_T("  -\tTransmit..."), _T("  ->\tTransmit..."), _T("<-\tTransmit...")};
// The first frame is the beginning of the second, so this cycle works only with withReply false.
// Compared by prefix, "  Error>" would be taken for frame 0 and the animation would stay on frame
// 1.
const TCHAR* const kError[] = {_T("  Error"), _T("  Error>"), _T("<Error")};
const TCHAR* const kDiscovering[] = {_T("   ()\tDiscovering..."), _T("  ( )\tDiscovering..."),
                                     _T(" (   )\tDiscovering..."), _T(" -   -\tDiscovering...")};

// Takes the array by reference, so a plain pointer, whose length is unknown, does not compile.
template <size_t N> constexpr int CountOf(const TCHAR* const (&)[N])
{
    return static_cast<int>(N);
}

// Buttons of the table, in its column order.
enum ButtonState : signed char { OFF = 0, ON = 1, KEEP = -1 };
// The column order is fixed in two places: the rows below and the columns array in SetButtons. A
// new column must go into both at the same position.
constexpr int kButtonColumns = 10;
// Indexed directly by ButtonEvent, so the rows must stand in the order of that enumeration;
// nothing checks the index. KEEP is for buttons whose state depends on something the event does
// not decide.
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
    // Applies one table row. A KEEP column is skipped before any window call, so those buttons
    // stay as the previous event left them.
    const ButtonState* row = kButtonTable[event];
    CButton* const columns[kButtonColumns][2] = {
        {&m_btnEdit, nullptr},     {&m_btnPing, nullptr},       {&m_btnStop, nullptr},  {&m_btnDiscover, nullptr},
        {&m_btnConnect, nullptr},  {&m_btnDownload, nullptr},   {&m_btnUp, &m_btnDown}, {&m_btnAppend, &m_btnOverwrite},
        {&m_btnSettings, nullptr}, {&m_btnDisconnect, nullptr},
    };
    for (int c = 0; c < kButtonColumns; ++c) {
        if (row[c] == KEEP)
            continue;
        // A column drives one or two buttons, and the empty second slot is skipped. For
        // EVENT_DOWNLOAD column 6 is OFF, which disables both Up and Down; for EVENT_CONNECT it is
        // KEEP and both stay as they are.
        for (CButton* b : columns[c])
            if (b)
                b->EnableWindow(row[c] == ON);
    }
}

// Taken before SetButtons, so that StartOperation can put the buttons back if the worker refuses
// the request. The table cannot undo a row, because it does not record what was enabled before.
CDlgRemoteXbee::ButtonStates CDlgRemoteXbee::SaveButtons()
{
    ButtonStates s;
    // The position in this list is the index in ButtonStates, so RestoreButtons must list the same
    // twelve buttons in the same order.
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
    // Same order as in SaveButtons; a button moved in one list only would receive another button's
    // state.
    CButton* const buttons[] = {&m_btnEdit,    &m_btnPing,      &m_btnStop,     &m_btnDiscover,
                                &m_btnConnect, &m_btnDownload,  &m_btnUp,       &m_btnDown,
                                &m_btnAppend,  &m_btnOverwrite, &m_btnSettings, &m_btnDisconnect};
    int i = 0;
    for (CButton* b : buttons)
        b->EnableWindow(states.enabled[i++]);
}

void CDlgRemoteXbee::ResetStatus()
{
    // The single blank equals no animation frame, so the next Animate call starts its cycle at
    // frame 0.
    m_strStatus = _T(" ");
    m_staticStatus.SetBkColor(::GetSysColor(COLOR_BTNFACE));
    m_staticLamp.SetBkColor(::GetSysColor(COLOR_BTNFACE));
    m_staticStatus.SetWindowText(m_strStatus);
    m_staticLamp.Invalidate();
}

// Keeps m_strStatus equal to the text on show. Animate reads the member and not the control, so
// text written straight to the control would not be noticed by the animation.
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

// Advances the animation by one frame without a counter: the text on show tells which frame was
// last. With three frames, frame 1 leads to (1 + 1) % 3 = 2 and frame 2 back to 0; text that
// matches no frame leads to frame 0.
void CDlgRemoteXbee::Animate(const TCHAR* const* frames, int count, COLORREF bk, bool keepBk, bool withReply)
{
    int next = 0;
    for (int i = 0; i < count; ++i) {
        // With a reply appended the whole text never equals the bare frame, so only its beginning
        // is compared. The reply may then change between ticks without restarting the cycle.
        const bool match = withReply ? m_strStatus.Find(frames[i]) == 0 : m_strStatus == frames[i];
        if (match) {
            next = (i + 1) % count;
            break;
        }
    }
    CString text = frames[next];
    if (withReply)
        text += _T(" ") + Rec().m_strHandshakeReply.Get();
    if (keepBk)
        SetStatusText(text);
    else
        SetStatus(text, bk);
}

// ---- Starting an operation ---------------------------------------------------------------------------------------

int CDlgRemoteXbee::AddressableRow()
{
    // Gives the chosen row only if a radio command can be addressed to it. Otherwise the user has
    // already been told why and the result is -1, so callers just return. Both address halves are
    // checked, as a list entry need not have come through the add dialog's own check.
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
    // Held to the end of the function, so both commands and the pause between them form one
    // exchange that no other user of the port lock can split.
    CSerial::PortLock lock(serial);
    serial.SendCmdStr(CString(_T("PDT 10")), 1, 0);
    Sleep(kSleepPauseMs);
    serial.SendCmdStr(CString(_T("SLEEP")), 1, 0);
}

// Starts the poll and hands the request to the worker. The caller has already set the progress
// value and the buttons, so a refusal must undo all that is visible: the timer, the buttons from
// the before snapshot and the status line.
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

// The node the running operation is about, or null when the index no longer fits the list. The
// pointer leads into the shared list, so the caller holds LockRemoteNodes for as long as it uses
// it.
CRemoteNodeRecord* CDlgRemoteXbee::AddressedNode() const
{
    const int index = Rec().m_nCurrentNode;
    const CRemoteNodeList& list = m_pLogger->m_RemoteNodes;
    return index >= 0 && index < list.GetSize() ? list.GetAt(index) : nullptr;
}

// Takes the node lock itself, so callers here release theirs first. If the node has gone from the
// list the result is dropped.
void CDlgRemoteXbee::SetNodeResult(int result)
{
    const auto lock = m_pLogger->LockRemoteNodes();
    if (CRemoteNodeRecord* node = AddressedNode())
        node->ConSuccess = result;
}

void CDlgRemoteXbee::OnBnClickedDiscover()
{
    if (!m_pLogger)
        return;
    // The snapshot must come before SetButtons, or a refused request would restore the buttons of
    // a running discovery.
    const ButtonStates before = SaveButtons();
    ResetStatus();
    // Set before the request is posted: a leftover end value would make the first tick close the
    // poll at once. Both counts return to 0 together, since the tick merges only while the
    // discovered count is above the merged one.
    Rec().m_nDiscoveryStatus = DISCOVERY_STARTING;
    Rec().m_nDiscoveredCount = 0;
    m_nMergedCount = 0;
    if (m_pLogger->m_Serial.m_bConnected)
        PutLoggerToSleep();
    SetButtons(EVENT_DISCOVER);
    StartOperation(kDiscoverTimer, kDiscoverPollMs, REQUEST_REMOTE_DISCOVER, before);
}

// Common path of ping, connect and download. Any earlier poll is ended and the list saved before
// the row is checked; the progress value, the buttons and finally the request follow only for a
// usable address.
void CDlgRemoteXbee::StartNodeOperation(ButtonEvent event)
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
    // The row number serves as the index into m_RemoteNodes in AddressedNode, so the list rows and
    // the node list must keep the same order while the operation runs.
    Rec().m_nCurrentNode = row;
    const bool download = event == EVENT_DOWNLOAD;
    // Ping and connect share m_nRemoteLinkStatus, while the download has a progress value of its
    // own. The one its tick reads must be back at starting before the timer runs, or the end value
    // of the last operation would finish the new one.
    if (download)
        Rec().m_nRemoteDownloadStatus = REMOTE_DOWNLOAD_STARTING;
    else
        Rec().m_nRemoteLinkStatus = REMOTE_LINK_STARTING;
    if (m_pLogger->m_Serial.m_bConnected) {
        PutLoggerToSleep();
        if (download)
            m_pLogger->NotifyMain(WM_LOGGER_STATUS, STATUS_PAGES_REMOTE, 0);
    }
    // Lets OnPingTick refill the list once more, at the first parsed answer of the new operation.
    if (!download)
        m_bListShown = 0;
    SetButtons(event);
    if (event == EVENT_PING)
        StartOperation(kPingTimer, kPollMs, REQUEST_REMOTE_PING, before);
    else if (event == EVENT_CONNECT)
        StartOperation(kConnectTimer, kPollMs, REQUEST_REMOTE_CONNECT, before);
    else
        StartOperation(kDownloadTimer, kPollMs, REQUEST_REMOTE_DOWNLOAD, before);
}

void CDlgRemoteXbee::OnBnClickedPing()
{
    StartNodeOperation(EVENT_PING);
}

void CDlgRemoteXbee::OnBnClickedConnect()
{
    StartNodeOperation(EVENT_CONNECT);
}

void CDlgRemoteXbee::OnBnClickedDownload()
{
    if (!m_pLogger)
        return;
    // The question comes before StartNodeOperation, so a Cancel leaves the timers, the status line
    // and the node list untouched.
    const CAppSettings* settings = persist::GetActiveSettings();
    if (settings && settings->AutoDownloadOverwrite &&
        AfxMessageBox(_T("Are you sure you want to overwrite existing data after successful download?"), MB_OKCANCEL) !=
            IDOK)
        return; // only OK lets the download clear the logger's memory
    StartNodeOperation(EVENT_DOWNLOAD);
}

void CDlgRemoteXbee::OnBnClickedStop()
{
    if (!m_pLogger)
        return;
    // Posted whether or not the worker takes it; the polls end and the buttons return here in
    // either case, without waiting for the worker's progress value to change.
    m_pLogger->PostRequest(REQUEST_REMOTE_STOP);
    ResetStatus();
    KillOperationTimers(false);
    SetButtons(EVENT_STOP);
}

void CDlgRemoteXbee::OnBnClickedDisconnect()
{
    if (!m_pLogger)
        return;
    // The polls go first, so that no tick reacts to the end values written below.
    KillOperationTimers(true);
    ResetStatus();
    SetButtons(EVENT_DISCONNECT);
    CLoggerRecord& r = Rec();
    // Each progress value is put on one that its tick treats as a failed end, so none of the three
    // operations still looks as if it were running. The downloaded-data mark is cleared with them.
    r.m_nRemoteLinkStatus = REMOTE_LINK_FAILED;
    r.m_nDiscoveryStatus = DISCOVERY_ABANDONED;
    r.m_nRemoteDownloadStatus = REMOTE_DOWNLOAD_FAILED;
    if (m_pLogger->m_pDataDownloaded)
        *m_pLogger->m_pDataDownloaded = 0;
    // Only a logger reached by radio is sent to sleep here, and before the worker is asked for the
    // new connection, since the commands need the link that is still open.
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

// One row of a poll's table: what the status line shows for a progress value, the node's result written on that tick
// (-1: none) and whether the poll ends. An animated row names its frames; a fixed one its text (+ the node's serial
// number when withSerial). A background of kKeepBk leaves the status line's background as it is.
constexpr COLORREF kKeepBk = CLR_INVALID;
// Stays outside the unnamed namespace because the dialog's member ShowPollRow takes it as a
// parameter. The tables fill it by position, so a new field must be added to every row in the same
// place.
struct PollRow {
    int state;
    const TCHAR* const* frames;
    int frameCount;
    bool withReply;
    const TCHAR* text;
    bool withSerial;
    COLORREF bk;
    int result;
    bool ends;
};

namespace {

// Fills two fields, frames and frameCount, from one array, so the count cannot drift from the
// frames.
#define ANIMATION(frames) frames, CountOf(frames)

// The status line uses the colours of the node rows, so a step, a success and a failure look the
// same in both places.
constexpr COLORREF kStepBk = CDlgRemoteXbee::kRowDiscovered;
constexpr COLORREF kDoneBk = CDlgRemoteXbee::kRowSuccess;
constexpr COLORREF kFailBk = CDlgRemoteXbee::kRowFailure;

// The connect (timer 29): the last row serves every value the table does not list.
const PollRow kConnectRows[] = {
    {REMOTE_LINK_STARTING, ANIMATION(kStarting), false, nullptr, false, kKeepBk, -1, false},
    {REMOTE_LINK_DESTINATION_SET, ANIMATION(kConnecting), false, nullptr, false, kStepBk, 2, false},
    {REMOTE_LINK_ACKNOWLEDGED, ANIMATION(kStepA), true, nullptr, false, kStepBk, 2, false},
    {REMOTE_LINK_READY, ANIMATION(kStepR), true, nullptr, false, kStepBk, 2, false},
    {REMOTE_LINK_BUSY_OR_PROBING, ANIMATION(kStepC), false, nullptr, false, kStepBk, 2, false},
    {REMOTE_LINK_CONNECTED, nullptr, 0, false, _T("VQLink Connected"), false, kDoneBk, 1, true},
    {-1, nullptr, 0, false, _T("Failed to Connect"), false, kFailBk, 2, true},
};

// The ping (timer 30); REMOTE_PING_PARSED and REMOTE_PING_RSSI_READ have their own handling.
const PollRow kPingRows[] = {
    {REMOTE_LINK_STARTING, ANIMATION(kStarting), false, nullptr, false, kKeepBk, -1, false},
    {REMOTE_PING_DESTINATION_SET, ANIMATION(kConnecting), false, nullptr, false, kStepBk, 2, false},
    {REMOTE_PING_NOT_PARSED, ANIMATION(kError), false, nullptr, false, kStepBk, -1, false},
    {-1, nullptr, 0, false, _T("Failed Ping"), false, kFailBk, 2, true},
};

// The remote download (timer 36); REMOTE_DOWNLOAD_HANDSHAKE_DONE and REMOTE_DOWNLOAD_DOWNLOADING have their own text.
const PollRow kDownloadRows[] = {
    {REMOTE_DOWNLOAD_STARTING, ANIMATION(kStarting), false, nullptr, false, kKeepBk, -1, false},
    {REMOTE_DOWNLOAD_DESTINATION_SET, ANIMATION(kStartingDownload), false, nullptr, false, kStepBk, 2, false},
    {REMOTE_DOWNLOAD_BUSY, ANIMATION(kStepX), false, nullptr, false, kStepBk, 2, false},
    {REMOTE_DOWNLOAD_ACKNOWLEDGED, ANIMATION(kStepA), true, nullptr, false, kStepBk, 2, false},
    {REMOTE_DOWNLOAD_READY, ANIMATION(kStepR), false, nullptr, false, kStepBk, 2, false},
    {REMOTE_DOWNLOAD_PROBING, ANIMATION(kStepC), false, nullptr, false, kStepBk, 2, false},
    {REMOTE_DOWNLOAD_HANDSHAKE_DONE, nullptr, 0, false, nullptr, false, kStepBk, 2, false},
    {REMOTE_DOWNLOAD_CONNECTED, nullptr, 0, false, _T("Connected"), false, kDoneBk, 2, false},
    {REMOTE_DOWNLOAD_BOOTLOADER, nullptr, 0, false, _T("  Bootloader\tError"), false, kStepBk, 2, false},
    {REMOTE_DOWNLOAD_READING_SETTINGS, nullptr, 0, false, _T("Reading State from VQ0"), true, kDoneBk, 2, false},
    {REMOTE_DOWNLOAD_SETTINGS_READ, nullptr, 0, false, _T("State Read from VQ0"), true, kDoneBk, 2, false},
    {REMOTE_DOWNLOAD_CACHE_READ, nullptr, 0, false, _T("Cache Read"), false, kDoneBk, 2, false},
    {REMOTE_DOWNLOAD_DOWNLOADING, nullptr, 0, false, nullptr, false, kDoneBk, -1, false},
    {REMOTE_DOWNLOAD_READ_DONE, nullptr, 0, false, _T("Readig Done from VQ0"), true, kDoneBk, -1, false},
    {REMOTE_DOWNLOAD_COMPLETE, nullptr, 0, false, _T("Downloading Done"), false, kDoneBk, -1, true},
    {REMOTE_DOWNLOAD_COMPLETE_NODE, nullptr, 0, false, _T("Downloading Done from VQ0"), true, kDoneBk, -1, true},
    {-1, nullptr, 0, false, _T("Download Fail from VQ0"), true, kFailBk, 2, true},
};

// Linear search that leaves the last row out of the comparison and returns it for anything not
// found. kConnectRows has seven rows: 0 to 5 are compared, 6 is the fallback. An unlisted value
// thus ends the poll as a failure, and a new progress value needs a row before the fallback.
template <size_t N> const PollRow& RowOf(const PollRow (&rows)[N], int state)
{
    for (size_t i = 0; i + 1 < N; ++i)
        if (rows[i].state == state)
            return rows[i];
    return rows[N - 1];
}

} // namespace

// Shows a row and writes its result. A row with neither frames nor text changes only the result;
// the tick then writes the status itself, as OnDownloadTick does for the percentage.
void CDlgRemoteXbee::ShowPollRow(const PollRow& row)
{
    if (row.frames) {
        Animate(row.frames, row.frameCount, row.bk, row.bk == kKeepBk, row.withReply);
    } else if (row.text) {
        CString text = row.text;
        if (row.withSerial) {
            // The lock ends with this block, before SetNodeResult below takes it again.
            const auto lock = m_pLogger->LockRemoteNodes();
            const CRemoteNodeRecord* node = AddressedNode();
            text += node ? node->SerialNum : CString();
        }
        SetStatus(text, row.bk);
    }
    // The rows write 2 while an operation is under way and 1 only on success, so an operation
    // broken off halfway leaves its node at 2. A row with -1 leaves the last result alone.
    if (row.result >= 0)
        SetNodeResult(row.result);
}

void CDlgRemoteXbee::OnConnectTick()
{
    const PollRow& row = RowOf(kConnectRows, Rec().m_nRemoteLinkStatus);
    ShowPollRow(row);
    if (!row.ends)
        return;
    // The timer is stopped before OnOK, so no further tick can act on a connect that is already
    // settled.
    KillTimer(kConnectTimer);
    SetButtons(EVENT_CONNECT_ENDED);
    if (row.state == REMOTE_LINK_CONNECTED)
        OnOK();
    else // the dialog has given the connect up: the worker stops trying too, so it never connects behind it
        m_pLogger->PostRequest(REQUEST_REMOTE_STOP);
}

// A ping goes on after its first answer: neither the parsed nor the RSSI state stops the timer,
// and each later tick shows the current RSSI. Only the fallback row of kPingRows ends the poll
// from here.
void CDlgRemoteXbee::OnPingTick()
{
    const int state = Rec().m_nRemoteLinkStatus;
    if (state == REMOTE_PING_PARSED) {
        // The list is refilled once for each ping. Doing it on every tick would keep pulling the
        // selection, the focus and the scroll position back to the pinged node.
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
    } else if (state == REMOTE_PING_RSSI_READ) {
        CString text;
        {
            // The text is built under the lock and shown after it is released; a node that has
            // gone shows 0 dB.
            const auto lock = m_pLogger->LockRemoteNodes();
            const CRemoteNodeRecord* node = AddressedNode();
            text.Format(_T("RSSI %d dB"), node ? node->m_nRssi : 0);
        }
        SetStatus(text, kRowSuccess);
        SetNodeResult(1);
    } else {
        const PollRow& row = RowOf(kPingRows, state);
        ShowPollRow(row);
        if (row.ends) {
            KillTimer(kPingTimer);
            SetButtons(EVENT_PING_ENDED);
        }
    }
    // A reply since the last tick lights the lamp for one tick.
    if (Rec().m_bPingReply == 1) {
        // Clearing the flag uses the reply up. Several replies between two ticks therefore light
        // the lamp once, and a tick without a new one puts it out.
        m_staticLamp.SetBkColor(kLampOn);
        Rec().m_bPingReply = 0;
    } else {
        m_staticLamp.SetBkColor(::GetSysColor(COLOR_BTNFACE));
    }
    m_staticLamp.Invalidate();
}

void CDlgRemoteXbee::OnDiscoverTick()
{
    // Read once, and before the node count. Read the other way round, nodes arriving between the
    // two reads could be left out although the end was already seen.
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
        // The switch works on the local copy, so resetting the shared value here does not disturb
        // this tick.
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
    const PollRow& row = RowOf(kDownloadRows, state);
    ShowPollRow(row);
    if (state == REMOTE_DOWNLOAD_HANDSHAKE_DONE) {
        // The table row for this state has no text, so the animation is made here: the two texts
        // alternate, each tick testing which one is on show.
        SetStatus(m_strStatus == _T("\tConnecting") ? _T("\tConnecting\t>") : _T("\tConnecting"), kRowDiscovered);
    } else if (state == REMOTE_DOWNLOAD_DOWNLOADING) {
        CString text;
        // Progress is already in percent and is rounded to a whole number: 42.6 is shown as
        // "Downloading 43%".
        text.Format(_T("Downloading %.0f%%"), m_pLogger->m_dProgress.load());
        SetStatus(text, kRowSuccess);
    }
    if (row.ends) {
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
    // The connect tick may have closed the dialog through OnOK, so the controls are refreshed only
    // while the window exists.
    if (GetSafeHwnd())
        UpdateData(FALSE);
    CDialog::OnTimer(nIDEvent);
}
