// The radio exchanges of the worker: report lines, network command replies and the hub's module in AT command mode.

#include "logger/RadioReplies.h"

#include <cctype>
#include <cstring>

#include "logger/Logger.h"
#include "model/LoggerModels.h"
#include "model/RadioModules.h"

namespace radio {

namespace {

// Turns radio replies into fields of the logger's records and sends the follow-up commands they
// call for. Report lines arrive one at a time: a header sets the total and clears the counter,
// both kept in the logger, then entry lines are split, stored and counted until the last one sets
// off the closing commands. Ping, sync and key replies are parsed in one call each. The hub
// functions drive the dialogue themselves: they enter command mode, send one query at a time and
// finish with "AT CN". Report and hub code share one radio record, so a setting such as NetworkID
// holds whatever was read last.
constexpr int kReportEntriesLogger = 25;
constexpr int kReportEntriesNetwork = 50;
// An entry announcing more values than this is counted but not stored, which also keeps the writes
// inside the 50-byte array of ParseReportLine.
constexpr int kMaxValueBytes = 20;
// The number that decides about the ping answer stands after this many commas and needs no comma
// behind it.
constexpr int kPingCommas = 26;
constexpr int kPingAnswerBelow = 10;
constexpr DWORD kPingAnswerPauseMs = 1000;
constexpr int kSyncCommas = 9;
constexpr int kKeyCodeLength = 16;
constexpr int kHubReplyMs = 1200;

// The default radio settings "AT 2 1" sets on the logger's module.
constexpr int kDefaultNetworkId = 0x7F77;
constexpr DWORD kDefaultMaskLow = 0xFFF7FFFFu; // every channel but 19

void Pause(CLogger& logger, DWORD ms)
{
    logger.PauseUnlessStopped(ms);
}

void Send(CLogger& logger, const wchar_t* command)
{
    logger.m_Serial.SendCmdStr(CString(command), 1, 0);
}

// The closing commands of a report: the logger's power-down timer back to its normal value, then the prompt.
void CloseReport(CLogger& logger)
{
    CString powerDown;
    powerDown.Format(L"PDT %d", LoggerModel(logger.m_Serial.m_nDeviceType).powerDownTimer);
    logger.m_Serial.SendCmdStr(powerDown, 1, 0);
    Pause(logger, 100);
    Send(logger, L"# 0");
}

// Splits a report line: drops up to and including its first blank; name up to the next comma; rest after it.
bool SplitReportLine(const std::string& line, std::string& name, std::string& rest)
{
    // "AT ID,0,2,7F,FF," gives the name "ID" and the rest "0,2,7F,FF,". Only the first blank
    // counts, so "AT 2 1,5," gives the name "2 1", which is how the defaults header is told from
    // the plain "2" header.
    const size_t blank = line.find(' ');
    if (blank == std::string::npos)
        return false;
    const std::string body = line.substr(blank + 1);
    const size_t comma = body.find(',');
    if (comma == std::string::npos)
        return false;
    name = body.substr(0, comma);
    rest = body.substr(comma + 1);
    return true;
}

// The next comma-ended field of rest (rest moves past it); false when no comma ends it.
bool Take(std::string& rest, std::string& field)
{
    // A value without its closing comma counts as cut off. In that case rest and field stay as
    // they were.
    const size_t comma = rest.find(',');
    if (comma == std::string::npos)
        return false;
    field = rest.substr(0, comma);
    rest.erase(0, comma + 1);
    return true;
}

// Hexadecimal text of 1 to maxDigits digits (leading blanks allowed), nothing else; false otherwise.
bool ReadHex(const std::string& text, int maxDigits, unsigned long& value)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    value = 0;
    int digits = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        // The limit is tested before the next digit is added: with maxDigits 2, "7F" gives 127,
        // while "7F1" fails at its third digit instead of being shortened.
        if (digits == maxDigits)
            return false;
        value = value * 16 + static_cast<unsigned long>(std::stoi(std::string(1, text[i]), nullptr, 16));
    }
    return digits > 0;
}

// Joins count bytes, most significant first. Fewer than four leave the top of the result zero: FF
// E0 00 gives 0x00FFE000. The caller makes sure b holds count bytes.
DWORD Bytes32(const unsigned char* b, int count)
{
    DWORD v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 8) | b[i];
    return v;
}

