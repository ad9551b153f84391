/*
 * Turns intervals, schedules, start modes, graph spans and labels into verdicts or command texts,
 * working from the arguments alone. Scan times arrive in milliseconds and pass through
 * ScanSeconds, so both interval checks compare whole seconds and return code, text and colour
 * together. The command builders do not validate their input, so a caller needs to run the
 * matching check first.
 */
#include "ui/tools/LoggingChecks.h"

#include <cmath>

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"

namespace logging {

namespace {

constexpr int kDaySeconds = 86400;
constexpr double kSyncToIntervalFirmware = 3.04; ///< above it the logger restarts in step with the interval

int EntrySeconds(const CIntervalEntry& e)
{
    return e.IntervalStructH * 3600 + e.IntervalStructM * 60 + e.IntervalStructS;
}

} // namespace

int ScanSeconds(int ms)
{
    // Rounding up stops an interval slightly shorter than the scan from passing: 4200 ms gives 5,
    // 4000 ms gives 4.
    return ms <= 0 ? 0 : static_cast<int>(std::ceil(ms / 1000.0));
}

IntervalCheckResult CheckFixedInterval(int s, int minimumMs, int recommendedMs, bool network)
{
    const int min1 = ScanSeconds(minimumMs);
    const int min2 = ScanSeconds(recommendedMs);
    IntervalCheckResult r;
    const bool divides = CLogger::DividesDay(s) != FALSE;
    // The order of the tests matters, since the minimum outranks the other findings. With a
    // minimum of 5 and a recommendation of 10 seconds, 4 is refused, 7 gets both bits, 8 only the
    // recommendation bit, 11 only the day bit, and 10 is fine.
    if (s <= 0 || s < min1) {
        r.code = INTERVAL_BELOW_MINIMUM;
        r.text.Format(_T("Logging Interval too short to read all sensors. Minimum logging interval is %s."),
                      (LPCTSTR)CLogger::SecondsToHms(min1));
        r.colour = CHECK_PINK;
    } else if (!divides && s < min2) {
        r.code = INTERVAL_NOT_DAY_DIVISOR | INTERVAL_BELOW_RECOMMENDED;
        r.text = _T("Logging Interval will not sync at midnight and might be too short to read all sensors.");
        r.colour = network ? CHECK_PINK : CHECK_YELLOW;
    } else if (divides && s >= min2) {
        r.code = 0;
        r.colour = CHECK_FACE;
    } else if (divides) {
        r.code = INTERVAL_BELOW_RECOMMENDED;
        r.text.Format(_T("Logging Interval might be too short to read all sensors. Recommended Minimum logging ")
                      _T("interval is %s."),
                      (LPCTSTR)CLogger::SecondsToHms(min2));
        r.colour = CHECK_YELLOW;
    } else {
        r.code = INTERVAL_NOT_DAY_DIVISOR;
        r.text = _T("Logging Interval will not sync at midnight. A day is not evenly divisible by the interval.");
        // Off the network, a missed midnight sync alone changes the text but not the box's colour.
        r.colour = network ? CHECK_PINK : CHECK_UNCHANGED;
    }
    return r;
}

IntervalCheckResult CheckSchedule(const CIntervalEntry* entries, int count, int minimumMs, int recommendedMs,
                                  bool network)
{
    const int min1 = ScanSeconds(minimumMs);
    const int min2 = ScanSeconds(recommendedMs);
    if (count > INTERVAL_TABLE_SIZE)
        count = INTERVAL_TABLE_SIZE;
    IntervalCheckResult r;
    // A null table or a count of 0 or less skips the loop and returns the default result, code 0.
    for (int i = 0; entries && i < count; ++i) {
        int s = EntrySeconds(entries[i]);
        if (s == 0)
            s = kDaySeconds; // 0:0:0 logs once a day
        const bool divides = CLogger::DividesDay(s) != FALSE;
        // The first failing entry ends the check, even if a later one is worse: a warning on #1
        // hides a too-short #2. Messages count entries from 1.
        if (s < min1) {
            r.code = INTERVAL_BELOW_MINIMUM;
            r.text.Format(_T("Logging Interval #%d is too short to read all sensors. Minimum logging interval is %s."),
                          i + 1, (LPCTSTR)CLogger::SecondsToHms(min1));
            r.colour = CHECK_RED;
            return r;
        }
        if (!divides && s < min2) {
            r.code = INTERVAL_NOT_DAY_DIVISOR | INTERVAL_BELOW_RECOMMENDED;
            r.text.Format(_T("Logging Interval #%d will not sync at midnight and might be too short to read all ")
                          _T("sensors."),
                          i + 1);
            r.colour = network ? CHECK_RED : CHECK_YELLOW;
            return r;
        }
        if (!divides) {
            r.code = INTERVAL_NOT_DAY_DIVISOR;
            r.text.Format(_T("Logging Interval #%d will not sync at midnight. A day is not evenly divisible by the ")
                          _T("interval."),
                          i + 1);
            r.colour = network ? CHECK_RED : CHECK_UNCHANGED;
            return r;
        }
        if (s < min2) {
            r.code = INTERVAL_BELOW_RECOMMENDED;
            r.text.Format(_T("Logging Interval #%d might be too short to read all sensors. Recommended Minimum ")
                          _T("logging interval is %s."),
                          i + 1, (LPCTSTR)CLogger::SecondsToHms(min2));
            r.colour = CHECK_YELLOW;
            return r;
        }
    }
    return r;
}

CString FixedIntervalCommand(int hours, int minutes, int seconds)
{
    CString cmd;
    // A full day is sent as 0:0:0, matching how CheckSchedule reads that entry. Three zeros
    // produce the same command, so a zero interval has to be refused beforehand, as
    // CheckFixedInterval does.
    if (hours * 3600 + minutes * 60 + seconds == kDaySeconds)
        cmd = _T("INTW 1 0:0:0 0");
    else
        cmd.Format(_T("INTW 1 %d:%d:%d 0"), hours, minutes, seconds);
    return cmd;
}

CString RestartCommand(StartMode mode, float firmware, int startHour, int startMinute)
{
    CString cmd;
    switch (mode) {
    case START_SYNC_INTERVAL:
        // 3.04 held as a float widens to about 3.03999996, so firmware 3.04 itself still gets "RL
        // 6".
        cmd = static_cast<double>(firmware) > kSyncToIntervalFirmware ? _T("RL 0") : _T("RL 6");
        break;
    case START_AT_TIME:
        // Hour and minute are not padded: 8 and 5 give "RL 8:5:00". The other modes ignore them.
        cmd.Format(_T("RL %d:%d:00"), startHour, startMinute);
        break;
    default:
        cmd = _T("RL 6");
        break;
    }
    return cmd;
}

int GraphPoints(int spanSeconds, int seconds)
{
    return seconds > 0 ? spanSeconds / seconds : 0;
}

GraphPointCheck CheckGraphPoints(int spanSeconds, int seconds)
{
    if (seconds <= 0)
        return GRAPH_NONE;
    const int n = GraphPoints(spanSeconds, seconds);
    // The limit itself is allowed: 30000 seconds at 10 gives 3000 points and passes, at 9 it gives
    // 3333 and fails.
    if (n > kMaxGraphPoints)
        return GRAPH_TOO_MANY;
    if (n < 1)
        return GRAPH_NONE;
    return GRAPH_POINTS_OK;
}

LabelCheck CheckLabel(const CString& label)
{
    // Length is tested first, so an overlong label with a comma reports its length. Exactly 32
    // characters pass, as does an empty label.
    if (label.GetLength() > kMaxLabelLength)
        return LABEL_TOO_LONG;
    for (int i = 0; i < label.GetLength(); ++i) {
        const wchar_t c = label[i];
        if (c == L',')
            return LABEL_COMMA;
        // Covers tabs and line breaks as well as DEL; characters above 0x7F are accepted.
        if (c < 0x20 || c == 0x7F)
            return LABEL_CONTROL_CHARACTER;
    }
    return LABEL_OK;
}

} // namespace logging
