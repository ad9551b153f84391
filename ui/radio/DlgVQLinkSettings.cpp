/*
 * Builds the hub's two-page tab window, adding the address page before the advanced page.
 */
#include "ui/radio/DlgVQLinkSettings.h"

#include "ui/radio/DlgVQLinkAddressTab.h"
#include "ui/radio/DlgVQLinkAdvTab.h"

IMPLEMENT_DYNAMIC(CDlgVQLinkSettings, CRadioTabHost)

CDlgVQLinkSettings::CDlgVQLinkSettings(CWnd* pParent) : CRadioTabHost(IDD, IDC_TAB, pParent) {}

CDlgVQLinkSettings::~CDlgVQLinkSettings() = default;

BOOL CDlgVQLinkSettings::OnInitDialog()
{
    CRadioTabHost::OnInitDialog();
    // Ownership moves to the host with the unique_ptr; the cast only gives back the type the page
    // was made with.
    m_pAddrPage = static_cast<CDlgVQLinkAddressTab*>(
        AddPage(std::make_unique<CDlgVQLinkAddressTab>(), CDlgVQLinkAddressTab::IDD, _T("Addr")));
    m_pAdvPage =
        static_cast<CDlgVQLinkAdvTab*>(AddPage(std::make_unique<CDlgVQLinkAdvTab>(), CDlgVQLinkAdvTab::IDD, _T("Adv")));
    return TRUE;
}