// "%d.%d" of two bytes read back as a number (2 and 10 give 2.1).
float VersionOf(unsigned char major, unsigned char minor)
{
    const std::string text = std::to_string(major) + "." + std::to_string(minor);
    try {
        return std::stof(text);
    } catch (...) {
        return 0.0f;
    }
}

// Stores one parsed entry; false when the entry is unusable as a whole.
bool StoreEntry(CRadioNetworkRecord& r, const std::string& name, const unsigned char* b, int n)
{
    // The single-byte settings read b[0] without a check, which relies on the caller passing at
    // least one value. ID alone needs two: 7F and FF give 127 * 256 + 255 = 32767.
    if (name == "ID") {
        if (n < 2)
            return false;
        r.NetworkID = b[0] * 256 + b[1];
    } else if (name == "HP") {
        r.PreambleID = b[0];
    } else if (name == "RR") {
        r.RetryNum = b[0];
    } else if (name == "MT") {
        r.MultiTransmit = b[0];
    } else if (name == "CE") {
        r.NonRouting = b[0];
    } else if (name == "A1") {
        r.EndDevice = b[0];
    } else if (name == "RN" || name == "NN") {
        r.DelaySlot = b[0];
    } else if (name == "NH") {
        r.NetHops = b[0];
    } else if (name == "RO") {
        r.CharTimeOut = b[0];
    } else if (name == "AP") {
        r.APIMode = b[0];
    } else if (name == "AO") {
        r.APIRXInd = b[0];
    } else if (name == "TO") {
        r.TXOptions = b[0];
    } else if (name == "EE") {
        r.xBeeEncryptionEnabled = b[0];
    } else if (name == "CH") {
        r.XBP24Freq = b[0];
    } else if (name == "MF") {
        r.HP900MinChannels = b[0];
    } else if (name == "AF") {
        // Nine bytes are one leading byte, skipped here, and two 32-bit words, high word first;
        // eight bytes are the two words alone. With any other length both words become 0 and the
        // entry still counts as stored.
        if (n == 9) {
            r.HP900FreqHigh = static_cast<int>(Bytes32(b + 1, 4));
            r.HP900FreqLow = static_cast<int>(Bytes32(b + 5, 4));
        } else if (n == 8) {
            r.HP900FreqHigh = static_cast<int>(Bytes32(b, 4));
            r.HP900FreqLow = static_cast<int>(Bytes32(b + 4, 4));
        } else {
            r.HP900FreqHigh = 0;
            r.HP900FreqLow = 0;
        }
    } else if (name == "CM") {
        // The length picks the target: nine bytes fill the two 900 MHz mask words after a skipped
        // leading byte, four bytes fill the single 868 mask. Another length makes the whole line
        // bad, unlike for AF.
        if (n == 9) {
            r.HP900MaskHigh = static_cast<int>(Bytes32(b + 1, 4));
            r.HP900MaskLow = static_cast<int>(Bytes32(b + 5, 4));
        } else if (n == 4) {
            r.Mask868 = static_cast<int>(Bytes32(b, 4));
        } else {
            return false;
        }
    } else if (name == "HV") {
        r.m_fModuleHardwareVer = VersionOf(b[0], n > 1 ? b[1] : 0);
    } else if (name == "VR") {
        r.m_fModuleFirmwareVer = VersionOf(b[0], n > 1 ? b[1] : 0);
    }
    // A name that matches nothing above is accepted without storing anything. It still has to be
    // counted, or the report would never reach its announced total.
    return true;
}

// The header line of a report: the total of entry lines, or -1 when the header is unusable.
int HeaderTotal(std::string rest, int limit)
{
    std::string k;
    if (!Take(rest, k))
        return -1;
    // The announced number is one more than the entries that follow: "26," means 25 entries, which
    // just fits the logger limit, and "1," means none and is refused.
    const int total = LeadingNumber(k) - 1;
    return total < 1 || total > limit ? -1 : total;
}

// The entry counted; 2 while more are announced, else 1.
int CountEntry(CLogger& logger)
{
    // With a total of 3, the first two calls return kLineMore and the third kLineComplete. The
    // counter is only right if the header line was parsed first, since that line sets the total
    // and zeroes the count.
    ++logger.m_nRadioReportA;
    return logger.m_nRadioReportA < logger.m_nRadioReportTotal ? kLineMore : kLineComplete;
}

