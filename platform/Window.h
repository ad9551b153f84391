#pragma once
// Windows and message maps: CCmdTarget, CWnd, the message-map macros, timers, the application object (CWinApp) and
// the user-interface thread's services.
//
// A CWnd is a C++ object attached to a window (m_hWnd). Windows are made by the window backend (Qt Widgets) and
// addressed by HWND numbers that are never pointers; a destroyed window's handle stays invalid for ever, so posting to
// it fails instead of crashing. A window created from a dialog template gets a plain object of its kind from the
// platform until the program attaches its own (DDX_Control, SubclassDlgItem); GetDlgItem returns whichever is
// attached. When a window is destroyed its object is detached (m_hWnd becomes null) and PostNcDestroy runs.
//
// Messages reach a window through WindowProc: the class's message map (the table of BEGIN_MESSAGE_MAP, searched from
// the most derived class to CWnd) and then DefWindowProc, the window's default behaviour. A parent first offers the
// WM_COMMAND and WM_NOTIFY of a child to the child itself (reflection: ON_CONTROL_REFLECT, ON_NOTIFY_REFLECT; the _EX
// forms may pass it on). Keys and mouse buttons go through PreTranslateMessage of the window and its parents first.
//
// Threads: everything here belongs to the user-interface thread, except where a comment says "any thread"
// (PostMessage, IsWindow, the handle accessors). Handler maps are built at static-initialisation time.

#include <atomic>
#include <functional>

#include "platform/Collections.h"
#include "platform/Geometry.h"
#include "platform/Gdi.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

typedef int* LPINT;

class CCmdTarget;
class CWnd;
class CScrollBar;
class CMenu;

// ---- Records carried by messages
// -------------------------------------------------------------------------------------

struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCTSTR lpszName;
    LPCTSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001u
#define ODA_SELECT 0x0002u
#define ODA_FOCUS 0x0004u
#define ODS_SELECTED 0x0001u
#define ODS_GRAYED 0x0002u
#define ODS_DISABLED 0x0004u
#define ODS_CHECKED 0x0008u
#define ODS_FOCUS 0x0010u
#define ODS_DEFAULT 0x0020u

// WM_DRAWITEM's record: an owner-drawn control asks to be drawn into hDC (its backing image).
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

// ---- Message maps ---------------------------------------------------------------------------------------------------

// Calls one handler for a message. Returns TRUE when the message counts as handled (the _EX forms return what their
// handler returns); *pResult takes the handler's result where it has one.
typedef BOOL (*AFX_PMSG_THUNK)(CCmdTarget* pTarget, UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; ///< WM_*, WM_COMMAND, WM_NOTIFY, or WM_REFLECT_BASE + a message; 0 ends the table
    UINT nCode;    ///< notification code of WM_COMMAND / WM_NOTIFY entries, 0 for the others
    UINT nID;      ///< first control (or command) id of WM_COMMAND / WM_NOTIFY entries
    UINT nLastID;  ///< last id of the range (nID for a single id)
    AFX_PMSG_THUNK pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)(); ///< the base class's map; null at the root
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// In the class body. Leaves the access at protected, as the framework's macro does.
#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    const AFX_MSGMAP* GetMessageMap() const override;

// In one source file. Handlers named in the ON_ macros with a member (ON_BN_CLICKED(1076, &CDlgX::OnBnClickedGraph))
// are pointers to members of the class or of a base; the ON_WM_ forms call the handler of that name (OnTimer ...).
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                                  \
    {                                                                                                                  \
        return GetThisMessageMap();                                                                                    \
    }                                                                                                                  \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        typedef theClass ThisClass;                                                                                    \
        typedef baseClass TheBaseClass;                                                                                \
        static_assert(sizeof(ThisClass) > 0 && sizeof(TheBaseClass) > 0);                                              \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                                              \
    {                                                                                                                  \
        0, 0, 0, 0, nullptr                                                                                            \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};                      \
    return &messageMap;                                                                                                \
    }

