/*
 * Reads the hub radio's network ID, preamble and channels and writes the user's changes back. Both
 * jobs are requests to the logger's worker, followed by a timer that polls their result. A
 * successful query fills the current record, copies it into the working record and opens the
 * fields for editing. The channel dialog and the update button change only the working record,
 * which is then sent as a whole. A copy of the current record taken at the start of the update
 * later tells which values changed, and so which fields to colour.
 */
#include "ui/radio/DlgVQLinkAddressTab.h"

#include "platform/MessageBox.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "model/RadioModules.h"
#include "ui/radio/DlgFrequencies.h"

using namespace radio_ui;

namespace {

constexpr int OPERATION_HUB_RADIO = 13;
// Both limits are repeated as hexadecimal text in the range messages of OnBnClickedUpdate, so a
// change here must be made there too.
constexpr long long kMaxNetworkId = 0x7FFF;
constexpr long long kMaxPreamble = 7;

// Compares the channel settings of all three bands, whichever one the module uses. The 900 MHz
// mask is kept in two parts, and a difference in either counts.
bool ChannelsDiffer(const CRadioNetworkRecord& a, const CRadioNetworkRecord& b)
{
    return a.HP900MaskHigh != b.HP900MaskHigh || a.HP900MaskLow != b.HP900MaskLow || a.Mask868 != b.Mask868 ||
           a.XBP24Freq != b.XBP24Freq;
}

} // namespace

IMPLEMENT_DYNAMIC(CDlgVQLinkAddressTab, CRadioDialog)

BEGIN_MESSAGE_MAP(CDlgVQLinkAddressTab, CRadioDialog)
ON_WM_SETFOCUS()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_BN_CLICKED(CDlgVQLinkAddressTab::IDC_ENABLE_EDIT, &CDlgVQLinkAddressTab::OnBnClickedEnableEdit)
ON_BN_CLICKED(CDlgVQLinkAddressTab::IDC_UPDATE, &CDlgVQLinkAddressTab::OnBnClickedUpdate)
ON_BN_CLICKED(CDlgVQLinkAddressTab::IDC_QUERY, &CDlgVQLinkAddressTab::OnBnClickedQuery)
ON_BN_CLICKED(CDlgVQLinkAddressTab::IDC_FREQ, &CDlgVQLinkAddressTab::OnBnClickedFreq)
END_MESSAGE_MAP()

void CDlgVQLinkAddressTab::DoDataExchange(CDataExchange* pDX)
{
    CRadioDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ENABLE_EDIT, m_btnEnableEdit);
    DDX_Control(pDX, IDC_UPDATE, m_btnUpdate);
    DDX_Control(pDX, IDC_DATA_ENCR, m_btnDataEncr);
    DDX_Control(pDX, IDC_NETWORK_ID, m_editNetworkId);
    DDX_Control(pDX, IDC_PREAMBLE, m_editPreamble);
    DDX_Control(pDX, IDC_STATUS, m_status);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_HUB_ADDRESS, m_editHubAddress);
    DDX_Control(pDX, IDC_QUERY, m_btnQuery);
    DDX_Control(pDX, IDC_FREQ, m_btnFreq);
}

BOOL CDlgVQLinkAddressTab::OnInitDialog()
{
    CRadioDialog::OnInitDialog();
    // Update and the channel button start disabled; AllowEditing opens them once a query has
    // succeeded.
    m_btnUpdate.EnableWindow(FALSE);
    m_btnDataEncr.EnableWindow(FALSE); // the hub's data encryption is not set here
    m_btnFreq.EnableWindow(FALSE);
    m_btnEnableEdit.ShowWindow(Calibration() || AccessAccepted() ? SW_HIDE : SW_SHOW);
    ResetProgress(m_progress, FALSE);
    m_status.SetWindowText(_T(" "));
    return TRUE;
}

// Does nothing without calibration mode or accepted access, so callers need not check: after a
// query without access the values are shown but the fields stay closed.
void CDlgVQLinkAddressTab::AllowEditing()
{
    if (!Calibration() && !AccessAccepted())
        return;
    SetEditable(m_editNetworkId, TRUE, kWhite);
    SetEditable(m_editPreamble, TRUE, kWhite);
    m_btnUpdate.EnableWindow(TRUE);
    m_btnFreq.EnableWindow(TRUE);
}

