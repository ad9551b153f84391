// Tab controls over Qt (a QTabBar inside a framed widget): the tabs with their texts and data, the tap that asks the
// parent before it changes the tab, and the tab messages.

#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>

#include <algorithm>
#include <vector>

#include "platform/qt/ControlsInternal.h"

namespace platform::qt {

namespace {

// One tab as the messages see it. Only the text is handed to the QTabBar; image, param and state
// are kept here so that TCM_GETITEM can give them back.
struct TabItem {
    CString text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};
// The items and the bar's tabs run in parallel: index i means the same tab in both, so an insert
// or a removal must change both at the same position.
struct TabState {
    std::vector<TabItem> items;
    QTabBar* bar = nullptr;
    int programmatic = 0;
};

// Gives the bar the full width and its hinted height, at the top or the bottom. In a widget 200
// high, a 24-high bar with TCS_BOTTOM starts at 176; in one 10 high it starts at 0 rather than at
// -14.
void LayoutTabBar(WindowData* wd, TabState* st)
{
    if (!st->bar || !wd->widget)
        return;
    const int h = st->bar->sizeHint().height();
    const int w = wd->widget->width();
    if (wd->style & TCS_BOTTOM)
        st->bar->setGeometry(0, std::max(0, wd->widget->height() - h), w, h);
    else
        st->bar->setGeometry(0, 0, w, h);
}

// Keeps the handle rather than a WindowData pointer and looks it up on each resize, so an event
// that comes after the record is gone does nothing.
class TabWidget : public QWidget {
public:
    TabWidget(HWND hwnd, QWidget* parent) : QWidget(parent), m_hwnd(hwnd) {}

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // LayoutTabBar dereferences the state, so wd->control must be set before the first resize
        // arrives; MakeTabWidget sets it right after constructing the widget.
        if (WindowData* wd = Find(m_hwnd))
            LayoutTabBar(wd, std::static_pointer_cast<TabState>(wd->control).get());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Q(GetSysColor(COLOR_BTNFACE)));
        p.setPen(Qt::gray);
        // A one-pixel pen draws the right and bottom lines one pixel past the rectangle, so it is
        // shrunk by one to stay visible.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    HWND m_hwnd;
};

// A tap on tab `index`: TCN_SELCHANGING (non-zero keeps the old tab), the change, TCN_SELCHANGE.
bool TabTapped(HWND hwnd, int index)
{
    WindowData* wd = Find(hwnd);
    if (!wd)
        return false;
    // This copy of the shared_ptr keeps the TabState alive while the parent's handlers run, as
    // they may destroy the window.
    auto st = std::static_pointer_cast<TabState>(wd->control);
    // A tap on the tab that is already current stops here, so the parent gets no notification for
    // it.
    if (!st->bar || index < 0 || index >= st->bar->count() || index == st->bar->currentIndex())
        return false;
    NMHDR hdr{};
    hdr.code = TCN_SELCHANGING;
    if (NotifyParent(wd, &hdr))
        return false;
    // The parent may have destroyed the window while answering, so the old wd must not be used
    // again.
    if (!(wd = Find(hwnd)))
        return false;
    {
        Guard g(st->programmatic);
        st->bar->setCurrentIndex(index);
    }
    NMHDR hdr2{};
    // Sent after the change, so a parent that asks TCM_GETCURSEL from its handler gets the new
    // tab.
    hdr2.code = TCN_SELCHANGE;
    NotifyParent(wd, &hdr2);
    return true;
}

// Takes presses, wheel and keys away from the QTabBar, which would otherwise change the tab by
// itself before the parent could refuse. Returning true stops the event.
class TabBarFilter : public QObject {
public:
    // The filter belongs to its tab bar and goes with it.
    TabBarFilter(HWND hwnd, QObject* parent) : QObject(parent), m_hwnd(hwnd) {}
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        // Qt reports the second press of a quick pair as a double click, so without it a fast
        // second tap would be lost.
        if (ev->type() == QEvent::MouseButtonPress || ev->type() == QEvent::MouseButtonDblClick) {
            auto* bar = static_cast<QTabBar*>(obj);
            auto* me = static_cast<QMouseEvent*>(ev);
            if (me->button() == Qt::LeftButton) {
                // tabAt gives -1 beside the tabs; such a press is swallowed without further
                // effect.
                const int i = bar->tabAt(me->position().toPoint());
                if (i >= 0)
                    TabTapped(m_hwnd, i);
            }
            return true;
        }
        if (ev->type() == QEvent::MouseButtonRelease || ev->type() == QEvent::Wheel || ev->type() == QEvent::KeyPress)
            return true;
        return false;
    }

private:
    HWND m_hwnd;
};

} // namespace

