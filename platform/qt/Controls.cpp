// The common controls over Qt widgets: the factory that makes each kind's widget, the text and style calls and the
// default procedure by kind, and the notifications that what a user does sends to the parent. Each kind's widget and
// messages are in its own file (ControlsButton.cpp, ControlsEdit.cpp, ... ListView.cpp).

#include <QAbstractButton>
#include <QWidget>

#include <algorithm>
#include <string>

#include "platform/qt/ControlsInternal.h"

namespace platform::qt {

// ---- Entry lists of combo and list boxes
// ---------------------------------------------------------------------------------------------

int InsertPosition(bool add, bool sorted, int count, WPARAM w, const QString& s, const ItemTextFn& text)
{
    // An add to an unsorted list goes at the end. An add to a sorted one goes in front of the
    // first entry whose text compares greater, ignoring case, so an equal text lands behind those
    // already there: adding "b" to a, B, c gives 2.
    if (add) {
        if (!sorted)
            return count;
        int i = 0;
        // The scan stops at the first greater text, so the result is in order only if the present
        // entries already follow this same case-blind order.
        while (i < count && QString::compare(text(i), s, Qt::CaseInsensitive) <= 0)
            ++i;
        return i;
    }
    // An insert takes its place from `w` and does not sort. A negative place means the end, a
    // place equal to count appends too, and a larger one is refused with -1: with 3 entries, 3
    // gives 3 and 4 gives -1.
    const int at = (int)(INT_PTR)w;
    if (at < 0)
        return count;
    return at > count ? -1 : at;
}

// The first entry after `startAfter` (wrapping round; out of range = from the top) whose text is the string at `l`
// (exact, case-blind) or starts with it. Returns -1 where none does.
int FindItem(bool exact, int count, WPARAM startAfter, LPARAM l, const ItemTextFn& text)
{
    if (count <= 0)
        return -1;
    const QString s = ToQString(CString(reinterpret_cast<LPCTSTR>(l)));
    const int after = (int)(INT_PTR)startAfter;
    // The last index gives a start equal to count, which the modulo in the loop brings back to 0.
    // With 4 entries and startAfter 2 the order is 3, 0, 1, 2, so the entry at startAfter is
    // itself tried, but last.
    const int start = (after < -1 || after >= count) ? 0 : after + 1;
    for (int k = 0; k < count; ++k) {
        const int i = (start + k) % count;
        if (exact ? QString::compare(text(i), s, Qt::CaseInsensitive) == 0 : text(i).startsWith(s, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// Copies the text of entry `w` with its terminating 0 into the caller's buffer at `l` (none: only measures), as
// CB_GETLBTEXT and LB_GETTEXT do; the caller sized the buffer from the matching ..._GETTEXTLEN. Returns the length in
// characters, without the 0; -1 (CB_ERR, LB_ERR) where `w` is no entry.
LRESULT ItemTextReply(int count, WPARAM w, LPARAM l, const ItemTextFn& text)
{
    const int i = (int)(INT_PTR)w;
    if (i < 0 || i >= count)
        return -1;
    // The length is taken from the wide string because that is what gets copied. It can differ
    // from the QString's size where wchar_t has 32 bits and the text holds surrogate pairs.
    const std::wstring t = text(i).toStdWString();
    if (LPTSTR buf = reinterpret_cast<LPTSTR>(l)) {
        std::copy(t.begin(), t.end(), buf);
        buf[t.size()] = 0;
    }
    return (LRESULT)t.size();
}

namespace {

// An entry's text asked of a combo or list box by its length message, then its text message; empty where the box has
// no such entry.
CString EntryText(const CWnd& box, UINT lenMsg, UINT textMsg, int nIndex)
{
    // The length has to be asked first, since the text message carries no buffer size. A negative
    // reply means the index is no entry. The buffer has one element more than the length for the
    // terminating 0, so a 5-character entry gets 6.
    const int n = (int)box.SendMessage(lenMsg, (WPARAM)nIndex);
    if (n < 0)
        return CString();
    std::wstring buf((size_t)n + 1, L'\0');
    box.SendMessage(textMsg, (WPARAM)nIndex, reinterpret_cast<LPARAM>(buf.data()));
    return CString(buf.c_str(), n);
}

} // namespace

// ---- Widgets of every kind
// ---------------------------------------------------------------------------------------------

QWidget* MakeControlWidget(WindowData* wd, QWidget* parent, const CString& text)
{
    const HWND hwnd = wd->hwnd;
    QWidget* widget = nullptr;
    switch (wd->kind) {
    case Kind::Button:
        widget = MakeButtonWidget(wd, parent, text);
        break;
    case Kind::Edit:
        widget = MakeEditWidget(wd, parent, text);
        break;
    case Kind::Static:
        widget = MakeStaticWidget(wd, parent, text);
        break;
    case Kind::ComboBox:
        widget = MakeComboWidget(wd, parent);
        break;
    case Kind::ListBox:
        widget = MakeListBoxWidget(wd, parent);
        break;
    case Kind::ListView:
        widget = MakeListViewWidget(wd, parent);
        break;
    case Kind::Tab:
        widget = MakeTabWidget(wd, parent, text);
        break;
    case Kind::Progress:
        widget = MakeProgressWidget(wd, parent);
        break;
    case Kind::UpDown:
        widget = MakeUpDownWidget(wd, parent);
        break;
    case Kind::Trackbar:
    case Kind::ScrollBar:
        widget = MakeSliderWidget(wd, parent);
        break;
    default:
        // Dialogs, custom windows and whatever else has no case above get a bare QWidget.
        widget = new QWidget(parent);
        break;
    }
    // Done after the switch so that the widget of every kind, the bare one included, passes its
    // input through the filter under its window handle.
    InstallInputFilter(widget, hwnd);
    // The widget is only returned; this function does not store it in wd->widget.
    return widget;
}

// Carries the current style of the window over to its widget. Three kinds have settings to renew
// and do so in their own function; for the others a repaint is enough here. With no widget yet
// there is nothing to do.
void ApplyStyle(WindowData* wd)
{
    QWidget* w = wd->widget;
    if (!w)
        return;
    switch (wd->kind) {
    case Kind::Button:
        ApplyButtonStyle(wd);
        break;
    case Kind::Edit:
        ApplyEditStyle(wd);
        break;
    case Kind::ListView:
        ApplyListViewStyle(wd);
        break;
    default:
        w->update();
        break;
    }
}

// Reads the text back from the widget where the kind keeps a live text there, so that what the
// user typed is seen. Before the widget exists, and for kinds with no text of their own such as a
// list box or progress bar, the answer is the text last stored in wd->text.
CString GetText(WindowData* wd)
{
    QWidget* w = wd->widget;
    if (!w)
        return wd->text;
    switch (wd->kind) {
    case Kind::Button:
        return FromQString(static_cast<QAbstractButton*>(w)->text());
    case Kind::Edit:
        return EditText(wd);
    case Kind::Static:
        return StaticText(wd);
    case Kind::ComboBox:
        return ComboText(wd);
    case Kind::ListView:
        return ListViewText(wd);
    case Kind::Dialog:
    case Kind::Custom:
        // Only a window without a parent has a title bar to read; a child dialog or custom window
        // answers with the stored text.
        if (!wd->parent)
            return FromQString(w->windowTitle());
        return wd->text;
    default:
        return wd->text;
    }
}

// The counterpart of GetText. The text is stored before the widget is looked at, so a text set
// while there is no widget is kept, and kinds that show no text still give it back. A list view is
// the exception: the text is stored here, but GetText asks ListViewText instead.
void SetText(WindowData* wd, const CString& text)
{
    QWidget* w = wd->widget;
    wd->text = text;
    if (!w)
        return;
    switch (wd->kind) {
    case Kind::Button:
        static_cast<QAbstractButton*>(w)->setText(ToQString(text));
        break;
    case Kind::Edit:
        SetEditText(wd, text);
        break;
    case Kind::Static:
        SetStaticText(wd, text);
        break;
    case Kind::ComboBox:
        SetComboText(wd, text);
        break;
    case Kind::Dialog:
    case Kind::Custom:
        if (!wd->parent)
            w->setWindowTitle(ToQString(text));
        w->update();
        break;
    default:
        w->update();
        break;
    }
}

// Hands the message to the procedure of its kind. `*handled` starts as false and the procedure
// reports through it whether the return value counts, so 0 with false means the message was not
// dealt with, whereas 0 with true is a real answer. Kinds without a procedure leave it false.
LRESULT ControlDefProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    *handled = false;
    switch (wd->kind) {
    case Kind::Button:
        return ButtonProc(wd, msg, w, l, handled);
    case Kind::Edit:
        return EditProc(wd, msg, w, l, handled);
    case Kind::Static:
        return StaticProc(wd, msg, w, l, handled);
    case Kind::ComboBox:
        return ComboProc(wd, msg, w, l, handled);
    case Kind::ListBox:
        return ListBoxProc(wd, msg, w, l, handled);
    case Kind::ListView:
        return ListViewDefProc(wd, msg, w, l, handled);
    case Kind::Tab:
        return TabProc(wd, msg, w, l, handled);
    case Kind::Progress:
        return ProgressProc(wd, msg, w, l, handled);
    case Kind::UpDown:
        return UpDownProc(wd, msg, w, l, handled);
    case Kind::Trackbar:
    case Kind::ScrollBar:
        return SliderProc(wd, msg, w, l, handled);
    default:
        return 0;
    }
}

// Sends WM_COMMAND to the parent, or to the owner where there is no parent, with the control id in
// the low word, the notification code in the high word and the control's handle as lParam. The
// send is synchronous and the receiver may destroy the control, so callers should look `wd` up
// again before using it afterwards.
void NotifyCommand(WindowData* wd, UINT code)
{
    const HWND target = wd->parent ? wd->parent : wd->owner;
    if (!target)
        return;
    ::SendMessage(target, WM_COMMAND, MAKEWPARAM(wd->id, code), reinterpret_cast<LPARAM>(wd->hwnd));
}

// Fills in the sender fields of the header; the caller must have set the code and whatever follows
// the header in a larger structure. The receiver is chosen as in NotifyCommand, and its reply is
// returned, with 0 standing in where nobody can be asked.
LRESULT NotifyParent(WindowData* wd, NMHDR* hdr)
{
    hdr->hwndFrom = wd->hwnd;
    hdr->idFrom = (UINT_PTR)wd->id;
    const HWND target = wd->parent ? wd->parent : wd->owner;
    if (!target)
        return 0;
    return ::SendMessage(target, WM_NOTIFY, (WPARAM)wd->id, reinterpret_cast<LPARAM>(hdr));
}

// Asks the parent for colours by sending `ctlMsg` with a drawing context and reading back what the
// handler set in it. It returns false when there is no parent or no brush comes back, and then
// leaves the three outputs untouched, so callers may use them only after true. Unlike the
// notifications, this never turns to the owner.
bool QueryControlColors(WindowData* wd, UINT ctlMsg, QColor* pText, QColor* pBack, bool* pTransparent)
{
    const HWND hwnd = wd->hwnd;
    const HWND parent = wd->parent;
    if (!parent || !Find(parent))
        return false;
    // The context is opened on the control's own surface, which may still be empty before the
    // first painting; one pixel is enough, as only the colour settings matter.
    if (wd->surface.Width() < 1)
        wd->surface.Resize(1, 1);
    // The old flag is kept because this can run inside a painting that has already set it; writing
    // plain false afterwards would end that outer state too early.
    const bool wasInPaint = wd->inPaint;
    wd->inPaint = true;
    HDC hdc = OpenSurfaceDC(&wd->surface);
    CDC* dc = CDC::FromHandle(hdc);
    HBRUSH brush = reinterpret_cast<HBRUSH>(
        ::SendMessage(parent, ctlMsg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    // The text colour has to be read before the context is closed.
    COLORREF text = dc ? dc->GetTextColor() : 0;
    const int mode = dc ? dc->GetBkMode() : OPAQUE;
    CloseSurfaceDC(hdc);
    // Looked up again by handle, because the parent's handler may have destroyed the control.
    if (WindowData* again = Find(hwnd))
        again->inPaint = wasInPaint;
    if (!brush)
        return false;
    COLORREF back = 0;
    // A brush with no single colour, such as a hollow one, counts as transparent; `pBack` then
    // holds no usable colour.
    const bool solid = BrushColorOf(brush, &back);
    *pText = ToQColor(text);
    *pBack = ToQColor(back);
    (void)mode; // the text is drawn without a cell background either way
    *pTransparent = !solid;
    return true;
}

} // namespace platform::qt

using namespace platform::qt;

// ---- Control classes
// -----------------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

// WM_DRAWITEM, reflected from the parent, goes to the virtual DrawItem, so a derived class draws
// itself without the parent's help. TRUE marks the message as done; other messages go on to the
// base class.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"Edit", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL)
{
    SendMessage(EM_SETSEL, (WPARAM)nStartChar, nEndChar);
}

// The reply packs both positions into one DWORD, start in the low word and end in the high word:
// 0x00050002 means 2 to 5. Each therefore comes back in the range 0 to 65535.
void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    DWORD r = GetSel();
    nStartChar = LOWORD(r);
    nEndChar = HIWORD(r);
}

void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo)
{
    SendMessage(EM_REPLACESEL, (WPARAM)bCanUndo, reinterpret_cast<LPARAM>(lpszNewText));
}

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"Static", lpszText, dwStyle, rect, pParentWnd, nID);
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    rString = EntryText(*this, CB_GETLBTEXTLEN, CB_GETLBTEXT, nIndex);
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"ListBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    rString = EntryText(*this, LB_GETTEXTLEN, LB_GETTEXT, nIndex);
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"ScrollBar", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"msctls_progress32", nullptr, dwStyle, rect, pParentWnd, nID);
}

