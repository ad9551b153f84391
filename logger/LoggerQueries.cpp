// The identification and status queries of CLogger: serial number, model, label, record numbers, the single-channel
// logger's status line, the current schedule entry, the logging options and calibration values from EEPROM, and the
// port test. Like the primitives they neither wake the logger nor end the exchange, and post nothing.

#include <cmath>
#include <cstring>

#include "logger/Logger.h"
#include "logger/ReplyCursor.h"
#include "model/DataConverter.h"

namespace {

constexpr int kReplyMs = 1200;
// Positions in the replies, counted from the echo: "SN 12345", "L label", "RN ...".
constexpr int kSerialAt = 3;
constexpr int kLabelAt = 2;
constexpr int kRecordNumbersAt = 3;
constexpr int kTextLast = 99;      // texts end at CR, LF or this index
constexpr int kModelLineLast = 99; // the "ML" line: at most 100 characters
constexpr int kMaxRecordCount = 1000000;
// "S": field limits (characters).
constexpr int kStatusFirstCommaLast = 2;
constexpr int kStatusSerialChars = 16;
constexpr int kStatusCountChars = 9;
constexpr int kStatusVoltageChars = 5;
constexpr int kStatusExtraChars = 6;
constexpr int kStatusFlagChars = 2;
// Memory places of the logger.
constexpr int kCurrentIntervalRam = 16;
constexpr int kLoggingOptionsEE = 268;
constexpr int kCalibrationEE = 240;
constexpr int kCalibrationBytes = 12;
// Calibration ranges and the values that replace a value outside them.
constexpr double kCal1Min = 1000000.0, kCal1Max = 10000000.0, kCal1Default = 1937320.0, kCal1Keep = -1.0;
constexpr double kCal2Max = 100.0, kCal2Default = 1.5;
constexpr double kCal3Min = 0.1, kCal3Max = 10.0, kCal3Default = 1.0;

// A decimal integer text read as its leading number: false when it overflowed a 32-bit value.
bool DecimalValue(const CString& text, long* value)
{
    wchar_t* end = nullptr;
    const long v = wcstol_c(text, &end, 10);
    if (v >= 0x7FFFFFFFL || v <= -0x7FFFFFFFL - 1) {
        return false; // the read saturates on overflow
    }
    *value = v;
    return true;
}

// A count field: 0 for a value that overflowed, is negative or (limit > 0) above the limit.
int CountValue(const CString& text, long limit)
{
    long v = 0;
    if (!DecimalValue(text, &v) || v < 0 || (limit > 0 && v > limit)) {
        return 0;
    }
    return static_cast<int>(v);
}

float FloatAt(const BYTE* bytes)
{
    const DWORD bits = CDataConverter::GetBytes4(bytes);
    float value = 0;
    static_assert(sizeof value == sizeof bits, "IEEE single precision");
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

// ---- Identification --------------------------------------------------------------------------------------------

int CLogger::ReadSerialNumber()
{
    char reply[REPLY_BUFFER_SIZE];
    if (!m_Serial.CmdSend(CString(L"SN"), reply, kReplyMs)) {
        return 0;
    }
    const CString serial = CReplyCursor(reply, REPLY_BUFFER_SIZE).LineFrom(kSerialAt, kTextLast);
    if (serial.IsEmpty()) {
        return 0; // the echo alone: no serial number arrived
    }
    m_CurrentRecord.SerialNumber = serial;
    return 1;
}

int CLogger::CompareSerialNumber(int* pChanged)
{
    if (pChanged) {
        *pChanged = 0;
    }
    char reply[REPLY_BUFFER_SIZE];
    if (!m_Serial.CmdSend(CString(L"SN"), reply, kReplyMs)) {
        return 0;
    }
    const CString serial = CReplyCursor(reply, REPLY_BUFFER_SIZE).LineFrom(kSerialAt, kTextLast);
    if (serial.IsEmpty()) {
        return 0;
    }
    if (pChanged && serial != m_CurrentRecord.SerialNumber) {
        *pChanged = 1;
    }
    return 1;
}

int CLogger::ReadModelName()
{
    // The reply text decides: "ML <model>"; the model is what follows the first blank of the first line.
    m_Serial.CmdSend(CString(L"ML"), m_replyBuffer, kReplyMs);
    const CString line = CReplyCursor(m_replyBuffer, REPLY_BUFFER_SIZE).LineFrom(0, kModelLineLast);
    const int blank = line.Find(L' ');
    if (blank < 0) {
        return 0;
    }
    CString model = line.Mid(blank + 1);
    if (m_CurrentRecord.m_Variant == VARIANT_LINEAR_POT) {
        model += L" - LP"; // the low-power form of the model
    }
    m_CurrentRecord.LoggerModel = model;
    return 1;
}

int CLogger::ReadLabel()
{
    if (!m_Serial.CmdSend(CString(L"L"), m_replyBuffer, kReplyMs)) {
        return 0;
    }
    m_CurrentRecord.LoggerLabel = CReplyCursor(m_replyBuffer, REPLY_BUFFER_SIZE).LineFrom(kLabelAt, kTextLast);
    return 1;
}

// ---- Record numbers --------------------------------------------------------------------------------------------

int CLogger::ReadRecordNumbers()
{
    char reply[REPLY_BUFFER_SIZE];
    if (!m_Serial.CmdSend(CString(L"RN"), reply, kReplyMs)) {
        return 0;
    }
    // "RN <first>,<records>,...".
    const CString text = CReplyCursor(reply, REPLY_BUFFER_SIZE).LineFrom(kRecordNumbersAt, kTextLast);
    const int comma = text.Find(L',');
    if (comma < 0) {
        return 0;
    }
    m_CurrentRecord.m_strRNFirst = text.Left(comma);
    const CString rest = text.Mid(comma + 1);
    const int next = rest.Find(L',');
    if (next < 0) {
        return 0;
    }
    long records = 0;
    const bool readable = DecimalValue(rest, &records);
    m_CurrentRecord.m_RecordCountText = !readable || records > kMaxRecordCount ? CString(L" ") : rest.Left(next);
    return 1;
}

int CLogger::ReadRecordNumber()
{
    char reply[REPLY_BUFFER_SIZE];
    if (!m_Serial.CmdSend(CString(L"RN"), reply, kReplyMs)) {
        return 0;
    }
    // "RN <records> ...".
    const CString text = CReplyCursor(reply, REPLY_BUFFER_SIZE).LineFrom(kRecordNumbersAt, kTextLast);
    const int blank = text.Find(L' ');
    if (blank < 0) {
        return 0;
    }
    long records = 0;
    const bool readable = DecimalValue(text, &records);
    m_CurrentRecord.m_RecordCountText = !readable || records > kMaxRecordCount ? CString(L" ") : text.Left(blank);
    return 1;
}

// ---- The single-channel logger's status line -------------------------------------------------------------------

int CLogger::ReadStatusLine(int* pChanged)
{
    if (pChanged) {
        *pChanged = 0;
    }
    if (!m_Serial.CmdSend(CString(L"S"), m_replyBuffer, kReplyMs)) {
        return 0;
    }
    // "S,<serial>,<records>,<battery>,<extra>,<logged>,<stopped>,<interval>": a line that stops early keeps what
    // was read before.
    CReplyCursor cursor(m_replyBuffer, REPLY_BUFFER_SIZE);
    CLoggerRecord& r = m_CurrentRecord;
    char end = 0;
    if (!cursor.SkipPast(',', kStatusFirstCommaLast)) {
        return 1;
    }
    if (!cursor.Field(kStatusSerialChars, ",", m_strCmd)) {
        return 1;
    }
    if (pChanged && m_strCmd != r.SerialNumber) {
        *pChanged = 1;
    }
    if (!cursor.Field(kStatusCountChars, ",\r", m_strCmd, &end)) {
        return 1;
    }
    long records = 0;
    const bool readable = DecimalValue(m_strCmd, &records);
    r.m_RecordCount = CountValue(m_strCmd, kMaxRecordCount);
    if (!readable || records >= 0) {
        r.m_RecordCountText = m_strCmd;
    }
    if (end == '\r') {
        return 1;
    }
    if (!cursor.Field(kStatusVoltageChars, ",", m_strCmd)) {
        return 1;
    }
    const double voltage = wcstod_c(m_strCmd);
    r.m_BatteryText1 = m_strCmd;
    r.m_BatteryValues[BATTERY_VOLTAGE] = std::isfinite(voltage) ? voltage : 0.0;
    if (!cursor.Field(kStatusExtraChars, ",\r", m_strCmd, &end)) {
        return 1;
    }
    r.m_strStatusExtra = m_strCmd;
    if (end == '\r') {
        return 1;
    }
    if (!cursor.Field(kStatusCountChars, ",\r", m_strCmd, &end)) {
        return 1;
    }
    r.m_nRecordsLogged = CountValue(m_strCmd, 0);
    if (end == '\r') {
        return 1;
    }
    if (!cursor.Field(kStatusFlagChars, ",\r", m_strCmd, &end)) {
        return 1;
    }
    r.LoggerStopped = !m_strCmd.IsEmpty() && m_strCmd[0] == L'1' ? 1 : 0;
    if (end == '\r') {
        return 1;
    }
    if (!cursor.Field(kStatusFlagChars, ",\r", m_strCmd, &end)) {
        return 1;
    }
    r.m_CurrentInterval = CountValue(m_strCmd, 0);
    return 1;
}

// ---- Memory places ---------------------------------------------------------------------------------------------

int CLogger::ReadCurrentIntervalIndex()
{
    BYTE value = 0;
    if (!ReadCPURamByte(kCurrentIntervalRam, &value)) {
        return 0;
    }
    m_CurrentRecord.m_CurrentInterval = value;
    return 1;
}

int CLogger::ReadLoggingOptionsEE()
{
    BYTE bytes[4] = {};
    if (!ReadEE(kLoggingOptionsEE, bytes, 4)) {
        return 0;
    }
    m_CurrentRecord.StopOnMemFull = bytes[0];
    m_CurrentRecord.LoggerStopped = bytes[1];
    m_CurrentRecord.m_strWord270.Format(L"%d", bytes[3] * 256 + bytes[2]);
    return 1;
}

int CLogger::ReadCalibrationEE()
{
    BYTE bytes[kCalibrationBytes] = {};
    if (!ReadEE(kCalibrationEE, bytes, kCalibrationBytes)) {
        return 0;
    }
    // Erased or damaged EEPROM gives values outside the ranges (or not numbers at all): those take the defaults.
    double cal1 = FloatAt(bytes);
    if (cal1 != kCal1Keep && !(cal1 >= kCal1Min && cal1 <= kCal1Max)) {
        cal1 = kCal1Default;
    }
    double cal2 = FloatAt(bytes + 4);
    if (!(cal2 >= 0.0 && cal2 <= kCal2Max)) {
        cal2 = kCal2Default;
    }
    const bool erased = bytes[8] == 0xFF && bytes[9] == 0xFF && bytes[10] == 0xFF && bytes[11] == 0xFF;
    double cal3 = erased ? kCal3Default : FloatAt(bytes + 8);
    if (!(cal3 >= kCal3Min && cal3 <= kCal3Max)) {
        cal3 = kCal3Default;
    }
    CLoggerRecord& r = m_CurrentRecord;
    r.m_dCal1 = cal1;
    r.m_dCal2 = cal2;
    r.m_dCal3 = cal3;
    m_fCalValues[0] = static_cast<float>(cal1);
    m_fCalValues[1] = static_cast<float>(cal2);
    m_fCalValues[2] = static_cast<float>(cal3);
    // The single-channel download keeps its own float copies (set where the download object lives).
    return 1;
}

int CLogger::TestPortState()
{
    return m_Serial.ComStateTest();
}