// Narrows the text character by character so that the std::string parsers here can work on a
// CString reply.
std::string ToText(const CString& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += platform::NarrowChar(s[i]);
    return out;
}

} // namespace

// Walks past n commas, then takes the text up to the next one. For "AT,5,7," field 1 is "5" and
// field 2 is "7"; without the last comma field 2 fails, as it may have been cut short. On failure
// out keeps its old content.
bool Field(const std::string& line, int n, std::string& out)
{
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        const size_t comma = line.find(',', start);
        if (comma == std::string::npos)
            return false;
        start = comma + 1;
    }
    const size_t end = line.find(',', start);
    if (end == std::string::npos)
        return false;
    out = line.substr(start, end - start);
    return true;
}

// Reading stops at the first character that is not a digit, so "12dB" gives 12. A blank or sign in
// front gives 0, and callers can't tell that from a real zero.
int LeadingNumber(const std::string& text)
{
    long v = 0;
    for (size_t i = 0; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > 1000000000L)
            break;
    }
    return static_cast<int>(v);
}

// Call it once per line, header first. kLineMore asks for the next line; kLineBad leaves the line
// uncounted, so a caller going on after it would not reach the total with the lines that remain.
int ParseReportLine(CLogger& logger, const std::string& line, bool network)
{
    std::string name, rest;
    if (!SplitReportLine(line, name, rest))
        return kLineBad;
    // The header only prepares the counters. Seeing it again starts the count afresh, while values
    // already stored in the record stay.
    if (name == "2") {
        const int total = HeaderTotal(rest, network ? kReportEntriesNetwork : kReportEntriesLogger);
        if (total < 0)
            return kLineBad;
        logger.m_nRadioReportTotal = total;
        logger.m_nRadioReportA = 0;
        return kLineMore;
    }
    std::string status, count;
    if (!Take(rest, status) || !Take(rest, count))
        return kLineBad;
    const int n = LeadingNumber(count);
    // An entry without usable values (the module did not answer it, or a count out of range) counts as handled;
    // the last one ends the report without the closing commands.
    if (n < 1 || n > kMaxValueBytes || LeadingNumber(status) != 0)
        return CountEntry(logger);
    unsigned char values[50] = {};
    std::string texts;
    for (int i = 0; i < n; ++i) {
        std::string v;
        unsigned long byte = 0;
        // Every value, the last one included, needs its closing comma and at most two hexadecimal
        // digits. The values are gathered locally first, so a line that breaks off halfway changes
        // nothing in the record.
        if (!Take(rest, v) || !ReadHex(v, 2, byte))
            return kLineBad;
        values[i] = static_cast<unsigned char>(byte);
        texts += v;
    }
    CRadioNetworkRecord& radio = logger.m_CurrentRecord.m_Radio;
    // Tested before the answer line is added, so a too short ID does not show up among the
    // answers.
    if (name == "ID" && n < 2)
        return kLineBad;
    // The answer line joins the values as they were received: 7F and FF for ID become "ID = 7FFF".
    if (!network)
        logger.AddXbeeAnswer(CString((name + " = " + texts).c_str()));
    if (!StoreEntry(radio, name, values, n))
        return kLineBad;
    // The closing commands may go out only after the last entry, because the logger is still
    // sending its report until then.
    if (CountEntry(logger) == kLineMore)
        return kLineMore;
    CloseReport(logger);
    return kLineComplete;
}