// The parent owns the widget, the widget owns the bar and the bar owns its filter, while the state
// is shared through wd->control. The bar starts empty; tabs come with TCM_INSERTITEM.
QWidget* MakeTabWidget(WindowData* wd, QWidget* parent, const CString& text)
{
    const HWND hwnd = wd->hwnd;
    auto* tw = new TabWidget(hwnd, parent);
    auto st = std::make_shared<TabState>();
    wd->control = st;
    st->bar = new QTabBar(tw);
    st->bar->setFocusPolicy(Qt::NoFocus);
    st->bar->setDrawBase(false);
    st->bar->setExpanding(false);
    st->bar->setUsesScrollButtons(true);
    // The handheld's tabs are tight: a caption and a few pixels each side, so a five-tab set fits the screen.
    st->bar->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 4px; }"));
    // The same style bit decides in LayoutTabBar where the bar is placed.
    if (wd->style & TCS_BOTTOM)
        st->bar->setShape(QTabBar::RoundedSouth);
    st->bar->installEventFilter(new TabBarFilter(hwnd, st->bar));
    tw->setFocusPolicy(Qt::NoFocus);
    wd->text = text;
    return tw;
}

// Answers the tab messages from the stored items and repeats each visible change on the bar. For
// unknown messages *handled becomes false.
LRESULT TabProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    auto st = std::static_pointer_cast<TabState>(wd->control);
    QTabBar* bar = st->bar;
    *handled = true;
    Guard g(st->programmatic);
    const int count = (int)st->items.size();
    // For the messages about one tab, w is its index. The cast lets a -1 passed as WPARAM arrive
    // as a negative number, which the range checks refuse.
    const int i = (int)(INT_PTR)w;
    switch (msg) {
    case TCM_GETITEMCOUNT:
        return count;
    case TCM_INSERTITEM: {
        const TCITEM* item = reinterpret_cast<const TCITEM*>(l);
        if (!item || i < 0)
            return -1;
        // An index past the end appends: with 3 tabs, index 10 becomes 3, and 3 is returned.
        const int at = std::min(i, count);
        TabItem t;
        if (item->mask & TCIF_TEXT)
            t.text = item->pszText ? CString(item->pszText) : CString();
        if (item->mask & TCIF_IMAGE)
            t.image = item->iImage;
        if (item->mask & TCIF_PARAM)
            t.param = item->lParam;
        if (item->mask & TCIF_STATE)
            t.state = item->dwState & item->dwStateMask;
        st->items.insert(st->items.begin() + at, t);
        // QTabBar makes the first tab of an empty bar current, and moves its current index along
        // when a tab goes in before it.
        bar->insertTab(at, ToQString(t.text));
        LayoutTabBar(wd, st.get());
        return at;
    }
    case TCM_GETITEM: {
        TCITEM* item = reinterpret_cast<TCITEM*>(l);
        if (!item || i < 0 || i >= count)
            return FALSE;
        const TabItem& t = st->items[(size_t)i];
        if (item->mask & TCIF_TEXT)
            CopyTextTo(t.text, item->pszText, item->cchTextMax);
        if (item->mask & TCIF_IMAGE)
            item->iImage = t.image;
        if (item->mask & TCIF_PARAM)
            item->lParam = t.param;
        if (item->mask & TCIF_STATE)
            item->dwState = t.state & item->dwStateMask;
        return TRUE;
    }
    case TCM_SETITEM: {
        const TCITEM* item = reinterpret_cast<const TCITEM*>(l);
        if (!item || i < 0 || i >= count)
            return FALSE;
        TabItem& t = st->items[(size_t)i];
        if (item->mask & TCIF_TEXT) {
            t.text = item->pszText ? CString(item->pszText) : CString();
            bar->setTabText(i, ToQString(t.text));
        }
        if (item->mask & TCIF_IMAGE)
            t.image = item->iImage;
        if (item->mask & TCIF_PARAM)
            t.param = item->lParam;
        // Only bits in the mask change: state 1 with mask 2 and new bits 3 becomes 3, bit 1 being
        // kept.
        if (item->mask & TCIF_STATE)
            t.state = (t.state & ~item->dwStateMask) | (item->dwState & item->dwStateMask);
        return TRUE;
    }
    case TCM_DELETEITEM:
        if (i < 0 || i >= count)
            return FALSE;
        st->items.erase(st->items.begin() + i);
        bar->removeTab(i);
        return TRUE;
    case TCM_DELETEALLITEMS:
        st->items.clear();
        while (bar->count())
            bar->removeTab(0);
        return TRUE;
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS:
        return count ? bar->currentIndex() : -1;
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {
        if (i < 0 || i >= count)
            return -1;
        // Selecting by message sends the parent neither TCN_SELCHANGING nor TCN_SELCHANGE; only
        // TabTapped does.
        const int old = bar->currentIndex();
        bar->setCurrentIndex(i);
        return msg == TCM_SETCURSEL ? old : 0;
    }
    case TCM_HIGHLIGHTITEM:
        if (i < 0 || i >= count)
            return FALSE;
        if (LOWORD(l))
            st->items[(size_t)i].state |= TCIS_HIGHLIGHTED;
        else
            st->items[(size_t)i].state &= ~TCIS_HIGHLIGHTED;
        {
            QFont f = bar->font();
            bar->setTabTextColor(i, LOWORD(l) ? Q(GetSysColor(COLOR_HIGHLIGHT)) : Q(GetSysColor(COLOR_BTNTEXT)));
            (void)f;
        }
        return TRUE;
    case TCM_GETITEMRECT: {
        RECT* r = reinterpret_cast<RECT*>(l);
        if (!r || i < 0 || i >= count)
            return FALSE;
        // tabRect counts from the bar's corner, so the bar's position is added. RECT's right and
        // bottom are exclusive while QRect::right() is not: left 10 and width 40 must give 50, not
        // 49.
        QRect q = bar->tabRect(i).translated(bar->pos());
        *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
        return TRUE;
    }
    case TCM_ADJUSTRECT: {
        RECT* r = reinterpret_cast<RECT*>(l);
        if (!r)
            return 0;
        const int h = bar->sizeHint().height();
        // Zero w turns the control's rectangle into the page area, non-zero does the reverse. With
        // a 24-high bar on top, {0, 0, 200, 100} becomes {2, 26, 198, 98}, and back again.
        const int sgn = w ? -1 : 1;
        if (wd->style & TCS_BOTTOM)
            r->bottom -= sgn * h;
        else
            r->top += sgn * h;
        r->left += sgn * 2;
        r->right -= sgn * 2;
        r->top += sgn * 2;
        r->bottom -= sgn * 2;
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    default:
        *handled = false;
        return 0;
    }
}

// Gives code outside the unnamed namespace the same path as a real tap, including the parent's
// right to refuse.
bool TabTappedPublic(HWND hwnd, int index)
{
    return TabTapped(hwnd, index);
}

} // namespace platform::qt
