// The window table, window creation and destruction, message dispatch through the message maps, and CWnd.

#include <QApplication>
#include <QLineEdit>
#include <QEventLoop>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWindow>
#include <QPaintEvent>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/Clock.h"
#include "platform/Shell.h"
#include "platform/Window.h"
#include "platform/qt/FontTextCache.h"
#include "platform/qt/SpareWidgets.h"
#include "platform/qt/WindowBackend.h"

namespace platform::qt {

// Held here while a handle is drawn from g_nextHandle and while g_windows, g_windowIndex and
// g_children change together. The functions below let go of it before they send a message, so
// window handlers are not run under a lock taken here.
std::recursive_mutex g_tableLock;

namespace {

// A table sized at the start for the main dialog's windows (over a thousand widgets with their inner ones), so that
// making them does not rehash it a dozen times, each time walking every entry through cold memory.
template <typename K, typename V> std::unordered_map<K, V> WithBuckets()
{
    std::unordered_map<K, V> table;
    // Room for 2048 entries is set aside at once; a table that outgrows it still grows in the
    // usual way.
    table.reserve(2048);
    return table;
}

// Owns the record of each window that has a live handle. g_windowIndex holds plain pointers to the
// same records, so a handle must enter and leave both tables together. Moving a unique_ptr does
// not move the record it points to, which keeps those pointers good.
std::map<uintptr_t, std::unique_ptr<WindowData>> g_windows; // ordered by handle = creation order
// The records of g_windows by handle, for Find: a handle is looked up on nearly every call a window gets (some 16,000
// times while the main dialog is made), and the ordered map's search costs ten jumps through cold memory.
std::unordered_map<uintptr_t, WindowData*> g_windowIndex = WithBuckets<uintptr_t, WindowData*>();
// The windows of g_windows by their parent's handle, ordered by handle as g_windows is: finding a dialog's controls
// reads the dialog's own list, not every window there is.
std::unordered_map<HWND, std::vector<HWND>> g_children;
// Several objects can lead to one handle: a window's own widget and the inner widgets given to
// RegisterInnerWidget. The handle is stored rather than the record, so a lookup still passes
// through Find and gives null once the window is gone.
std::unordered_map<const QObject*, HWND> g_widgetMap = WithBuckets<const QObject*, HWND>();
// Counts up and is not wound back, so a handle is not reused: an old handle finds nothing instead
// of some newer window. The checks that call Find again after sending a message depend on this.
uintptr_t g_nextHandle = 0x10000;
// Records already taken out of the tables but not freed yet. Code further up the call stack may
// still be using the record or the CWnd object it owns, for instance when a window is destroyed by
// its own message handler.
std::vector<std::unique_ptr<WindowData>> g_graveyard;
bool g_cleanupQueued = false;

// The message being handled on this thread (what CWnd::Default repeats).
struct CurrentMessage {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
// One per thread. AfxCallWndProc saves and restores it around each message, so after a nested
// SendMessage the outer handler finds its own message here again.
thread_local CurrentMessage t_current;

// Frees the graveyard from a queued call instead of at once, so the functions that led to the
// destruction can return first. The flag keeps one call pending however many windows die in a row.
void QueueCleanup()
{
    // Without a dispatcher the records simply stay in the graveyard until a later destruction
    // queues a cleanup.
    if (g_cleanupQueued || !Dispatcher())
        return;
    g_cleanupQueued = true;
    QMetaObject::invokeMethod(
        Dispatcher(),
        [] {
            g_cleanupQueued = false;
            std::vector<std::unique_ptr<WindowData>> dead;
            // The records are moved to a local vector before they are freed. If freeing one
            // destroys another window, that record lands in the emptied graveyard and, with the
            // flag already cleared, queues a cleanup of its own.
            dead.swap(g_graveyard);
        },
        Qt::QueuedConnection);
}

// The widget of custom windows and dialogs: shows the backing surface that the program paints.
class SurfaceWidget : public QWidget {
public:
    SurfaceWidget(HWND hwnd, QWidget* parent) : QWidget(parent), m_hwnd(hwnd)
    {
        // The widget paints its whole area from the backing surface, so Qt need not fill the
        // background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Neither a click nor the Tab key gives this widget the Qt focus by itself.
        setFocusPolicy(Qt::NoFocus);
    }

    // A kept top-level widget passes from one dialog to the next: KeepOrDeleteDialogTop sets the
    // handle to null and CreateWindowRecord sets the new one.
    void SetHwnd(HWND hwnd) { m_hwnd = hwnd; }

protected:
    void paintEvent(QPaintEvent* ev) override
    {
        // The record is looked up at each paint because the widget can outlive it: a destroyed
        // window's widget waits for deleteLater, and a kept one has a null handle. Both then paint
        // nothing.
        WindowData* wd = Find(m_hwnd);
        if (wd)
            PaintSurfaceWindow(wd, this, ev->rect());
    }

private:
    HWND m_hwnd;
};

// Top-level widgets of closed modal dialogs, emptied and hidden, for the next top-level dialogs: a native window (and
// what the platform keeps for it) is made once rather than at the first show of every dialog. Two: a dialog opened
// from a running dialog finds one kept while the first holds the other.
SpareWidgets<SurfaceWidget, 2>& SpareTops()
{
    static SpareWidgets<SurfaceWidget, 2> tops;
    return tops;
}

// A control made with its parent's font inherits it rather than taking a font of its own: giving each of a dialog's
// controls the font its dialog already has was most of what making the dialog cost. The font it draws with is the
// same either way.
bool TakesParentFont(const WindowData* parent, QWidget* widget, const QFont& font)
{
    // WA_SetFont marks a widget that already has a font of its own. Such a widget would not follow
    // its parent, so it must be given the font even when the parent's is equal.
    return parent && parent->hFont && parent->font == font && !widget->testAttribute(Qt::WA_SetFont);
}

// A window keeps the font it was given when its parent's font changes or it moves to another parent: the children
// that inherit widget's font take it as their own first.
void KeepChildFonts(QWidget* widget)
{
    for (QObject* o : widget->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        WindowData* c = child ? FindByWidget(child) : nullptr;
        // The test c->widget == child leaves out inner widgets, which map to the same record as
        // the control around them. Direct children are enough: once a child has its own font, the
        // widgets below it inherit from that.
        if (c && c->widget == child && c->hFont && !child->testAttribute(Qt::WA_SetFont))
            child->setFont(c->font);
    }
}

} // namespace

// Gives null for a null handle and for one whose window is gone. A window in the middle of its
// destruction is still found, so callers that care test destroying. Sending a message can destroy
// a window, so look the record up again afterwards instead of keeping the old pointer.
WindowData* Find(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    auto it = g_windowIndex.find(reinterpret_cast<uintptr_t>(hWnd));
    return it == g_windowIndex.end() ? nullptr : it->second;
}

// Goes from object to handle to record, so an inner widget gives the record of the control it
// belongs to.
WindowData* FindByWidget(const QObject* widget)
{
    auto it = g_widgetMap.find(widget);
    return it == g_widgetMap.end() ? nullptr : Find(it->second);
}

// Returns a copy of the handles in creation order, so a caller may destroy windows while it loops.
// Each handle has to be looked up again when its turn comes.
std::vector<HWND> AllWindows()
{
    std::vector<HWND> out;
    for (auto& [h, wd] : g_windows)
        out.push_back(wd->hwnd);
    return out;
}

namespace {

// The windows whose parent is hParent (null when there are none).
const std::vector<HWND>* ChildListOf(HWND hParent)
{
    // The result points into g_children itself and is good only until a child is added or removed.
    // Loops that send messages or destroy windows take the copy from ChildrenOf instead.
    if (!hParent)
        return nullptr;
    auto it = g_children.find(hParent);
    return it == g_children.end() ? nullptr : &it->second;
}

// Keeps the list sorted by handle. A new window has the highest handle and goes to the end, but
// one moved here by SetParent may belong in the middle: 0x10003 goes between 0x10002 and 0x10005.
// Top-level windows have no parent and are in no list.
void AddChild(HWND hParent, HWND hChild)
{
    if (!hParent)
        return;
    std::vector<HWND>& list = g_children[hParent];
    const auto byHandle = [](HWND a, HWND b) {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    };
    list.insert(std::lower_bound(list.begin(), list.end(), hChild, byHandle), hChild);
}

void RemoveChild(HWND hParent, HWND hChild)
{
    auto it = hParent ? g_children.find(hParent) : g_children.end();
    if (it == g_children.end())
        return;
    std::vector<HWND>& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), hChild), list.end());
    // An emptied list is dropped, so a list found by ChildListOf has at least one child. This
    // comes last because it ends the life of the vector that list refers to.
    if (list.empty())
        g_children.erase(it);
}

} // namespace

