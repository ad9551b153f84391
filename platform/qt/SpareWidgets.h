#pragma once
// Widgets of controls whose dialog has closed, kept for the controls of one kind made next (private to platform/qt):
// making such a widget is most of what a new control costs. The kind empties a widget and makes it forget its window
// before it is kept; a control's widget then waits under a hidden holder of its kind, a top-level widget hidden as it
// is, until a window of the kind takes it.
//
// Threads: the user-interface thread only.

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace platform::qt {

template <class W, std::size_t Most> class SpareWidgets {
public:
    // As many are kept as may be (widgets deleted meanwhile no longer count).
    bool Full()
    {
        m_spare.erase(std::remove(m_spare.begin(), m_spare.end(), nullptr), m_spare.end());
        return m_spare.size() >= Most;
    }

    // Keeps w, emptied: it is taken from its closing dialog before the dialog's widgets are deleted. The holder takes
    // the font w had from its dialog: the next dialog most likely has the same, and w then moves into it without its
    // parts all taking a new font.
    void Keep(W* w)
    {
        QCoreApplication::removePostedEvents(w, QEvent::DeferredDelete);
        if (!m_holder)
            m_holder = new QWidget;
        if (QWidget* from = w->parentWidget())
            m_holder->setFont(from->font());
        w->setParent(m_holder);
        m_spare.push_back(w);
    }
    // Keeps a top-level widget, emptied and hidden, as it is: given a parent it would lose its window.
    void KeepTopLevel(W* w) { m_spare.push_back(w); }

    // A kept widget, now the child of parent; null when none is kept.
    W* Take(QWidget* parent)
    {
        W* w = Take();
        if (w)
            w->setParent(parent);
        return w;
    }
    // A kept top-level widget; null when none is kept.
    W* Take()
    {
        while (!m_spare.empty()) {
            const QPointer<W> w = m_spare.back();
            m_spare.pop_back();
            if (w)
                return w;
        }
        return nullptr;
    }

private:
    std::vector<QPointer<W>> m_spare;
    QPointer<QWidget> m_holder;
};

} // namespace platform::qt
