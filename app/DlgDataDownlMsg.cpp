/*
 * Asks the question with one or two buttons. m_bAppendOffered steers it twice: OnInitDialog reads
 * it to arrange the buttons, and OnOK reads it to decide what Enter means, so it must not change
 * while the dialog is up.
 */
#include "app/DlgDataDownlMsg.h"

IMPLEMENT_DYNAMIC(CDlgDataDownlMsg, CDialog)

BEGIN_MESSAGE_MAP(CDlgDataDownlMsg, CDialog)
ON_BN_CLICKED(IDC_APPEND, &CDlgDataDownlMsg::OnAppend)
ON_BN_CLICKED(IDC_OVERWRITE, &CDlgDataDownlMsg::OnOverwrite)
END_MESSAGE_MAP()

CDlgDataDownlMsg::CDlgDataDownlMsg(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_bFullScreen = FALSE;
}

void CDlgDataDownlMsg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_APPEND, m_btnAppend);
    DDX_Control(pDX, IDC_OVERWRITE, m_btnOverwrite);
    DDX_Text(pDX, IDC_MESSAGE, m_strMessage);
}

BOOL CDlgDataDownlMsg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the button members used below.
    CDialog::OnInitDialog();
    m_btnAppend.SetFlat(FALSE, TRUE);
    m_btnOverwrite.SetFlat(FALSE, TRUE);
    if (m_bAppendOffered) {
        m_btnAppend.SetWindowText(_T("Append"));
        m_btnAppend.ShowWindow(SW_SHOW);
    } else {
        m_btnAppend.SetWindowText(_T("OK"));
        m_btnAppend.ShowWindow(SW_HIDE);
        // Overwrite alone: it sits in the middle and is the default button.
        CRect rc;
        m_btnOverwrite.GetWindowRect(&rc);
        ScreenToClient(&rc);
        CRect client;
        GetClientRect(&client);
        // Client width 200 and button width 80 give x = 60; the top, already in client
        // coordinates, stays.
        m_btnOverwrite.MoveWindow((client.Width() - rc.Width()) / 2, rc.top, rc.Width(), rc.Height());
        SetDefID(IDC_OVERWRITE);
    }
    return TRUE;
}

LRESULT CDlgDataDownlMsg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgDataDownlMsg::OnOK()
{
    if (m_bAppendOffered)
        CDialog::OnOK();
    else
        OnOverwrite();
}

void CDlgDataDownlMsg::OnAppend()
{
    // Goes through OnOK, so with Append not offered this too ends as Overwrite.
    OnOK();
}

void CDlgDataDownlMsg::OnOverwrite()
{
    EndDialog(kResultOverwrite);
}