// The handler thunk: a captureless lambda with fixed parameter names, converted to AFX_PMSG_THUNK.
#define AFX_THUNK(body)                                                                                                \
    [](CCmdTarget* afx_t, UINT afx_m, WPARAM afx_w, LPARAM afx_l, LRESULT* afx_r) -> BOOL {                            \
        (void)afx_t;                                                                                                   \
        (void)afx_m;                                                                                                   \
        (void)afx_w;                                                                                                   \
        (void)afx_l;                                                                                                   \
        (void)afx_r;                                                                                                   \
        body                                                                                                           \
    }
#define AFX_THIS (static_cast<ThisClass*>(afx_t))

namespace platform::afx {
CWnd* WndFromHandle(HWND hWnd);
CDC* DcFromHandle(HDC hDC);
inline CPoint PointFromLParam(LPARAM l)
{
    return CPoint((short)LOWORD(l), (short)HIWORD(l));
}
} // namespace platform::afx

// Window messages with their framework signatures.
#define ON_WM_CREATE()                                                                                                 \
    {                                                                                                                  \
        WM_CREATE, 0, 0, 0,                                                                                            \
            AFX_THUNK(*afx_r = AFX_THIS->OnCreate(reinterpret_cast<LPCREATESTRUCT>(afx_l)); return TRUE;)              \
    }                                                                                                                  \
    ,
#define ON_WM_DESTROY()                                                                                                \
    {                                                                                                                  \
        WM_DESTROY, 0, 0, 0, AFX_THUNK(AFX_THIS->OnDestroy(); return TRUE;)                                            \
    }                                                                                                                  \
    ,
#define ON_WM_NCDESTROY()                                                                                              \
    {                                                                                                                  \
        WM_NCDESTROY, 0, 0, 0, AFX_THUNK(AFX_THIS->OnNcDestroy(); return TRUE;)                                        \
    }                                                                                                                  \
    ,
#define ON_WM_CLOSE()                                                                                                  \
    {                                                                                                                  \
        WM_CLOSE, 0, 0, 0, AFX_THUNK(AFX_THIS->OnClose(); return TRUE;)                                                \
    }                                                                                                                  \
    ,
#define ON_WM_PAINT()                                                                                                  \
    {                                                                                                                  \
        WM_PAINT, 0, 0, 0, AFX_THUNK(AFX_THIS->OnPaint(); return TRUE;)                                                \
    }                                                                                                                  \
    ,
#define ON_WM_CANCELMODE()                                                                                             \
    {                                                                                                                  \
        WM_CANCELMODE, 0, 0, 0, AFX_THUNK(AFX_THIS->OnCancelMode(); return TRUE;)                                      \
    }                                                                                                                  \
    ,
#define ON_WM_MOUSELEAVE()                                                                                             \
    {                                                                                                                  \
        WM_MOUSELEAVE, 0, 0, 0, AFX_THUNK(AFX_THIS->OnMouseLeave(); return TRUE;)                                      \
    }                                                                                                                  \
    ,
#define ON_WM_SIZE()                                                                                                   \
    {                                                                                                                  \
        WM_SIZE, 0, 0, 0,                                                                                              \
            AFX_THUNK(AFX_THIS->OnSize((UINT)afx_w, (short)LOWORD(afx_l), (short)HIWORD(afx_l)); return TRUE;)         \
    }                                                                                                                  \
    ,
#define ON_WM_TIMER()                                                                                                  \
    {                                                                                                                  \
        WM_TIMER, 0, 0, 0, AFX_THUNK(AFX_THIS->OnTimer((UINT_PTR)afx_w); return TRUE;)                                 \
    }                                                                                                                  \
    ,
#define ON_WM_SETFOCUS()                                                                                               \
    {                                                                                                                  \
        WM_SETFOCUS, 0, 0, 0, AFX_THUNK(AFX_THIS->OnSetFocus(platform::afx::WndFromHandle((HWND)afx_w)); return TRUE;) \
    }                                                                                                                  \
    ,
