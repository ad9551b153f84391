#pragma once
// What a text measures in a font, kept per font and text (private to platform/qt). Pages measure the same headings and
// sample texts each time they open (to size their columns and headers), and laying a text out costs far more than
// finding its size again. A measure depends on the font and the text alone, so a font equal to one seen before shares
// its measures. The table keeps a few fonts, each with a bounded number of texts: the least used font goes first, and
// a font whose texts fill their share starts again empty.
//
// Threads: one table per thread (or per user-interface-thread object); no locking.

#include <QFont>
#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace platform::qt {

template <class Value, qsizetype TextsPerFont = 1024> class FontTextCache {
public:
    /// The measure of `text` in `font`: the one kept, or measure() (a Value from nothing), which is then kept.
    template <class Measure> Value Get(const QFont& font, const QString& text, Measure&& measure)
    {
        QHash<QString, Value>& values = ValuesOf(font);
        const auto it = values.constFind(text);
        if (it != values.cend())
            return *it;
        if (values.size() >= kTextsPerFont)
            values.clear();
        const Value v = std::forward<Measure>(measure)();
        values.insert(text, v);
        return v;
    }

private:
    static constexpr size_t kFonts = 8;
    static constexpr qsizetype kTextsPerFont = TextsPerFont;
    struct PerFont {
        QFont font;
        QHash<QString, Value> values;
    };

    QHash<QString, Value>& ValuesOf(const QFont& font)
    {
        for (size_t i = 0; i < m_fonts.size(); ++i) {
            if (m_fonts[i].font == font) {
                if (i == 0)
                    return m_fonts[0].values;
                std::swap(m_fonts[i], m_fonts[i - 1]); // the fonts in use move to the front
                return m_fonts[i - 1].values;
            }
        }
        if (m_fonts.size() >= kFonts)
            m_fonts.pop_back();
        m_fonts.insert(m_fonts.begin(), PerFont{font, {}});
        return m_fonts.front().values;
    }

    std::vector<PerFont> m_fonts; ///< most used first
};

/// QFontMetrics(font).horizontalAdvance(text), from this thread's table of the widths measured before.
int TextWidthOf(const QFont& font, const QString& text);

} // namespace platform::qt
