// The time one vibrating-wire reading takes, from its sweep: the scan-time figures of the settings readers.

#include <algorithm>
#include <cmath>
#include <limits>

#include "logger/readers/SettingsReader.h"

namespace readers {

namespace {

constexpr double kLoggerClock = 7372800.0; // Hz: the logger's sweep counts periods of this clock
// The figures come from the logger's image and its readings, so they can be anything: every time is bounded to this
// many ms (about eleven days, far beyond any reading) before it becomes an int, and so is every sum of them.
constexpr double kLongestMs = 1.0e9;

// A time in ms as an int, truncated as the handheld did; bounded to +-kLongestMs, 0 for no number.
int BoundedMs(double ms)
{
    if (std::isnan(ms))
        return 0;
    return static_cast<int>(std::clamp(ms, -kLongestMs, kLongestMs));
}

// Period count of a frequency: the unsigned truncation of clock / (2 f) - 1.
unsigned PeriodCount(int freq)
{
    return static_cast<unsigned>(kLoggerClock / (2.0 * freq) - 1.0);
}

} // namespace

bool UsableSweep(const CSweepRecord& w)
{
    return w.vwFreq1 > 0 && w.vwFreq2 > 0 && w.Decrement > 0 && PeriodCount(w.vwFreq1) >= PeriodCount(w.vwFreq2);
}

int VWSweepTime(const CSweepRecord& w)
{
    if (!UsableSweep(w))
        return 0;
    const unsigned c1 = PeriodCount(w.vwFreq1);
    const unsigned c2 = PeriodCount(w.vwFreq2);
    const unsigned n = (c1 - c2) / static_cast<unsigned>(w.Decrement) + 1;
    const unsigned s = static_cast<unsigned>((static_cast<unsigned long long>(n) * (n - 1)) / 2);
    const unsigned steps = c1 * n - s * static_cast<unsigned>(w.Decrement);
    return BoundedMs(static_cast<float>(steps) * 1000.0 * w.HalfCycles / kLoggerClock);
}

int VWSettleTime(const CSweepRecord& w)
{
    const int byCount = w.vwFreq1 > 0 ? BoundedMs(w.MaxCount * 1000.0 * 1.4 / w.vwFreq1) : 0;
    const int rest = BoundedMs(1000.0 - (static_cast<double>(VWSweepTime(w)) + w.Delay + 75));
    return byCount < rest ? byCount : rest;
}

int VWReadingTime(const CSweepRecord& w, double reading, BOOL settle)
{
    int tail = 0;
    if (settle) {
        tail = VWSettleTime(w);
    } else {
        // A reading beyond a float's range has no frequency (as an infinite one had none).
        const double scaled = reading * 1000.0;
        const float f =
            scaled > 0.0 && scaled <= std::numeric_limits<float>::max() ? std::sqrt(static_cast<float>(scaled)) : 0.0f;
        tail = f > 0.0f && std::isfinite(f) ? BoundedMs(w.MaxCount * 1000.0 / f) : 0;
    }
    return BoundedMs(static_cast<double>(VWSweepTime(w)) + w.Delay + tail);
}

} // namespace readers
