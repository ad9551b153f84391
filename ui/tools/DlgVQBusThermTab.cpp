/*
 * Shows the program's temperature unit as one label, with Celsius when no settings are active, and
 * supplies the key filter that other child pages share.
 */
#include "ui/tools/DlgVQBusThermTab.h"

#include "persist/AppSettings.h"

IMPLEMENT_DYNAMIC(CDlgVQBusThermTab, CDialog)

BEGIN_MESSAGE_MAP(CDlgVQBusThermTab, CDialog)
END_MESSAGE_MAP()

BOOL SwallowDialogKeys(MSG* pMsg)
{
    // The message still goes on to the base class, but key code 0 no longer means OK or Cancel
    // there.
    if (pMsg && pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        pMsg->wParam = 0;
    return FALSE;
}

CDlgVQBusThermTab::CDlgVQBusThermTab(CWnd* pParent) : CDialog(UINT(IDD), pParent) {}

CDlgVQBusThermTab::~CDlgVQBusThermTab() = default;

void CDlgVQBusThermTab::RefreshLabel()
{
    const CAppSettings* settings = persist::GetActiveSettings();
    SetDlgItemText(IDC_UNITS_LABEL, settings && settings->Fahrenheit ? _T("Deg Fahrenheit") : _T("Deg Celsius"));
    UpdateData(FALSE);
}

BOOL CDlgVQBusThermTab::PreTranslateMessage(MSG* pMsg)
{
    SwallowDialogKeys(pMsg);
    return CDialog::PreTranslateMessage(pMsg);
}