void CDlgVQLinkAddressTab::ShowValues()
{
    // Shows the hub's own record and not the working one; both numbers appear in hexadecimal, the
    // form in which OnBnClickedUpdate reads them back.
    const CRadioNetworkRecord& cur = CurRadio();
    m_editHubAddress.SetWindowText(cur.xBeeBaseSerialNumHigh + _T(" ") + cur.xBeeBaseSerialNumLow);
    m_editPreamble.SetWindowText(Hex2Text(cur.PreambleID));
    m_editNetworkId.SetWindowText(Hex2Text(cur.NetworkID));
}

void CDlgVQLinkAddressTab::OnSetFocus(CWnd* pOldWnd)
{
    CRadioDialog::OnSetFocus(pOldWnd);
    if (!m_pLogger)
        return;
    m_btnEnableEdit.ShowWindow(AccessAccepted() ? SW_HIDE : SW_SHOW);
    // Query state 1 is success, 0 is running and 2 is failure. Values are shown on return to the
    // page only after a success.
    if (CurRadio().m_nQueryState == 1) {
        AllowEditing();
        ShowValues();
    }
}

void CDlgVQLinkAddressTab::OnBnClickedQuery()
{
    m_status.SetBkColor(GetSysColor(COLOR_BTNFACE));
    // Set before the request goes out, so the first tick cannot take the outcome of an earlier
    // query for this one. The old radio answers are dropped for the same reason.
    CurRadio().m_nQueryResult = RADIO_QUERY_RUNNING;
    m_progress.ShowWindow(SW_SHOW);
    m_pLogger->SetXbeeAnswers(CStringArray());
    if (PostWithPoll(REQUEST_HUB_RADIO_ADDRESS, TIMER_QUERY, &m_progress))
        SetStatusText(m_status, _T("Starting device query..."), kTextWorking);
}

void CDlgVQLinkAddressTab::OnBnClickedEnableEdit()
{
    if (!AskAccess())
        return;
    m_btnEnableEdit.ShowWindow(SW_HIDE);
    m_btnUpdate.EnableWindow(TRUE);
}

void CDlgVQLinkAddressTab::OnBnClickedUpdate()
{
    // Keeps the hub's values as they were before the write; OnTimer compares the working record
    // with this copy when the update ends.
    m_radioBefore = CurRadio();
    m_status.SetBkColor(GetSysColor(COLOR_BTNFACE));
    CRadioNetworkRecord& w = WorkRadio();
    CString text;
    long long v = 0;
    m_editNetworkId.GetWindowText(text);
    // Nothing is posted until both fields have passed. "7FFF" gives 32767 and is accepted, "8000"
    // gives 32768 and is refused.
    if (!CheckHexField(text, kMaxNetworkId, _T("Device Network ID error."), _T("Device Network ID range: 0 - 7FFF"), v))
        return;
    w.NetworkID = static_cast<int>(v);
    m_editPreamble.GetWindowText(text);
    if (!CheckHexField(text, kMaxPreamble, _T("Device Preamble ID error."), _T("Device Preamble ID range: 0 - 7"), v))
        return;
    // The limit of 7 makes the narrowing to a BYTE lossless.
    w.PreambleID = static_cast<BYTE>(v);
    // What this page does not edit goes out as the hub has it: only the user's changes are written.
    const CRadioNetworkRecord& cur = CurRadio();
    w.PowerLevel = cur.PowerLevel;
    // Without a choice in the channel dialog the hub's channels are copied over, so the comparison
    // after the update finds no channel change and expects no write for one.
    if (!m_bChannelsChosen) {
        w.HP900MaskHigh = cur.HP900MaskHigh;
        w.HP900MaskLow = cur.HP900MaskLow;
        w.Mask868 = cur.Mask868;
        w.XBP24Freq = cur.XBP24Freq;
    }
    ResetProgress(m_progress, TRUE);
    if (PostRadioOperation(OPERATION_HUB_RADIO, TIMER_UPDATE, &m_progress))
        SetStatusText(m_status, _T("Starting update process..."), kTextWorking);
}

