// The test driver: a person's actions as the window backend sees them, scripted message boxes and menus, the
// clock run with its timers, window images.

#include <QAbstractItemView>
#include <QApplication>
#include <QMessageBox>
#include <QBuffer>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <deque>

#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"
#include "platform/qt/WindowBackend.h"

namespace platform::qt {
extern std::function<int(const CString&, const CString&, UINT)> g_scriptedMessageBox;
extern std::function<int(QWidget*, const CString&, const CString&, UINT)> g_realMessageBoxHook;
extern std::atomic<int> g_realMessageBoxesUp;
bool TabTappedPublic(HWND hwnd, int index);
} // namespace platform::qt

using namespace platform::qt;

namespace platform::test {

namespace {

struct Answer {
    int result;
    DWORD pumpMs;
};
std::deque<Answer> g_answers;
std::vector<ShownMessageBox> g_boxes;
std::deque<UINT> g_menuAnswers;
std::vector<std::vector<CString>> g_menus;
std::deque<std::function<void(CWnd*)>> g_modalScripts;
std::vector<CString> g_missingTemplates;
bool g_installed = false;

WindowData* Usable(CWnd* pParent, int nID)
{
    CWnd* c = pParent ? pParent->GetDlgItem(nID) : nullptr;
    WindowData* wd = c ? Find(c->m_hWnd) : nullptr;
    if (!wd || !wd->widget)
        return nullptr;
    if (!(c->GetStyle() & WS_VISIBLE) || !wd->widget->isEnabled())
        return nullptr;
    return wd;
}

int KeyOf(UINT vk)
{
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + int(vk - '0');
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + int(vk - 'A');
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + int(vk - VK_F1);
    switch (vk) {
    case VK_RETURN:
        return Qt::Key_Return;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    case VK_TAB:
        return Qt::Key_Tab;
    case VK_BACK:
        return Qt::Key_Backspace;
    case VK_DELETE:
        return Qt::Key_Delete;
    case VK_SPACE:
        return Qt::Key_Space;
    case VK_LEFT:
        return Qt::Key_Left;
    case VK_RIGHT:
        return Qt::Key_Right;
    case VK_UP:
        return Qt::Key_Up;
    case VK_DOWN:
        return Qt::Key_Down;
    case VK_HOME:
        return Qt::Key_Home;
    case VK_END:
        return Qt::Key_End;
    case VK_PRIOR:
        return Qt::Key_PageUp;
    case VK_NEXT:
        return Qt::Key_PageDown;
    default:
        return 0;
    }
}

// A key press and release into a widget as the window system gives them (QTest: spontaneous events through the
// application, the shortcut override first), so the input filter and the widget's own handling run as for real keys.
void SendKey(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QPointer<QWidget> guard(target);
    QTest::sendKeyEvent(QTest::Press, target, Qt::Key(key), text, mods);
    if (guard)
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key(key), text, mods);
}

// The inner widget at a point of a widget (its own coordinates), and the point in the inner widget's.
QWidget* WidgetAt(QWidget* top, QPoint* p)
{
    QWidget* target = top->childAt(*p);
    if (!target)
        return top;
    *p = target->mapFrom(top, *p);
    return target;
}

// A tap with the pen on a widget at p (its own coordinates), as the window system gives it: the press and the release
// go through the application to the widget under the pen. The tap gives the control the focus as on the handheld,
// also where Qt's window is not the active one and moves no focus itself. False when the control went meanwhile.
bool QtTap(HWND hwnd, QWidget* widget, QPoint p)
{
    QPointer<QWidget> target = WidgetAt(widget, &p);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, p);
    WindowData* wd = Find(hwnd);
    if (!wd)
        return false;
    const bool takesFocus = wd->widget && wd->widget->focusPolicy() != Qt::NoFocus;
    if (takesFocus && FocusWindow() != hwnd)
        SetFocusTo(hwnd);
    if (!Find(hwnd) || !target)
        return false;
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, p);
    return Find(hwnd) != nullptr;
}