// Works as ParseReportLine does, with a header and then counted lines, but the entries are
// acknowledgements without values. The record therefore gets the known defaults instead of
// anything read from the line.
int ParseDefaultsLine(CLogger& logger, const std::string& line)
{
    std::string name, rest;
    if (!SplitReportLine(line, name, rest))
        return kLineBad;
    if (name == "2 1") {
        const int total = HeaderTotal(rest, kReportEntriesNetwork);
        if (total < 0)
            return kLineBad;
        logger.m_nRadioReportTotal = total;
        logger.m_nRadioReportA = 0;
        return kLineMore;
    }
    // Either "OK" or the prompt character counts as an acknowledgement. It is looked for after the
    // first comma only, so the name part can't satisfy the test.
    if (rest.find("OK") == std::string::npos && rest.find('#') == std::string::npos)
        return kLineBad;
    CRadioNetworkRecord& r = logger.m_CurrentRecord.m_Radio;
    r.NetworkID = kDefaultNetworkId;
    r.PreambleID = 0;
    r.RetryNum = 2;
    r.MultiTransmit = 3;
    r.PowerLevel = 4;
    // As a 32-bit mask -1 has every bit set, so all channels of the upper word are enabled. The
    // low word leaves out one channel, as its constant says.
    r.HP900MaskHigh = -1;
    r.HP900MaskLow = static_cast<int>(kDefaultMaskLow);
    r.HP900FreqHigh = -1;
    r.HP900FreqLow = -1;
    r.HP900MinChannels = 25;
    r.NonRouting = 2;
    r.NetHops = 1;
    r.DelaySlot = 3;
    r.xBeeBaseSerialNumHigh.Empty();
    r.xBeeBaseSerialNumLow.Empty();
    r.TXOptions = 0x40;
    r.xBeeEncryptionEnabled = 0;
    r.CharTimeOut = 0xE6;
    r.APIMode = 0;
    r.APIRXInd = 0;
    if (CountEntry(logger) == kLineMore)
        return kLineMore;
    CString reply;
    // The commit runs once, after the last acknowledgement. If one of these two commands fails the
    // result is kLineBad, although the record already shows the defaults.
    if (!logger.m_Serial.CmdSend(CString(L"AT WR"), &reply, kHubReplyMs))
        return kLineBad;
    Pause(logger, 100);
    if (!logger.m_Serial.CmdSendNoEcho(CString(L"XVQL 8"), &reply, kHubReplyMs))
        return kLineBad;
    Send(logger, L"# 0");
    Pause(logger, 100);
    CloseReport(logger);
    return kLineComplete;
}

int ParsePingLine(CLogger& logger, const std::string& line)
{
    CPingReplyRecord& ping = logger.m_PingReply;
    const size_t first = line.find(',');
    if (first == std::string::npos)
        return 0;
    // The whole text behind the echo is kept before any field is checked, so it is available even
    // for a line that turns out too short.
    ping.m_strPingText = CString(line.substr(first + 1).c_str());
    std::string f;
    if (!Field(line, 1, f))
        return 0;
    ping.m_nPingOk = LeadingNumber(f);
    if (!Field(line, 6, f))
        return 0;
    ping.m_nPingRssiLogger = LeadingNumber(f);
    if (!Field(line, 7, f))
        return 0;
    ping.m_nPingRssiRtu = LeadingNumber(f);
    size_t pos = 0;
    // After the loop pos is just behind the 26th comma. The number there is read to the end of the
    // line, so unlike the fields above it needs no closing comma.
    for (int i = 0; i < kPingCommas; ++i) {
        pos = line.find(',', pos);
        if (pos == std::string::npos)
            return 0;
        ++pos;
    }
    // 9 sends "P" and waits a second; 10 does not. Text without leading digits reads as 0 and so
    // sends "P" as well.
    if (LeadingNumber(line.substr(pos)) < kPingAnswerBelow) {
        logger.m_Serial.SendCmdStr(CString(L"P"), 0, 0);
        Pause(logger, kPingAnswerPauseMs);
    }
    Pause(logger, 10);
    return 1;
}

int ParseSyncReply(CLogger& logger, const std::string& reply)
{
    CRadioNetworkRecord& r = logger.m_CurrentRecord.m_Radio;
    // A question mark anywhere means the command was not understood. It is tested first so that
    // nothing of such a reply gets into the record.
    if (reply.find('?') != std::string::npos)
        return 0;
    std::string f;
    if (!Field(reply, 1, f))
        return 0;
    r.m_bSynced = !f.empty() && f[0] == '1';
    if (!Field(reply, 4, f))
        return 0;
    r.m_nSyncRssiLogger = LeadingNumber(f);
    if (!Field(reply, 6, f))
        return 0;
    r.m_nSyncRssiBase = LeadingNumber(f);
    if (!Field(reply, 8, f))
        return 0;
    r.m_bSyncBatteryOk = !f.empty() && f[0] == '1';
    if (std::count(reply.begin(), reply.end(), ',') < kSyncCommas)
        return 0;
    // Cleared only once the whole reply has been read. After a failed parse the flag keeps its
    // value, while fields stored before the failure stay changed.
    r.m_bSyncRunning = 0;
    return 1;
}

