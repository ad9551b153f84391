// Monitor mode, detection and special-command texts (see MonitorProtocol.h).

#include "logger/MonitorProtocol.h"

#include <cmath>

#include "model/LoggerModels.h"
#include "model/ReadingFormat.h"

namespace {

// Turns a monitor selection into command text for the logger's family, and takes apart the lines
// and replies that come back, without I/O or state of its own. StartCommand and RenewCommand both
// branch on the family given by LoggerModel and share the helpers that name a bus node and its
// followers. The line parsers peel comma-ended fields off from the left with NextField and read
// the last field from what remains. Their result code says how far the line reached, so a caller
// looks at it before using the fields. Sensor and bus lists are read through ListAt, where a
// missing list or record is simply null.
constexpr int kSingleReadingFirst = 5; // "M 1" CR LF: the reading line starts after the echo line
constexpr int kSingleReadingEnd = 100; // the scan stops before this index
constexpr int kBusValueChars = 8;      // characters after the comma that a bus value may occupy

int ListSize(const CSensorRecordList* list)
{
    return list == nullptr ? 0 : static_cast<int>(list->GetSize());
}

// Callers may pass a computed index unchecked: a null list has size 0, so a null list, a negative
// index and an index past the end all give null.
const CSensorRecord* ListAt(const CSensorRecordList* list, int i)
{
    return i >= 0 && i < ListSize(list) ? list->GetAt(i) : nullptr;
}

// The VQ3460's group command by the first channel of the shown group.
CString GroupCommand(int group)
{
    switch (group) {
    case 10:
        return L"M -2";
    case 20:
        return L"M -3";
    case 30:
        return L"M -4";
    // Group 0 and every value other than 10, 20 and 30 ask for the first group.
    default:
        return L"M -1";
    }
}

// ",%d" of k + offset for k = n + 1 and n + 2 when k is a node of the bus list that is not a node opener of kind 12.
void AppendFollowers(CString* cmd, const CSensorRecordList* nodes, int n, int offset)
{
    // At most two followers are named. ListAt gives null past the end of the list, so a node near
    // the end simply gets fewer.
    for (int k = n + 1; k <= n + 2; ++k) {
        const CSensorRecord* node = ListAt(nodes, k);
        if (node != nullptr && node->SensorType != SENSOR_BUS_TILT_A)
            cmd->AppendFormat(L",%d", k + offset);
    }
}

// "M -6 %d" for a VQ3810 bus node: bus index plus the number of main sensors, with its followers.
CString VQ3810NodeCommand(const CMonitorSelection& sel)
{
    if (sel.busIndex < 0)
        return L"M"; // the page's row lies outside the row table: monitor everything
    // The command numbers bus nodes after the main sensors. With 12 sensors and bus index 3 the
    // text starts as "M -6 15", and bus nodes 4 and 5 are appended as 16 and 17 if they qualify as
    // followers.
    const int s = ListSize(sel.sensors);
    CString cmd;
    cmd.Format(L"M -6 %d", sel.busIndex + s);
    AppendFollowers(&cmd, sel.busNodes, sel.busIndex, s);
    return cmd;
}

// Skips spaces; reads an optional sign and decimal digits. False when there is no digit.
bool LeadingInteger(const CString& text, int* value)
{
    int i = 0;
    const int n = text.GetLength();
    while (i < n && text[i] == L' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == L'-' || text[i] == L'+')) {
        negative = text[i] == L'-';
        ++i;
    }
    long long v = 0;
    int digits = 0;
    while (i < n && text[i] >= L'0' && text[i] <= L'9') {
        if (v < 1000000000LL)
            v = v * 10 + (text[i] - L'0');
        ++i;
        ++digits;
    }
    // A sign or blanks alone are not a number, and *value stays as it was. Text after the digits
    // is ignored, so "58 x" reads as 58.
    if (digits == 0)
        return false;
    *value = static_cast<int>(negative ? -v : v);
    return true;
}

// A channel field: optional spaces around decimal digits only, 0-169.
bool ChannelField(const CString& field, int* channel)
{
    CString t = field;
    t.Trim();
    // Three characters are enough for 169 and keep _wtoi far from overflow. Leading zeros are
    // accepted: "007" is channel 7.
    if (t.IsEmpty() || t.GetLength() > 3)
        return false;
    // _wtoi would accept a sign and stop quietly at a stray letter, so each character is checked
    // first; "1x" is refused instead of becoming channel 1.
    for (int i = 0; i < t.GetLength(); ++i)
        if (t[i] < L'0' || t[i] > L'9')
            return false;
    const int v = _wtoi(t);
    if (v < 0 || v >= MONITOR_CHANNELS)
        return false;
    *channel = v;
    return true;
}

// The field of text that starts at *pos and ends before the next comma; false when there is no comma.
bool NextField(const CString& text, int* pos, CString* field)
{
    // Only a field with a comma behind it counts. On failure *pos and *field stay unchanged, which
    // lets the callers read the last field of a line as Mid(pos).
    const int comma = text.Find(L',', *pos);
    if (comma < 0)
        return false;
    *field = text.Mid(*pos, comma - *pos);
    *pos = comma + 1;
    return true;
}

// A field without a number counts as 0, so it does not make a detection line fall short.
int LenientInteger(const CString& text)
{
    int v = 0;
    return LeadingInteger(text, &v) ? v : 0;
}

} // namespace

