/*
 * Moves radio settings between two records: the current one, which a query fills, and the working
 * one, which collects typed values, chosen channels and file contents. Showing either record
 * through ShowParameters is what enables Update and Freq. Query and update are posted as requests
 * and then polled from OnTimer, so their handlers return before the radio has answered. An update
 * first copies the current record to m_radioBefore, and MarkWritten later compares the working
 * record with that copy to colour the changed fields. The module family decides which labels,
 * ranges and operation code apply.
 */
#include "ui/radio/DlgKAVEXAdvTab.h"

#include <functional>
#include <vector>

#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include "controls/FileBrowseDlg.h"
#include "controls/FileSaveDlg.h"
#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "model/RadioModules.h"
#include "persist/AppSettings.h"
#include "persist/ConfigFile.h"
#include "ui/radio/DlgFrequencies.h"

using namespace radio_ui;

namespace {

// MarkWritten compares RadioOperationCode with this value to tell which set of fields the
// operation covered.
constexpr int OPERATION_PARAMETERS_900 = 1;
constexpr int OPERATION_PARAMETERS_24 = 2;
// The order is the index into m_edits: the ID at position i is bound to m_edits[i], so 1388
// belongs to m_edits[0]. The last entry, 1390, is also the control that Edit falls back to.
constexpr int kEditIds[13] = {1388, 1380, 1381, 1399, 1387, 1400, 1386, 1382, 1383, 1384, 1385, 1389, 1390};
// Runs parallel to the text arrays in SetLabels, so a change of order here needs the same change
// there: 1407 takes "Preamble" or "Channel Freq", 1401 takes "Multi Transmit" or "Non Routing".
constexpr int kLabelIds[7] = {1407, 1401, 1402, 1403, 1404, 1405, 1406};
// Time given to a running ping to end before the query is posted. It is spent in Sleep on the
// user-interface thread, so the page does not react meanwhile.
constexpr DWORD kStopPingPauseMs = 2000;

} // namespace

IMPLEMENT_DYNAMIC(CDlgKAVEXAdvTab, CRadioDialog)

BEGIN_MESSAGE_MAP(CDlgKAVEXAdvTab, CRadioDialog)
ON_WM_SETFOCUS()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgKAVEXAdvTab::IDC_UPDATE, &CDlgKAVEXAdvTab::OnBnClickedUpdate)
ON_BN_CLICKED(CDlgKAVEXAdvTab::IDC_QUERY, &CDlgKAVEXAdvTab::OnBnClickedQuery)
ON_BN_CLICKED(CDlgKAVEXAdvTab::IDC_FREQ, &CDlgKAVEXAdvTab::OnBnClickedFreq)
ON_BN_CLICKED(CDlgKAVEXAdvTab::IDC_FILE, &CDlgKAVEXAdvTab::OnBnClickedFile)
END_MESSAGE_MAP()

CString CDlgKAVEXAdvTab::RadioFileFolder()
{
    const CAppSettings* settings = persist::GetActiveSettings();
    // The default folder stands in both when no settings are active and when the setting is empty.
    CString folder =
        settings && !settings->cfgFileFolder.IsEmpty() ? settings->cfgFileFolder : CString(persist::kDefaultCfgFolder);
    // Callers append the file name directly, so the separator has to be there: "C:\cfg" becomes
    // "C:\cfg\", while a folder that already ends with one is left alone.
    if (folder.Right(1) != _T("\\"))
        folder += _T("\\");
    return folder;
}

void CDlgKAVEXAdvTab::DoDataExchange(CDataExchange* pDX)
{
    CRadioDialog::DoDataExchange(pDX);
    for (int i = 0; i < 13; ++i)
        DDX_Control(pDX, kEditIds[i], m_edits[i]);
    DDX_Control(pDX, IDC_STATUS, m_status);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
}

CColorEdit& CDlgKAVEXAdvTab::Edit(int id)
{
    // A linear search is enough for 13 entries. An ID that is not in the table yields the last
    // control rather than a failure, so a mistyped ID shows up as text in the wrong field, not as
    // a crash.
    for (int i = 0; i < 13; ++i)
        if (kEditIds[i] == id)
            return m_edits[i];
    return m_edits[12];
}

