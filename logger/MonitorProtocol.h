#pragma once
// The texts of live monitor mode, sensor detection and the special commands, as pure functions: the monitor command
// of each logger family, the parsing of the "*" lines that the logger sends while it monitors or scans, the bus
// command replies, the single-channel reading, the precision and pick bytes written when monitoring stops and the
// terminal reply lines. No I/O; CLogger and CCommWorker call them (logger/LoggerMonitor.cpp,
// logger/CommWorkerMonitor.cpp).
//
// Everything that comes from the logger is checked against the table it indexes: a channel outside 0-169 or a
// channel field that is not a decimal number drops the line.

#include <vector>

#include "model/SensorRecord.h"
#include "platform/Collections.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

typedef CTypedPtrArray<CPtrArray, CSensorRecord*> CSensorRecordList;

/// Channels a monitor or detection line may name (the reading texts and detection records 0-169).
constexpr int MONITOR_CHANNELS = 170;
/// Precision bytes written at EEPROM 768 at most (one per sensor).
constexpr int MONITOR_PRECISION_BYTES = 40;
/// Bytes of the VQ3460's pick table at EEPROM 512.
constexpr int MONITOR_PICK_TABLE_SIZE = 40;
/// The count of a monitor line at or below which monitor mode is renewed.
constexpr int MONITOR_RENEW_COUNT = 59;

/// What the monitor command of a logger depends on, gathered from the CLogger and the settings.
struct CMonitorSelection {
    int deviceType = 0;      ///< LoggerDeviceType
    BYTE loadCellMode = 0;   ///< VQ3460: nonzero makes plain "M" the command
    BOOL monitorPick = 0;    ///< setting MonitorPick (VQ3460: "M -10")
    BOOL monitorBusList = 0; ///< setting MonitorVQBusList (VQ3690: plain "M")
    int monitorGroup = 0;    ///< first channel of the VQ3460's shown group: 0, 10, 20 or 30
    int busIndex = -1;       ///< bus-list index of the selected row (VQ3690: row of the node; VQ3810 kind 1: row of
                             ///< the item); -1 when the row lies outside the row table
    int monitorItem = 0;     ///< VQ3810: the selected row
    int monitorItemKind = 0; ///< VQ3810: 0 a sensor of the main list, 1 a bus node
    const CSensorRecordList* sensors = nullptr;  ///< main sensor list (may be null: empty)
    const CSensorRecordList* busNodes = nullptr; ///< bus list (may be null: empty)
};

/// The monitor command that starts monitor mode, and what must follow it.
struct CMonitorCommand {
    CString text;       ///< sent with CR
    BOOL stopFirst = 0; ///< renewal: end monitor mode first (StopMonitor) and send with an exchange
    BOOL hashAfter = 0; ///< VQ3810: 200 ms after the command a "#" without CR
};

/// One monitor line's fields.
struct CMonitorLine {
    CString value;   ///< field 1, unchanged
    int channel = 0; ///< field 2, 0-169
    int count = 0;   ///< field 5 (valid only when the result is MONITOR_LINE_COMPLETE)
};

enum MonitorLineResult {
    MONITOR_LINE_DROPPED = 0,  ///< no first two fields, or a channel that is not 0-169: nothing to store
    MONITOR_LINE_VALUE = 1,    ///< value and channel, but fields 3-5 missing: store, never renew
    MONITOR_LINE_COMPLETE = 2, ///< every field; count holds field 5
};

/// One detection line's fields, as far as the line reached.
struct CDetectLine {
    int channel = 0;
    int expected = 0;
    int found = 0;
    wchar_t flag = 0;
    CString text;
};

enum DetectLineResult {
    DETECT_LINE_DROPPED = 0,  ///< no channel (missing comma or outside 0-169): nothing stored
    DETECT_LINE_EXPECTED = 1, ///< channel and expected kind only
    DETECT_LINE_FOUND = 2,    ///< channel, expected and found kind; the flag field's comma missing
    DETECT_LINE_COMPLETE = 3, ///< every field
};

enum BusReplyResult {
    BUS_REPLY_FAILED = 0,   ///< "?" or no comma: counts as a failed pass
    BUS_REPLY_NEGATIVE = 1, ///< the value is negative: not usable, not counted
    BUS_REPLY_OK = 2,       ///< the value is in the result text
};

class CMonitorProtocol {
public:
    /// The command that starts monitor mode for the selection (by family).
    static CMonitorCommand StartCommand(const CMonitorSelection& sel);
    /// The command that renews monitor mode when a line's count fell to 59 or less.
    static CMonitorCommand RenewCommand(const CMonitorSelection& sel);
    /// True for the models whose monitor mode is ended by the stop sequence.
    static bool HasStopSequence(int deviceType);
    /// Silence window of a monitor line, ms, as the model gives it for a sensor of the main list or (item kind 1) a
    /// bus node.
    static int LineWindowMs(int deviceType, int monitorItemKind);

    /// Splits the text of a monitor line (between "*" and CR). The channel must be a decimal number 0-169.
    static MonitorLineResult ParseMonitorLine(const char* text, CMonitorLine* line);
    /// Splits the text of a detection line; fields stored before the line fell short stay in *line.
    static DetectLineResult ParseDetectLine(const char* text, CDetectLine* line);
    /// The value after the first comma of a bus command's reply (at most 8 characters scanned, spaces skipped, CR or
    /// LF ends it) into *value. *value is emptied first unless the reply fails for "?" or a missing comma.
    static BusReplyResult ParseBusReply(const char* reply, CString* value);

    /// The reply of the single-channel logger's "M 1": scans from index 5 to 99. Every "B" ends a reading text
    /// (the text with its "B"; *sawB set, *reading replaced) and skips the separator after it; CR or LF ends the scan;
    /// *temperature gets what was collected after the last "B" (the whole line when there was none).
    static void ParseSingleReading(const char* reply, CString* reading, CString* temperature, BOOL* sawB);
    /// True when the number at the start of reading lies outside [min, max], or is not a finite number.
    static bool ReadingOutOfRange(const CString& reading, double min, double max);

    /// One precision byte per sensor of the list, at most 40: the logger's display decimals with the precision mode
    /// (AND 3) in bits 6-7.
    static std::vector<BYTE> PrecisionBytes(const CSensorRecordList* sensors, int maxCount);
    /// Bytes of the pick table up to and including the first 0xFF (all 40 when there is none).
    static int PickTableLength(const BYTE* table);

    /// Appends the bytes of one terminal read: CR completes line into lines and empties it; every other byte (LF
    /// included) is appended as one character, bytes of 0x80 and above as 0xFF00 + the byte.
    static void AppendTerminalBytes(const BYTE* bytes, int count, CString* line, CStringArray* lines);
    /// The text without CR and LF (typed text sent to the logger: the command's own CR is the only line end).
    static CString WithoutLineBreaks(const CString& text);
};
