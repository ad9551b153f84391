// Dialogs: windows from templates (dialog units to pixels from the template font), modal loops, keyboard navigation,
// and dialog data exchange.

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QWidget>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/Dialog.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/qt/WindowBackend.h"

using namespace platform::qt;

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
{
    // The 0 is BN_CLICKED, the code that the Enter, Escape and close paths below put into their
    // WM_COMMAND, so they reach OnOK and OnCancel just as a click does.
    WM_COMMAND, 0, IDOK, IDOK, AFX_THUNK(AFX_THIS->OnOK(); return TRUE;)
}
,
{
    WM_COMMAND, 0, IDCANCEL, IDCANCEL, AFX_THUNK(AFX_THIS->OnCancel(); return TRUE;)
}
, END_MESSAGE_MAP()

      CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
    // A resource number may come packed in the pointer (MAKEINTRESOURCE); it must be told apart
    // first, since reading it as a string would access an invalid address.
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDTemplate = (UINT)(ULONG_PTR)lpszTemplateName;
    else
        m_strTemplateName = lpszTemplateName;
}

CDialog::~CDialog() = default;

// The result travels back through SendMessage to CreateFromTemplate, which uses it to decide about
// the initial focus.
LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return OnInitDialog();
}

// Fills the controls from the members. TRUE lets CreateFromTemplate focus the first control; an
// override that has set the focus itself returns FALSE.
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // Refused data leaves the dialog open, with the focus on the control that failed.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

// Runs DoDataExchange in either direction: TRUE reads the controls into the members, FALSE writes
// the members to the controls. A CUserException from PrepareCtrl or Fail ends the exchange and
// becomes FALSE; members read before the failing one keep their new values.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    if (!Find(m_hWnd))
        return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

namespace {

// Measures the template's font. The units are the pixel sizes that stand for 4 horizontal and 8
// vertical dialog units; the font itself is handed out through phFont when the caller wants it.
CSize BaseUnitsOfTemplate(const platform::DialogTemplate& t, HFONT* phFont)
{
    HFONT h = TemplateFont(t.fontName, t.fontSize);
    if (phFont)
        *phFont = h;
    SIZE s = BaseUnitsOf(FontOf(h));
    return CSize(s.cx, s.cy);
}

HICON IconFromText(const CString& text)
{
    // "#133" or "133" names an icon resource.
    CString t = text;
    if (t.Left(1) == L"#")
        t = t.Mid(1);
    wchar_t* end = nullptr;
    const unsigned long id = wcstoul_c(t, &end, 10);
    // The number must reach to the end of the text: "#12a" stops at the "a" and gives no icon, as
    // does an empty text.
    if (t.IsEmpty() || !end || *end)
        return nullptr;
    return LoadIconResource((UINT)id);
}

} // namespace

