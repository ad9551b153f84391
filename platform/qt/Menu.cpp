// Menus over a table of menu handles; popups shown with QMenu (or answered by the test driver).

#include <QAction>
#include <QFontMetrics>
#include <QMenu>

#include <algorithm>

#include <map>
#include <memory>

#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/qt/WindowBackend.h"

namespace {

// Keeps menus as records in one table and hands out their keys as HMENU values, so a menu is
// reached by looking its handle up rather than by following a pointer. A submenu is a record of
// its own, tied to its parent's item by handle, and goes when the parent is destroyed. CMenu's
// methods edit these records. To show a popup, the tree is copied into a temporary QMenu, and the
// command chosen is either returned or posted to the owner window as WM_COMMAND.
struct MenuItem {
    CString text;
    UINT id = 0;
    UINT flags = 0; ///< MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    HMENU sub = nullptr;
};
struct MenuData {
    std::vector<MenuItem> items;
    bool popup = false;
    // Made on the first FromHandle call and owned by the record, so the pointer handed out dies
    // with the menu.
    std::unique_ptr<CMenu> temp; ///< CMenu::FromHandle's object
};

std::map<uintptr_t, std::unique_ptr<MenuData>>& Menus()
{
    static std::map<uintptr_t, std::unique_ptr<MenuData>> m;
    return m;
}
// Handles count upwards and are not given out again, so the handle of a destroyed menu fails its
// lookup instead of reaching a newer menu.
uintptr_t g_nextMenu = 0x9000;

// Null for a null, unknown or destroyed handle. It uses find, not operator[], so that asking about
// a handle adds no empty record.
MenuData* M(HMENU h)
{
    auto it = Menus().find(reinterpret_cast<uintptr_t>(h));
    return it == Menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup)
{
    const uintptr_t h = g_nextMenu++;
    auto d = std::make_unique<MenuData>();
    d->popup = popup;
    Menus()[h] = std::move(d);
    return reinterpret_cast<HMENU>(h);
}

// Builds a menu from its template, depth first: each submenu gets its own record before the item
// that refers to it is stored. Nested menus are always popups, whatever the outermost one is.
HMENU Build(const std::vector<platform::MenuItemTemplate>& items, bool popup)
{
    HMENU h = NewMenu(popup);
    for (const platform::MenuItemTemplate& t : items) {
        MenuItem it;
        it.text = t.text;
        it.id = t.id;
        it.flags = t.flags;
        if (t.flags & MF_POPUP)
            it.sub = Build(t.items, true);
        M(h)->items.push_back(it);
    }
    return h;
}

// The item at a position or with a command id (searched in submenus too); null when there is none.
MenuItem* Item(HMENU h, UINT pos, UINT flags, HMENU* pOwner = nullptr, size_t* pIndex = nullptr)
{
    MenuData* d = M(h);
    if (!d)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (pos >= d->items.size())
            return nullptr;
        if (pOwner)
            *pOwner = h;
        if (pIndex)
            *pIndex = pos;
        return &d->items[pos];
    }
    // By command the search goes depth first and the first match wins. The owner reported is the
    // menu that really holds the item, perhaps a submenu, so callers must edit that menu and not
    // the one they started from.
    for (size_t i = 0; i < d->items.size(); ++i) {
        MenuItem& it = d->items[i];
        // Popups and separators are not commands, so a search for id 0 does not stop at a
        // separator.
        if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == pos) {
            if (pOwner)
                *pOwner = h;
            if (pIndex)
                *pIndex = i;
            return &it;
        }
        if (it.sub)
            if (MenuItem* r = Item(it.sub, pos, flags, pOwner, pIndex))
                return r;
    }
    return nullptr;
}

void Destroy(HMENU h)
{
    MenuData* d = M(h);
    if (!d)
        return;
    for (MenuItem& it : d->items)
        if (it.sub)
            Destroy(it.sub);
    // Erasing the record also deletes the temporary CMenu. With its handle cleared first, its
    // destructor does nothing instead of trying to destroy the menu being erased.
    if (d->temp)
        d->temp->m_hMenu = nullptr;
    Menus().erase(reinterpret_cast<uintptr_t>(h));
}

// With MF_POPUP the id argument carries a submenu's handle, otherwise a command id. Lookup flags
// such as MF_BYPOSITION are masked off and not stored with the item.
MenuItem MakeItem(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR text)
{
    MenuItem it;
    it.flags = nFlags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_MENUBREAK);
    if (nFlags & MF_POPUP)
        it.sub = reinterpret_cast<HMENU>(nIDNewItem);
    else
        it.id = (UINT)nIDNewItem;
    if (text && !(nFlags & MF_SEPARATOR))
        it.text = text;
    return it;
}

