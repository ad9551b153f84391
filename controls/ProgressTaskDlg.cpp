#include "controls/ProgressTaskDlg.h"

#include <algorithm>

#include "platform/Resources.h"

IMPLEMENT_DYNAMIC(CProgressTaskDlg, CDialog)

BEGIN_MESSAGE_MAP(CProgressTaskDlg, CDialog)
ON_BN_CLICKED(IDCANCEL, &CProgressTaskDlg::OnCancel)
END_MESSAGE_MAP()

CProgressTaskDlg::CProgressTaskDlg(UINT nMessageId) : m_nMessageId(nMessageId ? nMessageId : (UINT)IDS_DEFAULT_CAPTION)
{
    m_nIDTemplate = IDD;
    // The window keeps its template size instead of filling the screen.
    m_bFullScreen = FALSE;
}

CProgressTaskDlg::~CProgressTaskDlg()
{
    *m_pAlive = false;
    if (m_hWnd)
        DestroyWindow();
}

void CProgressTaskDlg::SetTasks(const CStringArray& tasks)
{
    if (tasks.GetSize() == 0)
        return;
    m_arrTasks.RemoveAll();
    for (INT_PTR i = 0; i < tasks.GetSize(); ++i)
        m_arrTasks.Add(tasks.GetAt(i));
}

BOOL CProgressTaskDlg::Create(CWnd* pParent)
{
    CWnd* pOwner = pParent ? pParent : AfxGetMainWnd();
    if (pOwner) {
        CWnd* pTop = pOwner->GetTopLevelParent();
        if (pTop)
            pOwner = pTop;
    }
    if (pOwner && pOwner->GetSafeHwnd() && pOwner->IsWindowEnabled()) {
        pOwner->EnableWindow(FALSE);
        m_bOwnerDisabled = TRUE;
        m_hOwnerWnd = pOwner->GetSafeHwnd();
    }
    if (!CDialog::Create(IDD, pParent)) {
        RestoreOwner();
        return FALSE;
    }
    return TRUE;
}

void CProgressTaskDlg::RestoreOwner()
{
    if (m_bOwnerDisabled) {
        CWnd* pOwner = CWnd::FromHandle(m_hOwnerWnd);
        if (pOwner)
            pOwner->EnableWindow(TRUE);
        m_bOwnerDisabled = FALSE;
        m_hOwnerWnd = nullptr;
    }
}

BOOL CProgressTaskDlg::DestroyWindow()
{
    RestoreOwner();
    return CDialog::DestroyWindow();
}

void CProgressTaskDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TASK_LIST, m_listTasks);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

LRESULT CProgressTaskDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CProgressTaskDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnCancel.SetFlat(FALSE, TRUE);

    m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(m_nLower, m_nUpper));
    m_progress.SendMessage(PBM_SETSTEP, (WPARAM)m_nStep);
    m_progress.SendMessage(PBM_SETPOS, (WPARAM)m_nLower);

    CString strCaption;
    if (AfxLoadString(m_nMessageId, strCaption))
        SetWindowText(strCaption);

    // The taller resource set carries the state icons at 32 pixels, the program's own at 16.
    const int nSize = AfxGetResourceHandle() != AfxGetInstanceHandle() ? 32 : 16;
    m_imageList.Create(nSize, nSize, ILC_COLOR4, 2, 2);
    const UINT icons[] = {IDI_TASK_DONE, IDI_TASK_CURRENT, IDI_TASK_PENDING};
    for (UINT nId : icons) {
        // Icons of the resources are shared; the list keeps its own copy of the image.
        m_imageList.Add(LoadIconResource(nId, nSize, nSize));
    }

    m_listTasks.SetImageList(&m_imageList, LVSIL_SMALL);
    m_listTasks.SetTextColor(RGB(0, 0, 0));
    m_listTasks.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    // 45 pixels with the small icons; the taller set's 32-pixel icons and larger font get twice that, so the "Status"
    // header and its icons fit their column. The task names take the rest of the list (no wider: the list does not
    // scroll, and a name beyond its edge would be cut).
    const int statusWidth = 45 * nSize / 16;
    CRect inside;
    m_listTasks.GetClientRect(&inside);
    m_listTasks.InsertColumn(0, _T("Status"), LVCFMT_LEFT, statusWidth);
    m_listTasks.InsertColumn(1, _T("Tasks"), LVCFMT_LEFT, std::max(inside.Width() - statusWidth, statusWidth));

    RefreshTaskList();
    UpdateData(FALSE);
    return TRUE;
}