int ParseKeyCodeReply(CLogger& logger, const std::string& reply)
{
    if (reply.find('?') != std::string::npos)
        return 0;
    const size_t first = reply.find(',');
    const size_t second = first == std::string::npos ? first : reply.find(',', first + 1);
    if (second == std::string::npos)
        return 0;
    std::string key;
    // The key is everything behind the second comma up to CR, LF or 16 characters, whichever comes
    // first. It needs no closing comma, and an empty key still counts as an answered query.
    for (size_t i = second + 1; i < reply.size() && key.size() < kKeyCodeLength; ++i) {
        if (reply[i] == '\r' || reply[i] == '\n')
            break;
        key += reply[i];
    }
    CRadioNetworkRecord& r = logger.m_CurrentRecord.m_Radio;
    r.m_strModuleKey = CString(key.c_str());
    r.m_nKeyResult = RADIO_QUERY_DONE;
    return 1;
}

int ParseKeyStatusReply(CLogger& logger, const std::string& reply)
{
    if (reply.find('?') != std::string::npos)
        return 0;
    std::string valid, invalid, after;
    // Both fields are fetched before either is stored, so a reply lacking one of them leaves the
    // earlier key status as it was.
    if (!Field(reply, 1, valid) || !Field(reply, 3, invalid))
        return 0;
    CRadioNetworkRecord& r = logger.m_CurrentRecord.m_Radio;
    r.xBeeValidEncryptionKeyDetected = static_cast<BYTE>(LeadingNumber(valid) & 0xFF);
    r.xBeeInvalidKeyReadCount = LeadingNumber(invalid);
    r.m_nKeyResult = RADIO_QUERY_DONE;
    return 1;
}

// Strips the CR, blanks and punctuation around a module's answer: "13 A2\r" becomes "13A2". Words
// such as "ERROR" pass through, so callers look for them in the raw reply.
CString KeepLettersAndDigits(const CString& reply)
{
    CString out;
    for (int i = 0; i < reply.GetLength(); ++i) {
        const wchar_t c = reply[i];
        if ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'))
            out += c;
    }
    return out;
}