// Fills the QMenu and, in step with it, two flat lists for the menu hook, a submenu's entries
// following its heading. A command 10, a separator and a submenu holding a greyed command 20 give
// the ids 10, 0, (UINT)-1, 0.
void FillQMenu(QMenu* q, HMENU h, std::vector<CString>* texts, std::vector<UINT>* ids)
{
    MenuData* d = M(h);
    if (!d)
        return;
    for (const MenuItem& it : d->items) {
        if (it.flags & MF_SEPARATOR) {
            q->addSeparator();
            texts->push_back(L"-");
            ids->push_back(0);
            continue;
        }
        QString t = platform::qt::ToQString(it.text);
        t.replace(QChar('\t'), QChar(' '));
        if (it.sub) {
            QMenu* sub = q->addMenu(t);
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            texts->push_back(it.text);
            ids->push_back((UINT)-1);
            FillQMenu(sub, it.sub, texts, ids);
            continue;
        }
        QAction* a = q->addAction(t);
        // The id travels with the action; TrackPopupMenu reads it back from the action chosen.
        a->setData(QVariant::fromValue<uint>(it.id));
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        if (it.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        texts->push_back(it.text);
        ids->push_back((it.flags & (MF_GRAYED | MF_DISABLED)) ? 0u : it.id);
    }
}

} // namespace

// A CMenu owns its menu: unless Detach was called, the menu and its submenus go with the object.
CMenu::~CMenu()
{
    if (m_hMenu) {
        MenuData* d = M(m_hMenu);
        if (d && d->temp.get() == this)
            return; // a temporary object never destroys the menu
        DestroyMenu();
    }
}

// Repeated calls for one handle give the same object, which is separate from the CMenu that
// created the menu. The caller must not delete it.
CMenu* CMenu::FromHandle(HMENU hMenu)
{
    MenuData* d = M(hMenu);
    if (!d)
        return nullptr;
    if (!d->temp) {
        d->temp = std::make_unique<CMenu>();
        d->temp->m_hMenu = hMenu;
    }
    return d->temp.get();
}

BOOL CMenu::CreateMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = NewMenu(false);
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = NewMenu(true);
    return TRUE;
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    if (m_hMenu)
        return FALSE;
    const platform::MenuTemplate* t = platform::FindMenuTemplate(nIDResource);
    if (!t)
        return FALSE;
    m_hMenu = Build(t->items, false);
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // On FromHandle's object, Destroy deletes this very CMenu. The handle is therefore copied and
    // the member cleared beforehand, and no member may be touched afterwards.
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    if (!M(h))
        return FALSE;
    Destroy(h);
    return TRUE;
}

// Takes ownership, so it refuses when a menu is already held or the handle is not in the table.
BOOL CMenu::Attach(HMENU hMenu)
{
    if (m_hMenu || !M(hMenu))
        return FALSE;
    m_hMenu = hMenu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    MenuData* d = M(m_hMenu);
    if (!d)
        return FALSE;
    d->items.push_back(MakeItem(nFlags, nIDNewItem, lpszNewItem));
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    MenuData* d = M(m_hMenu);
    if (!d)
        return FALSE;
    // The default is the end of this menu, used for a position past the last item or a command
    // that is not found. With three items, position 1 puts the new one second and position 9 puts
    // it fourth.
    size_t at = d->items.size();
    HMENU owner = m_hMenu;
    if (nFlags & MF_BYPOSITION) {
        if (nPosition < d->items.size())
            at = nPosition;
    } else if (!Item(m_hMenu, nPosition, MF_BYCOMMAND, &owner, &at)) {
        at = d->items.size();
        owner = m_hMenu;
    }
    auto& items = M(owner)->items;
    items.insert(items.begin() + (long)std::min(at, items.size()), MakeItem(nFlags, nIDNewItem, lpszNewItem));
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    // The same flags say how to find the item and what it becomes. The item is replaced whole, so
    // a check mark or greying not given again is lost.
    MenuItem* it = Item(m_hMenu, nPosition, nFlags);
    if (!it)
        return FALSE;
    *it = MakeItem(nFlags, nIDNewItem, lpszNewItem);
    return TRUE;
}

// Only unlinks the item: a submenu keeps its record and its handle stays valid, whereas DeleteMenu
// destroys it.
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
    HMENU owner = nullptr;
    size_t idx = 0;
    if (!Item(m_hMenu, nPosition, nFlags, &owner, &idx))
        return FALSE;
    auto& items = M(owner)->items;
    items.erase(items.begin() + (long)idx);
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    HMENU owner = nullptr;
    size_t idx = 0;
    MenuItem* it = Item(m_hMenu, nPosition, nFlags, &owner, &idx);
    if (!it)
        return FALSE;
    // Read before the erase, which leaves the item pointer dangling.
    HMENU sub = it->sub;
    auto& items = M(owner)->items;
    items.erase(items.begin() + (long)idx);
    if (sub)
        Destroy(sub);
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    MenuItem* it = Item(m_hMenu, nIDEnableItem, nEnable & MF_BYPOSITION);
    if (!it)
        return (UINT)-1;
    const UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    // Only the greyed and disabled bits change. Enabling a checked, greyed item returns MF_GRAYED
    // and leaves it checked.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    MenuItem* it = Item(m_hMenu, nIDCheckItem, nCheck & MF_BYPOSITION);
    if (!it)
        return (UINT)-1;
    const UINT old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (nCheck & MF_CHECKED);
    return old;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    MenuItem* it = Item(m_hMenu, nID, nFlags);
    return it ? it->flags : (UINT)-1;
}