#define ON_WM_KILLFOCUS()                                                                                              \
    {                                                                                                                  \
        WM_KILLFOCUS, 0, 0, 0,                                                                                         \
            AFX_THUNK(AFX_THIS->OnKillFocus(platform::afx::WndFromHandle((HWND)afx_w)); return TRUE;)                  \
    }                                                                                                                  \
    ,
#define ON_WM_SHOWWINDOW()                                                                                             \
    {                                                                                                                  \
        WM_SHOWWINDOW, 0, 0, 0, AFX_THUNK(AFX_THIS->OnShowWindow((BOOL)afx_w, (UINT)afx_l); return TRUE;)              \
    }                                                                                                                  \
    ,
#define ON_WM_ACTIVATE()                                                                                               \
    {                                                                                                                  \
        WM_ACTIVATE, 0, 0, 0,                                                                                          \
            AFX_THUNK(                                                                                                 \
                AFX_THIS->OnActivate(LOWORD(afx_w), platform::afx::WndFromHandle((HWND)afx_l), (BOOL)HIWORD(afx_w));   \
                return TRUE;)                                                                                          \
    }                                                                                                                  \
    ,
#define ON_WM_ENABLE()                                                                                                 \
    {                                                                                                                  \
        WM_ENABLE, 0, 0, 0, AFX_THUNK(AFX_THIS->OnEnable((BOOL)afx_w); return TRUE;)                                   \
    }                                                                                                                  \
    ,
#define ON_WM_SETTINGCHANGE()                                                                                          \
    {                                                                                                                  \
        WM_SETTINGCHANGE, 0, 0, 0,                                                                                     \
            AFX_THUNK(AFX_THIS->OnSettingChange((UINT)afx_w, reinterpret_cast<LPCTSTR>(afx_l)); return TRUE;)          \
    }                                                                                                                  \
    ,
#define AFX_CTLCOLOR_ENTRY(msg, kind)                                                                                  \
    {                                                                                                                  \
        msg, 0, 0, 0,                                                                                                  \
            AFX_THUNK(*afx_r = (LRESULT)AFX_THIS->OnCtlColor(platform::afx::DcFromHandle((HDC)afx_w),                  \
                                                             platform::afx::WndFromHandle((HWND)afx_l), kind);         \
                      return TRUE;)                                                                                    \
    }                                                                                                                  \
    ,
#define ON_WM_CTLCOLOR()                                                                                               \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORMSGBOX, CTLCOLOR_MSGBOX)                                                             \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLOREDIT, CTLCOLOR_EDIT)                                                                 \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORLISTBOX, CTLCOLOR_LISTBOX)                                                           \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORBTN, CTLCOLOR_BTN)                                                                   \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORDLG, CTLCOLOR_DLG)                                                                   \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORSCROLLBAR, CTLCOLOR_SCROLLBAR)                                                       \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORSTATIC, CTLCOLOR_STATIC)
// The child's own colours: HBRUSH CtlColor(CDC* pDC, UINT nCtlColor); a null brush passes the question to the parent.
#define ON_WM_CTLCOLOR_REFLECT()                                                                                       \
    {                                                                                                                  \
        WM_REFLECT_BASE + WM_CTLCOLORSTATIC, 0, 0, 0,                                                                  \
            AFX_THUNK(HBRUSH afx_b = AFX_THIS->CtlColor(platform::afx::DcFromHandle((HDC)afx_w), (UINT)afx_m);         \
                      *afx_r = (LRESULT)afx_b; return afx_b != nullptr;)                                               \
    }                                                                                                                  \
    ,
#define ON_WM_ERASEBKGND()                                                                                             \
    {                                                                                                                  \
        WM_ERASEBKGND, 0, 0, 0,                                                                                        \
            AFX_THUNK(*afx_r = AFX_THIS->OnEraseBkgnd(platform::afx::DcFromHandle((HDC)afx_w)); return TRUE;)          \
    }                                                                                                                  \
    ,
