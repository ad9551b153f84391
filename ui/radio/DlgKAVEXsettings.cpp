/*
 * Hosts the settings pages and switches the radio network on or off. The wanted state is written
 * to the working record, posted as a radio operation and polled by a timer; it reaches the current
 * record, and with it the display, after the operation succeeds. Both ways of closing go through
 * CloseSteps, which stops the sync page's work before the pages are destroyed.
 */
#include "ui/radio/DlgKAVEXsettings.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "ui/radio/DlgKAVEXAddressesTab.h"
#include "ui/radio/DlgKAVEXAdvTab.h"
#include "ui/radio/DlgKAVEXCountersTab.h"
#include "ui/radio/DlgKAVEXSyncPingTab.h"

using namespace radio_ui;

namespace {

constexpr int OPERATION_NETWORK_MODE = 6;
constexpr int kNetworkOn = 1;

} // namespace

IMPLEMENT_DYNAMIC(CDlgKAVEXsettings, CRadioTabHost)

BEGIN_MESSAGE_MAP(CDlgKAVEXsettings, CRadioTabHost)
ON_WM_TIMER()
ON_WM_CLOSE()
ON_BN_CLICKED(CDlgKAVEXsettings::IDC_NETWORK_ON_OFF, &CDlgKAVEXsettings::OnBnClickedOnOff)
END_MESSAGE_MAP()

CDlgKAVEXsettings::CDlgKAVEXsettings(CWnd* pParent) : CRadioTabHost(IDD, IDC_TAB, pParent) {}

CDlgKAVEXsettings::~CDlgKAVEXsettings() = default;

void CDlgKAVEXsettings::DoDataExchange(CDataExchange* pDX)
{
    CRadioTabHost::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STATUS, m_status);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_NETWORK_STATE, m_networkState);
    DDX_Control(pDX, IDC_NETWORK_ON_OFF, m_btnOnOff);
}

// Any value other than 1 counts as disabled. The button names the opposite action, so 1 shows
// "KAVEX Enabled" beside "Disable KAVEX".
void CDlgKAVEXsettings::ShowNetworkState(int enabled)
{
    if (enabled == kNetworkOn) {
        SetStatusBk(m_networkState, _T("KAVEX Enabled"), kLightGreen);
        m_btnOnOff.SetWindowText(_T("Disable KAVEX"));
    } else {
        SetStatusBk(m_networkState, _T("KAVEX Disabled"), kMutedRed);
        m_btnOnOff.SetWindowText(_T("Enable KAVEX"));
    }
}

BOOL CDlgKAVEXsettings::OnInitDialog()
{
    CRadioTabHost::OnInitDialog();
    SetStatusBk(m_status, _T(" "), kWhite);
    // AddPage takes over the page; the pointer kept here is for access and must not be deleted.
    m_pSyncPage = static_cast<CDlgKAVEXSyncPingTab*>(
        AddPage(std::make_unique<CDlgKAVEXSyncPingTab>(), CDlgKAVEXSyncPingTab::IDD, _T("Sync")));
    // GetSafeHwnd also accepts a null pointer, so a page without a window is not given the focus.
    if (m_pSyncPage->GetSafeHwnd())
        m_pSyncPage->SetFocus();
    m_pAddrPage = static_cast<CDlgKAVEXAddressesTab*>(
        AddPage(std::make_unique<CDlgKAVEXAddressesTab>(), CDlgKAVEXAddressesTab::IDD, _T("Addr")));
    m_pAdvPage =
        static_cast<CDlgKAVEXAdvTab*>(AddPage(std::make_unique<CDlgKAVEXAdvTab>(), CDlgKAVEXAdvTab::IDD, _T("Adv")));
    m_pCountersPage = static_cast<CDlgKAVEXCountersTab*>(
        AddPage(std::make_unique<CDlgKAVEXCountersTab>(), CDlgKAVEXCountersTab::IDD, _T("Counters")));
    m_pHardwarePage = static_cast<CDlgKAVEXHardwareTab*>(
        AddPage(std::make_unique<CDlgKAVEXHardwareTab>(), CDlgKAVEXHardwareTab::IDD, _T("HW")));
    m_tabCtrl.SelectTab(0);
    m_tabCtrl.EnableTab(0, TRUE);
    ResetProgress(m_progress, FALSE);
    // The current record is consulted after the connection check. Without a device, or with one
    // that lacks the radio, the switch stays disabled and no network state is claimed.
    if (!LoggerReady()) {
        SetStatusBk(m_status, _T("No device connected."), kLightRed);
        m_btnOnOff.EnableWindow(FALSE);
    } else if (CurRadio().xBeeCapable != 1) {
        m_btnOnOff.EnableWindow(FALSE);
        SetStatusBk(m_status, _T("KAVEX incompatible device."), kLightBlue);
    } else {
        m_btnOnOff.EnableWindow(TRUE);
        ShowNetworkState(CurRadio().xBeeEnabled);
    }
    return TRUE;
}

void CDlgKAVEXsettings::OnBnClickedOnOff()
{
    if (!ReadyOrNotice())
        return;
    // The opposite of the current state goes into the working record alone: current 1 asks for 0,
    // and 0 or any other value asks for 1. The current record must stay as it is until the logger
    // has confirmed the change.
    WorkRadio().xBeeEnabled = CurRadio().xBeeEnabled != kNetworkOn ? kNetworkOn : 0;
    m_progress.ShowWindow(SW_SHOW);
    if (PostRadioOperation(OPERATION_NETWORK_MODE, TIMER_ON_OFF, &m_progress))
        SetStatusBk(m_status, _T("Starting update process..."), kLightBlue);
}

// Follows the posted switch: a result of 0 keeps the timer running, 1 completes the change, and
// any other value ends it as an error.
void CDlgKAVEXsettings::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_ON_OFF) {
        const int result = PollOperation();
        if (result == 0) {
            SetStatusBk(m_status, _T("Updating in progress..."), kLightYellow);
        } else if (result == 1) {
            m_progress.ShowWindow(SW_HIDE);
            // The confirmed value is taken over before ShowNetworkState reads it. Switching on,
            // current 0 and working 1 become 1 and 1, and the button then reads "Disable KAVEX".
            CurRadio().xBeeEnabled = WorkRadio().xBeeEnabled;
            SetStatusBk(m_status, _T("Update successful"), kLightGreen);
            KillTimer(TIMER_ON_OFF);
            WorkRadio().m_nOperationResult = 0;
            ShowNetworkState(CurRadio().xBeeEnabled);
        } else {
            // The current record is left alone, so the display keeps the old state and another
            // click asks for the same change again.
            m_progress.ShowWindow(SW_HIDE);
            SetStatusBk(m_status, _T("Updating error"), kHintRed);
            KillTimer(TIMER_ON_OFF);
        }
    }
    CRadioTabHost::OnTimer(nIDEvent);
}

// The order matters: StopRunning works on the sync page's timers and must run while that page
// still exists, so DestroyPages comes last.
void CDlgKAVEXsettings::CloseSteps()
{
    KillTimer(TIMER_ON_OFF);
    if (m_pSyncPage)
        m_pSyncPage->StopRunning();
    DestroyPages();
}

// Ends the dialog directly instead of passing on to the base, so OnCancel does not run as well and
// the steps are taken once.
void CDlgKAVEXsettings::OnClose()
{
    CloseSteps();
    EndDialog(IDCANCEL);
}

void CDlgKAVEXsettings::OnCancel()
{
    CloseSteps();
    CRadioTabHost::OnCancel();
}