// The flag selects which limit is returned: TRUE the lower, FALSE the upper.
void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    nLower = (int)SendMessage(PBM_GETRANGE, TRUE);
    nUpper = (int)SendMessage(PBM_GETRANGE, FALSE);
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"msctls_trackbar32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"msctls_updown32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"SysTabControl32", nullptr, dwStyle, rect, pParentWnd, nID);
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    return InsertItem(TCIF_TEXT, nItem, lpszItem, 0, 0);
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(TCIF_TEXT | TCIF_IMAGE, nItem, lpszItem, nImage, 0);
}

// The other two text overloads end here. The mask says which fields count, so the zeros they pass
// for the image or lParam are placeholders and not values to set.
LONG CTabCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, int nImage, LPARAM lParam)
{
    TCITEM item{};
    item.mask = nMask;
    item.pszText = const_cast<LPTSTR>(lpszItem);
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(nItem, &item);
}

// Swaps the pointer and returns the previous one, null if none was set. Nothing is copied, freed
// or repainted here, so the caller keeps the list alive while it is set.
CImageList* CTabCtrl::SetImageList(CImageList* pImageList)
{
    CImageList* old = m_pImageList;
    m_pImageList = pImageList;
    return old;
}

// Gives the Windows class name for a handle, empty for an unknown one. The names of the common
// controls must match those the Create functions pass, since callers compare them as text; kinds
// without a fixed name answer with the class name they were stored with.
CString platform::GetWindowClassName(HWND hWnd)
{
    WindowData* wd = Find(hWnd);
    if (!wd)
        return CString();
    switch (wd->kind) {
    case Kind::Button:
        return L"Button";
    case Kind::Edit:
        return L"Edit";
    case Kind::Static:
        return L"Static";
    case Kind::ComboBox:
        return L"ComboBox";
    case Kind::ListBox:
        return L"ListBox";
    case Kind::ListView:
        return L"SysListView32";
    case Kind::Tab:
        return L"SysTabControl32";
    case Kind::Progress:
        return L"msctls_progress32";
    case Kind::UpDown:
        return L"msctls_updown32";
    case Kind::Trackbar:
        return L"msctls_trackbar32";
    case Kind::ScrollBar:
        return L"ScrollBar";
    case Kind::Dialog:
        return L"#32770";
    default:
        return wd->className;
    }
}
