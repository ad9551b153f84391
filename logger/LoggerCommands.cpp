// The command primitives of CLogger: one logger command each, its reply turned into a value or into fields of the
// current record. None wakes the logger, takes a lock or posts; the caller has woken the logger and ends the
// exchange. Replies are read by position from the echo through CReplyCursor, so a short reply fails instead of
// reading past what arrived.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "logger/Logger.h"
#include "logger/ReplyCursor.h"
#include "model/DataConverter.h"

namespace {

// Reply windows of the primitives (ms): the logger answers a text command well inside them; CPU-RAM reads get more
// room because on the radio link each byte crosses the hub.
constexpr int kReplyMs = 1200;
constexpr int kRamReplyMs = 2000;
constexpr DWORD kRadioRamPauseMs = 100;
// An EEPROM write the logger refused is tried again after a pause, four attempts in all.
constexpr int kWriteAttempts = 4;
constexpr DWORD kWriteRetryPauseMs = 100;
// Bytes per multi-byte EEPROM write command.
constexpr int kBytesPerWrite = 10;
// "B 3": field limits (characters) as the logger's report holds them.
constexpr int kBatteryFirstCommaLast = 5;
constexpr int kBatteryVoltageChars = 5;
constexpr int kBatteryMidChars = 12;
constexpr int kBatteryLifeChars = 10;
constexpr int kBatteryExtraChars = 5;
constexpr int kBatteryLastExtraChars = 4;
constexpr double kNoBatteryMin = 99.0;
// "B": voltage at characters 2-5, life from index 7 up to "%" (at most index 10).
constexpr int kShortBatteryVoltageAt = 2;
constexpr int kShortBatteryVoltageChars = 4;
constexpr int kShortBatteryLifeAt = 7;
constexpr int kShortBatteryLifeLast = 10;
// "LT": the value from index 3 up to "," (at most index 9). "F": the version from index 2.
constexpr int kLTValueAt = 3;
constexpr int kLTValueLast = 9;
constexpr int kFirmwareAt = 2;

// The value of a number text (C locale); 0 for a text that holds no number.
double TextValue(const CString& text)
{
    return wcstod_c(text);
}

// The number at position at of the reply (strtod rules); false when no digit is there.
bool NumberAt(const char* reply, int length, int at, double* value)
{
    if (at >= length) {
        return false;
    }
    char* end = nullptr;
    const double v = strtod_c(reply + at, &end);
    if (end == reply + at) {
        return false;
    }
    *value = v;
    return true;
}

// The hexadecimal byte after the echo of command (at index command length + 1); false when none arrived.
bool HexByteAfterEcho(const char* reply, int capacity, const CString& command, BYTE* value)
{
    const CReplyCursor cursor(reply, capacity);
    const int at = command.GetLength() + 1;
    const CString digits = cursor.LineFrom(at, at + 1);
    if (digits.IsEmpty()) {
        return false;
    }
    wchar_t* end = nullptr;
    const long v = wcstol_c(digits, &end, 16);
    if (end == static_cast<const wchar_t*>(digits) || v < 0 || v > 0xFF) {
        return false;
    }
    *value = static_cast<BYTE>(v);
    return true;
}

} // namespace

// ---- Battery ---------------------------------------------------------------------------------------------------

