/*
 * Queries the logger's radio and opens the channel choice that fits its module. The Query button
 * empties the answer store in the logger object and posts a request; OnTimer polls the result and,
 * on success, fills the list from that store and enables the channel button. Availability does the
 * same on initialisation and focus when m_nQueryState is 1. The channel dialog works on the
 * working record, while module type and region come from the current one.
 */
#include "ui/radio/DlgVQLinkLoggerAdvancedTab.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "model/RadioModules.h"
#include "ui/radio/DlgFrequencies.h"

using namespace radio_ui;

namespace {

constexpr double kFirmwareWithChannelTable = 3.3; ///< below it the 900 MHz channel dialog gets its firmware flag

} // namespace

IMPLEMENT_DYNAMIC(CDlgVQLinkLoggerAdvancedTab, CRadioDialog)

BEGIN_MESSAGE_MAP(CDlgVQLinkLoggerAdvancedTab, CRadioDialog)
ON_WM_CLOSE()
ON_WM_SETFOCUS()
ON_WM_TIMER()
ON_BN_CLICKED(CDlgVQLinkLoggerAdvancedTab::IDC_FREQ, &CDlgVQLinkLoggerAdvancedTab::OnBnClickedFreq)
ON_BN_CLICKED(CDlgVQLinkLoggerAdvancedTab::IDC_QUERY, &CDlgVQLinkLoggerAdvancedTab::OnBnClickedQuery)
END_MESSAGE_MAP()

void CDlgVQLinkLoggerAdvancedTab::DoDataExchange(CDataExchange* pDX)
{
    CRadioDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FREQ, m_btnFreq);
    DDX_Control(pDX, IDC_STATUS, m_status);
    DDX_Control(pDX, IDC_LIST, m_list);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_QUERY, m_btnQuery);
}

// m_pLogger is not tested here; Availability checks it before calling, and the timer path follows
// a posted query.
void CDlgVQLinkLoggerAdvancedTab::FillList()
{
    CStringArray lines;
    m_pLogger->GetXbeeAnswers(lines);
    FillAnswerList(m_list, lines, kListWidth);
}

// The two checks are independent: answers of an earlier query are still listed, and the channel
// button enabled, when the logger is no longer ready.
void CDlgVQLinkLoggerAdvancedTab::Availability()
{
    if (!LoggerReady()) {
        SetStatusText(m_status, _T("No device connected."), kHintRed);
    } else if (CurRadio().xBeeCapable == 1) {
        // The button follows module detection for a capable radio; otherwise its state is left
        // alone.
        m_btnQuery.EnableWindow(CurRadio().xBeeModuleDetected == 1);
    }
    if (m_pLogger && CurRadio().m_nQueryState == 1) {
        FillList();
        m_btnFreq.EnableWindow(TRUE);
    } else {
        SetStatusText(m_status, _T("Run query to retrieve settings."), kHintRed);
    }
}

BOOL CDlgVQLinkLoggerAdvancedTab::OnInitDialog()
{
    CRadioDialog::OnInitDialog();
    m_btnFreq.EnableWindow(FALSE);
    m_status.SetWindowText(_T(" "));
    m_progress.ShowWindow(SW_HIDE);
    m_list.DeleteAllItems();
    if (m_pLogger)
        Availability();
    return TRUE;
}

void CDlgVQLinkLoggerAdvancedTab::OnSetFocus(CWnd* pOldWnd)
{
    CRadioDialog::OnSetFocus(pOldWnd);
    if (m_pLogger)
        Availability();
}

void CDlgVQLinkLoggerAdvancedTab::OnBnClickedQuery()
{
    if (!LoggerReady()) {
        SetStatusText(m_status, _T("No device connected."), kBlack);
        return;
    }
    m_status.SetBkColor(GetSysColor(COLOR_BTNFACE));
    CurRadio().m_nQueryResult = RADIO_QUERY_RUNNING;
    ResetProgress(m_progress, TRUE);
    // Emptied before posting, so that a query which brings no answers cannot list the previous
    // ones as new.
    m_pLogger->SetXbeeAnswers(CStringArray());
    if (PostWithPoll(REQUEST_LOGGER_RADIO_REPORT, TIMER_QUERY, &m_progress))
        SetStatusText(m_status, _T("Starting device query..."), kTextWorking);
}

void CDlgVQLinkLoggerAdvancedTab::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_QUERY) {
        const int result = PollRadioQuery(TIMER_QUERY, m_progress);
        if (result == RADIO_QUERY_DONE) {
            SetStatusText(m_status, _T("Query successful"), kGreenText);
            m_btnFreq.EnableWindow(TRUE);
            FillList();
        } else if (result == RADIO_QUERY_RUNNING) {
            SetStatusText(m_status, _T("Query in progress..."), kTextWorking);
        } else {
            SetStatusText(m_status, _T("Query unsuccessful."), kRed);
        }
    }
    CRadioDialog::OnTimer(nIDEvent);
}

void CDlgVQLinkLoggerAdvancedTab::OnBnClickedFreq()
{
    const CRadioNetworkRecord& cur = CurRadio();
    const CRadioModule& module = RadioModule(cur.ModuleType);
    ChannelFamily family = FAMILY_NONE;
    // The first matching flag wins, so a module with several would get 900 MHz before 868 MHz and
    // 2.4 GHz.
    if (module.channelPage900VQLink)
        family = FAMILY_900;
    else if (module.channelPage868)
        family = FAMILY_868;
    else if (module.channelPage24)
        family = FAMILY_24;
    // Without a family there is no channel dialog to open, so nothing is touched.
    if (family == FAMILY_NONE) {
        Notice(_T("Unknown Module"));
        return;
    }
    ChannelChoice choice = HopperChannels(WorkRadio(), cur.m_byRadioOption);
    // Firmware 3.0 gives 1 and firmware 3.5 gives 0.
    choice.firmwareFlag = static_cast<double>(Current().Firmware) < kFirmwareWithChannelTable ? 1 : 0;
    ChooseChannels(this, m_pLogger, family, choice, WorkRadio());
}

void CDlgVQLinkLoggerAdvancedTab::OnClose()
{
    // Stops the polling before the base class closes the page.
    KillTimer(TIMER_QUERY);
    CRadioDialog::OnClose();
}