// Builds the dialog hidden or shown, then its controls in template order, then sends WM_INITDIALOG
// and sets the focus. Both DoModal and Create come through here. It gives FALSE for an unknown
// template, for a child without a living parent, and when a handler destroys the dialog on the
// way.
BOOL CDialog::CreateFromTemplate(CWnd* pParentWnd, BOOL bModal)
{
    // A non-zero number wins over the name.
    const platform::DialogTemplate* t = m_nIDTemplate ? platform::FindDialogTemplate(m_nIDTemplate)
                                                      : platform::FindDialogTemplate(m_strTemplateName.GetString());
    if (!t) {
        std::fprintf(stderr, "dialog template %u (%s) not found\n", m_nIDTemplate, m_strTemplateName.ToUtf8().c_str());
        if (g_missingTemplateHook) {
            CString name;
            if (m_nIDTemplate || m_strTemplateName.IsEmpty())
                name.Format(L"%u", m_nIDTemplate);
            else
                name = m_strTemplateName;
            g_missingTemplateHook(name);
        }
        return FALSE;
    }
    HFONT hFont = nullptr;
    const CSize bu = BaseUnitsOfTemplate(*t, &hFont);
    UseDialogFontAsApplicationFont();
    // MulDiv rounds to the nearest pixel. With base units of 6 by 13, a control 50 by 14 units
    // gets 50*6/4 = 75 by 14*13/8 = 22.75, so 23 pixels.
    auto px = [&](int x) { return MulDiv(x, bu.cx, 4); };
    auto py = [&](int y) { return MulDiv(y, bu.cy, 8); };
    const bool child = (t->style & WS_CHILD) != 0;
    if (child && (!pParentWnd || !Find(pParentWnd->m_hWnd)))
        return FALSE;
    CreateParams p;
    p.kind = Kind::Dialog;
    p.className = L"#32770";
    p.text = t->caption;
    // A modal dialog starts hidden; DoModal shows it once WM_INITDIALOG has filled it, or not at
    // all if that handler already ended it.
    p.style = bModal ? (t->style & ~WS_VISIBLE) : t->style;
    p.exStyle = t->exStyle;
    p.hFont = hFont;
    p.pWnd = this;
    if (child) {
        // Position and size are converted separately and then added, so controls of equal template
        // width stay equally wide wherever they stand. Converting the right edge as a whole could
        // differ by a pixel through rounding.
        p.rect = RECT{px(t->x), py(t->y), px(t->x) + px(t->cx), py(t->y) + py(t->cy)};
        p.parent = pParentWnd->m_hWnd;
    } else {
        // A top-level dialog ignores the template's position and is centred in the work area: 200
        // pixels wide in an area of 240 starts 20 from its left edge.
        const RECT area = platform::GetWorkArea();
        if (bModal && m_bFullScreen) {
            p.rect = area;
        } else {
            const int w = px(t->cx), h = py(t->cy);
            const int x = area.left + ((area.right - area.left) - w) / 2;
            const int y = area.top + ((area.bottom - area.top) - h) / 2;
            p.rect = RECT{x, y, x + w, y + h};
        }
        p.owner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    }
    const HWND hDlg = CreateWindowRecord(p);
    if (!hDlg)
        return FALSE;
    // Kept with the window so that GetBaseUnits and MapDialogRect use the scale the controls were
    // laid out with.
    if (WindowData* wd = Find(hDlg))
        wd->baseUnits = SIZE{bu.cx, bu.cy};
    // IDOK stays the default for Enter unless a control has the BS_DEFPUSHBUTTON style; with
    // several of those, the last one counts.
    m_nDefID = IDOK;
    for (const platform::DialogControlTemplate& c : t->controls) {
        CreateParams cp;
        cp.className = c.className;
        cp.kind = KindFromClassName(c.className);
        cp.text = c.text;
        cp.style = c.style | WS_CHILD;
        cp.exStyle = c.exStyle;
        int h = py(c.cy);
        if (cp.kind == Kind::ComboBox) {
            // The template's height includes the drop-down list; the closed box is as tall as an edit line.
            h = std::min(h, QFontMetrics(FontOf(hFont)).height() + 8);
        }
        cp.rect = RECT{px(c.x), py(c.y), px(c.x) + px(c.cx), py(c.y) + h};
        cp.parent = hDlg;
        cp.id = c.id;
        cp.hFont = hFont;
        // For these two types the text names a resource and is no caption. It is emptied only in
        // cp; the code below still reads the name from c.text.
        if (cp.kind == Kind::Static && ((c.style & SS_TYPEMASK) == SS_ICON || (c.style & SS_TYPEMASK) == SS_BITMAP))
            cp.text.Empty();
        const HWND hCtl = CreateWindowRecord(cp);
        // A control that cannot be created is left out and the dialog goes on without it; a later
        // exchange with its id then fails in PrepareCtrl.
        if (!hCtl)
            continue;
        if (cp.kind == Kind::Button && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            m_nDefID = (UINT)c.id;
        if (cp.kind == Kind::Static && (c.style & SS_TYPEMASK) == SS_ICON) {
            if (HICON icon = IconFromText(c.text))
                ::SendMessage(hCtl, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        } else if (cp.kind == Kind::Static && (c.style & SS_TYPEMASK) == SS_BITMAP) {
            CString tt = c.text;
            if (tt.Left(1) == L"#")
                tt = tt.Mid(1);
            static std::vector<std::unique_ptr<CBitmap>> s_bitmaps; // template bitmaps live as long as the program
            auto bmp = std::make_unique<CBitmap>();
            if (!tt.IsEmpty() && bmp->LoadBitmap((UINT)_wtoi(tt))) {
                ::SendMessage(hCtl, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>((HBITMAP)*bmp));
                s_bitmaps.push_back(std::move(bmp));
            }
        }
        // Creating controls and sending them messages can run handlers that destroy the dialog, so
        // this is checked after each control before hDlg is used as a parent again.
        if (!Find(hDlg))
            return FALSE;
    }
    CWnd* first = GetNextDlgTabItem(nullptr);
    // As in Windows, wParam carries the control that would get the focus by default.
    const LRESULT focusDefault =
        ::SendMessage(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first ? first->m_hWnd : nullptr), 0);
    // OnInitDialog may have destroyed the window. Ending a modal dialog there does not: EndDialog
    // leaves the window in place and DoModal deals with it.
    if (!Find(hDlg))
        return FALSE;
    // A child page does not take the focus, as it would pull it out of the dialog around it.
    if (focusDefault && !child) {
        // Looked up again, since OnInitDialog may have changed which control comes first.
        if (CWnd* f = GetNextDlgTabItem(nullptr))
            f->SetFocus();
    }
    return TRUE;
}

// Disables the owner, builds and shows the dialog, runs the loop, then undoes these steps and
// returns the value given to EndDialog. It gives -1 when the dialog could not be created. The
// object can be used for another DoModal afterwards, as the window is destroyed here and the
// members stay.
INT_PTR CDialog::DoModal()
{
    if (!platform::IsUserInterfaceThread() && Dispatcher()) {
        // A question asked from another thread is made, run and destroyed on the user-interface thread while the
        // caller waits. Told to stop: a dialog that never appeared stays away; one that is up is closed (Cancel) by
        // the user-interface thread, and the wait ends only once its DoModal there has returned, as this object is
        // the caller's and goes when this returns.
        auto result = std::make_shared<INT_PTR>(-1);
        if (RunOnUiThread([this, result] { *result = DoModal(); }, nullptr,
                          [this] {
                              if (m_bModal)
                                  EndModalLoop(IDCANCEL);
                          }))
            return *result;
        // When RunOnUiThread gives false, the shared result is not looked at and the caller gets
        // the same answer as for Cancel.
        return IDCANCEL;
    }
    EnsureUi();
    CWnd* owner = m_pParentWnd ? m_pParentWnd->GetTopLevelParent() : AfxGetMainWnd();
    // A dialog cannot own itself, and an owner without a living window is of no use; in both cases
    // the dialog runs without one.
    if (owner && (owner == this || !Find(owner->m_hWnd)))
        owner = nullptr;
    const HWND hOwner = owner ? owner->m_hWnd : nullptr;
    // Must be read before the dialog is created, because showing it and setting its first control
    // moves the focus.
    const HWND focusBefore = FocusWindow();
    bool ownerDisabled = false;
    // Only an owner that was enabled is disabled here and enabled again later. With nested
    // dialogs, the inner one thus leaves alone an owner that an outer dialog has disabled.
    if (owner && owner->IsWindowEnabled()) {
        owner->EnableWindow(FALSE);
        ownerDisabled = true;
    }
    // Set before the dialog is created, since OnInitDialog may call EndDialog, which goes by this
    // flag to choose between ending the loop and hiding the window.
    m_bModal = true;
    if (!CreateFromTemplate(owner, TRUE)) {
        m_bModal = false;
        // Goes by the handle and not by the owner pointer, as the handlers run meanwhile may have
        // destroyed the owner.
        if (ownerDisabled && Find(hOwner))
            CWnd::FromHandle(hOwner)->EnableWindow(TRUE);
        return -1;
    }
    const HWND hDlg = m_hWnd;
    ModalStack().push_back(hDlg);
    if (WindowData* wd = Find(hDlg)) {
        // A dialog already ended by OnInitDialog is never shown, so it does not flash up.
        if (!wd->modalEnded) {
            ShowWindow(SW_SHOW);
            // Showing the window can run handlers too, so it may be gone before the activation is
            // sent.
            if (Find(hDlg))
                ::SendMessage(hDlg, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(hOwner));
        }
    }
    if (g_modalStartedHook && Find(hDlg)) {
        // The call is queued, so it runs from an event loop after this function has moved on. It
        // takes a copy of the hook and the handle rather than a pointer to the dialog; if the
        // dialog is gone by then, the lookup gives nothing and the hook is not called.
        auto hook = g_modalStartedHook;
        QMetaObject::invokeMethod(
            Dispatcher(),
            [hook, hDlg] {
                if (CWnd* p = CWnd::FromHandle(hDlg))
                    hook(p);
            },
            Qt::QueuedConnection);
    }
    int result = -1;
    if (Find(hDlg))
        result = RunModalLoop(0);
    else
        result = m_nModalResult;
    // The owner is enabled before the dialog is destroyed, so that an enabled window is ready to
    // take over the activation.
    if (ownerDisabled && Find(hOwner))
        CWnd::FromHandle(hOwner)->EnableWindow(TRUE);
    auto& stack = ModalStack();
    // Removed by value rather than popped, so the right entry goes even if this dialog is not the
    // last one on the stack.
    stack.erase(std::remove(stack.begin(), stack.end(), hDlg), stack.end());
    if (WindowData* wd = Find(hDlg)) {
        // A QPointer turns null if destroying the record deletes the widget, where a plain pointer
        // would dangle.
        const QPointer<QWidget> top = wd->widget;
        DestroyWindowRecord(hDlg);
        // The loop has ended, so none of the dialog's widgets is handling an event: they go now rather than at the
        // next pass of a loop, and the window opened next does not start by tidying up after this one.
        SuppressQtFocus(true);
        KeepListViewsOf(top);
        KeepEditsOf(top);
        KeepOrDeleteDialogTop(top);
        SuppressQtFocus(false);
    }
    m_bModal = false;
    if (Find(hOwner)) {
        if (CWnd* o = CWnd::FromHandle(hOwner))
            ::SendMessage(o->m_hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    // Comes last, because the owner's WM_ACTIVATE handler may move the focus itself. The window
    // that had it may be gone by now.
    if (Find(focusBefore))
        SetFocusTo(focusBefore);
    return result;
}

// Makes a modeless dialog: it returns at once, and the dialog is shown if its template has
// WS_VISIBLE. An object that already has a window gets FALSE. Without a parent the main window
// serves as one.
BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    m_strTemplateName.Empty();
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    if (m_hWnd)
        return FALSE;
    CWnd* parent = pParentWnd ? pParentWnd : AfxGetMainWnd();
    return CreateFromTemplate(parent, FALSE);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    if (IS_INTRESOURCE(lpszTemplateName))
        return Create((UINT)(ULONG_PTR)lpszTemplateName, pParentWnd);
    // CreateFromTemplate prefers a non-zero number, so it is cleared for the name to be used.
    m_nIDTemplate = 0;
    m_strTemplateName = lpszTemplateName;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    if (m_hWnd)
        return FALSE;
    return CreateFromTemplate(pParentWnd ? pParentWnd : AfxGetMainWnd(), FALSE);
}

// Destroys nothing. A modal dialog only has its loop ended, and DoModal destroys the window after
// the loop has returned, so the running handler can still use the controls. A modeless dialog is
// just hidden; whoever created it destroys it.
void CDialog::EndDialog(int nResult)
{
    WindowData* wd = Find(m_hWnd);
    if (!wd)
        return;
    if (m_bModal)
        EndModalLoop(nResult);
    else
        ShowWindow(SW_HIDE);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE: {
        // Closing counts as pressing Cancel, so an override of OnCancel sees it. A disabled Cancel
        // button blocks closing; a dialog with no such button still gets the command, with a null
        // control handle.
        CWnd* cancel = GetDlgItem(IDCANCEL);
        if (cancel && !cancel->IsWindowEnabled())
            return 0;
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(cancel ? cancel->m_hWnd : nullptr));
        return 0;
    }
    case WM_SETFOCUS:
        // A top-level dialog hands the focus to its first control; a child page keeps it, so that it is told
        // (WM_KILLFOCUS) when the next page takes the focus.
        if (!(GetStyle() & WS_CHILD))
            if (CWnd* f = GetNextDlgTabItem(nullptr))
                f->SetFocus();
        return 0;
    case WM_GETDLGCODE:
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// Turns Enter and Escape into commands for a top-level dialog. TRUE means the key is used up and
// must not be dispatched; FALSE lets it go its normal way. Tab is not handled here but in
// IsDialogMessage.
BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg || pMsg->message != WM_KEYDOWN || (GetStyle() & WS_CHILD))
        return FALSE;
    if (pMsg->wParam != VK_RETURN && pMsg->wParam != VK_ESCAPE)
        return FALSE;
    CWnd* target = CWnd::FromHandle(pMsg->hwnd);
    if (!target || (target != this && !IsChild(target)))
        return FALSE;
    // The focused control is asked what it wants to do with the key before the dialog takes it.
    const UINT code =
        target == this ? 0u : (UINT)target->SendMessage(WM_GETDLGCODE, pMsg->wParam, reinterpret_cast<LPARAM>(pMsg));
    // For example, a multi-line edit that answers this way keeps Enter for a new line.
    if (code & DLGC_WANTALLKEYS)
        return FALSE;
    if (pMsg->wParam == VK_RETURN) {
        UINT id;
        CWnd* button;
        // With the focus on a push button, Enter presses that button and not the default one.
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            button = target;
            id = (UINT)target->GetDlgCtrlID();
        } else {
            id = LOWORD(GetDefID());
            button = GetDlgItem((int)id);
        }
        // The key is used up even though the button is disabled; otherwise it would go on to the
        // focused control.
        if (button && !button->IsWindowEnabled())
            return TRUE;
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(button ? button->m_hWnd : nullptr));
        return TRUE;
    }
    CWnd* cancel = GetDlgItem(IDCANCEL);
    if (cancel && !cancel->IsWindowEnabled())
        return TRUE;
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                reinterpret_cast<LPARAM>(cancel ? cancel->m_hWnd : nullptr));
    return TRUE;
}

