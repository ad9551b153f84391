#pragma once
// The virtual clock, in short (window, dialog and timer tests):
//
//   class MyDialogTest : public testing::Test {
//       void SetUp() override { platform::test::Install(); platform::test::UseVirtualClock(); }
//       void TearDown() override { platform::test::Run(0); platform::test::Uninstall(); } // clock back to real
//   };
//
// While it is on, GetTickCount, the time of day, Sleep on the test's thread and every SetTimer follow a clock that
// stands still until the driver moves it. Run(ms, until) steps it to each due timer in order and fires it there,
// dispatching posted messages before time moves on, and stops at `until` or after exactly ms: a 2000 ms timer fires
// exactly 5 times in Run(10000), at +2000, +4000 ... A modal loop (DoModal, a message box's pump, a handler that pumps)
// started inside a step steps the clock itself until the dialog ends, exactly as its time would pass, so "closes
// after 3 s" takes 3000 ms of GetTickCount, however busy the machine is. A DoModal called outside any Run steps the
// same way; an OnNextModal script may call Run inside it. Sleep(ms) on the test's thread moves the clock by ms at once
// (without dispatching: what fell due runs at the next Run). A modal loop that nothing can end (no timer, no message
// from another thread within 30 s) aborts the test with a message rather than hang.
// Tests whose real threads or pseudo-terminal take time keep the scaled clock (platform::SetClockScale) instead, wait
// for a condition with a generous bound (Run(60000, until)), and never assert a lower or tight bound on time.
//
// What a test does in place of a person: tap controls by id, type into edits, choose combo and list entries, answer
// the next message boxes and popup menus, let the clock run with its timers and posted messages, act inside a modal
// dialog, and grab a window as a PNG image.
//
// Each action goes the way the person's would: taps and keys are Qt's own mouse and key events (QTest) on the real
// widgets, a combo's drop-down list included, through the program's input path; the control changes as a tap or
// typing changes it, and the parent gets the notifications the handheld sends, in the order a person's actions give
// them (BN_CLICKED, EN_SETFOCUS / EN_CHANGE / EN_KILLFOCUS, CBN_SELCHANGE ...).
// Actions return FALSE when the control does not exist, is hidden or is disabled (a person could not use it).
//
// Message boxes: once Install has run, every message box (AfxMessageBox, CWnd::MessageBox, from any thread) is
// recorded and answered from the queue of scripted answers; with an empty queue it gets its default button. No box is
// ever shown to a person while the driver is installed. Threads: the user-interface thread only.

#include <functional>
#include <vector>

#include "platform/Messages.h"
#include "platform/String.h"

class CWnd;