// The pause between two taps of a person: what the first left for the event loop (Qt's own timers, posted messages)
// runs before the second.
void Settle()
{
    QCoreApplication::processEvents();
}

// Opens a combo's list as a tap on its arrow does, then taps entry `index` in the list that drops down.
void PickFromPopup(HWND h, QComboBox* cb, int index)
{
    QStyleOptionComboBox opt;
    opt.initFrom(cb);
    opt.editable = cb->isEditable();
    opt.subControls = QStyle::SC_All;
    QRect arrow = cb->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, cb);
    if (!arrow.isValid() || arrow.isEmpty())
        arrow = QRect(cb->width() - 8, 0, 8, cb->height());
    // The list ignores a lift of the pen that comes within the double-click time of opening it (the drag-to-choose
    // gesture); a person's tap on an entry comes later. That pause passes at once here.
    const int doubleClick = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    QPointer<QComboBox> guard(cb);
    const bool stillThere = QtTap(h, cb, arrow.center());
    QApplication::setDoubleClickInterval(doubleClick);
    Settle();
    if (!stillThere || !guard || !Find(h))
        return;
    QAbstractItemView* view = cb->view();
    if (!view || !view->isVisible())
        return;
    const QModelIndex item = cb->model()->index(index, cb->modelColumn(), cb->rootModelIndex());
    view->scrollTo(item);
    // The part of the entry the list shows (a narrow list cuts long entries).
    const QPoint at = (view->visualRect(item) & view->viewport()->rect()).center();
    QPointer<QWidget> viewport = view->viewport();
    QTest::mouseMove(viewport, at);
    if (viewport)
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    if (viewport)
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
}

QWidget* KeyTarget(WindowData* wd)
{
    if (auto* cb = qobject_cast<QComboBox*>(wd->widget.data()))
        if (cb->lineEdit())
            return cb->lineEdit();
    if (auto* te = qobject_cast<QPlainTextEdit*>(wd->widget.data()))
        return te;
    return wd->widget;
}

// A tap at a point of a window (client pixels) that leaves the focus to the window's own handling: Qt's press and
// release on the widget under the pen.
bool TapAt(HWND hwnd, int x, int y)
{
    WindowData* wd = Find(hwnd);
    if (!wd || !wd->widget)
        return true;
    QPoint p(x, y);
    QPointer<QWidget> target = WidgetAt(wd->widget, &p);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, p);
    if (Find(hwnd) && target)
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, p);
    return true;
}

// The next scripted answer of a box of this type (its default when none is queued) and how long to pump first.
Answer NextAnswer(UINT type)
{
    Answer a{DefaultMessageBoxResult(type), 0};
    if (!g_answers.empty()) {
        a = g_answers.front();
        g_answers.pop_front();
    }
    return a;
}

int ScriptedBox(const CString& text, const CString& caption, UINT type)
{
    const Answer a = NextAnswer(type);
    g_boxes.push_back(ShownMessageBox{text, caption, type, a.result, {}, {}});
    if (a.pumpMs)
        platform::PumpMessages(a.pumpMs);
    return a.result;
}

// The handheld's screen as it shows now: the top-level windows that are up, in stacking order as far as Qt knows
// it (the box last), on a dark background.
std::vector<unsigned char> ScreenPng(QWidget* box)
{
    const SIZE screen = platform::GetScreenSize();
    QPixmap canvas(screen.cx, screen.cy);
    canvas.fill(Qt::darkGray);
    QPainter painter(&canvas);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != box && w->isVisible())
            painter.drawPixmap(w->geometry().topLeft(), w->grab());
    }
    painter.drawPixmap(box->geometry().topLeft(), box->grab());
    painter.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    canvas.save(&buf, "PNG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

int RealBox(QWidget* box, const CString& text, const CString& caption, UINT type)
{
    const Answer a = NextAnswer(type);
    const QRect g = box->frameGeometry();
    const auto* qbox = qobject_cast<QMessageBox*>(box);
    g_boxes.push_back(ShownMessageBox{text, caption, type, a.result,
                                      RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()},
                                      ScreenPng(box), qbox ? FromQString(qbox->text()) : CString()});
    return a.result;
}

} // namespace