int CMenu::GetMenuItemCount() const
{
    MenuData* d = M(m_hMenu);
    return d ? (int)d->items.size() : -1;
}

// Gives 0 for a separator as well as for a position out of range, and (UINT)-1 for a submenu.
UINT CMenu::GetMenuItemID(int nPos) const
{
    MenuData* d = M(m_hMenu);
    if (!d || nPos < 0 || nPos >= (int)d->items.size())
        return 0;
    const MenuItem& it = d->items[(size_t)nPos];
    if (it.sub)
        return (UINT)-1;
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

// The string is emptied when the item is not found, so a length of 0 means either no item or no
// text.
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    MenuItem* it = Item(m_hMenu, nIDItem, nFlags);
    rString = it ? it->text : CString();
    return rString.GetLength();
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    MenuData* d = M(m_hMenu);
    if (!d || nPos < 0 || nPos >= (int)d->items.size() || !d->items[(size_t)nPos].sub)
        return nullptr;
    return FromHandle(d->items[(size_t)nPos].sub);
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}

namespace {

platform::PopupPlacement g_lastPopup; ///< LastPopupPlacement

// The owner's font and the popup's place inside the owner's top-level window (see PlacePopupMenu).
QPoint PreparePopup(QMenu& q, UINT uFlags, int x, int y, HWND hWnd)
{
    using namespace platform::qt;
    WindowData* owner = Find(hWnd);
    WindowData* top = owner;
    // Climbs to the outermost known window, whose area the popup is kept within.
    while (top && top->parent && Find(top->parent))
        top = Find(top->parent);
    for (WindowData* w : {owner, top}) {
        if (w && w->hFont) {
            q.setFont(w->font);
            break;
        }
    }
    // Measured after the font is set, since the size depends on it and the alignment below uses
    // the size.
    const QSize size = q.sizeHint();
    int left = x, upper = y;
    if (uFlags & TPM_RIGHTALIGN)
        left -= size.width();
    else if (uFlags & TPM_CENTERALIGN)
        left -= size.width() / 2;
    if (uFlags & TPM_BOTTOMALIGN)
        upper -= size.height();
    else if (uFlags & TPM_VCENTERALIGN)
        upper -= size.height() / 2;
    if (top && top->widget) {
        const QRect area(top->widget->mapToGlobal(QPoint(0, 0)), top->widget->size());
        // QRect's right() is the last pixel inside, hence the + 1. In an area from 100 to 499, a
        // popup 150 wide asked for at 450 moves to 350. If it is wider than the area, the left
        // edge wins.
        left = std::max(area.left(), std::min(left, area.right() + 1 - size.width()));
        upper = std::max(area.top(), std::min(upper, area.bottom() + 1 - size.height()));
    }
    return QPoint(left, upper);
}

} // namespace

platform::PopupPlacement platform::LastPopupPlacement()
{
    return g_lastPopup;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*)
{
    using namespace platform::qt;
    if (!M(hMenu))
        return FALSE;
    EnsureUi();
    std::vector<CString> texts;
    std::vector<UINT> ids;
    QMenu q;
    FillQMenu(&q, hMenu, &texts, &ids);
    const QPoint at = PreparePopup(q, uFlags, x, y, hWnd);
    const QSize size = q.sizeHint();
    // Recorded before the hook or the popup runs, so the placement can already be read while the
    // menu is being answered.
    g_lastPopup.rect = RECT{at.x(), at.y(), at.x() + size.width(), at.y() + size.height()};
    g_lastPopup.fontPixelHeight = QFontMetrics(q.font()).height();
    UINT cmd = 0;
    if (g_menuHook && g_menuHook(texts, ids, &cmd)) {
        // answered by the test driver
    } else {
        // Blocks until the menu closes; a dismissed menu gives no action and so command 0.
        QAction* a = q.exec(at);
        cmd = a ? a->data().toUInt() : 0;
    }
    if (uFlags & TPM_RETURNCMD)
        return (BOOL)cmd;
    // Posted rather than sent, so the handler runs from the message queue and not inside this
    // call.
    if (cmd && hWnd && !(uFlags & TPM_NONOTIFY))
        ::PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
    return cmd != 0;
}

BOOL DestroyMenu(HMENU hMenu)
{
    if (!M(hMenu))
        return FALSE;
    Destroy(hMenu);
    return TRUE;
}

BOOL IsMenu(HMENU hMenu)
{
    return M(hMenu) != nullptr;
}
