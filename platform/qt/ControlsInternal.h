#pragma once
// Inside the controls: what the files of the control kinds (platform/qt/Controls*.cpp) share, and each kind's entry
// points (the list view's are in ListView.cpp), which the factory, the text and style calls and the default procedure
// of Controls.cpp call by the record's kind.

#include <functional>

#include <QColor>
#include <QString>
#include <QWidget>

#include "platform/Controls.h"
#include "platform/qt/WindowBackend.h"

namespace platform::qt {

// ---- Helpers
// -------------------------------------------------------------------------------------------------------------

struct Guard {
    int& n;
    explicit Guard(int& c) : n(c) { ++n; }
    ~Guard() { --n; }
};

inline bool HasPaintHandler(WindowData* wd)
{
    return wd->pWnd && wd->pWnd->FindMessageEntry(WM_PAINT, 0, 0) != nullptr;
}

inline QColor Q(COLORREF c)
{
    return ToQColor(c);
}

// BM_SETIMAGE and STM_SETIMAGE of a button or a static (a state with `icon` and `bitmap`): stores the icon (w =
// IMAGE_ICON) or the bitmap at `l`, which stays the caller's, and repaints. Returns the handle it replaces.
template <class State> LRESULT SetImage(WindowData* wd, State& st, WPARAM w, LPARAM l)
{
    LRESULT old;
    if (w == IMAGE_ICON) {
        old = reinterpret_cast<LRESULT>(st.icon);
        st.icon = reinterpret_cast<HICON>(l);
    } else {
        old = reinterpret_cast<LRESULT>(st.bitmap);
        st.bitmap = reinterpret_cast<HBITMAP>(l);
    }
    if (wd->widget)
        wd->widget->update();
    return old;
}

// BM_GETIMAGE and STM_GETIMAGE: the icon (w = IMAGE_ICON) or the bitmap handle.
template <class State> LRESULT GetImage(const State& st, WPARAM w)
{
    return w == IMAGE_ICON ? reinterpret_cast<LRESULT>(st.icon) : reinterpret_cast<LRESULT>(st.bitmap);
}

// ---- Entry lists of combo and list boxes (Controls.cpp)
// ------------------------------------------------------------------------------------------------

// The entries of a combo box's or a list box's list, by index; both kinds share the list logic below.
using ItemTextFn = std::function<QString(int)>;

// Where a new entry goes in a list of `count` entries: for an add, at the end, or in case-blind order where the list
// is sorted; for an insert, at index `w` (-1 = the end). Returns -1 where the index asked for is past the end.
int InsertPosition(bool add, bool sorted, int count, WPARAM w, const QString& s, const ItemTextFn& text);
// The first entry after `startAfter` (wrapping round; out of range = from the top) whose text is the string at `l`
// (exact, case-blind) or starts with it. Returns -1 where none does.
int FindItem(bool exact, int count, WPARAM startAfter, LPARAM l, const ItemTextFn& text);
// Copies the text of entry `w` with its terminating 0 into the caller's buffer at `l` (none: only measures), as
// CB_GETLBTEXT and LB_GETTEXT do; the caller sized the buffer from the matching ..._GETTEXTLEN. Returns the length in
// characters, without the 0; -1 (CB_ERR, LB_ERR) where `w` is no entry.
LRESULT ItemTextReply(int count, WPARAM w, LPARAM l, const ItemTextFn& text);

// ---- The kinds
// -------------------------------------------------------------------------------------------------------------
// Make...Widget makes the kind's widget and state for a new record; ...Proc is the kind's default procedure (*handled
// false for a message it does not know); the style and text calls run only while the record has its widget.

// Buttons (ControlsButton.cpp).
QWidget* MakeButtonWidget(WindowData* wd, QWidget* parent, const CString& text);
void ApplyButtonStyle(WindowData* wd);
LRESULT ButtonProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled);

// Edits (ControlsEdit.cpp).
QWidget* MakeEditWidget(WindowData* wd, QWidget* parent, const CString& text);
void ApplyEditStyle(WindowData* wd);
CString EditText(WindowData* wd);
void SetEditText(WindowData* wd, const CString& text);
LRESULT EditProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled);

// Statics (ControlsStatic.cpp).
QWidget* MakeStaticWidget(WindowData* wd, QWidget* parent, const CString& text);
CString StaticText(WindowData* wd);
void SetStaticText(WindowData* wd, const CString& text);
LRESULT StaticProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled);

// Combo boxes (ControlsCombo.cpp).
QWidget* MakeComboWidget(WindowData* wd, QWidget* parent);
CString ComboText(WindowData* wd);
void SetComboText(WindowData* wd, const CString& text);
LRESULT ComboProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled);

// List boxes (ControlsListBox.cpp).
QWidget* MakeListBoxWidget(WindowData* wd, QWidget* parent);
LRESULT ListBoxProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled);

// List views (ListView.cpp).
QWidget* MakeListViewWidget(WindowData* wd, QWidget* parent);
void ApplyListViewStyle(WindowData* wd);
LRESULT ListViewDefProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled);
CString ListViewText(WindowData* wd);

// Progress bars (ControlsProgress.cpp).
QWidget* MakeProgressWidget(WindowData* wd, QWidget* parent);
LRESULT ProgressProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled);

// Trackbars and scroll bars (ControlsSlider.cpp).
QWidget* MakeSliderWidget(WindowData* wd, QWidget* parent);
LRESULT SliderProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled);

// Spin buttons (ControlsSpin.cpp).
QWidget* MakeUpDownWidget(WindowData* wd, QWidget* parent);
LRESULT UpDownProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled);

// Tab controls (ControlsTab.cpp).
QWidget* MakeTabWidget(WindowData* wd, QWidget* parent, const CString& text);
LRESULT TabProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled);

} // namespace platform::qt
