#include "controls/TimedMessageBoxDlg.h"

#include "platform/Clock.h"

IMPLEMENT_DYNAMIC(CTimedMessageBoxDlg, CDialog)

BEGIN_MESSAGE_MAP(CTimedMessageBoxDlg, CDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTimedMessageBoxDlg::CTimedMessageBoxDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // The box keeps its template size instead of filling the screen.
    m_bFullScreen = FALSE;
}

CTimedMessageBoxDlg::~CTimedMessageBoxDlg() = default;

void CTimedMessageBoxDlg::Show(int nSeconds, CString text)
{
    m_nSeconds = nSeconds < 0 ? -1 : nSeconds;
    m_strText = text;
    DoModal();
}

void CTimedMessageBoxDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MESSAGE, m_strText);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

LRESULT CTimedMessageBoxDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A change of the device settings must not re-layout or close the notice.
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CTimedMessageBoxDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnCancel.SetFlat(FALSE, TRUE);

    if (m_nSeconds == 0) {
        m_dwDeadline = 0;
    } else {
        if (m_nSeconds == -1)
            m_nSeconds = kDefaultSeconds;
        const int nSeconds = m_nSeconds > kMaxSeconds ? (int)kMaxSeconds : m_nSeconds;
        m_dwDeadline = GetTickCount() + (DWORD)nSeconds * 1000u;
        // 0 means "no automatic end"; a deadline that lands on it after the tick count's wrap moves by 1 ms.
        if (m_dwDeadline == 0)
            m_dwDeadline = 1;
    }
    SetTimer(kTimerId, kTimerPeriod, nullptr);
    return TRUE;
}

void CTimedMessageBoxDlg::OnTimer(UINT_PTR nIDEvent)
{
    // The tick count wraps every 49.7 days; the signed difference stays right across the wrap.
    if (nIDEvent == kTimerId && m_dwDeadline != 0 && (LONG)(GetTickCount() - m_dwDeadline) > 0)
        EndDialog(IDOK);
    CDialog::OnTimer(nIDEvent);
}

void CTimedMessageBoxDlg::OnDestroy()
{
    CDialog::OnDestroy();
    KillTimer(kTimerId);
}