CDlgKAVEXAdvTab::Family CDlgKAVEXAdvTab::ModuleFamily() const
{
    // Without a logger, module type 0 is looked up. The 900 flag is tested first and wins if a
    // module has both flags; a module with neither has no parameter operation, and Update refuses
    // it.
    const CRadioModule& module = RadioModule(m_pLogger ? m_pLogger->m_CurrentRecord.m_Radio.ModuleType : 0);
    if (module.parameters900)
        return PARAMS_900;
    if (module.parameters24)
        return PARAMS_24;
    return PARAMS_OTHER;
}

BOOL CDlgKAVEXAdvTab::OnInitDialog()
{
    // The base call comes first because MFC's OnInitDialog runs DoDataExchange, which binds the
    // controls used below.
    CRadioDialog::OnInitDialog();
    SetStatus(m_status, _T(" "), kBlack, kWhite);
    // Fields start locked. ShowParameters unlocks them once there are values to edit and the user
    // has access.
    for (CColorEdit& e : m_edits)
        e.SetReadOnly(TRUE);
    Edit(IDC_FREQUENCIES).SetTextColor(kBlack);
    ResetProgress(m_progress, FALSE);
    EnableItem(IDC_UPDATE, FALSE);
    EnableItem(IDC_FREQ, FALSE);
    // Loaded once for the life of the window; File opens its first submenu, and OnDestroy frees
    // it.
    m_menuFile.LoadMenu(IDR_FILE_MENU);
    return TRUE;
}

void CDlgKAVEXAdvTab::SetLabels(Family family)
{
    const TCHAR* const k900[7] = {_T("Preamble"),   _T("Multi Transmit"), _T("Net Hops"), _T("API RX Ind"),
                                  _T("TX Options"), _T("Frequencies"),    _T(" ")};
    const TCHAR* const k24[7] = {
        _T("Channel Freq"), _T("Non Routing"), _T("End Device Assoc"), _T(" "), _T(" "), _T(" "), _T(" ")};
    // The third family gets blanks for the seven labels, which also clears texts left from a
    // module shown earlier.
    for (int i = 0; i < 7; ++i)
        if (CWnd* w = GetDlgItem(kLabelIds[i]))
            w->SetWindowText(family == PARAMS_900 ? k900[i] : family == PARAMS_24 ? k24[i] : _T(" "));
}