void UseRealMessageBoxes(bool on)
{
    g_scriptedMessageBox = on ? nullptr : std::function<int(const CString&, const CString&, UINT)>(&ScriptedBox);
    g_realMessageBoxHook = on ? &RealBox : nullptr;
}

void Install()
{
    EnsureUi();
    g_installed = true;
    UseRealMessageBoxes(false);
    g_menuHook = [](const std::vector<CString>& texts, const std::vector<UINT>&, UINT* pCmd) {
        g_menus.push_back(texts);
        *pCmd = 0;
        if (!g_menuAnswers.empty()) {
            *pCmd = g_menuAnswers.front();
            g_menuAnswers.pop_front();
        }
        return true;
    };
    g_missingTemplateHook = [](const CString& name) { g_missingTemplates.push_back(name); };
    g_modalStartedHook = [](CWnd* dlg) {
        if (g_modalScripts.empty())
            return;
        auto script = std::move(g_modalScripts.front());
        g_modalScripts.pop_front();
        script(dlg);
    };
}

void Uninstall()
{
    // Qt deletes a widget handed to it for later deletion (a destroyed window's) only once an event loop runs when
    // the window was destroyed outside any event, as a test's own code does; a test on the virtual clock never runs
    // one. Without this every test of a process kept its windows' widgets, and each pass over Qt's posted events
    // walked them all: the tests of one process ran ever slower.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UseVirtualClock(false);
    g_installed = false;
    g_scriptedMessageBox = nullptr;
    g_realMessageBoxHook = nullptr;
    g_menuHook = nullptr;
    g_modalStartedHook = nullptr;
    g_missingTemplateHook = nullptr;
    g_missingTemplates.clear();
    g_answers.clear();
    g_boxes.clear();
    g_menuAnswers.clear();
    g_menus.clear();
    g_modalScripts.clear();
}

CWnd* Control(CWnd* pParent, int nID)
{
    return pParent ? pParent->GetDlgItem(nID) : nullptr;
}

CString Text(CWnd* pParent, int nID)
{
    CString s;
    if (CWnd* c = Control(pParent, nID))
        c->GetWindowText(s);
    return s;
}

BOOL Click(CWnd* pParent, int nID)
{
    WindowData* wd = Usable(pParent, nID);
    if (!wd)
        return FALSE;
    const HWND h = wd->hwnd;
    if (wd->kind == Kind::Button) {
        if ((wd->style & BS_TYPEMASK) == BS_GROUPBOX)
            return FALSE;
        // The button's own press and release: BN_CLICKED comes from Qt's click, unless a handler took the tap.
        QtTap(h, wd->widget, wd->widget->rect().center());
        return TRUE;
    }
    if (wd->kind == Kind::Static) {
        if (wd->style & SS_NOTIFY)
            NotifyCommand(wd, STN_CLICKED);
        return TRUE;
    }
    return TapAt(h, wd->widget->width() / 2, wd->widget->height() / 2);
}

BOOL Focus(CWnd* pParent, int nID)
{
    WindowData* wd = Usable(pParent, nID);
    if (!wd)
        return FALSE;
    SetFocusTo(wd->hwnd);
    return TRUE;
}