int CLogger::ReadBatteryStatus()
{
    // The report decides, not the send's result: "B 3,<voltage>,<middle>,<life>%[,A[,B[,C]]]".
    m_Serial.CmdSend(CString(L"B 3"), m_replyBuffer, kReplyMs);
    CReplyCursor cursor(m_replyBuffer, REPLY_BUFFER_SIZE);
    CLoggerRecord& r = m_CurrentRecord;
    if (!cursor.SkipPast(',', kBatteryFirstCommaLast)) {
        return 0;
    }
    CString text;
    if (!cursor.Field(kBatteryVoltageChars, ",", text)) {
        return 0;
    }
    r.m_BatteryText1 = text;
    r.m_BatteryValues[BATTERY_VOLTAGE] = TextValue(text);
    if (!cursor.Field(kBatteryMidChars, ",", text)) {
        return 0;
    }
    r.m_BatteryValues[BATTERY_MID] = TextValue(text);
    if (!cursor.Field(kBatteryLifeChars, "%", text)) {
        return 0;
    }
    r.m_BatteryValues[BATTERY_LIFE] = TextValue(text);
    r.m_BatteryText2 = text + L"%";
    if (cursor.At(cursor.Pos()) != ',') {
        r.m_BatteryText3 = L"- - -";
        r.m_BatteryValues[BATTERY_MIN] = kNoBatteryMin;
        return 1;
    }
    cursor.SetPos(cursor.Pos() + 1);
    // Up to three extra values; a list that ends early repeats its last value.
    CString a, b, c;
    char end = 0;
    if (!cursor.Field(kBatteryExtraChars, ",\r", a, &end)) {
        return 0;
    }
    if (end == '\r') {
        b = c = a;
    } else {
        if (!cursor.Field(kBatteryExtraChars, ",\r", b, &end)) {
            return 0;
        }
        if (end == '\r') {
            c = b;
        } else if (!cursor.Take(kBatteryLastExtraChars, c)) {
            return 0;
        }
    }
    const double va = TextValue(a);
    const double vb = TextValue(b);
    const double vc = TextValue(c);
    // The first value counts only when it is above 0 (a logger without that reading sends 0.00).
    double lowest = std::min(vb, vc);
    if (va > 0) {
        lowest = std::min(lowest, va);
    }
    r.m_BatteryValues[BATTERY_MIN] = lowest;
    r.m_BatteryText3.Format(L"%.2f", lowest);
    return 1;
}

int CLogger::ReadBattery()
{
    // "B <voltage> <life>%": the voltage at characters 2-5, the life from index 7 up to "%".
    if (!m_Serial.CmdSend(CString(L"B"), m_replyBuffer, kReplyMs)) {
        return 0;
    }
    CReplyCursor cursor(m_replyBuffer, REPLY_BUFFER_SIZE);
    cursor.SetPos(kShortBatteryVoltageAt);
    CString voltage;
    if (!cursor.Take(kShortBatteryVoltageChars, voltage)) {
        return 0;
    }
    CLoggerRecord& r = m_CurrentRecord;
    r.m_BatteryText1 = voltage;
    r.m_BatteryValues[BATTERY_VOLTAGE] = TextValue(voltage);
    CString life;
    for (int i = kShortBatteryLifeAt; i <= kShortBatteryLifeLast && i < cursor.Length(); ++i) {
        const char ch = cursor.At(i);
        if (ch == '%' || ch == '\r' || ch == '\n') {
            break; // a reply without "%" ends its line first
        }
        life += static_cast<wchar_t>(static_cast<unsigned char>(ch));
    }
    r.m_BatteryValues[BATTERY_LIFE] = TextValue(life);
    r.m_BatteryText2 = life + L"%";
    r.m_BatteryText3 = L"N/A";
    r.m_BatteryValues[BATTERY_MIN] = kNoBatteryMin;
    return 1;
}

// ---- Values ----------------------------------------------------------------------------------------------------

int CLogger::ReadLTValue()
{
    if (!m_Serial.CmdSend(CString(L"LT"), m_replyBuffer, kReplyMs)) {
        return 0;
    }
    const CReplyCursor cursor(m_replyBuffer, REPLY_BUFFER_SIZE);
    CString text = cursor.LineFrom(kLTValueAt, kLTValueLast);
    const int comma = text.Find(L',');
    if (comma >= 0) {
        text = text.Left(comma);
    }
    if (text.IsEmpty()) {
        return 0;
    }
    m_CurrentRecord.m_LTValue = TextValue(text);
    return 1;
}

int CLogger::ReadFirmwareVersion(float* pVersion)
{
    if (!pVersion || !m_Serial.CmdSend(CString(L"F"), m_replyBuffer, kReplyMs)) {
        return 0;
    }
    double version = 0;
    if (!NumberAt(m_replyBuffer, static_cast<int>(strnlen(m_replyBuffer, REPLY_BUFFER_SIZE)), kFirmwareAt, &version)) {
        return 0;
    }
    *pVersion = static_cast<float>(version);
    return 1;
}

// ---- Clock -----------------------------------------------------------------------------------------------------

int CLogger::ReadClock(CTime* pTime)
{
    if (!pTime || !m_Serial.CmdSend(CString(L"RT"), m_replyBuffer, kReplyMs)) {
        return 0;
    }
    // "RT yy/mm/dd hh:mm:ss": a word, then the date and time; all seven fields must be there.
    char word[16] = {};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(m_replyBuffer, "%15s %d/%d/%d %d:%d:%d", word, &year, &month, &day, &hour, &minute, &second) != 7) {
        return 0;
    }
    // The logger's clock counts two-digit years from 2000.
    if (year >= 0 && year < 100) {
        year += 2000;
    }
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || year > 0xFFFF || month > 0xFFFF ||
        day > 0xFFFF || hour > 0xFFFF || minute > 0xFFFF || second > 0xFFFF) {
        return 0;
    }
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    if (!CDataConverter::ValidateSystemTime(&st)) {
        return 0;
    }
    *pTime = CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, -1);
    return 1;
}

