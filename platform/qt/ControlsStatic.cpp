// Statics over Qt: text, frames, rectangles, icons and bitmaps, painted in the parent's colours; a notifying static
// reports taps.

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "platform/qt/ControlsInternal.h"

namespace platform::qt {

namespace {

struct StaticState {
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

class StaticWidget : public QWidget {
public:
    StaticWidget(HWND hwnd, QWidget* parent) : QWidget(parent), m_hwnd(hwnd) {}
    QString m_text;

protected:
    void paintEvent(QPaintEvent* ev) override
    {
        WindowData* wd = Find(m_hwnd);
        if (!wd)
            return;
        if (HasPaintHandler(wd)) {
            PaintSurfaceWindow(wd, this, ev->rect());
            return;
        }
        auto st = std::static_pointer_cast<StaticState>(wd->control);
        const UINT type = wd->style & SS_TYPEMASK;
        QPainter p(this);
        QColor text, back;
        bool transparent = false;
        const bool answered = QueryControlColors(wd, WM_CTLCOLORSTATIC, &text, &back, &transparent);
        if (!Find(m_hwnd))
            return;
        if (answered && !transparent)
            p.fillRect(rect(), back);
        else if (!answered)
            p.fillRect(rect(), Q(GetSysColor(COLOR_BTNFACE)));
        switch (type) {
        case SS_BLACKRECT:
            p.fillRect(rect(), Qt::black);
            return;
        case SS_GRAYRECT:
            p.fillRect(rect(), Qt::gray);
            return;
        case SS_WHITERECT:
            p.fillRect(rect(), Qt::white);
            return;
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME:
        case SS_ETCHEDFRAME:
            p.setPen(type == SS_BLACKFRAME ? Qt::black : type == SS_WHITEFRAME ? Qt::white : Qt::gray);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
            return;
        case SS_ETCHEDHORZ:
            p.setPen(Qt::gray);
            p.drawLine(0, 0, width() - 1, 0);
            p.setPen(Qt::white);
            p.drawLine(0, 1, width() - 1, 1);
            return;
        case SS_ETCHEDVERT:
            p.setPen(Qt::gray);
            p.drawLine(0, 0, 0, height() - 1);
            return;
        case SS_ICON:
            if (st->icon)
                p.drawImage(QPoint(0, 0), IconImage(st->icon));
            return;
        case SS_BITMAP:
            if (st->bitmap) {
                // Drawn through a context, so the bitmap's pixels come out as the painting layer keeps them.
                const HWND h = m_hwnd;
                wd->inPaint = true;
                HDC hdc = OpenSurfaceDC(&wd->surface);
                if (wd->surface.Width() != width() || wd->surface.Height() != height())
                    wd->surface.Resize(width(), height());
                CDC* dc = CDC::FromHandle(hdc);
                CDC mem;
                BITMAP bm{};
                if (dc && mem.CreateCompatibleDC(dc) && GetObject(st->bitmap, sizeof(bm), &bm)) {
                    CBitmap* old = mem.SelectObject(CBitmap::FromHandle(st->bitmap));
                    dc->BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
                    mem.SelectObject(old);
                }
                CloseSurfaceDC(hdc);
                if ((wd = Find(h)) != nullptr) {
                    wd->inPaint = false;
                    wd->surface.Paint(
                        p, QRect(0, 0, std::min<int>(bm.bmWidth, width()), std::min<int>(bm.bmHeight, height())));
                }
            }
            return;
        default:
            break;
        }
        int flags = Qt::TextShowMnemonic;
        if (wd->style & SS_NOPREFIX)
            flags = 0;
        if (type == SS_CENTER)
            flags |= Qt::AlignHCenter;
        else if (type == SS_RIGHT)
            flags |= Qt::AlignRight;
        else
            flags |= Qt::AlignLeft;
        if (wd->style & SS_CENTERIMAGE)
            flags |= Qt::AlignVCenter;
        else
            flags |= Qt::AlignTop;
        if (type != SS_LEFTNOWORDWRAP)
            flags |= Qt::TextWordWrap;
        p.setFont(font());
        // A disabled static is greyed whatever colour its parent gives it.
        p.setPen(!isEnabled() ? QColor(Qt::gray) : answered ? text : Q(GetSysColor(COLOR_WINDOWTEXT)));
        QString t = m_text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.remove(QChar('\r'));
        p.drawText(rect(), flags, t);
        if (wd->style & (SS_SUNKEN | WS_BORDER)) {
            p.setPen(Qt::gray);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

    void mouseReleaseEvent(QMouseEvent* ev) override
    {
        WindowData* wd = Find(m_hwnd);
        if (wd && (wd->style & SS_NOTIFY) && rect().contains(ev->position().toPoint()))
            NotifyCommand(wd, STN_CLICKED);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        WindowData* wd = Find(m_hwnd);
        if (wd && (wd->style & SS_NOTIFY))
            NotifyCommand(wd, STN_DBLCLK);
    }

private:
    HWND m_hwnd;
};

} // namespace

QWidget* MakeStaticWidget(WindowData* wd, QWidget* parent, const CString& text)
{
    const HWND hwnd = wd->hwnd;
    auto* s = new StaticWidget(hwnd, parent);
    wd->control = std::make_shared<StaticState>();
    s->m_text = ToQString(text);
    s->setFocusPolicy(Qt::NoFocus);
    return s;
}

CString StaticText(WindowData* wd)
{
    return FromQString(static_cast<StaticWidget*>(wd->widget.data())->m_text);
}

void SetStaticText(WindowData* wd, const CString& text)
{
    QWidget* w = wd->widget;
    static_cast<StaticWidget*>(w)->m_text = ToQString(text);
    w->update();
}

LRESULT StaticProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    auto st = std::static_pointer_cast<StaticState>(wd->control);
    *handled = true;
    switch (msg) {
    case STM_SETICON: {
        HICON old = st->icon;
        st->icon = reinterpret_cast<HICON>(w);
        if (wd->widget)
            wd->widget->update();
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(st->icon);
    case STM_SETIMAGE:
        return SetImage(wd, *st, w, l);
    case STM_GETIMAGE:
        return GetImage(*st, w);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    default:
        *handled = false;
        return 0;
    }
}

} // namespace platform::qt