void CProgressTaskDlg::RefreshTaskList()
{
    const int nCount = (int)m_arrTasks.GetSize();
    if (nCount == 0)
        return;
    m_listTasks.DeleteAllItems();
    for (int i = 0; i < nCount; ++i) {
        const int nImage = i < m_nCurrentTask ? kImageDone : (i == m_nCurrentTask ? kImageCurrent : kImagePending);
        const UINT nState = i == m_nCurrentTask ? (LVIS_SELECTED | LVIS_FOCUSED) : 0u;
        const int nRow = m_listTasks.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_STATE, i, _T(""), nState,
                                                LVIS_SELECTED | LVIS_FOCUSED, nImage, 0);
        if (nRow >= 0)
            m_listTasks.SetItemText(nRow, 1, m_arrTasks.GetAt(i));
    }
}

void CProgressTaskDlg::ShowCurrentTask()
{
    const int nCount = (int)m_arrTasks.GetSize();
    if (nCount == 0 || !m_listTasks.GetSafeHwnd())
        return;
    const int c = m_nCurrentTask;
    const UINT nSelFocus = LVIS_SELECTED | LVIS_FOCUSED;
    if (c > 0) {
        m_listTasks.SetItem(c - 1, 0, LVIF_IMAGE, nullptr, kImageDone, 0, 0, 0);
        m_listTasks.SetItemState(c - 1, 0, nSelFocus);
    }
    m_listTasks.SetItem(c, 0, LVIF_IMAGE, nullptr, kImageCurrent, 0, 0, 0);
    m_listTasks.SetItemState(c, nSelFocus, nSelFocus);
    // Keep the current task near the middle of the list.
    int r = c + m_listTasks.GetCountPerPage() / 2;
    if (r > nCount - 1)
        r = nCount - 1;
    m_listTasks.EnsureVisible(r, FALSE);
}

void CProgressTaskDlg::SetRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
    m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper));
}

int CProgressTaskDlg::SetPos(int nPos)
{
    std::shared_ptr<bool> pAlive = m_pAlive;
    PumpMessages();
    if (!*pAlive)
        return 0;
    const int nPrev = (int)m_progress.SendMessage(PBM_SETPOS, (WPARAM)nPos);
    UpdatePercent(nPos);
    return nPrev;
}

void CProgressTaskDlg::SetCurrentTask(int nTask)
{
    if (nTask < 0 || nTask >= (int)m_arrTasks.GetSize())
        return;
    m_nCurrentTask = nTask;
    ShowCurrentTask();
}

void CProgressTaskDlg::UpdatePercent(int nPos)
{
    // Signed division truncating toward zero, then the remainder of 100 (100 itself stays): 150 shows as 50.
    const long long nWidth = (long long)m_nUpper - m_nLower;
    int nPercent = nWidth != 0 ? (int)(((long long)nPos - m_nLower) * 100 / nWidth) : 0;
    if (nPercent != 100)
        nPercent %= 100;
    CString strText;
    strText.Format(_T("%d%c"), nPercent, _T('%'));
    CString strShown;
    GetDlgItemText(IDC_PERCENT, strShown);
    if (strShown != strText)
        SetDlgItemText(IDC_PERCENT, strText);
}

void CProgressTaskDlg::PumpMessages()
{
    std::shared_ptr<bool> pAlive = m_pAlive;
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The outer message loop must still see the request to end.
            ::PostQuitMessage((int)msg.wParam);
            return;
        }
        // The dialog manager takes (and dispatches) what belongs to this dialog's windows: Tab, Enter, Escape.
        if (!m_hWnd || !::IsDialogMessage(m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        // A handler may have deleted this window object; nothing of it is touched then.
        if (!*pAlive)
            return;
    }
}

BOOL CProgressTaskDlg::TakeCancel()
{
    std::shared_ptr<bool> pAlive = m_pAlive;
    PumpMessages();
    if (!*pAlive)
        return FALSE;
    const BOOL bCancel = m_bCancel;
    m_bCancel = FALSE;
    return bCancel;
}

void CProgressTaskDlg::OnCancel()
{
    m_bCancel = TRUE;
}
