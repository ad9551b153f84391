/*
 * Builds the logger's two-page tab window: the host's own initialisation runs first, then each
 * page is handed to it.
 */
#include "ui/radio/DlgVQLinkLoggerSettings.h"

#include "ui/radio/DlgVQLinkLoggerAddressTab.h"
#include "ui/radio/DlgVQLinkLoggerAdvancedTab.h"

IMPLEMENT_DYNAMIC(CDlgVQLinkLoggerSettings, CRadioTabHost)

CDlgVQLinkLoggerSettings::CDlgVQLinkLoggerSettings(CWnd* pParent) : CRadioTabHost(IDD, IDC_TAB, pParent) {}

CDlgVQLinkLoggerSettings::~CDlgVQLinkLoggerSettings() = default;

BOOL CDlgVQLinkLoggerSettings::OnInitDialog()
{
    CRadioTabHost::OnInitDialog();
    // AddPage takes over the unique_ptr; the pointer kept here is only a typed view of the page
    // and is not to be deleted.
    m_pAddrPage = static_cast<CDlgVQLinkLoggerAddressTab*>(
        AddPage(std::make_unique<CDlgVQLinkLoggerAddressTab>(), CDlgVQLinkLoggerAddressTab::IDD, _T("Addr")));
    m_pAdvPage = static_cast<CDlgVQLinkLoggerAdvancedTab*>(
        AddPage(std::make_unique<CDlgVQLinkLoggerAdvancedTab>(), CDlgVQLinkLoggerAdvancedTab::IDD, _T("Adv")));
    return TRUE;
}