// A copy, so it stays whole while the loop over it creates, moves or destroys children.
std::vector<HWND> ChildrenOf(HWND hParent)
{
    const std::vector<HWND>* list = ChildListOf(hParent);
    return list ? *list : std::vector<HWND>();
}

QString ToQString(const CString& s)
{
    return QString::fromWCharArray(s.GetString(), s.GetLength());
}

CString FromQString(const QString& s)
{
    std::wstring w = s.toStdWString();
    return CString(w);
}

// Copies at most cchMax - 1 characters, adds the terminator and returns the count without it.
// "Hello" with cchMax 4 gives "Hel" and 3; with cchMax 1 it gives an empty string and 0. A null
// buffer or a size of zero or less is left alone.
int CopyTextTo(const CString& text, LPTSTR buf, int cchMax)
{
    if (!buf || cchMax <= 0)
        return 0;
    const int n = std::min(text.GetLength(), cchMax - 1);
    for (int i = 0; i < n; ++i)
        buf[i] = text[i];
    buf[n] = 0;
    return n;
}

// Upper and lower case are not told apart, so "BUTTON" and "button" both give Kind::Button. An
// empty or unknown name gives Kind::Custom, a window on a SurfaceWidget that the program draws.
Kind KindFromClassName(const CString& name)
{
    if (name.IsEmpty())
        return Kind::Custom;
    struct {
        const wchar_t* name;
        Kind kind;
    } static const table[] = {
        {L"Button", Kind::Button},          {L"Edit", Kind::Edit},
        {L"Static", Kind::Static},          {L"ComboBox", Kind::ComboBox},
        {L"ListBox", Kind::ListBox},        {L"SysListView32", Kind::ListView},
        {L"SysTabControl32", Kind::Tab},    {L"msctls_progress32", Kind::Progress},
        {L"msctls_updown32", Kind::UpDown}, {L"msctls_trackbar32", Kind::Trackbar},
        {L"ScrollBar", Kind::ScrollBar},    {L"#32770", Kind::Dialog},
    };
    for (auto& e : table)
        if (name.CompareNoCase(e.name) == 0)
            return e.kind;
    return Kind::Custom;
}