namespace {

// One exchange with the hub's module in command mode, after the 100 ms pause every command gets.
bool Query(CLogger& logger, const wchar_t* command, CString& reply)
{
    Pause(logger, 100);
    // Tested after the pause because a stop request ends the pause early; without it one more
    // command would go out.
    if (logger.m_Serial.m_bStop)
        return false;
    logger.m_strCmd = command;
    return logger.m_Serial.CmdSendNoEcho(CString(command), &reply, kHubReplyMs) != 0;
}

// A module setting written and stored: the setting, "AT WR", "AT AC", each answered with "OK".
bool Correct(CLogger& logger, const wchar_t* command)
{
    CString reply;
    // The order matters: the setting is changed first, "AT WR" then stores it in the module and
    // "AT AC" applies it. The first step that is not answered with "OK" ends the sequence.
    for (const wchar_t* c : {command, L"AT WR", L"AT AC"}) {
        // Compares pointers, not texts: only the first element is the caller's own pointer, so the
        // setting goes out at once and the two commands behind it wait 200 ms each.
        if (c != command)
            Pause(logger, 200);
        if (logger.m_Serial.m_bStop || !logger.m_Serial.CmdSendWaitForOK(CString(c), &reply, kHubReplyMs))
            return false;
    }
    return true;
}

// The "+++" must be accepted before any AT query, since outside command mode the module treats
// what it gets as data to transmit.
bool EnterCommandMode(CLogger& logger)
{
    CString reply;
    return !logger.m_Serial.m_bStop && logger.m_Serial.CmdSendRemoteXbee(CString(L"+++"), &reply, 0) != 0;
}

bool HexReply(const CString& reply, int maxDigits, unsigned long& value)
{
    return ReadHex(ToText(KeepLettersAndDigits(reply)), maxDigits, value);
}

// The first count bytes of a reply's hexadecimal digits.
bool HexBytes(const std::string& digits, int count, unsigned char* out)
{
    // Two digits per byte: 7 bytes need at least 14 digits, and digits beyond that are ignored.
    // When a later pair fails, the bytes before it have already been written to out.
    if (static_cast<int>(digits.size()) < 2 * count)
        return false;
    for (int i = 0; i < count; ++i) {
        unsigned long v = 0;
        const std::string pair = digits.substr(2 * static_cast<size_t>(i), 2);
        if (!ReadHex(pair, 2, v) || pair.size() != 2 || !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return false;
        out[i] = static_cast<unsigned char>(v);
    }
    return true;
}

// The available-frequency mask of a 900 MHz module: its code, and the bytes of the upper word (3 or 4).
int HopperCode(const std::string& mask, int& upper)
{
    // Four bytes is the normal upper word. The Singapore mask has 14 digits, or 7 bytes, so its
    // upper word is three bytes; the caller cuts the mask according to this number.
    upper = 4;
    if (mask.find("FFE00000000000") != std::string::npos) {
        upper = 3;
        return MODULE_HP900_200K_SINGAPORE;
    }
    if (mask.find("FFFFFFFE00000FFF") != std::string::npos)
        return MODULE_HP900_200K_BRAZIL;
    if (mask.find("FFFFFFFE00000000") != std::string::npos)
        return MODULE_HP900_200K_AUSTRALIA;
    if (mask.find("FFFFFFFFFFFFFFFF") != std::string::npos)
        return MODULE_HP900_200K_US;
    // 0 means an unknown mask. The caller then gives up, since neither the module type nor the
    // word split would be known.
    return 0;
}

} // namespace

// Finds the module family by asking for settings that not all families have, then reads the
// settings common to all. Values go into the record as they arrive, so after a 0 result the record
// may be partly updated.
int ReadHubRadioParameters(CLogger& logger, bool skipCorrections)
{
    CRadioNetworkRecord& r = logger.m_CurrentRecord.m_Radio;
    CString reply;
    Pause(logger, 100);
    if (!EnterCommandMode(logger))
        return 0;
    if (!Query(logger, L"AT SH", reply))
        return 0;
    r.xBeeBaseSerialNumHigh = KeepLettersAndDigits(reply);
    if (!Query(logger, L"AT SL", reply))
        return 0;
    r.xBeeBaseSerialNumLow = KeepLettersAndDigits(reply);
    if (!Query(logger, L"AT HP", reply))
        return 0;
    unsigned long v = 0;
    // "ERROR" is a valid answer here, not a failed exchange: a missing setting is what identifies
    // the family. No HP means 2.4 GHz, HP without AF means 868 MHz, and HP with AF means 900 MHz.
    if (reply.Find(L"ERROR") >= 0) {
        // No preamble: a 2.4 GHz module, typed by whether it knows "AT VH".
        if (!Query(logger, L"AT VH", reply))
            return 0;
        r.ModuleType = reply.Find(L"ERROR") >= 0 ? MODULE_XBP24 : MODULE_XBEE3;
        r.xBeeRFfreq = 2400.0f;
    } else {
        if (!HexReply(reply, 2, v))
            return 0;
        r.PreambleID = static_cast<BYTE>(v);
        if (!Query(logger, L"AT AF", reply))
            return 0;
        if (reply.Find(L"ERROR") >= 0) {
            r.ModuleType = MODULE_868LP_10K;
            r.xBeeRFfreq = 868.0f;
        } else {
            const std::string mask = ToText(KeepLettersAndDigits(reply));
            int upper = 4;
            const int code = HopperCode(mask, upper);
            unsigned char b[8] = {};
            // The buffer holds the largest case, four upper and four lower bytes. With a
            // three-byte upper word 7 bytes are read, and the lower word starts at b[3].
            if (code == 0 || !HexBytes(mask, upper + 4, b))
                return 0;
            r.ModuleType = static_cast<BYTE>(code);
            r.HP900FreqHigh = static_cast<int>(Bytes32(b, upper));
            r.HP900FreqLow = static_cast<int>(Bytes32(b + upper, 4));
            if (!Query(logger, L"AT CM", reply))
                return 0;
            if (!HexBytes(ToText(KeepLettersAndDigits(reply)), 8, b))
                return 0;
            r.HP900MaskHigh = static_cast<int>(Bytes32(b, upper));
            r.HP900MaskLow = static_cast<int>(Bytes32(b + upper, 4));
            if (!Query(logger, L"AT MF", reply) || !HexReply(reply, 2, v))
                return 0;
            r.HP900MinChannels = static_cast<BYTE>(v);
            r.xBeeRFfreq = 900.0f;
        }
    }
    if (!Query(logger, L"AT ID", reply) || !HexReply(reply, 4, v))
        return 0;
    r.NetworkID = static_cast<int>(v);
    // A network ID of zero is reported to the main window but does not stop the reading; the
    // remaining settings are still wanted.
    if (r.NetworkID == 0)
        logger.NotifyMain(WM_LOGGER_STATUS, STATUS_RESULT, RESULT_HUB_NETWORK_ID_ZERO);
    if (!Query(logger, L"AT RR", reply) || !HexReply(reply, 2, v))
        return 0;
    r.xBeeRetries = static_cast<int>(v);
    if (reply.Find(L"ERROR") < 0) {
        // Depends on ModuleType having been set above, because the module table decides whether
        // this hub should use one retry or three.
        const bool oneRetry = RadioModule(r.ModuleType).oneRetryHub;
        const wchar_t* wanted = oneRetry ? L"1" : L"3";
        if (reply.Find(wanted) < 0 && !skipCorrections) {
            if (!Correct(logger, oneRetry ? L"AT RR 1" : L"AT RR 3"))
                return 0;
            // The record takes the value just written, since the retries are not queried again
            // after the correction.
            r.xBeeRetries = oneRetry ? 1 : 3;
        }
    }
    Pause(logger, 100);
    if (!Query(logger, L"AT PL", reply) || !HexReply(reply, 2, v))
        return 0;
    r.PowerLevel = static_cast<BYTE>(v);
    if (!Query(logger, L"AT D5", reply))
        return 0;
    // A module that answers "ERROR" doesn't have this setting and is left alone. Otherwise the
    // value is corrected unless the caller wants the hub only read.
    if (reply.Find(L"ERROR") < 0 && reply.Find(L"5") < 0 && !skipCorrections && !Correct(logger, L"AT D5 5"))
        return 0;
    // Leaves command mode, so that the module passes data over the radio again.
    if (!Query(logger, L"AT CN", reply))
        return 0;
    Pause(logger, 200);
    return 1;
}

int ListHubRadioParameters(CLogger& logger)
{
    Pause(logger, 100);
    if (!EnterCommandMode(logger))
        return 0;
    Pause(logger, 100);
    // The old answers are dropped before the first query. If a later query fails, the list holds
    // the answers collected up to then.
    logger.SetXbeeAnswers(CStringArray());
    // Uses the module type already in the record, so ReadHubRadioParameters or another source must
    // have set it first.
    const CRadioModule& module = RadioModule(logger.m_CurrentRecord.m_Radio.ModuleType);
    const CStringArray* list = nullptr;
    if (module.hubQueriesHP)
        list = &logger.m_xbeeQueryHP;
    else if (module.hubQueriesCH)
        list = &logger.m_xbeeQueryCH;
    // A module type with neither list can't be queried and gives 0. When both flags are set, the
    // HP list is used.
    if (list == nullptr)
        return 0;
    CString reply;
    for (int i = 0; i < list->GetSize(); ++i) {
        const CString command = list->GetAt(i);
        logger.m_strCmd = command;
        // The module answers a moment after the command: a window of 0 would end before the answer's first byte,
        // fail both tries and leave the answer unread. The answer's CR ends the wait.
        if (logger.m_Serial.m_bStop || !logger.m_Serial.CmdSendNoEchoVQLinkHub(command, &reply, kHubReplyMs))
            return 0;
        Pause(logger, 10);
        logger.AddXbeeAnswer(command + L" = " + KeepLettersAndDigits(reply));
    }
    CString end;
    // The result depends on this last exchange too: even with every answer collected, 0 is
    // returned when "AT CN" gets no reply.
    return Query(logger, L"AT CN", end) ? 1 : 0;
}

} // namespace radio