namespace platform::test {

// Takes over message boxes and menus (see above) and makes sure the user-interface side exists. Idempotent.
void Install();
// Gives message boxes back to the window backend's real boxes; clears the queues and records; turns the virtual
// clock off.
void Uninstall();

// ---- Controls of a window (a dialog, or any parent), found by control id
// -------------------------------------------------
// Taps a button (its press and release): a push button sends BN_CLICKED; an automatic check box toggles, an automatic
// radio button becomes the checked one of its group, then BN_CLICKED.
BOOL Click(CWnd* pParent, int nID);
// Gives the control the focus as a tap would (WM_KILLFOCUS / WM_SETFOCUS, EN_SETFOCUS ...).
BOOL Focus(CWnd* pParent, int nID);
// Taps into an edit (or an editable combo's field), selects its text with Ctrl+A and types `text` key by key
// (EN_CHANGE, or CBN_EDITUPDATE and CBN_EDITCHANGE, for each key; Delete for an empty text), and leaves the focus
// there. A read-only edit refuses.
BOOL Type(CWnd* pParent, int nID, LPCTSTR text);
// Chooses the entry of a combo box or list box by index: a combo's list is opened with a tap on its arrow
// (CBN_DROPDOWN) and the entry tapped in it (CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP); a list box's entry is tapped
// (LBN_SELCHANGE when the selection changes). FALSE for an index outside the entries.
BOOL Pick(CWnd* pParent, int nID, int index);
// Chooses the first entry whose text equals `text` (case-sensitive); FALSE when there is none.
BOOL Pick(CWnd* pParent, int nID, LPCTSTR text);
// Taps a tab of a tab control (TCN_SELCHANGING, then TCN_SELCHANGE unless refused).
BOOL PickTab(CWnd* pParent, int nID, int index);
// Taps a list-control row (and column) in report view: selection, NM_CLICK; with check boxes, tapping column -1
// toggles the row's check box.
BOOL ClickListItem(CWnd* pParent, int nID, int item, int subItem = 0);
// Presses and releases a key (VK_RETURN, VK_ESCAPE, a letter ...) in the window that has the focus (or pTarget).
BOOL PressKey(UINT vk, CWnd* pTarget = nullptr);
// Taps a point of a window (client pixels): Qt's press and release on the widget under the pen, which become
// WM_LBUTTONDOWN and WM_LBUTTONUP through PreTranslateMessage.
BOOL Tap(CWnd* pWnd, int x, int y);
// Moves the pen over a point of a window (client pixels) without touching: the pointer position (GetCursorPos) goes
// there, then WM_SETCURSOR and WM_MOUSEMOVE through PreTranslateMessage. ::SetCursorPos moves it without a message.
BOOL MovePointer(CWnd* pWnd, int x, int y);
// The control's window, or null.
CWnd* Control(CWnd* pParent, int nID);
// Text of a control (as GetWindowText).
CString Text(CWnd* pParent, int nID);

// ---- Message boxes
// ------------------------------------------------------------------------------------------------------ Queues the
// answer (IDOK, IDYES ...) of the next message box. pumpMs > 0: the box stays up for that many ms of the platform clock
// before it answers, its modal loop running timers and posted messages meanwhile.
void AnswerNextMessageBox(int nResult, DWORD pumpMs = 0);
struct ShownMessageBox {
    CString text;
    CString caption;
    UINT type;
    int result;
    // Real boxes only (UseRealMessageBoxes): the box on the screen, and the screen as a person saw it then (the box
    // over the window it belongs to) as PNG bytes.
    RECT rect{0, 0, 0, 0};
    std::vector<unsigned char> screenPng;
    CString shownText; ///< the text as the box broke it into lines ("\n" between them)
};
// Real boxes: while on, message boxes are the window backend's own, shown and placed as a person sees them; each is
// recorded with its place and a picture, then answered from the queue (its button is clicked; pumpMs is not used). An
// answer of 0 leaves the box up, for whatever ends it (the stop of the thread that asked; at most 30 s of real time).
// Off: scripted boxes again.
void UseRealMessageBoxes(bool on = true);
// The real boxes up now. Any thread.
int MessageBoxesUp();
// Every box shown since Install or the last ClearMessageBoxes, in order.
std::vector<ShownMessageBox> MessageBoxes();
void ClearMessageBoxes();
// Number of scripted answers not used yet.
size_t PendingMessageBoxAnswers();

// ---- Popup menus
// -------------------------------------------------------------------------------------------------------- Queues the
// command id that the next TrackPopupMenu chooses (0 dismisses it). With an empty queue menus are dismissed. The texts
// of each menu shown are recorded (separators as "-").
void AnswerNextMenu(UINT nCommandId);
std::vector<std::vector<CString>> MenusShown();

// ---- Modal dialogs
// ------------------------------------------------------------------------------------------------------ Runs `script`
// inside the next modal dialog's loop, right after its OnInitDialog (the dialog is passed). Several queued scripts
// serve nested or successive dialogs in order. A script that leaves the dialog open leaves it to the test's later
// actions (or to a timer).
void OnNextModal(std::function<void(CWnd* pDlg)> script);
size_t PendingModalScripts();
// The templates (ids, or names) that dialogs asked for and did not find since Install, in order: such a dialog never
// appeared, and a test that sees one fails.
std::vector<CString> MissingTemplates();
// The innermost running modal dialog, or null.
CWnd* ActiveModal();

// ---- Time
// --------------------------------------------------------------------------------------------------------------- Runs
// the event loop for ms milliseconds of the platform clock: timers fire, posted messages are dispatched (from other
// threads too), modal loops started meanwhile run. Returns early when `until` (checked after every pass) becomes true;
// returns what `until` said last (TRUE without one).
// On the virtual clock (see the top of this file) the loop steps the clock from timer to timer instead of waiting.
BOOL Run(DWORD ms, const std::function<bool()>& until = nullptr);
// Turns the virtual clock on (or off) for the calling thread, the user-interface thread. Uninstall turns it off.
void UseVirtualClock(bool on = true);

// ---- Images
// ------------------------------------------------------------------------------------------------------------- The
// window and its children as they look now, as PNG bytes; empty when it is no window.
std::vector<unsigned char> GrabPng(CWnd* pWnd);
// Writes GrabPng's image to a file; FALSE when it cannot be written.
BOOL GrabPngToFile(CWnd* pWnd, LPCTSTR pszPath);
// One pixel of the grabbed window (COLORREF); CLR_INVALID outside it.
COLORREF GrabPixel(CWnd* pWnd, int x, int y);
// The grabbed window's pixels, taken once, for a test that reads many of them (GrabPixel renders the window anew for
// each one). Empty when it is no window.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels; // row after row
    // The pixel at x, y as GrabPixel gives it; CLR_INVALID outside the picture.
    COLORREF Pixel(int x, int y) const;
};
Picture GrabPicture(CWnd* pWnd);

} // namespace platform::test