void CDlgKAVEXAdvTab::ShowParameters(const CRadioNetworkRecord& src, BOOL bRefresh)
{
    const Family family = ModuleFamily();
    Edit(IDC_NET_ID).SetWindowText(Hex2Text(src.NetworkID));
    // One control serves two meanings: the preamble number for 900 modules and the channel,
    // written as a frequency, for 2.4 GHz ones. Other modules have neither, hence the question
    // marks.
    if (family == PARAMS_900)
        Edit(IDC_PREAMBLE).SetWindowText(Hex2Text(src.PreambleID));
    else if (family == PARAMS_24)
        Edit(IDC_PREAMBLE).SetWindowText(ChannelText(src.XBP24Freq));
    else
        Edit(IDC_PREAMBLE).SetWindowText(_T("???"));
    Edit(IDC_RETRY).SetWindowText(Hex2Text(src.RetryNum));
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Valid levels are 0 to 4, the same limit that CheckInputs applies. A level of 5 or more is
    // shown as a word instead of a number, so the user has to type a valid level before the page
    // passes the checks.
    if (src.PowerLevel >= 5) {
        Edit(IDC_POWER).SetWindowText(_T("Error"));
        Edit(IDC_POWER).SetBkColor(kLightRed);
    } else {
        Edit(IDC_POWER).SetWindowText(Hex2Text(src.PowerLevel));
        Edit(IDC_POWER).SetBkColor(face);
    }
    Edit(IDC_CHAR_TIMEOUT).SetWindowText(Hex2Text(src.CharTimeOut));
    Edit(IDC_API_MODE).SetWindowText(Hex2Text(src.APIMode));
    Edit(IDC_DELAY_SLOTS).SetWindowText(Hex2Text(src.DelaySlot));
    if (family == PARAMS_900) {
        Edit(IDC_MULTI).SetWindowText(Hex2Text(src.MultiTransmit));
        Edit(IDC_HOPS).SetWindowText(Hex2Text(src.NetHops));
        Edit(IDC_API_RX).SetWindowText(Hex2Text(src.APIRXInd));
        // Locked here first; the access test further down may unlock it again.
        Edit(IDC_API_RX).SetReadOnly(TRUE);
        Edit(IDC_TX_OPTIONS).SetWindowText(Hex2Text(src.TXOptions));
        Edit(IDC_FREQUENCIES).SetWindowText(_T("See Freq"));
        for (int id : {int(IDC_API_RX), int(IDC_TX_OPTIONS), int(IDC_FREQUENCIES)})
            ShowItem(id, TRUE);
    } else if (family == PARAMS_24) {
        Edit(IDC_MULTI).SetWindowText(Hex2Text(src.NonRouting));
        Edit(IDC_HOPS).SetWindowText(Hex2Text(src.EndDevice));
        // Hiding the three fields is left to the focus handler, which passes TRUE. A finished
        // query or a loaded file passes FALSE and leaves their visibility as it is.
        if (bRefresh)
            for (int id : {int(IDC_API_RX), int(IDC_TX_OPTIONS), int(IDC_FREQUENCIES)})
                ShowItem(id, FALSE);
    }
    // The fields are unlocked here but not locked again when the test fails, so access gained
    // earlier keeps its effect on the page. IDC_API_MODE is not in the list: it stays read-only,
    // though CheckInputs still reads its text back.
    if (Calibration() || AccessAccepted()) {
        for (int id : {int(IDC_NET_ID), int(IDC_RETRY), int(IDC_POWER), int(IDC_MULTI), int(IDC_HOPS),
                       int(IDC_DELAY_SLOTS), int(IDC_CHAR_TIMEOUT)})
            SetEditable(Edit(id), TRUE, kWhite);
        if (family == PARAMS_900)
            for (int id : {int(IDC_PREAMBLE), int(IDC_API_RX), int(IDC_TX_OPTIONS)})
                SetEditable(Edit(id), TRUE, kWhite);
    }
    EnableItem(IDC_UPDATE, TRUE);
    EnableItem(IDC_FREQ, TRUE);
}

void CDlgKAVEXAdvTab::OnSetFocus(CWnd* pOldWnd)
{
    CRadioDialog::OnSetFocus(pOldWnd);
    if (!m_pLogger)
        return;
    const int shown[] = {IDC_POWER, IDC_API_MODE, IDC_PREAMBLE,   IDC_MULTI,
                         IDC_HOPS,  IDC_API_RX,   IDC_TX_OPTIONS, IDC_FREQUENCIES};
    const CRadioNetworkRecord& cur = CurRadio();
    // Three cases: no device gives dashes, a radio-capable logger gets the labels of its module
    // family, and a logger without radio capability gets blanks. Query is enabled in the second
    // case alone, and then just when a module was detected.
    if (!LoggerReady()) {
        SetStatusBk(m_status, _T("No device connected."), kLightRed);
        for (int id : shown)
            Edit(id).SetWindowText(_T("---"));
        EnableItem(IDC_QUERY, FALSE);
    } else if (cur.xBeeCapable == 1) {
        SetLabels(ModuleFamily());
        EnableItem(IDC_QUERY, cur.xBeeModuleDetected == 1);
    } else {
        for (int id : shown)
            Edit(id).SetWindowText(_T(" "));
        SetLabels(PARAMS_OTHER);
        EnableItem(IDC_QUERY, FALSE);
    }
    m_progress.ShowWindow(SW_HIDE);
    // Values from a finished query replace the placeholders written above. Returning here also
    // skips the "Run Query first." status at the end.
    if (cur.m_nQueryState == 1) {
        ShowParameters(cur, TRUE);
        return;
    }
    for (int id : {IDC_NET_ID, IDC_RETRY, IDC_POWER, IDC_API_MODE, IDC_DELAY_SLOTS, IDC_CHAR_TIMEOUT, IDC_PREAMBLE,
                   IDC_MULTI, IDC_HOPS})
        Edit(id).SetWindowText(_T("---"));
    // The 2.4 GHz family has no use for these three fields, so they are hidden; for the others
    // they are made visible again, since a different module may have been shown before.
    const bool band24 = ModuleFamily() == PARAMS_24;
    for (int id : {int(IDC_API_RX), int(IDC_TX_OPTIONS), int(IDC_FREQUENCIES)}) {
        ShowItem(id, !band24);
        if (!band24)
            Edit(id).SetWindowText(_T("---"));
    }
    SetStatusBk(m_status, _T("Run Query first."), kLightRed);
}