// Handles keyboard navigation and dispatches everything else meant for the dialog or its children.
// After TRUE the caller must not dispatch the message again, or it would be delivered twice. FALSE
// means that the message belongs to another window or that the dialog does not exist.
BOOL IsDialogMessage(HWND hDlg, LPMSG pMsg)
{
    CWnd* dlg = CWnd::FromHandle(hDlg);
    if (!pMsg || !dlg || !Find(hDlg))
        return FALSE;
    CWnd* target = CWnd::FromHandle(pMsg->hwnd);
    if (!target || (target != dlg && !dlg->IsChild(target)))
        return FALSE;
    const bool key = pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR;
    const WPARAM k = pMsg->wParam;
    // The same three keys arrive first as WM_KEYDOWN with a key code and then as WM_CHAR with a
    // character; 27 is the character of Escape.
    const bool navigation = key && (pMsg->message == WM_KEYDOWN ? (k == VK_TAB || k == VK_RETURN || k == VK_ESCAPE)
                                                                : (k == L'\t' || k == L'\r' || k == 27));
    UINT code = 0;
    if (navigation && target != dlg)
        code = (UINT)target->SendMessage(WM_GETDLGCODE, pMsg->wParam, reinterpret_cast<LPARAM>(pMsg));
    // DLGC_WANTTAB counts only for Tab: a control that answers just this keeps Tab, while Enter in
    // it still presses the default button.
    const bool wanted =
        (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) || ((k == VK_TAB || k == L'\t') && (code & DLGC_WANTTAB));
    // The control's handler for WM_GETDLGCODE may have destroyed it, so the window is looked up
    // again before dispatching.
    if (!navigation || wanted || !Find(pMsg->hwnd)) {
        if (Find(pMsg->hwnd))
            ::DispatchMessage(pMsg);
        return TRUE;
    }
    if (pMsg->message == WM_CHAR)
        return TRUE; // the key's character: its key down did the work
    if (k == VK_TAB) {
        // When the focus is on the dialog itself or outside it, the search starts from null, that
        // is, without a current control. A negative GetKeyState means Shift is held, which
        // reverses the direction.
        CWnd* focus = CWnd::GetFocus();
        if (focus && focus != dlg && !dlg->IsChild(focus))
            focus = nullptr;
        CWnd* next = dlg->GetNextDlgTabItem(focus == dlg ? nullptr : focus, GetKeyState(VK_SHIFT) < 0);
        if (next) {
            next->SetFocus();
            // An edit reached with Tab has its text selected, ready to be typed over.
            if (platform::GetWindowClassName(next->m_hWnd) == L"Edit")
                next->SendMessage(EM_SETSEL, 0, -1);
        }
        return TRUE;
    }
    if (k == VK_RETURN) {
        CWnd* button = nullptr;
        UINT id = IDOK;
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            button = target;
            id = (UINT)target->GetDlgCtrlID();
        } else {
            // The window need not be a CDialog. For another kind of window, or a dialog without a
            // default id, Enter means IDOK.
            if (auto* d = dynamic_cast<CDialog*>(dlg))
                if (HIWORD(d->GetDefID()) == DC_HASDEFID)
                    id = LOWORD(d->GetDefID());
            button = dlg->GetDlgItem((int)id);
        }
        if (button && !button->IsWindowEnabled())
            return TRUE;
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(button ? button->m_hWnd : nullptr));
        return TRUE;
    }
    CWnd* cancel = dlg->GetDlgItem(IDCANCEL);
    if (cancel && !cancel->IsWindowEnabled())
        return TRUE;
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(cancel ? cancel->m_hWnd : nullptr));
    return TRUE;
}