CMonitorCommand CMonitorProtocol::StartCommand(const CMonitorSelection& sel)
{
    CMonitorCommand c;
    switch (LoggerModel(sel.deviceType).monitorCommands) {
    case CLoggerModel::MONITOR_GROUPS:
        // The order decides: a nonzero loadCellMode wins over monitorPick, and monitorPick wins
        // over the shown group.
        if (sel.loadCellMode != 0)
            c.text = L"M";
        else if (sel.monitorPick)
            c.text = L"M -10";
        else
            c.text = GroupCommand(sel.monitorGroup);
        break;
    case CLoggerModel::MONITOR_BUS_NODES: {
        if (sel.monitorBusList || sel.busIndex < 0) {
            c.text = L"M"; // every node (also when the page's row lies outside the row table)
            break;
        }
        const int n = sel.busIndex;
        const int nodes = ListSize(sel.busNodes);
        c.text.Format(L"M -6 %d", n);
        const CSensorRecord* node = ListAt(sel.busNodes, n);
        // A node that is not in the list counts as one channel, so no follower is named for it.
        const int channels = node != nullptr ? node->m_nChannels : 1;
        // The node's channel count sets the followers, but never more than two. Node 4 with 3
        // channels gives "M -6 4,5,6"; if the list holds only 6 nodes, index 6 is left out and the
        // text is "M -6 4,5".
        for (int k = n + 1; k < n + channels && k <= n + 2; ++k) {
            if (k < nodes)
                c.text.AppendFormat(L",%d", k);
        }
        break;
    }
    case CLoggerModel::MONITOR_TWO_GROUPS:
        if (sel.monitorItemKind == 0) {
            const int i = sel.monitorItem;
            c.text.Format(L"M -6 %d", i);
            const CSensorRecord* s = ListAt(sel.sensors, i);
            // The companion is named only when its index exists in the sensor list. Sensor 4 with
            // companion 9 gives "M -6 4,9".
            if (s != nullptr && s->m_bCompanion && ListAt(sel.sensors, s->m_nCompanion) != nullptr)
                c.text.AppendFormat(L",%d", s->m_nCompanion);
        } else {
            c.text = VQ3810NodeCommand(sel);
            c.hashAfter = 1;
        }
        break;
    case CLoggerModel::MONITOR_PLAIN:
        c.text = L"M";
        break;
    }
    return c;
}