BOOL Type(CWnd* pParent, int nID, LPCTSTR text)
{
    WindowData* wd = Usable(pParent, nID);
    if (!wd)
        return FALSE;
    const HWND h = wd->hwnd;
    const bool combo = wd->kind == Kind::ComboBox && qobject_cast<QComboBox*>(wd->widget.data())->lineEdit();
    if (wd->kind != Kind::Edit && !combo)
        return FALSE;
    if (wd->kind == Kind::Edit && (wd->style & ES_READONLY))
        return FALSE;
    // A tap into the field, then Ctrl+A selects what it holds: the typing replaces it.
    {
        QWidget* field = KeyTarget(wd);
        QWidget* tapped = field;
        if (auto* te = qobject_cast<QPlainTextEdit*>(field))
            tapped = te->viewport();
        const QPoint at = tapped->mapTo(wd->widget, tapped->rect().center());
        if (!QtTap(h, wd->widget, at))
            return TRUE;
    }
    if (!(wd = Find(h)))
        return TRUE;
    if (FocusWindow() != h)
        SetFocusTo(h);
    if (!(wd = Find(h)))
        return TRUE;
    SendKey(KeyTarget(wd), Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
    if (!(wd = Find(h)))
        return TRUE;
    QWidget* target = KeyTarget(wd);
    const CString t = text ? CString(text) : CString();
    if (t.IsEmpty()) {
        SendKey(target, Qt::Key_Delete, QString());
        return TRUE;
    }
    for (int i = 0; i < t.GetLength() && Find(h); ++i) {
        const wchar_t ch = t[i];
        int key = 0;
        if (ch >= L'a' && ch <= L'z')
            key = Qt::Key_A + (ch - L'a');
        else if (ch >= L'A' && ch <= L'Z')
            key = Qt::Key_A + (ch - L'A');
        else if (ch >= L'0' && ch <= L'9')
            key = Qt::Key_0 + (ch - L'0');
        else if (ch == L' ')
            key = Qt::Key_Space;
        else if (ch == L'\n' || ch == L'\r') {
            if (ch == L'\r' && i + 1 < t.GetLength() && t[i + 1] == L'\n')
                continue;
            SendKey(target, Qt::Key_Return, QStringLiteral("\r"));
            continue;
        } else
            key = Qt::Key_unknown;
        SendKey(target, key, QString(QChar((char16_t)ch)));
        if (!Find(h))
            break;
        target = KeyTarget(Find(h));
    }
    return TRUE;
}

BOOL Pick(CWnd* pParent, int nID, int index)
{
    WindowData* wd = Usable(pParent, nID);
    if (!wd)
        return FALSE;
    const HWND h = wd->hwnd;
    if (wd->kind == Kind::ComboBox) {
        auto* cb = qobject_cast<QComboBox*>(wd->widget.data());
        if (index < 0 || index >= cb->count())
            return FALSE;
        PickFromPopup(h, cb, index);
        return TRUE;
    }
    if (wd->kind == Kind::ListBox) {
        auto* lb = qobject_cast<QListWidget*>(wd->widget.data());
        if (index < 0 || index >= lb->count())
            return FALSE;
        // A tap on the entry: the list's own selection (LBN_SELCHANGE when it changes).
        QListWidgetItem* item = lb->item(index);
        lb->scrollToItem(item);
        const QPoint at = lb->viewport()->mapTo(lb, lb->visualItemRect(item).center());
        QtTap(h, lb, at);
        return TRUE;
    }
    return FALSE;
}

BOOL Pick(CWnd* pParent, int nID, LPCTSTR text)
{
    WindowData* wd = Usable(pParent, nID);
    if (!wd || !text)
        return FALSE;
    const QString q = ToQString(CString(text));
    if (auto* cb = qobject_cast<QComboBox*>(wd->widget.data())) {
        for (int i = 0; i < cb->count(); ++i)
            if (cb->itemText(i) == q)
                return Pick(pParent, nID, i);
    } else if (auto* lb = qobject_cast<QListWidget*>(wd->widget.data())) {
        for (int i = 0; i < lb->count(); ++i)
            if (lb->item(i)->text() == q)
                return Pick(pParent, nID, i);
    }
    return FALSE;
}

BOOL PickTab(CWnd* pParent, int nID, int index)
{
    WindowData* wd = Usable(pParent, nID);
    if (!wd || wd->kind != Kind::Tab)
        return FALSE;
    if (index < 0 || index >= (int)::SendMessage(wd->hwnd, TCM_GETITEMCOUNT, 0, 0))
        return FALSE;
    TabTappedPublic(wd->hwnd, index);
    return TRUE;
}

BOOL ClickListItem(CWnd* pParent, int nID, int item, int subItem)
{
    WindowData* wd = Usable(pParent, nID);
    if (!wd || wd->kind != Kind::ListView)
        return FALSE;
    auto* list = static_cast<CListCtrl*>(CWnd::FromHandle(wd->hwnd));
    CRect r;
    // Column -1: the row's check box at the left of column 0.
    if (!list->GetSubItemRect(item, subItem < 0 ? 0 : subItem, LVIR_BOUNDS, r))
        return FALSE;
    const int x = subItem < 0 ? r.left + 6 : (r.left + r.right) / 2;
    const int y = (r.top + r.bottom) / 2;
    return TapAt(wd->hwnd, x, y);
}

BOOL PressKey(UINT vk, CWnd* pTarget)
{
    HWND h = pTarget ? pTarget->m_hWnd : FocusWindow();
    WindowData* wd = Find(h);
    if (!wd || !wd->widget)
        return FALSE;
    // While a drop-down list is open it takes the keys.
    QWidget* popup = QApplication::activePopupWidget();
    if (popup && wd->widget->isAncestorOf(popup->parentWidget() ? popup->parentWidget() : popup))
        popup = popup->focusWidget() ? popup->focusWidget() : popup;
    else
        popup = nullptr;
    const int key = KeyOf(vk);
    if (!key)
        return FALSE;
    QString text;
    if (vk == VK_RETURN)
        text = QStringLiteral("\r");
    else if (vk == VK_ESCAPE)
        text = QString(QChar(27));
    else if (vk == VK_SPACE)
        text = QStringLiteral(" ");
    else if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        text = QString(QChar((char16_t)(vk >= 'A' ? vk - 'A' + 'a' : vk)));
    SendKey(popup ? popup : KeyTarget(wd), key, text);
    return TRUE;
}

BOOL Tap(CWnd* pWnd, int x, int y)
{
    WindowData* wd = pWnd ? Find(pWnd->m_hWnd) : nullptr;
    if (!wd)
        return FALSE;
    return TapAt(wd->hwnd, x, y);
}

BOOL MovePointer(CWnd* pWnd, int x, int y)
{
    WindowData* wd = pWnd ? Find(pWnd->m_hWnd) : nullptr;
    if (!wd)
        return FALSE;
    const HWND h = wd->hwnd;
    MSG move{h, WM_MOUSEMOVE, 0, MAKELPARAM(x, y), GetTickCount(), {x, y}};
    if (DeliverInput(move))
        SendNativeMouse(h, WM_MOUSEMOVE, x, y);
    return TRUE;
}

void AnswerNextMessageBox(int nResult, DWORD pumpMs)
{
    g_answers.push_back(Answer{nResult, pumpMs});
}
std::vector<ShownMessageBox> MessageBoxes()
{
    return g_boxes;
}
void ClearMessageBoxes()
{
    g_boxes.clear();
}
size_t PendingMessageBoxAnswers()
{
    return g_answers.size();
}
int MessageBoxesUp()
{
    return g_realMessageBoxesUp.load();
}

void AnswerNextMenu(UINT nCommandId)
{
    g_menuAnswers.push_back(nCommandId);
}
std::vector<std::vector<CString>> MenusShown()
{
    return g_menus;
}

void OnNextModal(std::function<void(CWnd*)> script)
{
    g_modalScripts.push_back(std::move(script));
}
std::vector<CString> MissingTemplates()
{
    return g_missingTemplates;
}
size_t PendingModalScripts()
{
    return g_modalScripts.size();
}
CWnd* ActiveModal()
{
    return ModalStack().empty() ? nullptr : CWnd::FromHandle(ModalStack().back());
}

void UseVirtualClock(bool on)
{
    EnsureUi();
    platform::SetVirtualClock(on);
    ReloadTimersAfterClockChange();
}

BOOL Run(DWORD ms, const std::function<bool()>& until)
{
    EnsureUi();
    const int64_t deadline = platform::ClockMicroseconds() + int64_t(ms) * 1000;
    if (platform::IsVirtualClock()) {
        // A condition that held ends the run at once: it is not asked again (it may act, as a PostRequest does).
        const bool met = StepVirtualClock(deadline, until);
        QCoreApplication::processEvents();
        DispatchPosted();
        if (met)
            return TRUE;
        return until ? (until() ? TRUE : FALSE) : TRUE;
    }
    for (;;) {
        if (until && until())
            return TRUE;
        const int64_t now = platform::ClockMicroseconds();
        if (now >= deadline)
            break;
        QEventLoop loop;
        const double realMs = double(deadline - now) / 1000.0 / platform::GetClockScale();
        // With a condition, look at it every few real milliseconds.
        const int wait = std::max(1, int(until ? std::min(realMs, 5.0) : realMs + 0.999));
        QTimer::singleShot(wait, Qt::PreciseTimer, &loop, [&loop] { loop.quit(); });
        loop.exec();
    }
    // What fell due in the last moment (a timer's posted message) is delivered before the caller looks, so that a
    // loaded machine that runs the loop late gives the same picture as an idle one.
    QCoreApplication::processEvents();
    // Run(0) included: what is already posted (a menu's command, a control's notification) is delivered now, not on
    // the loop's next pass.
    DispatchPosted();
    return until ? (until() ? TRUE : FALSE) : TRUE;
}

std::vector<unsigned char> GrabPng(CWnd* pWnd)
{
    WindowData* wd = pWnd ? Find(pWnd->m_hWnd) : nullptr;
    if (!wd || !wd->widget)
        return {};
    QPixmap pm = wd->widget->grab();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    pm.save(&buf, "PNG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

BOOL GrabPngToFile(CWnd* pWnd, LPCTSTR pszPath)
{
    WindowData* wd = pWnd ? Find(pWnd->m_hWnd) : nullptr;
    if (!wd || !wd->widget || !pszPath)
        return FALSE;
    return wd->widget->grab().save(ToQString(CString(pszPath)), "PNG") ? TRUE : FALSE;
}

COLORREF Picture::Pixel(int x, int y) const
{
    return x < 0 || y < 0 || x >= width || y >= height ? CLR_INVALID : pixels[size_t(y) * size_t(width) + size_t(x)];
}

namespace {

// The window rendered as the window system paints it; a null image for an unknown window.
QImage GrabImage(CWnd* pWnd)
{
    WindowData* wd = pWnd ? Find(pWnd->m_hWnd) : nullptr;
    return wd && wd->widget ? wd->widget->grab().toImage() : QImage();
}

COLORREF ToColorRef(QRgb c)
{
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

} // namespace

Picture GrabPicture(CWnd* pWnd)
{
    const QImage img = GrabImage(pWnd);
    Picture picture;
    picture.width = img.width();
    picture.height = img.height();
    picture.pixels.reserve(size_t(img.width()) * size_t(img.height()));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            picture.pixels.push_back(ToColorRef(img.pixel(x, y)));
    return picture;
}

// One pixel read from the rendered image, without copying the rest of it.
COLORREF GrabPixel(CWnd* pWnd, int x, int y)
{
    const QImage img = GrabImage(pWnd);
    return img.valid(x, y) ? ToColorRef(img.pixel(x, y)) : CLR_INVALID;
}

} // namespace platform::test