void CDialog::NextDlgCtrl() const
{
    if (CWnd* n = GetNextDlgTabItem(GetFocus(), FALSE))
        n->SetFocus();
}

void CDialog::PrevDlgCtrl() const
{
    if (CWnd* n = GetNextDlgTabItem(GetFocus(), TRUE))
        n->SetFocus();
}

// Selects the whole text of an edit as Tab does in IsDialogMessage, so that typing replaces it.
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (!pWndCtrl)
        return;
    pWndCtrl->SetFocus();
    if (platform::GetWindowClassName(pWndCtrl->m_hWnd) == L"Edit")
        pWndCtrl->SendMessage(EM_SETSEL, 0, -1);
}

void CDialog::SetDefID(UINT nID)
{
    m_nDefID = nID;
}

// Packs the id into the low word and DC_HASDEFID into the high word; callers take the id with
// LOWORD. After SetDefID(0) the result is 0, meaning there is no default button.
DWORD CDialog::GetDefID() const
{
    return m_nDefID ? (DWORD)MAKELONG(m_nDefID, DC_HASDEFID) : 0;
}

// Uses the units stored with the window. Before the window exists they are measured from the
// template, and without a template they are 0 by 0, which makes MapDialogRect return an all-zero
// rectangle.
CSize CDialog::GetBaseUnits() const
{
    WindowData* wd = Find(m_hWnd);
    if (wd && wd->baseUnits.cx)
        return CSize(wd->baseUnits.cx, wd->baseUnits.cy);
    const platform::DialogTemplate* t = m_nIDTemplate ? platform::FindDialogTemplate(m_nIDTemplate)
                                                      : platform::FindDialogTemplate(m_strTemplateName.GetString());
    if (!t)
        return CSize(0, 0);
    return BaseUnitsOfTemplate(*t, nullptr);
}