CMonitorCommand CMonitorProtocol::RenewCommand(const CMonitorSelection& sel)
{
    CMonitorCommand c;
    switch (LoggerModel(sel.deviceType).monitorCommands) {
    case CLoggerModel::MONITOR_GROUPS:
        c.stopFirst = 1;
        c.text = sel.monitorPick ? CString(L"M -10") : GroupCommand(sel.monitorGroup);
        break;
    case CLoggerModel::MONITOR_BUS_NODES:
        c.stopFirst = 1;
        if (sel.busIndex < 0) {
            c.text = L"M";
        } else {
            c.text.Format(L"M -6 %d", sel.busIndex);
            AppendFollowers(&c.text, sel.busNodes, sel.busIndex, 0);
        }
        break;
    case CLoggerModel::MONITOR_TWO_GROUPS:
        c.stopFirst = 1;
        c.hashAfter = 1;
        if (sel.monitorItemKind == 0)
            c.text.Format(L"M -6 %d", sel.monitorItem);
        else
            c.text = VQ3810NodeCommand(sel);
        break;
    case CLoggerModel::MONITOR_PLAIN:
        // This family renews by sending "M" again; stopFirst stays 0, so monitor mode is not ended
        // in between.
        c.text = L"M";
        break;
    }
    return c;
}

bool CMonitorProtocol::HasStopSequence(int deviceType)
{
    return LoggerModel(deviceType).monitorStopSequence;
}

int CMonitorProtocol::LineWindowMs(int deviceType, int monitorItemKind)
{
    const CLoggerModel& model = LoggerModel(deviceType);
    // Any item kind other than 1 takes the window of the main sensors.
    return monitorItemKind == 1 ? model.monitorNodeLineWindowMs : model.monitorLineWindowMs;
}

MonitorLineResult CMonitorProtocol::ParseMonitorLine(const char* text, CMonitorLine* line)
{
    if (text == nullptr || line == nullptr)
        return MONITOR_LINE_DROPPED;
    const CString t(text);
    int pos = 0;
    CString value, channel, field;
    if (!NextField(t, &pos, &value) || !NextField(t, &pos, &channel))
        return MONITOR_LINE_DROPPED;
    int ch = 0;
    // The channel is checked before anything is written, so a dropped line leaves *line untouched.
    if (!ChannelField(channel, &ch))
        return MONITOR_LINE_DROPPED;
    line->value = value;
    line->channel = ch;
    // Fields 3 and 4 are read only to step over them. For "812.5,7,a,b,58" the value is "812.5",
    // the channel 7 and the count 58. On a shorter line line->count keeps its earlier content.
    if (!NextField(t, &pos, &field) || !NextField(t, &pos, &field))
        return MONITOR_LINE_VALUE;
    int count = 0;
    if (!LeadingInteger(t.Mid(pos), &count))
        return MONITOR_LINE_VALUE; // a count that is no number never renews monitor mode
    line->count = count;
    return MONITOR_LINE_COMPLETE;
}

DetectLineResult CMonitorProtocol::ParseDetectLine(const char* text, CDetectLine* line)
{
    if (text == nullptr || line == nullptr)
        return DETECT_LINE_DROPPED;
    const CString t(text);
    int pos = 0;
    CString field;
    int ch = 0;
    if (!NextField(t, &pos, &field) || !ChannelField(field, &ch))
        return DETECT_LINE_DROPPED;
    line->channel = ch;
    // The channel is already stored here, yet without a comma after the second field the line
    // still counts as dropped, so the result decides and not the fields.
    if (!NextField(t, &pos, &field))
        return DETECT_LINE_DROPPED;
    line->expected = LenientInteger(field);
    if (!NextField(t, &pos, &field))
        return DETECT_LINE_EXPECTED;
    line->found = LenientInteger(field);
    const CString rest = t.Mid(pos);
    const int comma = rest.Find(L',');
    if (comma < 0)
        return DETECT_LINE_FOUND;
    line->flag = rest.IsEmpty() ? 0 : rest[0];
    // Everything after the flag's comma belongs to the text, further commas included:
    // "12,3,4,1,ab,cd" gives the text "ab,cd".
    line->text = rest.Mid(comma + 1);
    return DETECT_LINE_COMPLETE;
}

