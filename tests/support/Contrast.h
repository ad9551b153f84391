#pragma once
// How well one colour reads on another: the contrast ratio of their relative luminances (1 for equal colours, 21 for
// black on white). Text needs 3 or more to be read at a glance on the handheld's screen, greyed text 2 or more.

#include <algorithm>
#include <cmath>

#include "platform/Gdi.h"

namespace test_support {

inline double RelativeLuminance(COLORREF c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}

inline double ContrastRatio(COLORREF a, COLORREF b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double kReadableContrast = 3.0;
/// Greyed captions look dimmer than live ones on purpose, yet still read.
constexpr double kDisabledContrast = 2.0;

} // namespace test_support