// Converts dialog units to pixels in place, each edge by itself. With units of 6 by 13, {4, 8, 44,
// 22} becomes {6, 13, 66, 36}, the last from 35.75.
void CDialog::MapDialogRect(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    const CSize bu = GetBaseUnits();
    lpRect->left = MulDiv(lpRect->left, bu.cx, 4);
    lpRect->right = MulDiv(lpRect->right, bu.cx, 4);
    lpRect->top = MulDiv(lpRect->top, bu.cy, 8);
    lpRect->bottom = MulDiv(lpRect->bottom, bu.cy, 8);
}

// ---- Dialog data exchange
// ---------------------------------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    CWnd* p = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    if (!p) {
        std::fprintf(stderr, "dialog data exchange: no control %d in the dialog\n", nIDC);
        throw CUserException();
    }
    // Remembered for what follows: Fail puts the focus on this control and DDV_MaxChars sets the
    // limit on it. A DDV call must therefore come right after the DDX call of its own control.
    m_idLastControl = nIDC;
    m_bEditLastControl = FALSE;
    return p->m_hWnd;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    // Set after PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return h;
}

// Does not return: the exception unwinds DoDataExchange and is caught in UpdateData. When saving,
// it first puts the focus on the last prepared control, with its text selected if it is an edit.
void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_pDlgWnd) {
        if (CWnd* c = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
            c->SetFocus();
            if (m_bEditLastControl)
                c->SendMessage(EM_SETSEL, 0, -1);
        }
    }
    throw CUserException();
}