#define ON_WM_DRAWITEM()                                                                                               \
    {                                                                                                                  \
        WM_DRAWITEM, 0, 0, 0,                                                                                          \
            AFX_THUNK(AFX_THIS->OnDrawItem((int)afx_w, reinterpret_cast<LPDRAWITEMSTRUCT>(afx_l)); *afx_r = TRUE;      \
                      return TRUE;)                                                                                    \
    }                                                                                                                  \
    ,
#define AFX_MOUSE_ENTRY(msg, fn)                                                                                       \
    {                                                                                                                  \
        msg, 0, 0, 0, AFX_THUNK(AFX_THIS->fn((UINT)afx_w, platform::afx::PointFromLParam(afx_l)); return TRUE;)        \
    }                                                                                                                  \
    ,
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_MBUTTONDBLCLK, OnMButtonDblClk)
#define ON_WM_KEYDOWN()                                                                                                \
    {                                                                                                                  \
        WM_KEYDOWN, 0, 0, 0, AFX_THUNK(AFX_THIS->OnKeyDown((UINT)afx_w, LOWORD(afx_l), HIWORD(afx_l)); return TRUE;)   \
    }                                                                                                                  \
    ,
#define ON_WM_KEYUP()                                                                                                  \
    {                                                                                                                  \
        WM_KEYUP, 0, 0, 0, AFX_THUNK(AFX_THIS->OnKeyUp((UINT)afx_w, LOWORD(afx_l), HIWORD(afx_l)); return TRUE;)       \
    }                                                                                                                  \
    ,
#define ON_WM_CHAR()                                                                                                   \
    {                                                                                                                  \
        WM_CHAR, 0, 0, 0, AFX_THUNK(AFX_THIS->OnChar((UINT)afx_w, LOWORD(afx_l), HIWORD(afx_l)); return TRUE;)         \
    }                                                                                                                  \
    ,
#define ON_WM_HSCROLL()                                                                                                \
    {                                                                                                                  \
        WM_HSCROLL, 0, 0, 0,                                                                                           \
            AFX_THUNK(AFX_THIS->OnHScroll(LOWORD(afx_w), (short)HIWORD(afx_w),                                         \
                                          reinterpret_cast<CScrollBar*>(platform::afx::WndFromHandle((HWND)afx_l)));   \
                      return TRUE;)                                                                                    \
    }                                                                                                                  \
    ,
#define ON_WM_VSCROLL()                                                                                                \
    {                                                                                                                  \
        WM_VSCROLL, 0, 0, 0,                                                                                           \
            AFX_THUNK(AFX_THIS->OnVScroll(LOWORD(afx_w), (short)HIWORD(afx_w),                                         \
                                          reinterpret_cast<CScrollBar*>(platform::afx::WndFromHandle((HWND)afx_l)));   \
                      return TRUE;)                                                                                    \
    }                                                                                                                  \
    ,
#define ON_WM_GETDLGCODE()                                                                                             \
    {                                                                                                                  \
        WM_GETDLGCODE, 0, 0, 0, AFX_THUNK(*afx_r = AFX_THIS->OnGetDlgCode(); return TRUE;)                             \
    }                                                                                                                  \
    ,
#define ON_WM_SETCURSOR()                                                                                              \
    {                                                                                                                  \
        WM_SETCURSOR, 0, 0, 0,                                                                                         \
            AFX_THUNK(*afx_r = AFX_THIS->OnSetCursor(platform::afx::WndFromHandle((HWND)afx_w), LOWORD(afx_l),         \
                                                     HIWORD(afx_l));                                                   \
                      return TRUE;)                                                                                    \
    }                                                                                                                  \
    ,

// Any message: LRESULT memberFxn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                                                 \
    {                                                                                                                  \
        (UINT)(message), 0, 0, 0, AFX_THUNK(*afx_r = (AFX_THIS->*(memberFxn))(afx_w, afx_l); return TRUE;)             \
    }                                                                                                                  \
    ,

