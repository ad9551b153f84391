// The time one vibrating-wire reading takes, from its sweep: the scan-time figures of the settings readers.

#include <cmath>

#include "logger/readers/SettingsReader.h"

namespace readers {

namespace {

constexpr double kLoggerClock = 7372800.0; // Hz: the logger's sweep counts periods of this clock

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
    return static_cast<int>(static_cast<float>(steps) * 1000.0 * w.HalfCycles / kLoggerClock);
}

int VWSettleTime(const CSweepRecord& w)
{
    const int byCount = w.vwFreq1 > 0 ? static_cast<int>(w.MaxCount * 1000.0 * 1.4 / w.vwFreq1) : 0;
    const int rest = 1000 - (VWSweepTime(w) + w.Delay + 75);
    return byCount < rest ? byCount : rest;
}

int VWReadingTime(const CSweepRecord& w, double reading, BOOL settle)
{
    int tail = 0;
    if (settle) {
        tail = VWSettleTime(w);
    } else {
        const float f = std::sqrt(static_cast<float>(reading * 1000.0));
        tail = f > 0.0f && std::isfinite(f) ? static_cast<int>(w.MaxCount * 1000.0 / f) : 0;
    }
    return VWSweepTime(w) + w.Delay + tail;
}

} // namespace readers