int CLogger::WriteClock(CTime time)
{
    CString command;
    command.Format(L"WT %.4d/%.2d/%.2d %.2d:%.2d:%.2d", time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(),
                   time.GetMinute(), time.GetSecond());
    CString reply;
    return m_Serial.CmdSend(command, &reply, kReplyMs) ? 1 : 0;
}

// ---- EEPROM and CPU RAM ----------------------------------------------------------------------------------------

int CLogger::ReadEEByte(int address, BYTE* pValue)
{
    if (!pValue) {
        return 0;
    }
    CString command;
    command.Format(L"RE %X", address);
    char reply[REPLY_BUFFER_SIZE];
    if (!m_Serial.CmdSend(command, reply, kReplyMs)) {
        return 0;
    }
    return HexByteAfterEcho(reply, REPLY_BUFFER_SIZE, command, pValue) ? 1 : 0;
}

int CLogger::ReadEE(int address, BYTE* pBuffer, int count)
{
    if (!pBuffer && count > 0) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        if (!ReadEEByte(address + i, pBuffer + i)) {
            return 0;
        }
    }
    return 1;
}

int CLogger::ReadEEBytes(int address, BYTE* pBuffer, int count)
{
    return ReadEE(address, pBuffer, count);
}

int CLogger::ReadCPURamByte(int address, BYTE* pValue)
{
    if (!pValue) {
        return 0;
    }
    CString command;
    command.Format(L"RCR %X", address);
    char reply[REPLY_BUFFER_SIZE];
    // On the radio link the command goes out as one block, which the hub forwards in one packet.
    const int sent = m_Serial.m_bRadioLink == 1 ? m_Serial.CmdSendXBEE(command, reply, kRamReplyMs)
                                                : m_Serial.CmdSend(command, reply, kRamReplyMs);
    if (!sent) {
        return 0;
    }
    return HexByteAfterEcho(reply, REPLY_BUFFER_SIZE, command, pValue) ? 1 : 0;
}

int CLogger::ReadCPURam(int address, BYTE* pBuffer, int count)
{
    if (!pBuffer && count > 0) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        if (!ReadCPURamByte(address + i, pBuffer + i)) {
            return 0;
        }
        if (m_Serial.m_bRadioLink == 1) {
            PauseUnlessStopped(kRadioRamPauseMs);
        }
    }
    return 1;
}

int CLogger::WriteEEByte(int address, BYTE value)
{
    CString command;
    command.Format(L"WE %X %.2X", address, value);
    CString reply;
    return m_Serial.CmdSend(command, &reply, kReplyMs) ? 1 : 0;
}

int CLogger::SendWithAttempts(const CString& command)
{
    CString reply;
    for (int attempt = 1; attempt <= kWriteAttempts; ++attempt) {
        if (m_Serial.CmdSend(command, &reply, kReplyMs)) {
            return 1;
        }
        if (attempt < kWriteAttempts) {
            PauseUnlessStopped(kWriteRetryPauseMs);
        }
        if (m_Serial.m_bStop) {
            return 0;
        }
    }
    return 0;
}

int CLogger::WriteEE(int address, const BYTE* pData, int count)
{
    if (!pData && count > 0) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        CString command;
        command.Format(L"WE %X %.2X", address + i, pData[i]);
        if (!SendWithAttempts(command)) {
            return 0;
        }
    }
    return 1;
}

int CLogger::WriteEEMulti(int address, const BYTE* pData, int count)
{
    if (!pData && count > 0) {
        return 0;
    }
    // Ten bytes per command: "WE <address> b0 b1 ... b9", then the next ten at address + 10.
    for (int first = 0; first < count; first += kBytesPerWrite) {
        CString command;
        command.Format(L"WE %X", address + first);
        const int last = std::min(count, first + kBytesPerWrite);
        for (int i = first; i < last; ++i) {
            command.AppendFormat(L" %.2X", pData[i]);
        }
        if (!SendWithAttempts(command)) {
            return 0;
        }
    }
    return 1;
}
