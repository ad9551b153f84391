#pragma once
// Menus: CMenu over menu handles (built in code or loaded from the resources) and TrackPopupMenu.
//
// A menu handle is a number looked up in a table; a destroyed menu's handle fails safely. Destroying a menu destroys
// its submenus. A popup shown with TrackPopupMenu runs its own modal loop (timers and posted messages keep flowing);
// tests answer it through platform/TestDriver.h.
// Threads: the user-interface thread only.

#include "platform/Window.h"

#define MF_INSERT 0x0000u
#define MF_CHANGE 0x0080u
#define MF_APPEND 0x0100u
#define MF_DELETE 0x0200u
#define MF_REMOVE 0x1000u
#define MF_BYCOMMAND 0x0000u
#define MF_BYPOSITION 0x0400u
#define MF_SEPARATOR 0x0800u
#define MF_ENABLED 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_UNCHECKED 0x0000u
#define MF_CHECKED 0x0008u
#define MF_STRING 0x0000u
#define MF_POPUP 0x0010u
#define MF_MENUBREAK 0x0040u
#define MF_DEFAULT 0x1000u

#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

class CMenu : public CObject {
public:
    CMenu() = default;
    ~CMenu() override; ///< destroys the menu it holds
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }
    // A temporary, non-owning object for a handle (kept until the menu is destroyed); null for a bad handle.
    static CMenu* FromHandle(HMENU hMenu);

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // The menu of the current resources (a menu bar whose items are popups); FALSE when there is none.
    BOOL LoadMenu(UINT nIDResource);
    BOOL DestroyMenu();
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    // nIDNewItem is the command id, or the submenu's HMENU with MF_POPUP (the submenu then belongs to this menu).
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags); ///< a removed submenu is not destroyed
    BOOL DeleteMenu(UINT nPosition, UINT nFlags); ///< a deleted submenu is destroyed
    // The previous state (MF_ENABLED / MF_GRAYED / MF_DISABLED), -1 when the item does not exist.
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    // The previous state (MF_CHECKED / MF_UNCHECKED), -1 when the item does not exist.
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuItemCount() const;       ///< -1 for no menu
    UINT GetMenuItemID(int nPos) const; ///< -1 for a submenu, 0 for a separator or a bad position
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    CMenu* GetSubMenu(int nPos) const; ///< null when the item is not a popup

    // Shows the popup at (x, y) in screen pixels. With TPM_RETURNCMD: returns the chosen command id (0 when dismissed)
    // and sends nothing; otherwise posts WM_COMMAND with the id to pWnd and returns TRUE when something was chosen.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
};

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);

namespace platform {
// Where TrackPopupMenu showed its last popup (or would have, when the test driver answered it) and in what font:
// the owner window's font (its dialog font, sized for the screen), at (x, y) aligned by the TPM_ flags, moved as
// far as needed to lie inside the owner's top-level window. User-interface thread.
struct PopupPlacement {
    RECT rect{0, 0, 0, 0};   ///< screen pixels
    int fontPixelHeight = 0; ///< the height of the font's lines
};
PopupPlacement LastPopupPlacement();
} // namespace platform
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);