// Binds the member to the control during the first exchange. Later exchanges find it bound and
// leave it alone, so UpdateData can run any number of times.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    rControl.SubclassWindow(h);
}

namespace {

CString ControlText(HWND h)
{
    CWnd* p = CWnd::FromHandle(h);
    CString s;
    if (p)
        p->GetWindowText(s);
    return s;
}

void SetControlText(HWND h, const CString& s)
{
    if (CWnd* p = CWnd::FromHandle(h)) {
        CString cur;
        p->GetWindowText(cur);
        if (cur != s) // an unchanged text is not written again (no EN_CHANGE, the caret stays)
            p->SetWindowText(s);
    }
}

// The message box comes before Fail, because closing it gives the focus back to the previous
// window and would undo the focus that Fail sets.
[[noreturn]] void FailWith(CDataExchange* pDX, const wchar_t* text)
{
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Reads a whole integer (surrounding blanks allowed); false when the text is something else or out of range.
bool ParseInteger(CString s, long long lo, long long hi, long long* pValue)
{
    s.Trim();
    if (s.IsEmpty())
        return false;
    const wchar_t* p = s.GetString();
    bool neg = false;
    if (*p == L'+' || *p == L'-') {
        neg = *p == L'-';
        ++p;
    }
    // A sign alone is no number.
    if (!*p)
        return false;
    long long v = 0;
    for (; *p; ++p) {
        if (*p < L'0' || *p > L'9')
            return false;
        v = v * 10 + (*p - L'0');
        // Checked after each digit, so a long row of digits is refused long before v could
        // overflow. The limit of 2^40 lies above the ranges that the callers pass.
        if (v > (1LL << 40))
            return false;
    }
    if (neg)
        v = -v;
    // Compared after the sign is applied, so that -2147483648 is accepted although its positive
    // counterpart is out of range for an int.
    if (v < lo || v > hi)
        return false;
    *pValue = v;
    return true;
}

bool ParseReal(CString s, double* pValue)
{
    s.Trim();
    if (s.IsEmpty())
        return false;
    wchar_t* end = nullptr;
    const double v = wcstod_c(s, &end);
    // Refuses trailing text ("1.5x"), a text without a number, and the infinities and NaN that
    // wcstod accepts by name or yields for something like "1e999".
    if (!end || *end || end == s.GetString() || !std::isfinite(v))
        return false;
    *pValue = v;
    return true;
}

// The shared body of the integer DDX_Text overloads. The bounds must fit into T, as the cast after
// parsing is not checked again. A refused text leaves value unchanged, since FailWith throws.
template <typename T>
void TextInteger(CDataExchange* pDX, int nIDC, T& value, long long lo, long long hi, const wchar_t* msg, bool isSigned)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        if (!ParseInteger(ControlText(h), lo, hi, &v))
            FailWith(pDX, msg);
        value = (T)v;
    } else {
        CString s;
        if (isSigned)
            s.Format(L"%lld", (long long)value);
        else
            s.Format(L"%llu", (unsigned long long)value);
        SetControlText(h, s);
    }
}

} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = ControlText(h);
    else
        SetControlText(h, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    TextInteger(pDX, nIDC, value, INT32_MIN, INT32_MAX, L"Please enter an integer.", true);
}
void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    // The handheld's long is 32 bits.
    TextInteger(pDX, nIDC, value, INT32_MIN, INT32_MAX, L"Please enter an integer.", true);
}
void DDX_Text(CDataExchange* pDX, int nIDC, short& value)
{
    TextInteger(pDX, nIDC, value, -32768, 32767, L"Please enter an integer.", true);
}
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    TextInteger(pDX, nIDC, value, 0, 0xFFFFFFFFLL, L"Please enter a positive integer.", false);
}
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value)
{
    TextInteger(pDX, nIDC, value, 0, 255, L"Please enter an integer between 0 and 255.", false);
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double v;
        // The range is checked while the number is still a double: "1e39" is a finite double but
        // does not fit into a float.
        if (!ParseReal(ControlText(h), &v) || std::fabs(v) > FLT_MAX)
            FailWith(pDX, L"Please enter a number.");
        value = (float)v;
    } else {
        CString s;
        // FLT_DIG is 6 digits, so 0.1f appears as 0.1 and not with the noise of its binary form.
        // The double version does the same with 15 digits.
        s.Format(L"%.*g", FLT_DIG, (double)value);
        SetControlText(h, s);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double v;
        if (!ParseReal(ControlText(h), &v))
            FailWith(pDX, L"Please enter a number.");
        value = v;
    } else {
        CString s;
        s.Format(L"%.*g", DBL_DIG, value);
        SetControlText(h, s);
    }
}

