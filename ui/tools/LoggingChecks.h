#pragma once
// The arithmetic and the texts of the Logging tab, without a window: the interval check shown under the interval
// edits, the graph point count of the tunnel-convergence loggers, the commands that Apply writes and the label check
// of Update Label. Pure functions, any thread.

#include "model/LoggerMemberRecords.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

namespace logging {

/// How the check box behind the interval check is coloured.
enum CheckColour {
    CHECK_FACE,     ///< all is well: the button face
    CHECK_RED,      ///< a schedule entry that cannot work (text black)
    CHECK_PINK,     ///< a fixed interval that cannot work
    CHECK_YELLOW,   ///< a warning
    CHECK_UNCHANGED ///< the text changes, the colour stays as it was
};

constexpr COLORREF kCheckRed = 0x3E3EFF;
constexpr COLORREF kCheckPink = 0xB4B4FF;
constexpr COLORREF kCheckYellow = 0x53FFFF;

/// The check of one fixed interval or of a schedule: the IntervalCheck bits (INTERVAL_BELOW_MINIMUM alone, else
/// INTERVAL_NOT_DAY_DIVISOR | INTERVAL_BELOW_RECOMMENDED, 0 when fine), the text for the check box and its colour.
struct IntervalCheckResult {
    int code = 0;
    CString text;
    CheckColour colour = CHECK_FACE;
};

/// Whole seconds of a scan time in ms, rounded up (negative values count as 0).
int ScanSeconds(int ms);

/// A fixed interval of `seconds` (0:0:0 stays 0 and is refused as too short before anything divides by it) against
/// the minimum and recommended scan times (ms). network: the logger's radio network mode is on (a day that the
/// interval does not divide then counts as an error colour).
IntervalCheckResult CheckFixedInterval(int seconds, int minimumMs, int recommendedMs, bool network);
/// The first failing entry of a schedule of `count` entries (clamped to the table; 0:0:0 is one day).
IntervalCheckResult CheckSchedule(const CIntervalEntry* entries, int count, int minimumMs, int recommendedMs,
                                  bool network);

/// The fixed-interval command: "INTW 1 0:0:0 0" for exactly 24 hours, else "INTW 1 h:m:s 0" without leading zeros.
CString FixedIntervalCommand(int hours, int minutes, int seconds);

/// The start modes of the restart command.
enum StartMode { START_SYNC_INTERVAL, START_AT_TIME, START_NOW };
/// "RL 0" synchronised to the interval above firmware 3.04, "RL 6" at 3.04 and below and for Start Now, and
/// "RL h:m:00" at a start time.
CString RestartCommand(StartMode mode, float firmware, int startHour, int startMinute);

/// Graph points of a span at an interval of `seconds` (> 0): span / seconds, whole points.
int GraphPoints(int spanSeconds, int seconds);
/// What Apply says about the graph points: 0 fine, GRAPH_TOO_MANY above 3000 points, GRAPH_NONE below 1.
enum GraphPointCheck { GRAPH_POINTS_OK = 0, GRAPH_TOO_MANY = 0x1000, GRAPH_NONE = 0x10000 };
constexpr int kMaxGraphPoints = 3000;
constexpr int kMinGraphPoints = 4; ///< fewer are shown as a warning
GraphPointCheck CheckGraphPoints(int spanSeconds, int seconds);

/// The label check of Update Label.
enum LabelCheck { LABEL_OK, LABEL_TOO_LONG, LABEL_COMMA, LABEL_CONTROL_CHARACTER };
constexpr int kMaxLabelLength = 32;
LabelCheck CheckLabel(const CString& label);

} // namespace logging