SIZE BaseUnitsOf(const QFont& font)
{
    // The platform's rule: the average width of the 52 letters, rounded, and the font's height.
    const int cx = TextWidthOf(font, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 gives twice the average of the 52 letters, and adding 1 before halving rounds
    // it. A total width of 338 gives 13, then 14 / 2 = 7 for an average of 6.5; a width of 312
    // gives 12, then 13 / 2 = 6.
    return SIZE{(cx / 26 + 1) / 2, QFontMetrics(font).height()};
}

// Makes one font for each pair of face and size and returns the same handle on later calls. The
// handle is shared, so a caller must not delete it.
HFONT TemplateFont(const CString& face, int pointSize)
{
    static std::map<std::pair<std::wstring, int>, HFONT> cache;
    static int cachedDpi = 0;
    const int dpi = platform::GetScreenLogPixels();
    if (dpi != cachedDpi) {
        cache.clear(); // fonts of another resolution stay alive (windows may use them); only the cache restarts
        cachedDpi = dpi;
    }
    auto key = std::make_pair(face.Std(), pointSize);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    LOGFONT lf{};
    // A negative height asks for the height of the characters rather than of the whole line cell.
    // At 96 dots per inch, 8 points give MulDiv(8, 96, 72) = 11, so -11. A size of zero or less
    // counts as 8.
    lf.lfHeight = -MulDiv(pointSize > 0 ? pointSize : 8, dpi, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    const CString f = face.IsEmpty() ? CString(L"MS Sans Serif") : face;
    // A longer name is cut to LF_FACESIZE - 1 characters. The structure starts zeroed, so the last
    // place stays the terminator.
    for (int i = 0; i < f.GetLength() && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = f[i];
    HFONT h = CreateFontIndirect(&lf);
    cache[key] = h;
    return h;
}

QFont DialogFont()
{
    return FontOf(TemplateFont(CString(L"MS Sans Serif"), 8));
}

void UseDialogFontAsApplicationFont()
{
    // Qt lays a new line edit's text out in the application's font before the edit takes its own, so with Qt's
    // default font every start would load that font for the edits alone. The controls draw in the dialogs' font,
    // which then serves as the application's too; nothing the platform draws depends on the application font.
    const QFont dialogs = DialogFont();
    // The comparison makes a repeated call do nothing.
    if (QApplication::font() != dialogs)
        QApplication::setFont(dialogs);
}

// Makes the C++ object for a window that was created without one from the caller, so FromHandle
// has an object of the fitting control class to return. Dialogs and custom windows get a plain
// CWnd. The window's record owns the result.
std::unique_ptr<CWnd> MakeDefaultObject(Kind kind)
{
    switch (kind) {
    case Kind::Button:
        return std::make_unique<CButton>();
    case Kind::Edit:
        return std::make_unique<CEdit>();
    case Kind::Static:
        return std::make_unique<CStatic>();
    case Kind::ComboBox:
        return std::make_unique<CComboBox>();
    case Kind::ListBox:
        return std::make_unique<CListBox>();
    case Kind::ListView:
        return std::make_unique<CListCtrl>();
    case Kind::Tab:
        return std::make_unique<CTabCtrl>();
    case Kind::Progress:
        return std::make_unique<CProgressCtrl>();
    case Kind::UpDown:
        return std::make_unique<CSpinButtonCtrl>();
    case Kind::Trackbar:
        return std::make_unique<CSliderCtrl>();
    case Kind::ScrollBar:
        return std::make_unique<CScrollBar>();
    default:
        return std::make_unique<CWnd>();
    }
}

// Enters the record in the tables, makes and places the widget, sets the font, then tells the
// program through PreSubclassWindow, WM_CREATE and WM_SIZE, and shows the window last. Returns
// null when the parent is unknown, being destroyed or without a widget, when WM_CREATE answers -1,
// or when a handler destroyed the window.
HWND CreateWindowRecord(const CreateParams& p)
{
    EnsureUi();
    WindowData* parentWd = nullptr;
    if (p.parent) {
        parentWd = Find(p.parent);
        if (!parentWd || parentWd->destroying || !parentWd->widget)
            return nullptr;
    }
    auto wd = std::make_unique<WindowData>();
    WindowData* w = wd.get();
    HWND hwnd;
    {
        std::lock_guard<std::recursive_mutex> g(g_tableLock);
        hwnd = reinterpret_cast<HWND>(g_nextHandle++);
    }
    w->hwnd = hwnd;
    w->kind = p.kind;
    w->className = p.className;
    w->parent = p.parent;
    w->owner = p.owner;
    w->id = p.id;
    w->style = p.style;
    w->exStyle = p.exStyle;
    if (p.pWnd) {
        w->pWnd = p.pWnd;
    } else {
        w->ownObject = MakeDefaultObject(p.kind);
        w->pWnd = w->ownObject.get();
    }
    // The object gets its handle before any message is sent, so handlers can already call its
    // methods.
    w->pWnd->m_hWnd = hwnd;
    {
        std::lock_guard<std::recursive_mutex> g(g_tableLock);
        // The record enters the tables before its widget exists, so code that runs while the
        // widget is made can find the handle. Until the widget is set further down, the record's
        // widget is null.
        g_windowIndex[reinterpret_cast<uintptr_t>(hwnd)] = w;
        g_windows[reinterpret_cast<uintptr_t>(hwnd)] = std::move(wd);
        AddChild(w->parent, hwnd);
    }

    QWidget* parentWidget = parentWd ? parentWd->widget.data() : nullptr;
    QWidget* widget;
    // Only a dialog without a parent can use a kept widget. When there is none to take, a new
    // SurfaceWidget is made like any other.
    SurfaceWidget* spare = p.kind == Kind::Dialog && !parentWidget ? SpareTops().Take() : nullptr;
    if (spare) {
        spare->SetHwnd(hwnd);
        widget = spare;
    } else if (p.kind == Kind::Custom || p.kind == Kind::Dialog)
        widget = new SurfaceWidget(hwnd, parentWidget);
    else
        widget = MakeControlWidget(w, parentWidget, p.text);
    w->widget = widget;
    g_widgetMap[widget] = hwnd;
    if (p.kind != Kind::Custom && p.kind != Kind::Dialog)
        ApplyStyle(w);
    if (!parentWidget) {
        const Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        // Changing the flags hides a widget and can cost it its native window, which is what the
        // spare widgets are there to save. A kept widget that already has these flags is left as
        // it is.
        if (widget->windowFlags() != flags)
            widget->setWindowFlags(flags);
        widget->setWindowTitle(ToQString(p.text));
    }
    // The callback holds the handle and not the record, so a late call finds nothing instead of a
    // dead record. It asks for no update during a paint, because drawing made by the paint itself
    // would otherwise ask for the next one, nor while redraw is off.
    w->surface.SetChangedCallback([hwnd] {
        WindowData* x = Find(hwnd);
        if (x && x->widget && !x->inPaint && x->redraw)
            x->widget->update();
    });
    // A rectangle turned inside out gives size 0: left 10 and right 5 make -5, which becomes 0.
    const int cx = std::max<LONG>(0, p.rect.right - p.rect.left), cy = std::max<LONG>(0, p.rect.bottom - p.rect.top);
    widget->setGeometry(p.rect.left, p.rect.top, cx, cy);
    w->surface.Resize(cx, cy);
    widget->setEnabled(!(p.style & WS_DISABLED));
    if (p.hFont) {
        w->hFont = p.hFont;
        w->font = FontOf(p.hFont);
        if (!TakesParentFont(parentWd, widget, w->font))
            widget->setFont(w->font);
    } else {
        // Without a font from the caller the record notes what the widget draws with, which gives
        // WM_SETFONT a true earlier font to compare with.
        w->font = widget->font();
    }
    if (p.kind == Kind::Custom || p.kind == Kind::Dialog)
        InstallInputFilter(widget, hwnd);

    // Called only for an object the caller brought, once the widget has its place and font and
    // before WM_CREATE.
    if (p.pWnd)
        p.pWnd->PreSubclassWindow();
    // The structure and the strings it points to are only lent for the WM_CREATE call, so a
    // handler that wants them later must copy them.
    CREATESTRUCT cs{nullptr,
                    AfxGetInstanceHandle(),
                    nullptr,
                    p.parent,
                    cy,
                    cx,
                    (int)p.rect.top,
                    (int)p.rect.left,
                    (LONG)p.style,
                    p.text.GetString(),
                    p.className.GetString(),
                    p.exStyle};
    if (::SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindowRecord(hwnd);
        return nullptr;
    }
    // A handler may have destroyed the window and still returned success. The pointer w may then
    // be out of date, so from here on the handle is checked after each message.
    if (!Find(hwnd))
        return nullptr;
    ::SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
    if (!Find(hwnd))
        return nullptr;
    // Showing comes last, so WM_CREATE and WM_SIZE can make and place children before the first
    // paint. A child is set either way: Qt shows a child that was not hidden explicitly together
    // with its parent.
    if (parentWidget)
        widget->setVisible((p.style & WS_VISIBLE) != 0);
    else if (p.style & WS_VISIBLE)
        widget->show();
    return hwnd;
}

// Order matters: the window gets WM_DESTROY while its children still exist, then the children go,
// then WM_NCDESTROY follows, then the popups it owns. Only after that does it leave the tables,
// and PostNcDestroy is the last call. An unknown handle, or one already on its way out, is
// ignored.
void DestroyWindowRecord(HWND hWnd)
{
    WindowData* wd = Find(hWnd);
    if (!wd || wd->destroying)
        return;
    // Set before anything else, so a handler that destroys the window again, or the destructor of
    // its CWnd, does not start a second round.
    wd->destroying = true;
    // A modal loop still running for this window is told to end; it returns once control is back
    // in that loop.
    if (wd->modalLoop) {
        wd->modalEnded = true;
        wd->modalLoop->exit(0);
    }
    FocusWindowDestroyed(hWnd);
    ::SendMessage(hWnd, WM_DESTROY, 0, 0);
    // The children are listed after WM_DESTROY, so those its handler removed are not in the copy.
    // Each call edits the parent's live list, which is why the loop runs over the copy.
    for (HWND child : ChildrenOf(hWnd))
        DestroyWindowRecord(child);
    // Timers and waiting messages are dropped while the handle is still known, before the record
    // is taken out.
    KillTimersOf(hWnd);
    DropPostedMessagesOf(hWnd);
    ::SendMessage(hWnd, WM_NCDESTROY, 0, 0);
    wd = Find(hWnd);
    if (!wd)
        return;
    // Other windows owned by this one go with it (modeless popups).
    for (HWND other : AllWindows()) {
        // Destroying one popup can take others with it, so each handle is looked up again. Owned
        // windows are not in g_children, hence the pass over all windows.
        WindowData* o = Find(other);
        if (o && o->owner == hWnd && !o->parent && !o->destroying)
            DestroyWindowRecord(other);
    }
    wd = Find(hWnd);
    if (!wd)
        return;
    CWnd* pWnd = wd->pWnd;
    // The widget may be the one whose event is being handled right now: hide it and delete it later.
    if (QWidget* widget = wd->widget.data()) {
        std::vector<const QObject*> gone;
        // The handles are compared one by one because several objects may map to this window. They
        // are collected first, since erasing inside the loop would break its iterator. The entries
        // must go before the widgets do: a later widget at the same address would otherwise be
        // taken for this window.
        for (auto& [obj, h] : g_widgetMap)
            if (h == hWnd)
                gone.push_back(obj);
        for (const QObject* o : gone)
            g_widgetMap.erase(o);
        // Hiding a widget can make Qt hand the focus to another one, so the call is bracketed to
        // keep that move from counting as a change of focus by the program.
        SuppressQtFocus(true);
        widget->hide();
        SuppressQtFocus(false);
        widget->deleteLater();
    }
    std::unique_ptr<WindowData> rec;
    {
        std::lock_guard<std::recursive_mutex> g(g_tableLock);
        auto it = g_windows.find(reinterpret_cast<uintptr_t>(hWnd));
        // The iterator needs no test: Find has just seen the handle, and both tables are changed
        // together.
        rec = std::move(it->second);
        g_windows.erase(it);
        g_windowIndex.erase(reinterpret_cast<uintptr_t>(hWnd));
        RemoveChild(rec->parent, hWnd);
    }
    for (auto& old : rec->retiredObjects)
        old->m_hWnd = nullptr;
    // The record is parked, not freed. The pWnd used below may be the object that the record owns,
    // and callers up the stack may still hold pointers to it.
    g_graveyard.push_back(std::move(rec));
    QueueCleanup();
    if (pWnd) {
        // The handle is cleared before PostNcDestroy because an override may delete the object
        // there. Nothing may touch pWnd after that call.
        pWnd->m_hWnd = nullptr;
        pWnd->PostNcDestroy();
    }
}

// Takes over the widget of a closed dialog and either keeps it for the next one or deletes it, so
// the caller must not use it afterwards. It is kept only if it is a hidden, parentless
// SurfaceWidget that no window maps to any more, and if there is a free place. Null is harmless.
void KeepOrDeleteDialogTop(QWidget* top)
{
    auto* s = dynamic_cast<SurfaceWidget*>(top);
    if (!s || SpareTops().Full() || s->parentWidget() || !s->isWindow() || s->isVisible() || g_widgetMap.count(s)) {
        delete top;
        return;
    }
    // Nothing posted for the closed dialog reaches the next: above all not the deletion its window's end asked for.
    QCoreApplication::removePostedEvents(s);
    if (QWindow* native = s->windowHandle())
        QCoreApplication::removePostedEvents(native);
    // Deleting a child edits the widget's own list, hence the copy. One child's end may take
    // another with it; its QPointer then reads null, and deleting null does nothing.
    std::vector<QPointer<QObject>> children(s->children().begin(), s->children().end());
    for (const QPointer<QObject>& c : children)
        delete c.data();
    // Whatever a dialog can change on its top-level widget has to be put back here, or it shows up
    // in the next dialog. The default palette and font take away the widget's own ones. The window
    // flags stay, so CreateWindowRecord finds them already right.
    s->SetHwnd(nullptr);
    s->setWindowTitle(QString());
    s->setWindowIcon(QIcon());
    s->setWindowState(Qt::WindowNoState);
    s->setPalette(QPalette());
    s->setFont(QFont());
    s->unsetCursor();
    s->setUpdatesEnabled(true);
    s->setEnabled(true);
    SpareTops().KeepTopLevel(s);
}

// Lets events of a widget inside a control find the control's window. DestroyWindowRecord removes
// these entries along with the window's own.
void RegisterInnerWidget(QObject* inner, HWND hWnd)
{
    g_widgetMap[inner] = hWnd;
}

void RaiseWindow(QWidget* top)
{
    // The off-screen platform of the tests has no stacking order to change.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        top->raise();
    top->activateWindow();
}

// The surface is the lasting image of the window. The program draws into it through WM_ERASEBKGND
// and WM_PAINT, and only then is the dirty part copied to the widget. A plain repaint skips the
// messages and copies.
void PaintSurfaceWindow(WindowData* wd, QWidget* widget, const QRect& dirty)
{
    const HWND hwnd = wd->hwnd;
    if (wd->surface.Width() != widget->width() || wd->surface.Height() != widget->height())
        wd->surface.Resize(widget->width(), widget->height());
    wd->inPaint = true;
    // Only an invalidated window is erased and painted again; a repaint that shows what a client DC drew keeps it.
    if (wd->pWnd && wd->needsPaint) {
        // Cleared before the handlers run, so that an InvalidateRect made by one of them is not
        // wiped out here.
        wd->needsPaint = false;
        HDC hdc = OpenSurfaceDC(&wd->surface);
        ::SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
        CloseSurfaceDC(hdc);
        if (Find(hwnd))
            ::SendMessage(hwnd, WM_PAINT, 0, 0);
    }
    // Either handler may have destroyed the window. The widget itself is still there, because its
    // deletion is put off, but there is no record left to paint from.
    wd = Find(hwnd);
    if (!wd)
        return;
    wd->inPaint = false;
    QPainter painter(widget);
    wd->surface.Paint(painter, dirty);
}

} // namespace platform::qt

using namespace platform::qt;

// ---- Message-map machinery
// ----------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root of the message maps. The entry with a null function ends the table and the null
    // base getter ends the walk in FindMessageEntry.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

// Walks from the object's own class towards the base, so a handler in a derived class wins over
// one further up; within a table the first match wins. Both ends of the ID range count: an entry
// for 100 to 105 matches 100, 103 and 105. Plain window messages are looked up with code 0 and ID
// 0.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            if (e->nMessage == nMessage && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

namespace {
int g_waitCursor = 0;
}
void CCmdTarget::BeginWaitCursor()
{
    ++g_waitCursor;
}
void CCmdTarget::EndWaitCursor()
{
    // An unmatched call leaves the count at zero rather than below it, so the next BeginWaitCursor
    // still raises it to one.
    if (g_waitCursor > 0)
        --g_waitCursor;
}

CWnd* platform::afx::WndFromHandle(HWND hWnd)
{
    return CWnd::FromHandle(hWnd);
}
CDC* platform::afx::DcFromHandle(HDC hDC)
{
    return CDC::FromHandle(hDC);
}

// Makes the message the current one for Default while its handler runs, then puts back the one
// before. Messages nest, as when a WM_SIZE handler sends WM_SETTEXT. Nothing reads pWnd after
// WindowProc, since a handler may have led to its deletion.
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    const CurrentMessage saved = t_current;
    t_current = CurrentMessage{hWnd, nMsg, wParam, lParam};
    LRESULT r = pWnd->WindowProc(nMsg, wParam, lParam);
    t_current = saved;
    return r;
}

// ---- CWnd
// ---------------------------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_CTLCOLOR()
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// Destroys the window if it still stands. If its destruction is already under way, the record only
// forgets this object, so DestroyWindowRecord finds null and skips PostNcDestroy. The derived part
// is gone by now and its overrides no longer run; a class that needs them must call DestroyWindow
// earlier.
CWnd::~CWnd()
{
    WindowData* wd = Find(m_hWnd);
    if (wd && wd->pWnd == this && !wd->destroying)
        DestroyWindowRecord(m_hWnd);
    else if (wd && wd->pWnd == this)
        wd->pWnd = nullptr;
    m_hWnd = nullptr;
}

// Gives the object attached to the window: the caller's own, or the default one made with the
// record. It is null for an unknown handle and for a window whose object was deleted while the
// window was being destroyed.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    WindowData* wd = Find(hWnd);
    return wd ? wd->pWnd : nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void*)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID)
{
    // One object stands for one window at a time; a second creation needs the first window
    // destroyed or detached.
    if (m_hWnd)
        return FALSE;
    CREATESTRUCT cs{nullptr,
                    AfxGetInstanceHandle(),
                    nullptr,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    (int)(rect.bottom - rect.top),
                    (int)(rect.right - rect.left),
                    (int)rect.top,
                    (int)rect.left,
                    (LONG)dwStyle,
                    lpszWindowName,
                    lpszClassName,
                    dwExStyle};
    // An override may change cs or refuse the window. Class, name, style and place are read back
    // from cs below, so such changes take effect.
    if (!PreCreateWindow(cs))
        return FALSE;
    CreateParams p;
    // The class may be given as a small number in place of a string pointer. That cannot be read
    // as text, so it counts as no name and gives a custom window.
    p.className = (cs.lpszClass && !IS_INTRESOURCE(cs.lpszClass)) ? CString(cs.lpszClass) : CString();
    p.kind = KindFromClassName(p.className);
    p.text = cs.lpszName ? CString(cs.lpszName) : CString();
    p.style = (DWORD)cs.style;
    p.exStyle = cs.dwExStyle;
    p.rect = RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    const bool child = (dwStyle & WS_CHILD) != 0;
    if (child && !pParentWnd)
        return FALSE;
    // A child hangs on the given window as its parent and carries the ID. Any other window takes
    // it as its owner instead: it is placed on the screen, has ID 0 and is destroyed together with
    // the owner.
    p.parent = child ? pParentWnd->m_hWnd : nullptr;
    p.owner = child ? nullptr : (pParentWnd ? pParentWnd->m_hWnd : nullptr);
    p.id = child ? (int)nID : 0;
    p.pWnd = this;
    // A child starts with its parent's font, which lets CreateWindowRecord leave the widget to
    // inherit it.
    if (pParentWnd && child)
        p.hFont = reinterpret_cast<HFONT>(pParentWnd->SendMessage(WM_GETFONT));
    return CreateWindowRecord(p) != nullptr;
}