// Commands and control notifications: void memberFxn().
#define ON_COMMAND(id, memberFxn)                                                                                      \
    {                                                                                                                  \
        WM_COMMAND, 0, (UINT)(id), (UINT)(id), AFX_THUNK((AFX_THIS->*(memberFxn))(); return TRUE;)                     \
    }                                                                                                                  \
    ,
// void memberFxn(UINT nID)
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                                        \
    {                                                                                                                  \
        WM_COMMAND, 0, (UINT)(id), (UINT)(idLast), AFX_THUNK((AFX_THIS->*(memberFxn))(LOWORD(afx_w)); return TRUE;)    \
    }                                                                                                                  \
    ,
#define ON_CONTROL(code, id, memberFxn)                                                                                \
    {                                                                                                                  \
        WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), AFX_THUNK((AFX_THIS->*(memberFxn))(); return TRUE;)          \
    }                                                                                                                  \
    ,
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)                                                                  \
    {                                                                                                                  \
        WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(idLast),                                                          \
            AFX_THUNK((AFX_THIS->*(memberFxn))(LOWORD(afx_w)); return TRUE;)                                           \
    }                                                                                                                  \
    ,
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)

// WM_NOTIFY: void memberFxn(NMHDR* pNMHDR, LRESULT* pResult).
#define ON_NOTIFY(code, id, memberFxn)                                                                                 \
    {                                                                                                                  \
        WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id),                                                               \
            AFX_THUNK((AFX_THIS->*(memberFxn))(reinterpret_cast<NMHDR*>(afx_l), afx_r); return TRUE;)                  \
    }                                                                                                                  \
    ,
// void memberFxn(UINT nID, NMHDR* pNMHDR, LRESULT* pResult)
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                                                   \
    {                                                                                                                  \
        WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(idLast),                                                           \
            AFX_THUNK((AFX_THIS->*(memberFxn))((UINT) reinterpret_cast<NMHDR*>(afx_l)->idFrom,                         \
                                               reinterpret_cast<NMHDR*>(afx_l), afx_r);                                \
                      return TRUE;)                                                                                    \
    }                                                                                                                  \
    ,

// Reflected notifications, handled by the control that sent them. The plain forms keep the notice from the parent;
// the _EX forms (BOOL memberFxn(...)) pass it on to the parent when they return FALSE.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                                             \
    {                                                                                                                  \
        WM_REFLECT_BASE + WM_NOTIFY, (UINT)(code), 0, 0,                                                               \
            AFX_THUNK((AFX_THIS->*(memberFxn))(reinterpret_cast<NMHDR*>(afx_l), afx_r); return TRUE;)                  \
    }                                                                                                                  \
    ,
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                                          \
    {                                                                                                                  \
        WM_REFLECT_BASE + WM_NOTIFY, (UINT)(code), 0, 0,                                                               \
            AFX_THUNK(return (AFX_THIS->*(memberFxn))(reinterpret_cast<NMHDR*>(afx_l), afx_r);)                        \
    }                                                                                                                  \
    ,
#define ON_CONTROL_REFLECT(code, memberFxn)                                                                            \
    {                                                                                                                  \
        WM_REFLECT_BASE + WM_COMMAND, (UINT)(code), 0, 0, AFX_THUNK((AFX_THIS->*(memberFxn))(); return TRUE;)          \
    }                                                                                                                  \
    ,
#define ON_CONTROL_REFLECT_EX(code, memberFxn)                                                                         \
    {                                                                                                                  \
        WM_REFLECT_BASE + WM_COMMAND, (UINT)(code), 0, 0, AFX_THUNK(return (AFX_THIS->*(memberFxn))();)                \
    }                                                                                                                  \
    ,

// Declares a handler in a class body (no meaning of its own, as in the framework).
#define afx_msg

