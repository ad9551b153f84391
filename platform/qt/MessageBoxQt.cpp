// The message boxes of the window backend: a real Qt box on the user-interface thread (questions from other
// threads are carried there and waited for), or the test driver's scripted answers.

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <atomic>

#include <memory>
#include <string>

#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/Window.h"
#include "platform/qt/Surface.h"
#include "platform/qt/WindowBackend.h"

namespace platform::qt {

std::function<int(const CString&, const CString&, UINT)> g_scriptedMessageBox;
std::function<int(QWidget*, const CString&, const CString&, UINT)> g_realMessageBoxHook;
std::atomic<int> g_realMessageBoxesUp{0};

namespace {

// The window a box belongs to: the innermost modal dialog, else the program's main window, else Qt's active one.
QWidget* BoxOwner()
{
    HWND h = ModalStack().empty() ? nullptr : ModalStack().back();
    if (!h || !Find(h)) {
        CWnd* main = AfxGetMainWnd();
        h = main ? main->m_hWnd : nullptr;
    }
    WindowData* wd = h ? Find(h) : nullptr;
    if (wd && wd->widget)
        return wd->widget->window();
    return QApplication::activeWindow();
}

// Centres the box on its owner and keeps it on the handheld's screen (its work area).
void PlaceBox(QWidget* box, QWidget* owner)
{
    const RECT area = platform::GetWorkArea();
    const QRect frame = box->frameGeometry();
    const QPoint centre =
        owner ? owner->frameGeometry().center() : QPoint((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    int x = centre.x() - frame.width() / 2;
    int y = centre.y() - frame.height() / 2;
    x = std::max<int>(area.left, std::min<int>(x, area.right - frame.width()));
    y = std::max<int>(area.top, std::min<int>(y, area.bottom - frame.height()));
    box->move(x, y);
}

// A line cut into its sentences (each keeps its closing mark); a line without sentence ends stays whole.
QStringList Sentences(const QString& line)
{
    QStringList out;
    QString current;
    for (int i = 0; i < line.size(); ++i) {
        current += line[i];
        const QChar c = line[i];
        if ((c == QLatin1Char('.') || c == QLatin1Char('?') || c == QLatin1Char('!')) && i + 1 < line.size() &&
            line[i + 1] == QLatin1Char(' ')) {
            out << current;
            current.clear();
            ++i; // the blank after the mark
        }
    }
    if (!current.isEmpty())
        out << current;
    return out;
}

// Breaks the text's lines at spaces (a word longer than the line, at any character) so that no line is wider than
// maxWidth: the box sizes itself for the desktop's screen, which can be much wider than the handheld's. A line that
// must break breaks at its sentence ends first, so a sentence that fits one line is never split over two.
QString WrapToWidth(const QString& text, const QFontMetrics& fm, int maxWidth)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (fm.horizontalAdvance(line) <= maxWidth)
            lines << line;
        else
            lines << Sentences(line);
    }
    QStringList out;
    for (const QString& line : lines) {
        QString current;
        for (const QString& word : line.split(QLatin1Char(' '))) {
            const QString joined = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(joined) <= maxWidth) {
                current = joined;
                continue;
            }
            if (!current.isEmpty())
                out << current;
            current.clear();
            for (const QChar c : word) {
                if (!current.isEmpty() && fm.horizontalAdvance(current + c) > maxWidth) {
                    out << current;
                    current.clear();
                }
                current += c;
            }
        }
        out << current;
    }
    return out.join(QLatin1Char('\n'));
}

// The widest text line a box on the handheld's screen can hold: the work area less the box's frame and margins and
// the icon's column.
int BoxTextWidth(bool withIcon, const QWidget* box)
{
    const RECT area = platform::GetWorkArea();
    constexpr int kFrameAndMargins = 48;
    constexpr int kIconColumn = 48;
    int room = static_cast<int>(area.right - area.left);
    // The box breaks on its own whatever is wider than half the display it stands on (at most 500 pixels): lines
    // broken here must stay within that too, or it would break them again, mid-line.
    if (const QScreen* display = box ? box->screen() : nullptr)
        room = std::min(room, std::min(display->availableGeometry().width() / 2, 500));
    return std::max(80, room - kFrameAndMargins - (withIcon ? kIconColumn : 0));
}

// How long (real time) the test driver's "leave it up" answer leaves a box up at most.
constexpr int kLeftUpMs = 30000;

// Shows the box and waits for the answer. *pShown (when given) points at the box while it is up.
int ShowQtBox(const CString& text, const CString& caption, UINT type, QPointer<QMessageBox>* pShown = nullptr)
{
    if (g_scriptedMessageBox)
        return g_scriptedMessageBox(text, caption, type);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONEXCLAMATION:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONASTERISK:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    QWidget* parent = BoxOwner();
    QMessageBox box(icon, ToQString(caption), ToQString(text), QMessageBox::NoButton, parent);
    // The screen's dialog font, as the program's windows use it: the desktop's default font is far larger on the
    // small screen, and its lines would hold only a few words.
    box.setFont(DialogFont());
    box.setText(WrapToWidth(ToQString(text), box.fontMetrics(), BoxTextWidth(icon != QMessageBox::NoIcon, &box)));
    if (pShown)
        *pShown = &box;
    struct B {
        const char* label;
        int result;
    };
    std::vector<B> buttons;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons = {{"OK", IDOK}, {"Cancel", IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{"Abort", IDABORT}, {"Retry", IDRETRY}, {"Ignore", IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}};
        break;
    case MB_YESNO:
        buttons = {{"Yes", IDYES}, {"No", IDNO}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{"Retry", IDRETRY}, {"Cancel", IDCANCEL}};
        break;
    default:
        buttons = {{"OK", IDOK}};
        break;
    }
    std::vector<QPushButton*> made;
    for (const B& b : buttons)
        made.push_back(box.addButton(QString::fromLatin1(b.label), QMessageBox::AcceptRole));
    const int def = DefaultMessageBoxResult(type);
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].result == def)
            box.setDefaultButton(made[i]);
    if (type & MB_TOPMOST)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Placed once it is up, at its final size; then the test driver's look at it, which answers it (0: it stays up
    // for the test's later actions, at most kLeftUpMs).
    auto hook = g_realMessageBoxHook;
    QTimer::singleShot(0, &box, [&box, &made, &buttons, parent, hook, text, caption, type] {
        PlaceBox(&box, parent);
        if (!hook)
            return;
        const int answer = hook(&box, text, caption, type);
        if (answer == 0) {
            QTimer::singleShot(kLeftUpMs, &box, [&box] { box.done(0); });
            return;
        }
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].result == answer)
                made[i]->click();
        if (box.isVisible())
            box.done(0);
    });
    ++g_realMessageBoxesUp;
    box.exec();
    --g_realMessageBoxesUp;
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i])
            return buttons[i].result;
    // Closed without a button: Cancel where there is one, else the default.
    for (const B& b : buttons)
        if (b.result == IDCANCEL)
            return IDCANCEL;
    return def;
}

} // namespace

int HandleMessageBox(const wchar_t* text, const wchar_t* caption, UINT type)
{
    const CString t = text ? CString(text) : CString();
    const CString c = caption ? CString(caption) : CString(AfxGetAppName());
    if (!platform::IsUserInterfaceThread() && Dispatcher()) {
        // Questions are shown by the user-interface thread only; this thread waits for the answer. Told to stop, it
        // takes the default: a box not shown yet never shows, one that is up is closed, and the wait ends when it is.
        auto result = std::make_shared<int>(DefaultMessageBoxResult(type));
        auto shown = std::make_shared<QPointer<QMessageBox>>();
        if (!RunOnUiThread([=] { *result = ShowQtBox(t, c, type, shown.get()); }, nullptr,
                           [shown] {
                               if (*shown)
                                   (*shown)->done(0);
                           }))
            return DefaultMessageBoxResult(type);
        return *result;
    }
    EnsureUi();
    return ShowQtBox(t, c, type);
}

void InstallMessageBoxHandler()
{
    platform::SetMessageBoxHandler(&HandleMessageBox);
}

} // namespace platform::qt
