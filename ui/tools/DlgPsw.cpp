/*
 * Asks for a code and decides whether a protected operation may go on. AskAccessCode tries the
 * skip flags first, then gives the site's two codes to a fresh dialog and turns the DoModal result
 * and m_bMatched into one AccessResult. The comparison happens in OnOK, so m_bMatched has a
 * meaning only after IDOK.
 */
#include "ui/tools/DlgPsw.h"

#include "platform/Shell.h"

#include "logger/Logger.h"
#include "persist/AppSettings.h"

IMPLEMENT_DYNAMIC(CDlgPsw, CDialog)

BEGIN_MESSAGE_MAP(CDlgPsw, CDialog)
ON_EN_SETFOCUS(CDlgPsw::IDC_CODE, &CDlgPsw::OnEditSetFocus)
ON_EN_KILLFOCUS(CDlgPsw::IDC_CODE, &CDlgPsw::OnEditKillFocus)
END_MESSAGE_MAP()

CDlgPsw::CDlgPsw(CWnd* pParent) : CDialog(IDD, pParent) {}

CDlgPsw::~CDlgPsw() = default;

void CDlgPsw::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CODE, m_editCode);
}

BOOL CDlgPsw::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Cleared at each opening, so a match from an earlier run of the same object cannot carry
    // over.
    m_bMatched = 0;
    return TRUE;
}

void CDlgPsw::OnOK()
{
    UpdateData(TRUE);
    CString typed;
    m_editCode.GetWindowText(typed); // exactly as typed: no trimming, no case folding
    for (const CString* code : {&m_strAccepted1, &m_strAccepted2})
        if (!code->IsEmpty() && typed == *code)
            m_bMatched = 1;
    m_editCode.SetWindowText(_T("")); // the typed code does not outlive the prompt
    CDialog::OnOK();
}

LRESULT CDlgPsw::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Showing or hiding the input panel makes Windows CE send this message; it ends here, so the
    // base class does not react to it.
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgPsw::OnEditSetFocus()
{
    SipShowIM(SIPF_ON);
}

void CDlgPsw::OnEditKillFocus()
{
    SipShowIM(SIPF_OFF);
}

CString UiAccessCode()
{
    const CAppSettings* settings = persist::GetActiveSettings();
    return settings ? settings->UiAccessCode : CString(persist::kDefaultUiAccessCode);
}

CString RebootCode()
{
    const CAppSettings* settings = persist::GetActiveSettings();
    return settings ? settings->RebootCode : CString(persist::kDefaultRebootCode);
}

AccessResult AskAccessCode(CLogger& logger, CWnd* pParent, CTimedMessageBoxDlg& msgBox, const CAccessSite& site)
{
    if (site.skipWhenAccepted && logger.m_bAccessCodeAccepted.load())
        return ACCESS_GRANTED;
    if (site.skipInCalibration && logger.m_CurrentRecord.m_HasCalibrationIni)
        return ACCESS_GRANTED;
    CDlgPsw dlg(pParent);
    dlg.m_strAccepted1 = site.code1;
    dlg.m_strAccepted2 = site.code2;
    if (dlg.DoModal() != IDOK)
        return ACCESS_CANCELLED;
    if (!dlg.m_bMatched) {
        msgBox.Show(3, _T("Invalid password"));
        return ACCESS_REFUSED;
    }
    // Reached only after a match: a cancelled or refused prompt leaves the flag as it was.
    if (site.setsAccepted)
        logger.m_bAccessCodeAccepted = 1;
    return ACCESS_GRANTED;
}