// The value is a check state: 0 off, 1 on, 2 undetermined. Anything else is written as 0.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessage(h, BM_GETCHECK, 0, 0);
    else
        ::SendMessage(h, BM_SETCHECK, (WPARAM)(value < 0 || value > 2 ? 0 : value), 0);
}

// The id names the first button of a group, and value is the zero-based place of the checked one
// among the group's radio buttons, or -1 for none. With radio, label, checked radio, the label is
// not counted and the value is 1. Writing -1 unchecks them all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND first = pDX->PrepareCtrl(nIDC);
    std::vector<HWND> sib = ChildrenOf(Find(first) ? Find(first)->parent : nullptr);
    auto it = std::find(sib.begin(), sib.end(), first);
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (auto j = it; j != sib.end(); ++j) {
        WindowData* wd = Find(*j);
        if (!wd)
            break;
        // The next control with WS_GROUP starts another group. The first button is exempt, as it
        // normally carries that style itself.
        if (j != it && (wd->style & WS_GROUP))
            break;
        const UINT type = wd->style & BS_TYPEMASK;
        if (wd->kind != Kind::Button || (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON))
            continue;
        if (pDX->m_bSaveAndValidate) {
            // Should several buttons be checked, the first one counts.
            if (::SendMessage(*j, BM_GETCHECK, 0, 0) == BST_CHECKED && value == -1)
                value = index;
        } else {
            ::SendMessage(*j, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

// An index of -1 stands for no selection in both directions.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = (int)::SendMessage(h, CB_GETCURSEL, 0, 0);
    else
        ::SendMessage(h, CB_SETCURSEL, (WPARAM)index, 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    WindowData* wd = Find(h);
    const bool editable = wd && ((wd->style & 3u) != CBS_DROPDOWNLIST);
    if (pDX->m_bSaveAndValidate) {
        value = ControlText(h);
        return;
    }
    // CB_SELECTSTRING takes the first entry that begins with the text, so "Red" may select
    // "Redwood"; DDX_CBStringExact compares whole entries. The -1 starts the search at the top.
    const int i = (int)::SendMessage(h, CB_SELECTSTRING, (WPARAM)-1, reinterpret_cast<LPARAM>(value.GetString()));
    // A text not in the list can only be shown by a combo box with an edit line; a pure drop-down
    // list keeps its selection.
    if (i == CB_ERR && editable)
        SetControlText(h, value);
}

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = ControlText(h);
        return;
    }
    const int i = (int)::SendMessage(h, CB_FINDSTRINGEXACT, (WPARAM)-1, reinterpret_cast<LPARAM>(value.GetString()));
    if (i != CB_ERR)
        ::SendMessage(h, CB_SETCURSEL, (WPARAM)i, 0);
    else if (WindowData* wd = Find(h); wd && (wd->style & 3u) != CBS_DROPDOWNLIST)
        SetControlText(h, value);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = (int)::SendMessage(h, LB_GETCURSEL, 0, 0);
    else
        ::SendMessage(h, LB_SETCURSEL, (WPARAM)index, 0);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        const int i = (int)::SendMessage(h, LB_GETCURSEL, 0, 0);
        // Emptied first, so that a list without a selection gives an empty string rather than the
        // old value.
        value.Empty();
        if (i >= 0)
            static_cast<CListBox*>(CWnd::FromHandle(h))->GetText(i, value);
        return;
    }
    ::SendMessage(h, LB_SELECTSTRING, (WPARAM)-1, reinterpret_cast<LPARAM>(value.GetString()));
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessage(h, TBM_GETPOS, 0, 0);
    else
        ::SendMessage(h, TBM_SETPOS, TRUE, value);
}