// ---- CCmdTarget -----------------------------------------------------------------------------------------------------

class CCmdTarget : public CObject {
public:
    DECLARE_DYNAMIC(CCmdTarget)
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // The first entry of this object's maps that takes (nMessage, nCode, nID), searched from the most derived class;
    // null when none does.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;

    // Shows the wait cursor (nothing to show on the handheld's touch screen; the calls nest and are counted).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor() {}

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// ---- CWnd -----------------------------------------------------------------------------------------------------------

// Timer callback of SetTimer with a procedure (then no WM_TIMER is sent).
typedef void (*TIMERPROC)(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    // Destroys the window when it still exists and is attached to this object.
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr; ///< the attached window; null when none. Written by the user-interface thread only.

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }
    // The object attached to a window; null for a handle that is not a window. Windows made from a template have an
    // object of their kind (CButton, CEdit ...) until the program attaches its own.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd) { return FromHandle(hWnd); }

    // Creation. Create makes a child window of a registered class name ("BUTTON", "EDIT", "STATIC", "COMBOBOX",
    // "LISTBOX", "SysListView32", "SysTabControl32", "msctls_progress32", "msctls_updown32", "msctls_trackbar32",
    // "SCROLLBAR"; null or any other name: a window that the program paints itself). rect in the parent's client
    // pixels. FALSE when the parent is not a window or OnCreate returned -1.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    // Destroys the window and its children (WM_DESTROY to the window, then to its children; timers killed; queued
    // messages dropped). FALSE when there is no window.
    virtual BOOL DestroyWindow();
    // Attaches this object to an existing window (the previous object of the window is kept alive but no longer
    // receives its messages). FALSE when the handle is not a window or this object has one already.
    BOOL SubclassWindow(HWND hWnd);
    // SubclassWindow of the child with the id; FALSE when there is none.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();
    BOOL Attach(HWND hWndNew) { return SubclassWindow(hWndNew); }
    HWND Detach() { return UnsubclassWindow(); }

    // Messages. SendMessage calls WindowProc at once (0 without a window). PostMessage: any thread, see Messages.h.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);
    // Runs the default handling of the message being handled (DefWindowProc with its arguments).
    LRESULT Default();