void CDlgKAVEXAdvTab::OnBnClickedQuery()
{
    if (!LoggerReady()) {
        SetStatusBk(m_status, _T("No device connected."), kLightRed);
        return;
    }
    // A running ping is ended first and given time to stop, then its flag is cleared here so that
    // the next press does not wait again.
    if (m_pLogger->m_PingReply.m_bPingRunning) {
        m_pLogger->PostRequest(REQUEST_RADIO_END);
        Sleep(kStopPingPauseMs);
        m_pLogger->m_PingReply.m_bPingRunning = 0;
    }
    // Set before the request is posted, so that a result left from an earlier query cannot pass
    // for the answer to this one.
    CurRadio().m_nQueryResult = RADIO_QUERY_RUNNING;
    ResetProgress(m_progress, TRUE);
    if (PostWithPoll(REQUEST_RADIO_REPORT, TIMER_QUERY, &m_progress))
        SetStatusBk(m_status, _T("Starting device query..."), kLightBlue);
}

// Reads the page into the working record by walking a table of rules. A value is stored as soon as
// it passes, so after FALSE the working record may already hold new values from the rows before
// the failing one. Update and saving to a file both rely on this step to pick up what was typed.
BOOL CDlgKAVEXAdvTab::CheckInputs()
{
    CRadioNetworkRecord& w = WorkRadio();
    const CRadioNetworkRecord& cur = CurRadio();
    // This page does not edit the base serial number, so the current one is carried over and the
    // working record keeps the logger's own address.
    w.xBeeBaseSerialNumHigh = cur.xBeeBaseSerialNumHigh;
    w.xBeeBaseSerialNumLow = cur.xBeeBaseSerialNumLow;
    const Family family = ModuleFamily();
    struct Check {
        int id;
        Family only; ///< PARAMS_OTHER: every family
        long long max;
        const TCHAR* notNumber;
        const TCHAR* outOfRange;
        std::function<void(int)> store;
    };
    // IDC_MULTI and IDC_HOPS have two rows because the same control feeds different members per
    // family. The network ID limit varies too: "8000" is 32768, above the 900 limit of 32767 but
    // within the 65535 of the others. The 2.4 GHz channel has no row, as its control holds a
    // frequency text and the value comes from the Freq dialog.
    const std::vector<Check> checks = {
        {IDC_NET_ID, PARAMS_OTHER, family == PARAMS_900 ? 0x7FFF : 0xFFFF, _T("Device Network ID error."),
         family == PARAMS_900 ? _T("Device Network ID range: 0 - 7FFF") : _T("Device Network ID range: 0 - FFFF"),
         [&](int v) { w.NetworkID = v; }},
        {IDC_PREAMBLE, PARAMS_900, 7, _T("Device Preamble ID error."), _T("Device Preamble ID range: 0 - 7"),
         [&](int v) { w.PreambleID = static_cast<BYTE>(v); }},
        {IDC_RETRY, PARAMS_OTHER, 0xA, _T("Device Network Retry Num error."),
         _T("Device Network Retry Num range: 0 - A"), [&](int v) { w.RetryNum = static_cast<BYTE>(v); }},
        {IDC_POWER, PARAMS_OTHER, 4, _T("Device Power Level error."), _T("Device Power Level range: 0 - 4"),
         [&](int v) { w.PowerLevel = static_cast<BYTE>(v); }},
        {IDC_CHAR_TIMEOUT, PARAMS_OTHER, 0xFF, _T("Device Char Time Out error."),
         _T("Device Char Time Out range: 0 - 0xFF"), [&](int v) { w.CharTimeOut = static_cast<BYTE>(v); }},
        {IDC_API_MODE, PARAMS_OTHER, 2, _T("Device API Mode error."), _T("Device API Mode range: 0 - 0x2"),
         [&](int v) { w.APIMode = static_cast<BYTE>(v); }},
        {IDC_MULTI, PARAMS_24, 6, _T("Device Routing Mode error."), _T("Device Routing Mode range: 0 - 6"),
         [&](int v) { w.NonRouting = v; }},
        {IDC_HOPS, PARAMS_24, 0xF, _T("End Device Association error."), _T("End Device Association range: 0 - 0x0F"),
         [&](int v) { w.EndDevice = static_cast<BYTE>(v); }},
        {IDC_MULTI, PARAMS_900, 3, _T("Device Broadcast Multi Transmit error."),
         _T("Device Broadcast Multi Transmit range: 0 - 3"), [&](int v) { w.MultiTransmit = v; }},
        {IDC_HOPS, PARAMS_900, 0x20, _T("Device Network Hops error."), _T("Device Network Hops range: 0 - 0x20"),
         [&](int v) { w.NetHops = static_cast<BYTE>(v); }},
        // One byte: a larger value is no TX option either.
        {IDC_TX_OPTIONS, PARAMS_900, 0xFF, _T("Device TX Options error."), _T("Device TX Options error."),
         [&](int v) { w.TXOptions = static_cast<BYTE>(v); }},
        {IDC_DELAY_SLOTS, PARAMS_OTHER, 5, _T("Device Network Delay Slots error."),
         _T("Device Network Delay Slots range: 0 - 0x5"), [&](int v) { w.DelaySlot = static_cast<BYTE>(v); }},
    };
    for (const Check& c : checks) {
        // PARAMS_OTHER in a row means no restriction, so such a row is checked for a 900 module as
        // well as for a 2.4 GHz one.
        if (c.only != PARAMS_OTHER && c.only != family)
            continue;
        CString text;
        Edit(c.id).GetWindowText(text);
        // Wider than the members it ends up in, so the range is tested before narrowing: "100" in
        // the timeout field is 256, which is refused, whereas a cast to BYTE would have turned it
        // into 0.
        long long v = 0;
        if (!CheckHexField(text, c.max, c.notNumber, c.outOfRange, v))
            return FALSE;
        c.store(static_cast<int>(v));
    }
    return TRUE;
}

