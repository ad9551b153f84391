#pragma once
// The window backend's own state (private to platform/qt): the window table, one record per window with its Qt
// widget and backing surface, the event loop's queue of posted messages and the timers.
//
// Threads: the table's lookups by handle (IsWindow, PostMessage) may come from any thread and take g_tableLock;
// everything else runs on the user-interface thread.

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Controls.h"
#include "platform/Window.h"
#include "platform/qt/Surface.h"

class QEventLoop;

namespace platform::qt {

enum class Kind {
    Custom, ///< a window the program paints (no class, or an unknown class name)
    Dialog,
    Button,
    Edit,
    Static,
    ComboBox,
    ListBox,
    ListView,
    Tab,
    Progress,
    UpDown,
    Trackbar,
    ScrollBar,
};

// Per-window record. Owned by the table; the widget is owned by its Qt parent (top-level widgets by the record).
struct WindowData {
    HWND hwnd = nullptr;
    Kind kind = Kind::Custom;
    CString className;
    CWnd* pWnd = nullptr;                              ///< the attached object; null when detached
    std::unique_ptr<CWnd> ownObject;                   ///< the platform's default object of a template control
    std::vector<std::unique_ptr<CWnd>> retiredObjects; ///< default objects replaced by a subclass, kept to the end
    QPointer<QWidget> widget;
    HWND parent = nullptr;
    HWND owner = nullptr;
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    HFONT hFont = nullptr;
    CString text; ///< caption of windows whose widget keeps none (custom windows, tab controls)
    QFont font;
    Surface surface;
    std::atomic<bool> destroying{false}; ///< read by PostMessage on other threads
    bool inPaint = false;
    bool needsPaint = true; ///< invalidated: the next paint erases and sends WM_PAINT
    bool redraw = true;
    HICON iconBig = nullptr, iconSmall = nullptr;
    // Dialogs.
    SIZE baseUnits{0, 0};
    QEventLoop* modalLoop = nullptr;
    bool modalEnded = false;
    int modalResult = 0;
    std::vector<HWND> disabledOwners;
    // Window scroll bars (SetScrollPos on the window itself).
    int scrollPos[2]{0, 0}, scrollMin[2]{0, 0}, scrollMax[2]{0, 100};
    // Kind-specific state (controls).
    std::shared_ptr<void> control;
};

extern std::recursive_mutex g_tableLock;

// Lookups. Find: the record of a live window (null otherwise); user-interface thread, or under g_tableLock.
WindowData* Find(HWND hWnd);
WindowData* FindByWidget(const QObject* widget);
// Every live window, in creation order (children after their parents).
std::vector<HWND> AllWindows();
std::vector<HWND> ChildrenOf(HWND hParent); ///< direct children, in creation (tab) order

// Creates a window record and its widget. parent may be null (top-level). Sends WM_CREATE. Returns null when the
// parent is not a window or WM_CREATE returned -1.
struct CreateParams {
    Kind kind = Kind::Custom;
    CString className;
    CString text;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{0, 0, 0, 0}; ///< pixels, parent client coordinates (screen for top-level)
    HWND parent = nullptr;
    HWND owner = nullptr;
    int id = 0;
    CWnd* pWnd = nullptr; ///< the object to attach; null: a default object of the kind is made
    HFONT hFont = nullptr;
};
HWND CreateWindowRecord(const CreateParams& params);
void DestroyWindowRecord(HWND hWnd);
Kind KindFromClassName(const CString& className);
std::unique_ptr<CWnd> MakeDefaultObject(Kind kind);

// The backend's handling of the control messages of each kind (the controls' DefWindowProc). *pHandled is false for
// a message the kind does not know.
LRESULT ControlDefProc(WindowData* wd, UINT msg, WPARAM wParam, LPARAM lParam, bool* pHandled);
// Makes a control's widget (the record's kind and style decide).
QWidget* MakeControlWidget(WindowData* wd, QWidget* parentWidget, const CString& text);
// Before the widgets of a closed modal dialog are deleted (nothing of it is handling an event any more): keeps the
// widgets of its list controls, emptied, for the list controls made next.
void KeepListViewsOf(QWidget* top);
// The same for its single-line edits: kept, emptied, for the single-line edits made next.
void KeepEditsOf(QWidget* top);
// Then the dialog's own top-level widget: emptied and kept for the next top-level dialog when fewer than two are
// kept, else deleted.
void KeepOrDeleteDialogTop(QWidget* top);
// Applies a changed style to the widget (ModifyStyle).
void ApplyStyle(WindowData* wd);
// Text of a window (edits, statics, buttons, combos' field, captions).
CString GetText(WindowData* wd);
void SetText(WindowData* wd, const CString& text);
// Sets the focus to the window, sending WM_KILLFOCUS / WM_SETFOCUS at once. Returns the window that had it.
HWND SetFocusTo(HWND hWnd);
HWND FocusWindow();
// Forgets the focus when its window goes.
void FocusWindowDestroyed(HWND hWnd);
// While on, Qt's own focus moves (after hiding or disabling a widget) send no focus messages.
void SuppressQtFocus(bool on);
// Offers an input message to PreTranslateMessage (window, parents, application), then to the window. True when it
// reached DefWindowProc, so the widget's own handling may run.
bool DeliverInput(MSG& m);
// What input left behind for GetCursorPos, WindowFromPoint, SetCursor and GetKeyState: the pointer at (x, y) of
// hWnd's client area; a key message; the modifiers of a window-system key event.
void NotePointer(HWND hWnd, int x, int y);
void NoteKeyMessage(UINT msg, WPARAM vk);
void NoteModifiers(bool shift, bool control, bool alt);
// Gives a widget the Qt mouse event of a message that reached its default handling (test driver's taps).
void SendNativeMouse(HWND hWnd, UINT msg, int x, int y);
void RegisterInnerWidget(QObject* inner, HWND hWnd);
// Brings a top-level widget to the front and activates it.
void RaiseWindow(QWidget* top);

// Notifications to the parent.
void NotifyCommand(WindowData* wd, UINT code);
LRESULT NotifyParent(WindowData* wd, NMHDR* pHdr);

// Input: the filter that turns Qt input into messages; installed on every widget of a window.
void InstallInputFilter(QWidget* widget, HWND hWnd);

// Painting helpers of the windows that draw themselves (custom windows, dialogs with WM_PAINT, owner-drawn
// buttons): run inside the widget's paint event.
void PaintSurfaceWindow(WindowData* wd, QWidget* widget, const QRect& dirty);
// Asks the parent (and through reflection the control) for a control's colours with WM_CTLCOLOR*; false when
// nobody answered with a brush (default colours then).
bool QueryControlColors(WindowData* wd, UINT ctlMsg, QColor* pText, QColor* pBack, bool* pTransparent);

// Event loop.
void EnsureUi();
// RunOnUserInterfaceThread (cancel null), or its form for a modal fn that uses the caller's objects (a dialog on the
// caller's stack): when the stop comes while fn runs, cancel() is called on the user-interface thread (again, while fn
// has not returned) to make fn end, and the wait lasts until fn has returned, so that nothing of the caller's is used
// after this returns. An fn not taken up by the stop never runs. FALSE after a stop.
BOOL RunOnUiThread(const std::function<void()>& fn, const std::atomic<int>* pStop, const std::function<void()>& cancel);
QObject* Dispatcher();
// Dispatches the posted messages queued now (not those their handlers post). User-interface thread.
void DispatchPosted();
// The virtual clock's loop (user-interface thread): dispatches what is due, steps the clock to each timer's due time
// in order and fires it, until stop() (checked after every pass) is true or the clock reaches deadlineUs (platform µs;
// kNoDeadline: until stop). Posted messages are dispatched before time moves on. Returns stop()'s last value. A loop
// without a deadline and with no timer waits (in real time) for another thread's message; when none comes within 30 s
// nothing could ever end it, and it aborts the program with a message instead of hanging.
constexpr int64_t kNoDeadline = INT64_MAX;
bool StepVirtualClock(int64_t deadlineUs, const std::function<bool()>& stop);
// Timers rescheduled after the clock changed (scale, virtual clock on or off).
void ReloadTimersAfterClockChange();
// Timer scheduling after changes.
void KillTimersOf(HWND hWnd);
void DropPostedMessagesOf(HWND hWnd);
// The running modal dialogs, innermost last.
std::vector<HWND>& ModalStack();
// The test driver's hook: called when a modal dialog has been initialised and is about to run its loop.
extern std::function<void(CWnd*)> g_modalStartedHook;
// The test driver's hook: called when a dialog asks for a template the resources do not hold (its id or name).
extern std::function<void(const CString& templateName)> g_missingTemplateHook;
// The test driver's menu hook: returns true when it answered (the command in *pCmd).
extern std::function<bool(const std::vector<CString>& texts, const std::vector<UINT>& ids, UINT* pCmd)> g_menuHook;

// Base units of a font (average character width, height), as dialog templates use them.
SIZE BaseUnitsOf(const QFont& font);
// The template font as a font handle (cached per face and size; never deleted).
HFONT TemplateFont(const CString& face, int pointSize);
// The dialogs' font: the templates' 8-point face at the screen's resolution.
QFont DialogFont();
// Makes the dialogs' font Qt's application font, where it is not already. User-interface thread.
void UseDialogFontAsApplicationFont();
QString ToQString(const CString& s);
CString FromQString(const QString& s);
// Copies `text` into the caller's buffer of `cchMax` characters, cut to fit, with its terminating 0. Returns the
// characters copied without the 0; 0, with nothing written, where there is no buffer or no room.
int CopyTextTo(const CString& text, LPTSTR buf, int cchMax);

} // namespace platform::qt