BOOL CWnd::DestroyWindow()
{
    if (!Find(m_hWnd))
        return FALSE;
    DestroyWindowRecord(m_hWnd);
    return TRUE;
}

// Puts this object in the place of the one attached to an existing window. It fails if the window
// is unknown or this object already has one. The displaced object loses its handle, and no
// WM_CREATE is sent, so PreSubclassWindow is where a class sets itself up.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
    WindowData* wd = Find(hWnd);
    if (!wd || m_hWnd)
        return FALSE;
    if (wd->pWnd && wd->pWnd != this) {
        wd->pWnd->m_hWnd = nullptr;
        // A default object is put aside instead of deleted: someone may still hold a pointer to
        // it, and UnsubclassWindow can bring it back. An object the caller owns is merely
        // detached.
        if (wd->ownObject && wd->ownObject.get() == wd->pWnd)
            wd->retiredObjects.push_back(std::move(wd->ownObject));
    }
    wd->pWnd = this;
    m_hWnd = hWnd;
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    CWnd* item = pParent ? pParent->GetDlgItem((int)nID) : nullptr;
    return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

// Detaches this object but leaves the window alive. The default object put aside last returns to
// service, or a new one is made, so the window is not left without an object. Returns null if
// there was no window.
HWND CWnd::UnsubclassWindow()
{
    HWND h = m_hWnd;
    WindowData* wd = Find(h);
    if (!wd)
        return nullptr;
    m_hWnd = nullptr;
    if (!wd->retiredObjects.empty()) {
        wd->ownObject = std::move(wd->retiredObjects.back());
        wd->retiredObjects.pop_back();
        wd->pWnd = wd->ownObject.get();
    } else {
        wd->ownObject = MakeDefaultObject(wd->kind);
        wd->pWnd = wd->ownObject.get();
    }
    wd->pWnd->m_hWnd = h;
    return h;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    // The copy of the list survives what the handlers do. A child destroyed by its message gives
    // null from FromHandle, and its branch is skipped.
    for (HWND child : ChildrenOf(m_hWnd)) {
        ::SendMessage(child, message, wParam, lParam);
        if (bDeep)
            if (CWnd* c = FromHandle(child))
                c->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

// Repeats the message as it arrived, taken from t_current. A handler that changed its own
// arguments does not change what the default handling sees, and the call makes sense only while a
// message is being handled on this thread.
LRESULT CWnd::Default()
{
    return DefWindowProc(t_current.msg, t_current.wParam, t_current.lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Commands and notifications go by code and control ID through OnCommand and OnNotify; other
// messages are looked up by number alone. FALSE makes WindowProc go on to DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        if (!lParam)
            return FALSE;
        LRESULT r = 0;
        if (OnNotify(wParam, lParam, &r)) {
            *pResult = r;
            return TRUE;
        }
        return FALSE;
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, 0, 0);
    if (!e)
        return FALSE;
    LRESULT r = 0;
    // A map entry may still decline the message. The result goes to a local first, so the caller's
    // value changes only when the message was handled.
    if (!e->pfn(this, message, wParam, lParam, &r))
        return FALSE;
    *pResult = r;
    return TRUE;
}

// Offers a message sent to the parent back to the control it came from. The result pointer may be
// null, which suits WM_COMMAND. With no such control the answer is FALSE and the parent handles
// the message itself.
BOOL CWnd::ReflectChildNotify(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    CWnd* child = FromHandle(hWndChild);
    if (!child)
        return FALSE;
    LRESULT dummy = 0;
    return child->OnChildNotify(message, wParam, lParam, pResult ? pResult : &dummy);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    UINT code = 0;
    UINT msgArg = message;
    // Adding WM_REFLECT_BASE keeps reflected messages apart from the window's own, so a control's
    // handler for its own WM_NOTIFY, say, is not found here.
    UINT key = WM_REFLECT_BASE + message;
    if (message == WM_COMMAND) {
        code = HIWORD(wParam);
    } else if (message == WM_NOTIFY) {
        code = reinterpret_cast<NMHDR*>(lParam)->code;
    } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // The seven colour messages share one reflected entry, and the handler is told the kind by
        // number. WM_CTLCOLORMSGBOX gives 0 and WM_CTLCOLORSTATIC, six further on, gives 6.
        key = WM_REFLECT_BASE + WM_CTLCOLORSTATIC;
        msgArg = message - WM_CTLCOLORMSGBOX; // the CTLCOLOR_ kind
    } else if (message == WM_DRAWITEM) {
        // An owner-drawn control draws itself through DrawItem. The TRUE that follows keeps the
        // parent's OnDrawItem from going on to its default.
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(key, code, 0);
    if (!e)
        return FALSE;
    return e->pfn(this, msgArg, wParam, lParam, pResult);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    const HWND hCtl = reinterpret_cast<HWND>(lParam);
    // The control has the first say. If its reflected handler takes the command, the parent's map
    // is not asked. A command with no control behind it has lParam 0 and goes straight to the map.
    if (hCtl && ReflectChildNotify(hCtl, WM_COMMAND, wParam, lParam, nullptr))
        return TRUE;
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, nCode, nID);
    if (!e)
        return FALSE;
    LRESULT r = 0;
    return e->pfn(this, WM_COMMAND, wParam, lParam, &r);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    // The same order as in OnCommand. hdr is not tested because OnWndMsg has already turned away a
    // null lParam.
    if (ReflectChildNotify(hdr->hwndFrom, WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_NOTIFY, hdr->code, (UINT)hdr->idFrom);
    if (!e)
        return FALSE;
    return e->pfn(this, WM_NOTIFY, wParam, lParam, pResult);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

namespace platform::qt {
// Set when a mouse or key message comes down to DefWindowProc and the control does not handle it
// itself, as the sign that the Qt widget should get the event. A handler that does not call
// Default leaves it unset and so keeps the event from Qt.
thread_local bool t_passToNative = false;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowData* wd = Find(m_hWnd);
    if (!wd)
        return 0;
    switch (message) {
    case WM_SETTEXT:
        // A null pointer sets the empty text.
        SetText(wd, lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString());
        return TRUE;
    case WM_GETTEXT: {
        return CopyTextTo(GetText(wd), reinterpret_cast<LPTSTR>(lParam), (int)wParam);
    }
    case WM_GETTEXTLENGTH:
        return GetText(wd).GetLength();
    case WM_SETFONT: {
        const QFont before = wd->font;
        wd->hFont = reinterpret_cast<HFONT>(wParam);
        wd->font = FontOf(wd->hFont);
        if (wd->widget) {
            // This must come before setFont: Qt passes a new font straight down to the children
            // that inherit, and by then their old one would be lost.
            if (wd->font != before)
                KeepChildFonts(wd->widget);
            wd->widget->setFont(wd->font);
            if (LOWORD(lParam))
                wd->widget->update();
        }
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(wd->hFont);
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_ERASEBKGND: {
        CDC* pDC = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        if (!pDC)
            return 0;
        COLORREF bk = GetSysColor(COLOR_WINDOW);
        // Dialogs, statics and buttons are erased with the face colour, other kinds with the
        // window colour.
        if (wd->kind == Kind::Dialog || wd->kind == Kind::Static || wd->kind == Kind::Button) {
            bk = GetSysColor(COLOR_BTNFACE);
            // A dialog's colour may come from its own WM_CTLCOLORDLG handler.
            HBRUSH hbr = reinterpret_cast<HBRUSH>(
                ::SendMessage(m_hWnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(m_hWnd)));
            COLORREF c;
            // A brush from which no colour can be read leaves the default in place.
            if (hbr && BrushColorOf(hbr, &c))
                bk = c;
        }
        CRect rc(0, 0, wd->surface.Width(), wd->surface.Height());
        pDC->FillSolidRect(&rc, bk);
        return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        // As the handheld's default: edits and lists on the window colour, everything else on the dialog's face,
        // with the window text colour.
        const int index = (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) ? COLOR_WINDOW : COLOR_BTNFACE;
        // The colours set on the DC and the brush returned use the same index, so the background
        // behind the text matches the fill around it.
        if (CDC* pDC = CDC::FromHandle(reinterpret_cast<HDC>(wParam))) {
            pDC->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
            pDC->SetBkColor(GetSysColor(index));
        }
        return reinterpret_cast<LRESULT>(GetSysColorBrush(index));
    }
    case WM_SETCURSOR:
        // The parent may choose for its children; else the window's own shape.
        if (wd->parent && ::SendMessage(wd->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // A child asks its parent first and the parent asks its own, so the question climbs to the
        // top window. On the way wParam still names the window under the pointer, and this test
        // keeps the parents from changing their own cursor.
        if (LOWORD(lParam) == HTCLIENT && wd->widget && reinterpret_cast<HWND>(wParam) == m_hWnd) {
            // An edit's own shape is the text beam (an arrow while read-only), as Qt gives a line edit.
            if (auto* le = qobject_cast<QLineEdit*>(wd->widget.data()))
                le->setCursor(le->isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor);
            else
                wd->widget->unsetCursor();
        }
        return FALSE;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: {
        // A control that handles input itself (the list control) does it here; the others get the Qt event.
        bool handled = false;
        LRESULT r = ControlDefProc(wd, message, wParam, lParam, &handled);
        if (handled)
            return r;
        t_passToNative = true;
        return 0;
    }
    default:
        break;
    }
    // What is left goes to the control's own handling; a message it does not know gives 0.
    bool handled = false;
    LRESULT r = ControlDefProc(wd, message, wParam, lParam, &handled);
    return handled ? r : 0;
}

// Default handlers: the window's default handling.
int CWnd::OnCreate(LPCREATESTRUCT)
{
    return (int)Default();
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnNcDestroy()
{
    Default();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnPaint()
{
    Default();
}
void CWnd::OnCancelMode()
{
    Default();
}
void CWnd::OnMouseLeave()
{
    Default();
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}
void CWnd::OnEnable(BOOL)
{
    Default();
}
void CWnd::OnSettingChange(UINT, LPCTSTR)
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return (BOOL)Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
UINT CWnd::OnGetDlgCode()
{
    return (UINT)Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return (BOOL)Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    // The control may answer for itself (ON_WM_CTLCOLOR_REFLECT).
    LRESULT r = 0;
    // A window that asks itself for its colour, as WM_ERASEBKGND does with WM_CTLCOLORDLG, must
    // not be treated as its own child. The raw message is taken from t_current because the
    // arguments here are already converted.
    if (pWnd && pWnd != this && ReflectChildNotify(pWnd->m_hWnd, t_current.msg, t_current.wParam, t_current.lParam, &r))
        return reinterpret_cast<HBRUSH>(r);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    LRESULT r = 0;
    if (lpDrawItemStruct &&
        ReflectChildNotify(lpDrawItemStruct->hwndItem, WM_DRAWITEM, t_current.wParam, t_current.lParam, &r))
        return;
    Default();
}

// ---- Identity and family
// ---------------------------------------------------------------------------------------------

int CWnd::GetDlgCtrlID() const
{
    WindowData* wd = Find(m_hWnd);
    return wd ? wd->id : 0;
}

int CWnd::SetDlgCtrlID(int nID)
{
    WindowData* wd = Find(m_hWnd);
    if (!wd)
        return 0;
    int old = wd->id;
    wd->id = nID;
    return old;
}

// Looks at direct children only. When two share an ID the one created first is returned, and a
// child being destroyed is passed over. The live list can be used without a copy, since nothing in
// the loop adds or removes a window.
CWnd* CWnd::GetDlgItem(int nID) const
{
    if (const std::vector<HWND>* children = ChildListOf(m_hWnd))
        for (HWND child : *children) {
            WindowData* wd = Find(child);
            if (wd && !wd->destroying && wd->id == nID)
                return wd->pWnd;
        }
    return nullptr;
}

void CWnd::GetDlgItem(int nID, HWND* phWnd) const
{
    CWnd* p = GetDlgItem(nID);
    if (phWnd)
        *phWnd = p ? p->m_hWnd : nullptr;
}

CWnd* CWnd::GetParent() const
{
    WindowData* wd = Find(m_hWnd);
    if (!wd)
        return nullptr;
    // A top-level window has no parent and gives its owner instead. GetOwner tries the two the
    // other way round.
    return FromHandle(wd->parent ? wd->parent : wd->owner);
}

CWnd* CWnd::GetOwner() const
{
    WindowData* wd = Find(m_hWnd);
    if (!wd)
        return nullptr;
    return FromHandle(wd->owner ? wd->owner : wd->parent);
}

void CWnd::SetOwner(CWnd* pOwnerWnd)
{
    if (WindowData* wd = Find(m_hWnd))
        wd->owner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr;
}

CWnd* CWnd::GetTopLevelParent() const
{
    WindowData* wd = Find(m_hWnd);
    // Climbs by parents only, so an owned popup is its own top-level window and not its owner's.
    while (wd && wd->parent)
        wd = Find(wd->parent);
    return wd ? wd->pWnd : nullptr;
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    WindowData* wd = Find(m_hWnd);
    if (!wd)
        return nullptr;
    if (nCmd == GW_CHILD) {
        auto c = ChildrenOf(m_hWnd);
        return c.empty() ? nullptr : FromHandle(c.front());
    }
    if (nCmd == GW_OWNER)
        return FromHandle(wd->owner);
    // Siblings come in creation order, not in stacking order. A top-level window has no parent
    // list, so the sibling queries give null for it.
    auto sib = ChildrenOf(wd->parent);
    if (sib.empty())
        return nullptr;
    auto it = std::find(sib.begin(), sib.end(), m_hWnd);
    switch (nCmd) {
    case GW_HWNDFIRST:
        return FromHandle(sib.front());
    case GW_HWNDLAST:
        return FromHandle(sib.back());
    case GW_HWNDNEXT:
        return (it != sib.end() && it + 1 != sib.end()) ? FromHandle(*(it + 1)) : nullptr;
    case GW_HWNDPREV:
        return (it != sib.end() && it != sib.begin()) ? FromHandle(*(it - 1)) : nullptr;
    default:
        return nullptr;
    }
}

// Steps through the children that have WS_TABSTOP and are shown and enabled, wrapping at both
// ends. With stops A, B and C, the one after C is A and the one before A is C. If the given
// control is null or not a stop, the search gives the first stop, or the last when going back.
CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    std::vector<HWND> stops;
    for (HWND c : ChildrenOf(m_hWnd)) {
        WindowData* wd = Find(c);
        // Visibility is measured against the parent, so the order can be worked out before the
        // dialog itself is shown.
        if (wd && (wd->style & WS_TABSTOP) && wd->widget && wd->widget->isVisibleTo(wd->widget->parentWidget()) &&
            wd->widget->isEnabled())
            stops.push_back(c);
    }
    if (stops.empty())
        return nullptr;
    auto it = pWndCtl ? std::find(stops.begin(), stops.end(), pWndCtl->m_hWnd) : stops.end();
    if (it == stops.end())
        return FromHandle(bPrevious ? stops.back() : stops.front());
    if (bPrevious)
        return FromHandle(it == stops.begin() ? stops.back() : *(it - 1));
    return FromHandle(it + 1 == stops.end() ? stops.front() : *(it + 1));
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    auto all = ChildrenOf(m_hWnd);
    if (all.empty())
        return nullptr;
    auto it = pWndCtl ? std::find(all.begin(), all.end(), pWndCtl->m_hWnd) : all.begin();
    if (it == all.end())
        return nullptr;
    // The group runs from a WS_GROUP control to the one before the next WS_GROUP control.
    auto start = it;
    // The first child also starts a group when it has no WS_GROUP. For A (group), B, C, D (group),
    // starting at C gives start A and end D, so the next after C is A and the one before A is C.
    while (start != all.begin() && !(Find(*start)->style & WS_GROUP))
        --start;
    auto end = it + 1;
    while (end != all.end() && !(Find(*end)->style & WS_GROUP))
        ++end;
    if (bPrevious)
        return FromHandle(it == start ? *(end - 1) : *(it - 1));
    return FromHandle(it + 1 == end ? *start : *(it + 1));
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    WindowData* wd = Find(m_hWnd);
    WindowData* np = pWndNewParent ? Find(pWndNewParent->m_hWnd) : nullptr;
    if (!wd)
        return nullptr;
    CWnd* old = FromHandle(wd->parent);
    if (np && wd->widget) {
        // Qt hides a widget when it gets a new parent, so visibility and place are read first and
        // set again afterwards.
        const bool vis = wd->widget->isVisibleTo(wd->widget->parentWidget());
        const QRect g = wd->widget->geometry();
        // A font so far inherited is made the widget's own, or the new parent's font would flow
        // into it.
        if (wd->hFont && !wd->widget->testAttribute(Qt::WA_SetFont))
            wd->widget->setFont(wd->font);
        wd->widget->setParent(np->widget);
        wd->widget->setGeometry(g);
        wd->widget->setVisible(vis);
        {
            std::lock_guard<std::recursive_mutex> g(g_tableLock);
            RemoveChild(wd->parent, m_hWnd);
            wd->parent = np->hwnd;
            AddChild(wd->parent, m_hWnd); // among its new siblings by handle, as it would be in the table
        }
    }
    return old;
}

// True at any depth below this window. A window is not its own child.
BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    WindowData* wd = pWnd ? Find(pWnd->m_hWnd) : nullptr;
    while (wd && wd->parent) {
        if (wd->parent == m_hWnd)
            return TRUE;
        wd = Find(wd->parent);
    }
    return FALSE;
}

BOOL CWnd::IsWindowVisible() const
{
    WindowData* wd = Find(m_hWnd);
    // Unlike the WS_VISIBLE bit from GetStyle, this is true only when the windows around it are
    // shown too.
    return wd && wd->widget && wd->widget->isVisible();
}

BOOL CWnd::IsWindowEnabled() const
{
    WindowData* wd = Find(m_hWnd);
    return wd && wd->widget && wd->widget->isEnabled();
}

// ---- Styles
// ------------------------------------------------------------------------------------------------------------

DWORD CWnd::GetStyle() const
{
    WindowData* wd = Find(m_hWnd);
    if (!wd)
        return 0;
    // The two state bits are read from the widget, which has the current state, and not from the
    // stored style. A child of a dialog not yet shown counts as visible if it will appear with the
    // dialog.
    DWORD s = wd->style & ~(WS_VISIBLE | WS_DISABLED);
    if (wd->widget) {
        if (wd->widget->isVisibleTo(wd->widget->parentWidget()) || (!wd->parent && wd->widget->isVisible()))
            s |= WS_VISIBLE;
        if (!wd->widget->isEnabled())
            s |= WS_DISABLED;
    }
    return s;
}

DWORD CWnd::GetExStyle() const
{
    WindowData* wd = Find(m_hWnd);
    return wd ? wd->exStyle : 0;
}

// Bits are removed before others are added, so a bit named in both ends up set: style 0x5,
// removing 0x1 and adding 0x3, gives 0x7. Returns FALSE when nothing changed.
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    WindowData* wd = Find(m_hWnd);
    if (!wd)
        return FALSE;
    const DWORD old = wd->style;
    wd->style = (wd->style & ~dwRemove) | dwAdd;
    if (wd->style == old)
        return FALSE;
    // Changes of visibility and of the enabled state go through the methods for them, so the
    // window also gets the messages that belong to them.
    if ((old ^ wd->style) & WS_VISIBLE)
        ShowWindow((wd->style & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    if ((old ^ wd->style) & WS_DISABLED)
        EnableWindow(!(wd->style & WS_DISABLED));
    ApplyStyle(wd);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
    WindowData* wd = Find(m_hWnd);
    if (!wd)
        return FALSE;
    const DWORD old = wd->exStyle;
    wd->exStyle = (wd->exStyle & ~dwRemove) | dwAdd;
    ApplyStyle(wd);
    return old != wd->exStyle;
}

LONG CWnd::GetWindowLong(int nIndex) const
{
    switch (nIndex) {
    case GWL_STYLE:
        return (LONG)GetStyle();
    case GWL_EXSTYLE:
        return (LONG)GetExStyle();
    case GWL_ID:
        return GetDlgCtrlID();
    default:
        return 0;
    }
}

LONG CWnd::SetWindowLong(int nIndex, LONG dwNewLong)
{
    const LONG old = GetWindowLong(nIndex);
    switch (nIndex) {
    case GWL_STYLE:
        // Removing all bits first makes the new value replace the old style as a whole.
        ModifyStyle(0xFFFFFFFFu, (DWORD)dwNewLong);
        break;
    case GWL_EXSTYLE:
        ModifyStyleEx(0xFFFFFFFFu, (DWORD)dwNewLong);
        break;
    case GWL_ID:
        SetDlgCtrlID(dwNewLong);
        break;
    default:
        return 0;
    }
    return old;
}

// ---- Text
// --------------------------------------------------------------------------------------------------------------

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString));
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    return (int)SendMessage(WM_GETTEXT, (WPARAM)nMaxCount, reinterpret_cast<LPARAM>(lpszStringBuf));
}

void CWnd::GetWindowText(CString& rString) const
{
    const int n = GetWindowTextLength();
    std::wstring buf((size_t)n + 1, L'\0');
    // The buffer has one place more than the text for the terminator: a text of 5 characters gets
    // 6 places and a limit of 6. The returned count sets the length of the result.
    const int got = GetWindowText(buf.data(), n + 1);
    rString = CString(buf.c_str(), got);
}

int CWnd::GetWindowTextLength() const
{
    return (int)SendMessage(WM_GETTEXTLENGTH);
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    if (CWnd* p = GetDlgItem(nID))
        p->SetWindowText(lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    rString.Empty();
    if (CWnd* p = GetDlgItem(nID))
        p->GetWindowText(rString);
    return rString.GetLength();
}

int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
{
    CWnd* p = GetDlgItem(nID);
    if (!p) {
        // A missing control gives an empty string, so the caller's buffer is terminated in this
        // case too.
        if (lpStr && nMaxCount > 0)
            lpStr[0] = 0;
        return 0;
    }
    return p->GetWindowText(lpStr, nMaxCount);
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    CString s;
    if (bSigned)
        s.Format(L"%d", (int)nValue);
    else
        s.Format(L"%u", nValue);
    SetDlgItemText(nID, s);
}

// The whole text, apart from blanks around it, must be a number: "12" gives 12, while "12a" and an
// empty text give 0. Only lpTrans tells such a failure from a real 0. A signed -5 comes back as
// 4294967295 - 4, which the caller casts to int.
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    CString s;
    GetDlgItemText(nID, s);
    s.Trim();
    if (lpTrans)
        *lpTrans = FALSE;
    if (s.IsEmpty())
        return 0;
    wchar_t* end = nullptr;
    long long v;
    if (bSigned)
        v = wcstol_c(s, &end, 10);
    else {
        // Refused here because the unsigned conversion would accept a minus sign and wrap the
        // value round.
        if (s[0] == L'-')
            return 0;
        v = (long long)wcstoul_c(s, &end, 10);
    }
    if (!end || *end != 0)
        return 0;
    if (lpTrans)
        *lpTrans = TRUE;
    return (UINT)v;
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    if (CWnd* p = GetDlgItem(nIDButton))
        p->SendMessage(BM_SETCHECK, nCheck);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    CWnd* p = GetDlgItem(nIDButton);
    return p ? (UINT)p->SendMessage(BM_GETCHECK) : 0;
}

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    // Both ends belong to the range and IDs without a control are passed over. An nIDCheckButton
    // outside the range clears all the buttons.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        CheckDlgButton(id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            return id;
    return 0;
}

// ---- State and place
// ---------------------------------------------------------------------------------------------------

BOOL CWnd::ShowWindow(int nCmdShow)
{
    WindowData* wd = Find(m_hWnd);
    if (!wd || !wd->widget)
        return FALSE;
    QWidget* w = wd->widget;
    // A child's state is measured against its parent, so it can be switched while the dialog
    // itself is hidden. The return value is this earlier state, not success.
    const bool wasVisible = wd->parent ? w->isVisibleTo(w->parentWidget()) : w->isVisible();
    const bool show = nCmdShow != SW_HIDE;
    if (show != wasVisible) {
        const HWND h = m_hWnd;
        SendMessage(WM_SHOWWINDOW, show, 0);
        // The WM_SHOWWINDOW handler may have destroyed the window, so the record is looked up
        // again by the handle saved before.
        wd = Find(h);
        if (!wd || !wd->widget)
            return wasVisible;
        if (show)
            wd->needsPaint = true;
        SuppressQtFocus(true);
        wd->widget->setVisible(show);
        SuppressQtFocus(false);
        // Only top-level windows come to the front, and not for the two commands that show without
        // activating.
        if (show && !wd->parent && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE)
            RaiseWindow(wd->widget);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    WindowData* wd = Find(m_hWnd);
    if (!wd || !wd->widget)
        return FALSE;
    const bool wasDisabled = !wd->widget->isEnabled();
    // The window is already as asked: enabling an enabled one compares false with false. No
    // WM_ENABLE is sent then.
    if (wasDisabled == !bEnable)
        return wasDisabled;
    SuppressQtFocus(true);
    wd->widget->setEnabled(bEnable != FALSE);
    SuppressQtFocus(false);
    if (bEnable)
        wd->style &= ~WS_DISABLED;
    else
        wd->style |= WS_DISABLED;
    // Sent after the widget and the style have changed, so the handler sees the new state.
    SendMessage(WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    (void)bRepaint;
    SetWindowPos(nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (lpRect)
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    WindowData* wd = Find(m_hWnd);
    if (!wd || !wd->widget)
        return FALSE;
    QWidget* w = wd->widget;
    QRect g = w->geometry();
    if (!(nFlags & SWP_NOMOVE))
        g.moveTo(x, y);
    // Worked out against the old geometry, before it is replaced. A call that keeps the size sends
    // no WM_SIZE and does not mark the window for painting.
    const bool resize = !(nFlags & SWP_NOSIZE) && (cx != g.width() || cy != g.height());
    if (!(nFlags & SWP_NOSIZE))
        g.setSize(QSize(std::max(0, cx), std::max(0, cy)));
    w->setGeometry(g);
    if (!(nFlags & SWP_NOZORDER)) {
        // HWND_TOP is itself null, so a null window also means the top; to leave the order alone a
        // caller must pass SWP_NOZORDER.
        if (pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_TOP) || pWndInsertAfter == nullptr)
            w->raise();
        else if (pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_BOTTOM))
            w->lower();
    }
    if (nFlags & SWP_SHOWWINDOW)
        ShowWindow(SW_SHOWNA);
    if (nFlags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    if (resize) {
        wd->needsPaint = true;
        // The surface gets its new size before WM_SIZE, so a handler that draws at once has the
        // full area.
        wd->surface.Resize(g.width(), g.height());
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(g.width(), g.height()));
    }
    return TRUE;
}

namespace {
QPoint ScreenOrigin(WindowData* wd)
{
    // Top-level windows sit at their own position on the handheld's screen; children add their parents' offsets.
    QPoint p(0, 0);
    // A dialog at (20, 30) with a child at (5, 8) gives (25, 38) for the child.
    while (wd) {
        if (!wd->widget)
            break;
        p += wd->widget->geometry().topLeft();
        wd = wd->parent ? Find(wd->parent) : nullptr;
    }
    return p;
}
} // namespace

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    WindowData* wd = Find(m_hWnd);
    if (!lpRect)
        return;
    if (!wd || !wd->widget) {
        *lpRect = RECT{0, 0, 0, 0};
        return;
    }
    // Right and bottom lie one past the last pixel. The size is that of the widget without a
    // frame, so it equals the one from GetClientRect.
    QPoint o = ScreenOrigin(wd);
    *lpRect = RECT{o.x(), o.y(), o.x() + wd->widget->width(), o.y() + wd->widget->height()};
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    WindowData* wd = Find(m_hWnd);
    if (!lpRect)
        return;
    if (!wd || !wd->widget)
        *lpRect = RECT{0, 0, 0, 0};
    else
        *lpRect = RECT{0, 0, wd->widget->width(), wd->widget->height()};
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    WindowData* wd = Find(m_hWnd);
    if (!lpPoint || !wd)
        return;
    QPoint o = ScreenOrigin(wd);
    lpPoint->x += o.x();
    lpPoint->y += o.y();
}

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    POINT a{lpRect->left, lpRect->top}, b{lpRect->right, lpRect->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *lpRect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    WindowData* wd = Find(m_hWnd);
    if (!lpPoint || !wd)
        return;
    QPoint o = ScreenOrigin(wd);
    lpPoint->x -= o.x();
    lpPoint->y -= o.y();
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    POINT a{lpRect->left, lpRect->top}, b{lpRect->right, lpRect->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *lpRect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const
{
    if (!lpRect)
        return;
    // Goes by way of the screen. From a window at (25, 38) to one at (20, 30), the point (1, 1)
    // becomes (26, 39) and then (6, 9). Without a target the result stays in screen coordinates.
    ClientToScreen(lpRect);
    if (pwndTo)
        pwndTo->ScreenToClient(lpRect);
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
{
    for (UINT i = 0; lpPoint && i < nCount; ++i) {
        ClientToScreen(&lpPoint[i]);
        if (pwndTo)
            pwndTo->ScreenToClient(&lpPoint[i]);
    }
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    WindowData* wd = Find(m_hWnd);
    if (!wd || !wd->widget)
        return;
    RECT area;
    // A child is centred in its parent's client area, whose corner is (0, 0), because its position
    // counts from there. Other windows use screen coordinates throughout.
    if (wd->parent) {
        CWnd* p = GetParent();
        p->GetClientRect(&area);
    } else if (pAlternateOwner && pAlternateOwner->m_hWnd) {
        pAlternateOwner->GetWindowRect(&area);
    } else {
        area = platform::GetWorkArea();
    }
    const int w = wd->widget->width(), h = wd->widget->height();
    // An area from 20 to 260 and a width of 100 give 20 + (240 - 100) / 2 = 90.
    const int x = area.left + ((area.right - area.left) - w) / 2;
    const int y = area.top + ((area.bottom - area.top) - h) / 2;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::BringWindowToTop()
{
    WindowData* wd = Find(m_hWnd);
    if (!wd || !wd->widget)
        return FALSE;
    if (wd->parent)
        wd->widget->raise();
    else
        RaiseWindow(wd->widget);
    return TRUE;
}

BOOL CWnd::SetForegroundWindow()
{
    WindowData* wd = Find(m_hWnd);
    if (!wd || !wd->widget)
        return FALSE;
    // For a child this is the top-level widget around it, since only that can be raised among the
    // other windows.
    RaiseWindow(wd->widget->window());
    return TRUE;
}

CWnd* CWnd::SetActiveWindow()
{
    CWnd* old = GetActiveWindow();
    SetForegroundWindow();
    return old;
}

CWnd* CWnd::GetActiveWindow()
{
    // While a modal window runs, the innermost one is the answer, whatever Qt thinks is active.
    // Next comes Qt's active window if it is one of ours, and last the application's main window.
    if (!ModalStack().empty())
        return FromHandle(ModalStack().back());
    QWidget* w = QApplication::activeWindow();
    WindowData* wd = w ? FindByWidget(w) : nullptr;
    if (wd)
        return wd->pWnd;
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

CWnd* CWnd::GetDesktopWindow()
{
    return nullptr;
}

CWnd* CWnd::FindWindow(LPCTSTR, LPCTSTR lpszWindowName)
{
    for (HWND h : AllWindows()) {
        WindowData* wd = Find(h);
        if (!wd || wd->parent || wd->destroying || !wd->widget)
            continue;
        // The class name is not looked at, and the title must match exactly. A null title takes
        // the first top-level window in creation order.
        if (!lpszWindowName || FromQString(wd->widget->windowTitle()) == lpszWindowName)
            return wd->pWnd;
    }
    return nullptr;
}

CWnd* CWnd::SetFocus()
{
    return FromHandle(SetFocusTo(m_hWnd));
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(FocusWindow());
}

// ---- Painting
// ------------------------------------------------------------------------------------------------------------

void CWnd::Invalidate(BOOL)
{
    InvalidateRect(nullptr, TRUE);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL)
{
    WindowData* wd = Find(m_hWnd);
    if (!wd || !wd->widget)
        return;
    // The mark covers the whole window: the rectangle limits what Qt repaints, not what the
    // program is asked to draw. It is set even while redraw is off, so the change is not
    // forgotten.
    wd->needsPaint = true;
    if (!wd->redraw)
        return;
    if (lpRect)
        wd->widget->update(
            QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top));
    else
        wd->widget->update();
}

void CWnd::UpdateWindow()
{
    WindowData* wd = Find(m_hWnd);
    if (!wd || !wd->widget || !wd->redraw)
        return;
    if (wd->widget->isVisible()) {
        wd->widget->repaint();
        return;
    }
    // A window not on the screen (a dialog not shown yet, a page behind another) still paints what is invalid into
    // its backing image at once, so owner-drawn controls have drawn their state when this returns.
    if (!wd->needsPaint || wd->widget->width() <= 0 || wd->widget->height() <= 0)
        return;
    const HWND h = m_hWnd;
    QPixmap scratch(wd->widget->size());
    // Rendering runs the widget's paint code although it is hidden. The pixmap is thrown away;
    // what counts is the drawing done on the way.
    wd->widget->render(&scratch);
    if ((wd = Find(h)) != nullptr)
        wd->needsPaint = false;
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, void*, UINT flags)
{
    // Invalidating comes first, so that a call with both flags paints the newly invalid area at
    // once.
    if (flags & (RDW_INVALIDATE | RDW_ERASE | RDW_FRAME))
        InvalidateRect(lpRectUpdate, TRUE);
    if (flags & RDW_UPDATENOW)
        UpdateWindow();
    return Find(m_hWnd) != nullptr;
}

void CWnd::SetRedraw(BOOL bRedraw)
{
    WindowData* wd = Find(m_hWnd);
    if (!wd || !wd->widget)
        return;
    wd->redraw = bRedraw != FALSE;
    // Turning updates on again makes Qt schedule a repaint of the widget, so what was invalidated
    // in the meantime gets painted then.
    wd->widget->setUpdatesEnabled(wd->redraw);
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? (HFONT)*pFont : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    HFONT h = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    return h ? CFont::FromHandle(h) : nullptr;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    WindowData* wd = Find(m_hWnd);
    if (!wd)
        return nullptr;
    HICON& slot = bBigIcon ? wd->iconBig : wd->iconSmall;
    // The icon set before goes back to the caller. Both sizes are stored apart, but each of them,
    // when set on a top-level window, becomes the picture the widget shows.
    HICON old = slot;
    slot = hIcon;
    if (wd->widget && !wd->parent && hIcon)
        wd->widget->setWindowIcon(QIcon(QPixmap::fromImage(IconImage(hIcon))));
    return old;
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    WindowData* wd = Find(m_hWnd);
    return wd ? (bBigIcon ? wd->iconBig : wd->iconSmall) : nullptr;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL)
{
    WindowData* wd = Find(m_hWnd);
    if (!wd || nBar < 0 || nBar > 1)
        return 0;
    int old = wd->scrollPos[nBar];
    // std::clamp needs an upper bound no lower than the lower one. A range from 10 to 0 is
    // therefore taken as 10 to 10, and the position becomes 10.
    wd->scrollPos[nBar] = std::clamp(nPos, wd->scrollMin[nBar], std::max(wd->scrollMin[nBar], wd->scrollMax[nBar]));
    return old;
}

int CWnd::GetScrollPos(int nBar) const
{
    WindowData* wd = Find(m_hWnd);
    return (wd && nBar >= 0 && nBar <= 1) ? wd->scrollPos[nBar] : 0;
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL)
{
    WindowData* wd = Find(m_hWnd);
    if (!wd || nBar < 0 || nBar > 1)
        return;
    wd->scrollMin[nBar] = nMinPos;
    wd->scrollMax[nBar] = nMaxPos;
}

void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const
{
    WindowData* wd = Find(m_hWnd);
    // For an unknown window or bar both values are 0. Either pointer may be null if the caller
    // wants only the other value.
    const bool ok = wd && nBar >= 0 && nBar <= 1;
    if (lpMinPos)
        *lpMinPos = ok ? wd->scrollMin[nBar] : 0;
    if (lpMaxPos)
        *lpMaxPos = ok ? wd->scrollMax[nBar] : 0;
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    return platform::ShowMessageBox(lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

namespace {

void VisitDescendants(CWnd* pParent, CHILDWINDOWPROC pfn, LPARAM lParam)
{
    // Visits a child before its own children, in creation order. The next sibling is found from
    // the child just visited, so pfn must not destroy the window it is given.
    for (CWnd* child = pParent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        pfn(child, lParam);
        VisitDescendants(child, pfn, lParam);
    }
}

} // namespace

// A result of 0 has two meanings: with ERROR_INVALID_PARAMETER set an argument was null, otherwise
// there was no child to visit. After a full pass it is 1.
int ForEachChildWindow(CWnd* pParent, CHILDWINDOWPROC pfn, LPARAM lParam)
{
    if (!pfn || !pParent) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!pParent->GetWindow(GW_CHILD))
        return 0;
    VisitDescendants(pParent, pfn, lParam);
    return 1;
}