void CDlgKAVEXAdvTab::OnBnClickedUpdate()
{
    if (!ReadyOrNotice())
        return;
    if (!AskAccess())
        return;
    // This copy has to be taken before the operation is posted. Success makes the written values
    // the current ones, and a comparison with the current record would then find no changes to
    // mark.
    m_radioBefore = CurRadio();
    if (!CheckInputs())
        return;
    const Family family = ModuleFamily();
    // A module of neither family has no operation code to send, so nothing is posted for it.
    if (family == PARAMS_OTHER) {
        Notice(_T("Unknown Module"));
        return;
    }
    ResetProgress(m_progress, TRUE);
    if (PostRadioOperation(family == PARAMS_900 ? OPERATION_PARAMETERS_900 : OPERATION_PARAMETERS_24, TIMER_UPDATE,
                           &m_progress))
        SetStatusBk(m_status, _T("Starting update process..."), kLightBlue);
}

void CDlgKAVEXAdvTab::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_QUERY) {
        // The timer ID and the bar are handed to the poll; this branch neither steps the bar nor
        // stops the timer itself.
        const int result = PollRadioQuery(TIMER_QUERY, m_progress);
        if (result == RADIO_QUERY_DONE) {
            SetStatusBk(m_status, _T("Query successful"), kLightGreen);
            ShowParameters(CurRadio(), FALSE);
        } else if (result == RADIO_QUERY_RUNNING) {
            SetStatusBk(m_status, _T("Query in progress..."), kLightBlue);
        } else {
            SetStatus(m_status, _T("Query unsuccessful."), kBlack, kRed);
        }
    } else if (nIDEvent == TIMER_UPDATE) {
        // 0 means still running, 1 means done, and anything else counts as a failure.
        const int result = PollOperation();
        if (result == 0) {
            SetStatusBk(m_status, _T("Updating in progress..."), kLightBlue);
            StepProgress(m_progress);
        } else {
            m_progress.ShowWindow(SW_HIDE);
            // Polling ends with the first final result, so the fields are marked once per
            // operation.
            KillTimer(TIMER_UPDATE);
            // A failed operation still marks what the module took before the refusal: the count says how many of the
            // changed values were written. The worker makes them the current settings when the whole one succeeded.
            MarkWritten();
            if (result == 1) {
                SetStatusBk(m_status, _T("Update successful"), kLightGreen);
                WorkRadio().m_nOperationResult = 0;
            } else {
                SetStatus(m_status, _T("Updating error"), kBlack, kRed);
            }
        }
    }
    CRadioDialog::OnTimer(nIDEvent);
}

