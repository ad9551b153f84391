#include "controls/CheckGroupBox.h"

IMPLEMENT_DYNAMIC(CCheckGroupBox, CButton)

namespace {
// A caption gap never needs more spaces than this (guards a font whose space has no width).
const int kMaxGapSpaces = 512;
} // namespace

BEGIN_MESSAGE_MAP(CCheckGroupBox, CButton)
ON_WM_SETFOCUS()
ON_WM_ENABLE()
ON_BN_CLICKED(CCheckGroupBox::kCheckBoxId, &CCheckGroupBox::OnCheckClicked)
ON_MESSAGE(BM_GETCHECK, &CCheckGroupBox::OnGetCheckMessage)
ON_MESSAGE(BM_SETCHECK, &CCheckGroupBox::OnSetCheckMessage)
END_MESSAGE_MAP()

CCheckGroupBox::CCheckGroupBox() = default;

CCheckGroupBox::~CCheckGroupBox() = default;

void CCheckGroupBox::PreSubclassWindow()
{
    ModifyStyle(0, WS_GROUP | WS_TABSTOP | 0x40u);

    CString strCaption;
    GetWindowText(strCaption);
    const int nCaptionWidth = MakeCaptionGap(strCaption);
    // The box is as tall as its caption's line (and at most kCheckBoxHeight), so that on the small screen it does
    // not reach down over the first row of controls inside the frame, which would hide it.
    int nLineHeight = kCheckBoxHeight;
    {
        CClientDC dc(this);
        CFont* pFont = GetFont();
        CFont* pOldFont = pFont ? dc.SelectObject(pFont) : nullptr;
        nLineHeight = dc.GetTextExtent(strCaption).cy + kCheckBoxMargin;
        if (pOldFont)
            dc.SelectObject(pOldFont);
    }

    CRect rcBox;
    GetWindowRect(&rcBox);
    ScreenToClient(&rcBox);
    rcBox.OffsetRect(kCheckBoxLeft, 0);
    rcBox.right = rcBox.left + kCheckBoxExtraWidth + nCaptionWidth;
    rcBox.bottom = rcBox.top + (nLineHeight < kCheckBoxHeight ? nLineHeight : kCheckBoxHeight);

    if (m_checkBox.Create(strCaption, WS_CHILD | BS_AUTOCHECKBOX, rcBox, this, kCheckBoxId)) {
        m_checkBox.SetFont(GetFont(), TRUE);
        m_checkBox.ShowWindow(SW_SHOW);
    }
    CButton::PreSubclassWindow();
}

int CCheckGroupBox::MakeCaptionGap(const CString& strCaption)
{
    CClientDC dc(this);
    CFont* pFont = GetFont();
    CFont* pOldFont = pFont ? dc.SelectObject(pFont) : nullptr;
    const int nWidth = dc.GetTextExtent(strCaption).cx;
    CString strGap;
    while (dc.GetTextExtent(strGap).cx < nWidth + kCaptionGapExtra && strGap.GetLength() < kMaxGapSpaces)
        strGap += _T(' ');
    SetWindowText(strGap);
    if (pOldFont)
        dc.SelectObject(pOldFont);
    return nWidth;
}

void CCheckGroupBox::EnableInside(BOOL bEnable)
{
    CWnd* pParent = GetParent();
    if (!pParent)
        return;
    CRect rcBox;
    GetWindowRect(&rcBox);
    for (CWnd* pChild = pParent->GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT)) {
        if (pChild->GetSafeHwnd() == m_hWnd)
            continue;
        CRect rcChild;
        pChild->GetWindowRect(&rcChild);
        CRect rcCommon;
        if (rcCommon.IntersectRect(&rcBox, &rcChild))
            pChild->EnableWindow(bEnable);
    }
}

void CCheckGroupBox::SetCheck(int nCheck)
{
    m_checkBox.SetCheck(nCheck);
    EnableInside(nCheck != 0);
}

int CCheckGroupBox::GetCheck() const
{
    return m_checkBox.GetCheck();
}

LRESULT CCheckGroupBox::OnGetCheckMessage(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    return GetCheck();
}

LRESULT CCheckGroupBox::OnSetCheckMessage(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    SetCheck((int)wParam);
    return 0;
}

void CCheckGroupBox::OnSetFocus(CWnd* pOldWnd)
{
    CButton::OnSetFocus(pOldWnd);
    m_checkBox.SetFocus();
}

void CCheckGroupBox::OnEnable(BOOL bEnable)
{
    CButton::OnEnable(bEnable);
    m_checkBox.EnableWindow(bEnable);
    EnableInside(bEnable && GetCheck());
}

void CCheckGroupBox::OnCheckClicked()
{
    // The check box toggled itself; the dialog sees the toggle as a click on the group box.
    EnableInside(GetCheck());
    CWnd* pParent = GetParent();
    if (pParent)
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), (LPARAM)m_hWnd);
}