    // Overridables. WindowProc: the window's procedure (message map, then DefWindowProc). DefWindowProc: the
    // window's own behaviour (a control's, a dialog's, or nothing). PreTranslateMessage: keys and mouse buttons
    // before they reach their window, offered to the window and then to its parents; TRUE eats the message.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A child's side of reflection: TRUE when the child handled its own notice (the parent then does not see it).
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual void PreSubclassWindow() {}
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // After the window is gone (the object is detached). Objects made with new may delete themselves here.
    virtual void PostNcDestroy() {}
    // Owner-drawn controls: the framework reflects WM_DRAWITEM to the control (CButton::DrawItem ...).
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}

    // Identity and family.
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    CWnd* GetDlgItem(int nID) const; ///< null when there is no child with the id
    void GetDlgItem(int nID, HWND* phWnd) const;
    CWnd* GetParent() const; ///< null for a top-level window
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwnerWnd);
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    CWnd* SetParent(CWnd* pWndNewParent);
    BOOL IsChild(const CWnd* pWnd) const;
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const { return FALSE; }
    BOOL IsZoomed() const { return FALSE; }

    // Styles (WS_*, and the control's own BS_/ES_/SS_... bits).
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    LONG GetWindowLong(int nIndex) const;
    LONG SetWindowLong(int nIndex, LONG dwNewLong);

    // Text.
    void SetWindowText(LPCTSTR lpszString);
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    // The number in the item's text (leading and trailing blanks allowed); 0 with *lpTrans FALSE when it is none.
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    // Checks nIDCheckButton and clears the other buttons from nIDFirstButton to nIDLastButton.
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    // The first checked button from nIDFirstButton to nIDLastButton; 0 when none is checked.
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;

    // State and place. Coordinates in pixels: MoveWindow and SetWindowPos in the parent's client coordinates for a
    // child (the screen's for a top-level window).
    BOOL ShowWindow(int nCmdShow);          ///< the previous visibility
    BOOL EnableWindow(BOOL bEnable = TRUE); ///< TRUE when the window was disabled before
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetWindowRect(LPRECT lpRect) const; ///< screen coordinates
    void GetClientRect(LPRECT lpRect) const; ///< (0, 0, width, height)
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    BOOL BringWindowToTop();
    BOOL SetForegroundWindow();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    static CWnd* GetForegroundWindow() { return GetActiveWindow(); }
    static CWnd* GetDesktopWindow();
    // The top-level window with that caption (lpszClassName is not compared); null when there is none.
    static CWnd* FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName);

    // Focus: SetFocus sends WM_KILLFOCUS to the window that had it, then WM_SETFOCUS to this one (wParam: the other
    // window). Returns the window that had the focus.
    CWnd* SetFocus();
    static CWnd* GetFocus();

    // Painting: the window is repainted on the next pass of the event loop (or at once with UpdateWindow).
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT) {}
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, void* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void SetRedraw(BOOL bRedraw = TRUE);
    // The font of the window (WM_SETFONT); the font object stays the caller's and must outlive its use.
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;
    CMenu* GetMenu() const { return nullptr; }
    BOOL DrawMenuBar() { return TRUE; }

    // Timers on the platform clock. The window receives WM_TIMER with the id every nElapse ms while the event loop
    // runs (modal loops too); a timer of the same id is replaced. With lpfnTimer the procedure is called instead.
    // Returns nIDEvent, or 0 without a window. The timer dies with the window.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // Scroll bars of the window itself (WS_HSCROLL/WS_VSCROLL): kept as numbers only.
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    int GetScrollPos(int nBar) const;
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;

    // The message box of this window: AfxMessageBox's behaviour with the given caption (null: the application name).
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // Runs the modal loop of this window until EndModalLoop (CDialog uses it); returns the code given to it.
    virtual int RunModalLoop(DWORD dwFlags = 0);
    virtual void EndModalLoop(int nResult);
    BOOL ContinueModal() const;

protected:
    DECLARE_MESSAGE_MAP()

    // Default message handlers: each runs the default handling (Default()).
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg void OnCancelMode();
    afx_msg void OnMouseLeave();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    // Reflects the request to the owner-drawn control (its DrawItem).
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg UINT OnGetDlgCode();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

    // Reflection helper for OnCommand/OnNotify: offers the message to the child window hWndChild.
    static BOOL ReflectChildNotify(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    int m_nModalResult = -1; ///< result of the running modal loop; -1 while it runs
    int m_nFlags = 0;        ///< WF_* state bits of the framework
};

#define WF_CONTINUEMODAL 0x0001

// A window's procedure call with the framework's bookkeeping (the message that Default() repeats). Used by the
// window backend and by SendMessage.
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// ---- The application ------------------------------------------------------------------------------------------------

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // One application object per program (a static object); its construction makes it AfxGetApp's result. A null
    // name takes the executable's name without extension.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // Start-up hook: FALSE ends the program at once (ExitInstance is then called), TRUE runs the message loop.
    virtual BOOL InitInstance() { return TRUE; }
    // Runs the event loop until PostQuitMessage; returns ExitInstance's result.
    virtual int Run();
    virtual int ExitInstance() { return 0; }
    virtual BOOL PreTranslateMessage(MSG*) { return FALSE; }
    // Loads an icon of the current resources; null when there is none.
    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadIcon(LPCTSTR lpszResourceName) const;
    HICON LoadStandardIcon(LPCTSTR) const { return nullptr; }
    // A cursor of the current resources (an icon of that id serves as the cursor); null when there is none.
    HCURSOR LoadCursor(UINT nIDResource) const;
    // One of the standard cursors (IDC_ARROW, IDC_WAIT ...); null for an unknown name.
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;

    CWnd* m_pMainWnd = nullptr;     ///< the main window (the main dialog while it runs)
    LPCTSTR m_pszAppName = nullptr; ///< the application name (message-box captions, FindWindow)
    LPCTSTR m_pszExeName = nullptr; ///< the executable's name without extension
    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOW;