// Walks the changed fields in a fixed order and colours them by position against the operation's
// count. The order of the mark calls must therefore match the order in which the operation writes
// the values. With network ID, retry and power changed and a count of 2, the first two turn green
// and power turns red.
void CDlgKAVEXAdvTab::MarkWritten()
{
    const CRadioNetworkRecord& w = WorkRadio();
    const CRadioNetworkRecord& b = m_radioBefore;
    // Taken from the operation that was sent, not from the module now detected.
    const bool op1 = w.RadioOperationCode == OPERATION_PARAMETERS_900;
    int k = 0;
    auto mark = [&](bool changed, int id) {
        // An unchanged value takes no place in the count, so k stays where it is.
        if (!changed)
            return;
        Edit(id).SetBkColor(k < w.m_nOperationCount ? kLightGreen : kLightRed);
        ++k;
    };
    mark(w.NetworkID != b.NetworkID, IDC_NET_ID);
    if (op1)
        mark(w.PreambleID != b.PreambleID, IDC_PREAMBLE);
    else
        mark(w.XBP24Freq != b.XBP24Freq, IDC_PREAMBLE);
    mark(w.RetryNum != b.RetryNum, IDC_RETRY);
    mark(w.PowerLevel != b.PowerLevel, IDC_POWER);
    mark(w.CharTimeOut != b.CharTimeOut, IDC_CHAR_TIMEOUT);
    if (op1) {
        // The delay slots come before the hops here but after IDC_HOPS in the 2.4 GHz branch;
        // swapping them would colour the wrong field after a partial write.
        mark(w.MultiTransmit != b.MultiTransmit, IDC_MULTI);
        mark(w.DelaySlot != b.DelaySlot, IDC_DELAY_SLOTS);
        mark(w.NetHops != b.NetHops, IDC_HOPS);
        mark(w.APIRXInd != b.APIRXInd, IDC_API_RX);
        mark(w.TXOptions != b.TXOptions, IDC_TX_OPTIONS);
        // The two mask halves share one field and take one place in the count, even when both
        // changed.
        if (w.HP900MaskHigh != b.HP900MaskHigh || w.HP900MaskLow != b.HP900MaskLow) {
            Edit(IDC_FREQUENCIES).SetTextColor(kBlack);
            Edit(IDC_FREQUENCIES).SetWindowText(_T("See Freq"));
            mark(true, IDC_FREQUENCIES);
        }
    } else {
        mark(w.NonRouting != b.NonRouting, IDC_MULTI);
        mark(w.EndDevice != b.EndDevice, IDC_HOPS);
        mark(w.DelaySlot != b.DelaySlot, IDC_DELAY_SLOTS);
    }
}