BusReplyResult CMonitorProtocol::ParseBusReply(const char* reply, CString* value)
{
    // A null reply is treated as empty and then fails for its missing comma.
    const CString t(reply != nullptr ? reply : "");
    // A "?" anywhere makes the reply fail, even behind a comma that is followed by a value.
    if (t.Find(L'?') >= 0)
        return BUS_REPLY_FAILED;
    const int comma = t.Find(L',');
    if (comma < 0)
        return BUS_REPLY_FAILED;
    value->Empty();
    // Skipped spaces use up the eight positions too. A reply with nothing after its comma gives
    // BUS_REPLY_OK and an empty value.
    for (int i = comma + 1; i <= comma + kBusValueChars && i < t.GetLength(); ++i) {
        const wchar_t c = t[i];
        if (c == L' ')
            continue;
        if (c == L'\r' || c == L'\n')
            break;
        value->AppendChar(c);
        int v = 0;
        // The check runs after each added character, so the scan ends at the first digit that
        // makes the number negative. For ",-52" that is the 5, and *value is left as "-5".
        if (LeadingInteger(*value, &v) && v < 0)
            return BUS_REPLY_NEGATIVE;
    }
    return BUS_REPLY_OK;
}

void CMonitorProtocol::ParseSingleReading(const char* reply, CString* reading, CString* temperature, BOOL* sawB)
{
    *sawB = 0;
    CString collected;
    if (reply != nullptr) {
        // Stop at the terminating zero: the reply may be shorter than the scan's range.
        int end = 0;
        while (end < kSingleReadingEnd && reply[end] != 0)
            ++end;
        // A reply shorter than the echo line skips this loop and gives an empty temperature. "M 1"
        // CR LF "8123.4 B,21.5" gives the reading "8123.4 B" and the temperature "21.5". Without a
        // "B", *reading keeps what the caller had in it.
        for (int i = kSingleReadingFirst; i < end; ++i) {
            const char c = reply[i];
            if (c == '\r' || c == '\n')
                break;
            if (c == 'B') {
                collected += 'B';
                *reading = collected;
                *sawB = 1;
                collected.Empty();
                ++i; // the separator after the "B"
                continue;
            }
            collected += c;
        }
    }
    *temperature = collected;
}

bool CMonitorProtocol::ReadingOutOfRange(const CString& reading, double min, double max)
{
    const double v = CReadingFormat::ReadingValue(reading);
    // Comparisons with NaN are false, so without the isfinite test a NaN would pass as in range.
    // The limits themselves are in range.
    return !std::isfinite(v) || v < min || v > max;
}

std::vector<BYTE> CMonitorProtocol::PrecisionBytes(const CSensorRecordList* sensors, int maxCount)
{
    std::vector<BYTE> bytes;
    const int n = ListSize(sensors) < maxCount ? ListSize(sensors) : maxCount;
    for (int i = 0; i < n; ++i) {
        const CSensorRecord* s = ListAt(sensors, i);
        const int digits = s != nullptr ? s->m_LoggerDisplayDigits : 0;
        const int mode = s != nullptr ? s->m_LoggerDisplayMode : 0;
        // The mask keeps the digits out of the mode bits: 2 digits with mode 1 give 0x42. A null
        // entry gives a 0 byte, so the bytes after it stay at their sensors' positions.
        bytes.push_back(static_cast<BYTE>((digits & 0x3F) | ((mode & 3) << 6)));
    }
    return bytes;
}

int CMonitorProtocol::PickTableLength(const BYTE* table)
{
    for (int i = 0; i < MONITOR_PICK_TABLE_SIZE; ++i)
        if (table[i] == 0xFF)
            return i + 1;
    return MONITOR_PICK_TABLE_SIZE;
}

void CMonitorProtocol::AppendTerminalBytes(const BYTE* bytes, int count, CString* line, CStringArray* lines)
{
    for (int i = 0; i < count; ++i) {
        const BYTE b = bytes[i];
        // An unfinished line stays in *line for the next call, so the caller must pass the same
        // string again. Two CRs in a row add an empty line, and an LF behind a CR becomes the
        // first character of the next line.
        if (b == 13) {
            lines->Add(*line);
            line->Empty();
        } else if (b >= 0x80) {
            line->AppendChar(static_cast<wchar_t>(0xFF00 + b));
        } else {
            line->AppendChar(static_cast<wchar_t>(b));
        }
    }
}

CString CMonitorProtocol::WithoutLineBreaks(const CString& text)
{
    CString t = text;
    t.Remove(L'\r');
    t.Remove(L'\n');
    return t;
}