private:
    CString m_strAppName;
    CString m_strExeName;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The program's own module (its resources).
HINSTANCE AfxGetInstanceHandle();
// The module whose resources are used: the program's, until AfxSetResourceHandle names a loaded resource library.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
LPCTSTR AfxGetAppName();

// Runs the program: creates the user-interface side on the calling thread (which becomes the user-interface thread),
// then the application's InitInstance, and the message loop when it returns TRUE. Returns the exit code.
int AfxWinMain(int argc, char** argv);

// ---- Walking a window's descendants
/// Called once per descendant window with the caller's parameter; its result is not used.
typedef BOOL (*CHILDWINDOWPROC)(CWnd* pChild, LPARAM lParam);
/// Calls pfn for every descendant of pParent, depth first: a child, then that child's descendants, then the next
/// sibling. Returns 1 when pParent had at least one child, 0 when it had none; a null pfn (or pParent) sets the last
/// error to ERROR_INVALID_PARAMETER and returns 0. The callback may move or resize windows, not destroy them.
/// User-interface thread.
int ForEachChildWindow(CWnd* pParent, CHILDWINDOWPROC pfn, LPARAM lParam);

// ---- The pointer and the cursor
// The handheld's pen: the position is the last one the platform saw over any of its windows (a move, a tap), in
// screen pixels; it stays where it was when the pen leaves. User-interface thread.
BOOL GetCursorPos(LPPOINT lpPoint);
// Moves the recorded position (no message is sent). Always TRUE.
BOOL SetCursorPos(int x, int y);
// The innermost visible window at a screen point (a child before its parent, the later of overlapping siblings);
// null when no window of the program is there.
HWND WindowFromPoint(POINT point);
// Standard cursors for LoadCursor(NULL, ...) and CWinApp::LoadStandardCursor.
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
// hInstance null: a standard cursor; else a cursor of the resources in use (AfxGetResourceHandle: an icon of that id
// serves as the cursor). Null when there is none. The handles are shared and never destroyed.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR lpCursorName);
// Makes hCursor the cursor shown over the window under the pointer (null: that window's own shape). Returns the
// previous cursor (null at first).
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();

namespace platform {

// Makes the calling thread the user-interface thread and creates the window backend when that has not happened yet
// (windows created before create it too). LC_NUMERIC stays "C". Returns FALSE when another thread is the
// user-interface thread already.
BOOL InitUserInterface(int argc = 0, char** argv = nullptr);
// TRUE on the user-interface thread. Any thread.
BOOL IsUserInterfaceThread();

// Runs fn on the user-interface thread and returns when it has run: at once on that thread, else by handing it over
// and waiting. The wait ends early, with FALSE, when *pStop (when given) becomes non-zero, or the stop flag set for
// the calling thread by SetThreadStopFlag does: the worker never waits on a question while it is told to stop. An fn
// that the user-interface thread had not taken up by then never runs; one that had begun runs to its end, its
// result unused, so fn must not refer to the caller's stack. Any thread.
BOOL RunOnUserInterfaceThread(const std::function<void()>& fn, const std::atomic<int>* pStop = nullptr);
// The stop flag that RunOnUserInterfaceThread (and so SendMessage, DoModal and message boxes called on this thread)
// checks while it waits; null removes it. Per thread; the flag must outlive the thread's use of it.
void SetThreadStopFlag(const std::atomic<int>* pStop);

// Pumps the event loop (timers, posted messages, input) for ms milliseconds of the platform clock, or until
// nothing is pending when ms is 0. User-interface thread.
void PumpMessages(DWORD ms = 0);

} // namespace platform