void CDlgVQLinkAddressTab::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_QUERY) {
        CRadioNetworkRecord& cur = CurRadio();
        if (cur.m_nQueryResult == RADIO_QUERY_DONE) {
            cur.m_nQueryState = 1;
            m_progress.ShowWindow(SW_HIDE);
            SetStatusText(m_status, _T("Query successful"), kGreenText);
            cur.m_nQueryResult = RADIO_QUERY_RUNNING;
            // The working record starts from the hub's settings, so an update writes only what the user changes.
            WorkRadio() = cur;
            // The working record has just been replaced, so channels picked before this query no
            // longer count as chosen.
            m_bChannelsChosen = FALSE;
            AllowEditing();
            KillTimer(TIMER_QUERY);
            ShowValues();
        } else if (cur.m_nQueryResult == RADIO_QUERY_RUNNING) {
            cur.m_nQueryState = 0;
            SetStatusText(m_status, _T("Query in progress..."), kTextWorking);
            StepProgress(m_progress);
        } else {
            // Any result other than done or running is a failure. The timer stops, and state 2
            // keeps OnSetFocus from showing values.
            cur.m_nQueryState = 2;
            m_progress.ShowWindow(SW_HIDE);
            SetStatusText(m_status, _T("Query unsuccessful."), kRed);
            KillTimer(TIMER_QUERY);
        }
    } else if (nIDEvent == TIMER_UPDATE) {
        const int result = PollOperation();
        // The poll gives 0 while the update runs and 1 when it has finished; anything else is an
        // error.
        if (result == 0) {
            SetStatusText(m_status, _T("Updating in progress..."), kTextWorking);
            StepProgress(m_progress);
        } else if (result == 1) {
            m_progress.ShowWindow(SW_HIDE);
            CRadioNetworkRecord& w = WorkRadio();
            const CRadioNetworkRecord& b = m_radioBefore;
            int k = 0;
            // m_nOperationCount is the number of writes that went through, and k numbers the
            // changed values in writing order. If both IDs changed and the count is 1, the network
            // ID gets 1 > 0, green, and the preamble 1 > 1, red. Call this only for a changed
            // value, and keep the checks in the order of the writes.
            auto colour = [&]() { return w.m_nOperationCount > k++ ? kLightGreen : kLightRed; };
            if (w.NetworkID != b.NetworkID)
                m_editNetworkId.SetBkColor(colour());
            if (w.PreambleID != b.PreambleID)
                m_editPreamble.SetBkColor(colour());
            // The channel writes, one each for the 900 MHz mask, the 868 MHz mask and the 2.4 GHz channel: the
            // status line is green when every one that changed was written.
            bool channelChanged = false, channelWritten = true;
            for (bool changed : {w.HP900MaskHigh != b.HP900MaskHigh || w.HP900MaskLow != b.HP900MaskLow,
                                 w.Mask868 != b.Mask868, w.XBP24Freq != b.XBP24Freq}) {
                if (changed) {
                    channelChanged = true;
                    // One failed channel write keeps the result false. With a changed network ID,
                    // a changed 868 MHz mask and a count of 1, the mask gets 1 > 1 and the status
                    // line turns red.
                    channelWritten = colour() == kLightGreen && channelWritten;
                }
            }
            SetStatusText(m_status, _T("Update successful"), kGreen);
            if (channelChanged)
                m_status.SetBkColor(channelWritten ? kLightGreen : kLightRed);
            KillTimer(TIMER_UPDATE);
            w.m_nOperationResult = 0;
        } else {
            m_progress.ShowWindow(SW_HIDE);
            SetStatusText(m_status, _T("Updating error"), kRed);
            KillTimer(TIMER_UPDATE);
        }
    }
    CRadioDialog::OnTimer(nIDEvent);
}

void CDlgVQLinkAddressTab::OnBnClickedFreq()
{
    const CRadioNetworkRecord& cur = CurRadio();
    CRadioNetworkRecord& w = WorkRadio();
    const CRadioModule& module = RadioModule(cur.ModuleType);
    // The first matching page flag decides, in the order 900, 868, 2.4 GHz; a module with none of
    // them has no channels to choose here.
    ChannelFamily family = FAMILY_NONE;
    if (module.channelPage900VQLink)
        family = FAMILY_900;
    else if (module.channelPage868)
        family = FAMILY_868;
    else if (module.channelPage24)
        family = FAMILY_24;
    if (family == FAMILY_NONE) {
        Notice(_T("Unknown Module"));
        return;
    }
    if (ChooseChannels(this, m_pLogger, family, HopperChannels(w, 0), w) != IDOK)
        return;
    // Set on every OK, even with unchanged channels, so the update takes them from the working
    // record. The "Modified" hint appears only if they differ from the hub's.
    m_bChannelsChosen = TRUE;
    if (ChannelsDiffer(w, cur))
        SetStatusText(m_status, _T("Modified"), kHintRed);
}

void CDlgVQLinkAddressTab::OnClose()
{
    // Both polls are stopped before the base class closes the page, as either may still be
    // running.
    KillTimer(TIMER_QUERY);
    KillTimer(TIMER_UPDATE);
    CRadioDialog::OnClose();
}
