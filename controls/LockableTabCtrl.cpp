/*
 * Shows one page window per tab and refuses to switch to a disabled tab. The page pointer sits in
 * the tab item's lParam, and m_arrEnabled holds a flag at the same index, so tabs must be added
 * and removed through this class. A click runs OnSelchanging, which notes the tab being left, then
 * OnSelchange, which accepts or reverts; SelectTab makes the same move from code.
 */
#include "controls/LockableTabCtrl.h"

IMPLEMENT_DYNAMIC(CLockableTabCtrl, CTabCtrl)

const TCHAR CLockableTabCtrl::kRefusalText[] =
    _T("Option not accessible.\n\rLogger not connected\n\ror password protected.");

BEGIN_MESSAGE_MAP(CLockableTabCtrl, CTabCtrl)
ON_NOTIFY_REFLECT(TCN_SELCHANGING, &CLockableTabCtrl::OnSelchanging)
ON_NOTIFY_REFLECT(TCN_SELCHANGE, &CLockableTabCtrl::OnSelchange)
END_MESSAGE_MAP()

CLockableTabCtrl::CLockableTabCtrl() : m_msgBox(nullptr) {}

CLockableTabCtrl::~CLockableTabCtrl() = default;

void CLockableTabCtrl::PlacePage(CWnd* pPage) const
{
    // A page must already have its window when it is added, or it is not positioned.
    if (pPage && pPage->GetSafeHwnd())
        pPage->SetWindowPos(nullptr, m_nPageLeft, m_nPageTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CLockableTabCtrl::AddTab(CWnd* pPage, LPCTSTR lpszCaption, int nImage)
{
    const int nIndex = (int)m_arrEnabled.GetSize();
    const LONG nNew = InsertItem(TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM, nIndex, lpszCaption, nImage, (LPARAM)pPage);
    if (nNew < 0)
        return -1;
    PlacePage(pPage);
    HighlightItem(nIndex, nIndex == 0);
    if (pPage && pPage->GetSafeHwnd())
        pPage->ShowWindow(nIndex == 0 ? SW_SHOW : SW_HIDE);
    // The flag is added only after the insertion succeeded, which keeps flags and tabs in step.
    m_arrEnabled.Add(TRUE);
    return nIndex;
}

int CLockableTabCtrl::InsertTab(CWnd* pPage, LPCTSTR lpszCaption, int nImage, int nIndex)
{
    // The flags stay parallel to the tabs: an index past the end appends, as the tab control does.
    const int nCount = (int)m_arrEnabled.GetSize();
    // With three tabs, an index of 7 or -1 becomes 3.
    if (nIndex < 0 || nIndex > nCount)
        nIndex = nCount;
    const LONG nNew = InsertItem(TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM, nIndex, lpszCaption, nImage, (LPARAM)pPage);
    if (nNew < 0)
        return -1;
    PlacePage(pPage);
    if (pPage && pPage->GetSafeHwnd())
        pPage->ShowWindow(nIndex == 0 ? SW_SHOW : SW_HIDE);
    m_arrEnabled.InsertAt(nIndex, TRUE);
    return nIndex;
}

void CLockableTabCtrl::DeleteTab(int nIndex)
{
    if (nIndex < 0 || nIndex >= (int)m_arrEnabled.GetSize())
        return;
    DeleteItem(nIndex);
    m_arrEnabled.RemoveAt(nIndex);
}

BOOL CLockableTabCtrl::IsTabEnabled(int nIndex) const
{
    return m_arrEnabled.GetAt(nIndex);
}

void CLockableTabCtrl::EnableTab(int nIndex, BOOL bEnabled)
{
    // Only later selections consult the flag; disabling the current tab leaves its page showing.
    m_arrEnabled.SetAt(nIndex, bEnabled);
}

CWnd* CLockableTabCtrl::GetTabPage(int nIndex) const
{
    TCITEM item = {};
    item.mask = TCIF_PARAM;
    // An index of -1, as m_nPrevSel holds when nothing was selected, gives null, so LeaveTab then
    // hides no page.
    if (nIndex < 0 || !GetItem(nIndex, &item))
        return nullptr;
    return reinterpret_cast<CWnd*>(item.lParam);
}

void CLockableTabCtrl::LeaveTab(int nIndex)
{
    CWnd* pPage = GetTabPage(nIndex);
    HighlightItem(nIndex, FALSE);
    if (pPage && pPage->GetSafeHwnd())
        pPage->ShowWindow(SW_HIDE);
}

void CLockableTabCtrl::EnterTab(int nIndex)
{
    CWnd* pPage = GetTabPage(nIndex);
    HighlightItem(nIndex, TRUE);
    if (pPage && pPage->GetSafeHwnd()) {
        pPage->ShowWindow(SW_SHOW);
        pPage->SetFocus();
    }
}

void CLockableTabCtrl::OnSelchanging(NMHDR* pNMHDR, LRESULT* pResult)
{
    (void)pNMHDR;
    // The old tab is still current here; by TCN_SELCHANGE, GetCurSel already gives the new one.
    m_nPrevSel = GetCurSel();
    *pResult = 0;
}

void CLockableTabCtrl::OnSelchange(NMHDR* pNMHDR, LRESULT* pResult)
{
    (void)pNMHDR;
    *pResult = 0;
    const int nSel = GetCurSel();
    if (IsTabEnabled(nSel)) {
        LeaveTab(m_nPrevSel);
        EnterTab(nSel);
        CWnd* pPage = GetTabPage(nSel);
        CWnd* pParent = GetParent();
        if (pPage && pPage->GetSafeHwnd()) {
            const UINT nParentId = pParent ? (UINT)pParent->GetDlgCtrlID() : 0u;
            // The page is told after it is shown and focused. SelectTab sends no such message.
            pPage->SendMessage(WM_COMMAND, MAKEWPARAM(nParentId, kPageSelectedCode), (LPARAM)pPage->GetSafeHwnd());
        }
    } else {
        // The header goes back to the tab that was left; pages, highlight and focus never moved.
        SetCurSel(m_nPrevSel);
        m_msgBox.Show(3, kRefusalText);
    }
}

BOOL CLockableTabCtrl::SelectTab(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetItemCount())
        return FALSE;
    const int nCur = GetCurSel();
    if (nIndex == nCur) {
        CWnd* pPage = GetTabPage(nIndex);
        if (pPage && pPage->GetSafeHwnd())
            pPage->SetFocus();
        return TRUE;
    }
    // Code gets FALSE without the message box a click would bring.
    if (!IsTabEnabled(nIndex))
        return FALSE;
    m_nPrevSel = nCur;
    SetCurSel(nIndex);
    LeaveTab(m_nPrevSel);
    EnterTab(nIndex);
    return TRUE;
}