// The choice goes into the working record and reaches the radio with the next Update. The page
// text changes to "Modified" when the dialog was confirmed and the mask differs from the current
// one.
void CDlgKAVEXAdvTab::OnBnClickedFreq()
{
    const CRadioNetworkRecord& cur = CurRadio();
    CRadioNetworkRecord& w = WorkRadio();
    const CRadioModule& module = RadioModule(cur.ModuleType);
    if (module.channelPage900) {
        if (ChooseChannels(this, m_pLogger, radio_ui::FAMILY_900, HopperChannels(w, cur.m_byRadioOption), w) == IDOK &&
            (w.HP900MaskHigh != cur.HP900MaskHigh || w.HP900MaskLow != cur.HP900MaskLow)) {
            Edit(IDC_FREQUENCIES).SetTextColor(kHintRed);
            Edit(IDC_FREQUENCIES).SetWindowText(_T("Modified"));
        }
    } else if (module.channelPage868) {
        ChannelChoice choice;
        choice.min868 = 2;
        if (ChooseChannels(this, m_pLogger, radio_ui::FAMILY_868, choice, w) == IDOK && w.Mask868 != cur.Mask868) {
            Edit(IDC_FREQUENCIES).SetTextColor(kHintRed);
            Edit(IDC_FREQUENCIES).SetWindowText(_T("Modified"));
        }
    } else if (module.channelPage24) {
        // The 2.4 GHz choice is a single channel, so it is shown directly in the field that holds
        // the frequency.
        if (ChooseChannels(this, m_pLogger, radio_ui::FAMILY_24, ChannelChoice(), w) == IDOK)
            Edit(IDC_PREAMBLE).SetWindowText(ChannelText(w.XBP24Freq));
    } else {
        Notice(_T("Unknown Module"));
    }
}

void CDlgKAVEXAdvTab::OnBnClickedFile()
{
    CMenu* popup = m_menuFile.GetSubMenu(0);
    CWnd* button = GetDlgItem(IDC_FILE);
    if (!popup || !button)
        return;
    CRect rect;
    button->GetWindowRect(&rect);
    // TPM_RETURNCMD makes the call return the chosen command instead of posting it; dismissing the
    // menu gives 0, which matches neither branch. GetWindowRect supplies the screen coordinates
    // that the call expects, so the menu opens under the button.
    const UINT cmd =
        (UINT)popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, rect.left, rect.bottom, this);
    if (cmd == ID_SAVE_TO_FILE)
        SaveToFile();
    else if (cmd == ID_LOAD_FROM_FILE)
        LoadFromFile();
}

void CDlgKAVEXAdvTab::SaveToFile()
{
    if (CurRadio().m_nQueryState != 1) {
        Notice(_T("Run Query first."));
        return;
    }
    CFileSaveDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // The file gets the values as they stand on the page, including edits not yet sent to the
    // radio. A value out of range stops the save.
    if (!CheckInputs()) {
        AfxMessageBox(_T("File saving error."), MB_OK);
        return;
    }
    CConfigFile file;
    file.SetLogger(m_pLogger);
    // The folder already ends with a backslash, so "C:\cfg" and the name "site" give
    // "C:\cfg\site.ini".
    file.SetPath(RadioFileFolder() + dlg.m_strName + _T(".") + kRadioFileExt);
    if (file.SaveRadioSettings(&WorkRadio()))
        AfxMessageBox(_T("File saved."), MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox(_T("File saving error."), MB_OK);
}

void CDlgKAVEXAdvTab::LoadFromFile()
{
    CFileBrowseDlg dlg(this);
    dlg.m_strFolder = RadioFileFolder();
    dlg.m_strExt = kRadioFileExt;
    if (dlg.DoModal() != IDOK)
        return;
    if (dlg.m_strFile.IsEmpty()) {
        AfxMessageBox(_T("File read error"), MB_OK);
        return;
    }
    CConfigFile file;
    file.SetLogger(m_pLogger);
    // No extension is added here, unlike when saving: the chosen name is used as the dialog
    // returns it.
    file.SetPath(RadioFileFolder() + dlg.m_strFile);
    if (!file.LoadRadioSettings(&WorkRadio())) {
        AfxMessageBox(_T("File read error"), MB_OK);
        return;
    }
    // The loaded values are on the page and in the working record, but the radio is unchanged
    // until Update. Update reads the typed fields again, while the channel data goes from the
    // working record as loaded.
    ShowParameters(WorkRadio(), FALSE);
    AfxMessageBox(_T("File read successfully"), MB_OK | MB_ICONINFORMATION);
}

void CDlgKAVEXAdvTab::OnClose()
{
    KillTimer(TIMER_QUERY);
    CRadioDialog::OnClose();
}

void CDlgKAVEXAdvTab::OnDestroy()
{
    // A menu that is not assigned to a window is not freed along with it, so it is destroyed here.
    m_menuFile.DestroyMenu();
    CRadioDialog::OnDestroy();
}