// SBM_SETPOS takes the position in wParam and the redraw flag in lParam, the reverse of TBM_SETPOS
// in DDX_Slider.
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessage(h, SBM_GETPOS, 0, 0);
    else
        ::SendMessage(h, SBM_SETPOS, (WPARAM)value, TRUE);
}

namespace {
// Checks only when saving, with both bounds allowed. The value is the member that the DDX call
// before it has just read, so on failure the member already holds the refused number while the
// dialog stays open.
template <typename T> void RangeCheck(CDataExchange* pDX, T value, T lo, T hi, bool integer)
{
    if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi))
        return;
    CString text;
    if (integer)
        text.Format(L"Please enter an integer between %lld and %lld.", (long long)lo, (long long)hi);
    else
        text.Format(L"Please enter a number between %g and %g.", (double)lo, (double)hi);
    FailWith(pDX, text);
}
} // namespace

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    RangeCheck(pDX, value, minVal, maxVal, true);
}
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    RangeCheck(pDX, value, minVal, maxVal, true);
}
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal)
{
    RangeCheck(pDX, value, minVal, maxVal, true);
}
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    RangeCheck(pDX, value, minVal, maxVal, true);
}
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal)
{
    RangeCheck(pDX, value, minVal, maxVal, true);
}
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal)
{
    RangeCheck(pDX, value, minVal, maxVal, true);
}
void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal)
{
    RangeCheck(pDX, value, minVal, maxVal, false);
}
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal)
{
    RangeCheck(pDX, value, minVal, maxVal, false);
}

// Works in both directions: filling the dialog limits what can be typed, and saving checks the
// length again, since such a limit does not hold for text set by the program.
void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars)
{
    if (!pDX->m_bSaveAndValidate) {
        if (CWnd* c = pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl))
            c->SendMessage(platform::GetWindowClassName(c->m_hWnd) == L"ComboBox" ? CB_LIMITTEXT : EM_LIMITTEXT,
                           (WPARAM)nChars);
        return;
    }
    if (value.GetLength() > nChars) {
        CString text;
        text.Format(L"Please enter no more than %d characters.", nChars);
        FailWith(pDX, text);
    }
}
