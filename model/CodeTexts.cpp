/*
 * Numeric codes become text through constant tables, searched by position or by stored code, with
 * a fallback for codes not found. Durations and large numbers are split arithmetically before
 * formatting. The node reply parser works differently: it eats the reply from the front, one
 * delimiter at a time, and writes each field into the caller's record as soon as it is accepted.
 * Apart from that record and the output parameters, no state is changed.
 */
#include "model/CodeTexts.h"

#include <cmath>

#include "model/DeviceTypes.h"
#include "model/LoggerModels.h"
#include "model/RadioModules.h"
#include "model/RadioRecords.h"

namespace {

// The position in this array is the error code, so code 13 is "Low Battery". Inserting or removing
// an entry in the middle would shift the meaning of every later code.
const wchar_t* const kErrorTexts[] = {
    L"Reinitialize",
    L"Sample Rate",
    L"Write Record",
    L"Sensor Type",
    L"Max Sensor Number",
    L"Reset",
    L"Interval Sync",
    L"Interval Number",
    L"Interation Number",
    L"VW Reading",
    L"VW Config",
    L"Invalid Date",
    L"Real Time Clock Write/Read",
    L"Low Battery",
    L"Buffer Overflow",
    L"ADS1100 Write/Read (wrong firmware?)",
    L"DataFlash Write/Read",
    L"Temperature SE95",
    L"No Bootloader",
    L"Lock Byte",
    L"Fuse Bytes",
    L"Real Time Clock Cyrstal",
    L"Thermistor not calibrated",
    L"Logging stopped error",
    L"Memory full logging stopped",
    L"Read Battery Error",
    L"SRAM write error",
    L"SRAM buffer error",
    L"SRAM flash copy error",
    L"Flash SRAM copy error",
    L"Graph axis error",
    L"Battery not calibrated",
    L"VBat no power error",
    L"VBat BBPOR error",
    L"VBat BBBOD error",
    L"VBat XOSCFAIL error",
    L"VBat default error",
    L"VBat Config Error",
    L"VBat init required error",
    L"Flash SPI Wait Error",
    L"Flash Wait Error",
    L"Sample Time Sync Error",
    L"SRAM RTC test error",
    L"CLK not calibrated error",
    L"ADS1232 write/read",
    L"Mux Error",
    L"Sensor channel error",
    L"Sample midnight sync error",
    L"I420 not calibrated error",
    L"XBee def base addr error",
    L"XBee invalid module key error",
    L"RTU vqlink interval error",
    L"XBee module settings error",
    L"XBee open 4 error",
    L"XBee base addr updated error",
    L"Reading state error",
    L"IPI timing error",
    L"RTC interrupt disabled error",
    L"Battery type not set error",
};
// Derived from the array, so the range check in LoggerErrorName follows when texts are appended.
constexpr int kErrorCount = sizeof(kErrorTexts) / sizeof(kErrorTexts[0]);

struct CodeText {
    int code;
    const wchar_t* text;
};

// These codes have gaps, so each entry carries its own code and the order of entries does not
// matter to the lookup.
const CodeText kConfigErrors[] = {
    {1, L"Poly Coeff A corrupted"},      {4, L"Poly Coeff B corrupted"},      {8, L"Poly Coeff C corrupted"},
    {12, L"Linear Cal corrupted"},       {16, L"Linear Zero corrupted"},      {21, L"Enable Eng corrupted"},
    {22, L"Temp Cal corrupted"},         {26, L"Temp Initial corrupted"},     {30, L"Enable Temp corrupted"},
    {31, L"Units Type corrupted"},       {32, L"Input Units Type corrupted"}, {33, L"Output Units Type corrupted"},
    {34, L"Units Offset corrupted"},     {38, L"Enable Units corrupted"},     {39, L"Sensor Number corrupted"},
    {40, L"Sensor Defaults corrupted"},  {44, L"5th order coeff C0"},         {61, L"Sensor Type corrupted"},
    {62, L"Temp Sensor Type corrupted"}, {63, L"Temp Sensor link corrupted"},
};

// The index is the list position handed out by RadioModuleNameIndex. Entries start at 1 because 0
// is its answer for an unknown module.
struct ModuleText {
    int code;
    const wchar_t* longName;
    int index;
    const wchar_t* shortName;
};

const ModuleText kModules[] = {
    {MODULE_HP900_US, L"HP900 Canada/US", 1, L"Canada/US"},
    {MODULE_HP900_AUSTRALIA, L"HP900 Australia", 2, L"Australia"},
    {MODULE_HP900_BRAZIL, L"HP900 Brazil", 3, L"Brazil"},
    {MODULE_HP900_SINGAPORE, L"HP900 Singapore", 4, L"Singapore"},
    {MODULE_XBP24, L"XBP24", 5, L"XBP24"},
    {MODULE_XBEE3, L"XBEE3", 6, L"XBEE3"},
    {MODULE_868LP_10K, L"868LP 10k", 7, L"868LP 10k"},
    {MODULE_868LP_80K, L"868LP 80k", 8, L"868LP 80k"},
    {MODULE_868LP_SX, L"868LP SX", 9, L"868LP SX"},
    {MODULE_HP900_200K_US, L"HP900 200k Canada/US", 10, L"200k Canada/US"},
    {MODULE_HP900_200K_AUSTRALIA, L"HP900 200k Australia", 11, L"200k Australia"},
    {MODULE_HP900_200K_BRAZIL, L"HP900 200k Brazil", 12, L"200k Brazil"},
    {MODULE_HP900_200K_SINGAPORE, L"HP900 200k Singapore", 13, L"200k Singapore"},
};

// Returns a pointer into the constant table, which the caller must not free, or null when the code
// is absent; each caller supplies its own fallback.
const ModuleText* FindModule(int code)
{
    for (const ModuleText& m : kModules) {
        if (m.code == code) {
            return &m;
        }
    }
    return nullptr;
}

// Serial number text without its leading zeros, "00000" when nothing remains.
CString StripSerial(const CString& text)
{
    CString s = text;
    // "00420" becomes "420", while "00000" is trimmed to nothing and then restored below, so a
    // serial number is never empty.
    s.TrimLeft(L'0');
    if (s.IsEmpty()) {
        s = L"00000";
    }
    return s;
}

// Accepts both letter cases. The -1 for other characters lets the caller tell a bad digit from a
// valid 0.
int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    return -1;
}

// Takes the next field of the reply, up to its delimiter, and drops the field and the delimiter from the reply.
// False when the delimiter is missing (the reply is left as it was).
bool NextField(CString& rest, wchar_t delimiter, CString& field)
{
    const int at = rest.Find(delimiter);
    if (at < 0) {
        return false;
    }
    // The field must be copied out before rest is shortened. With "1A?00123~" and the delimiter
    // '?', field becomes "1A" and rest becomes "00123~".
    field = rest.Left(at);
    rest = rest.Mid(at + 1);
    return true;
}

} // namespace

CString CCodeTexts::DeviceTypeName(int type)
{
    return CString(LoggerModel(type).name);
}

int CCodeTexts::DeviceTypeFromHardwareCode(int code)
{
    // The scan runs upward and stops at the first match, so if two types share a hardware code the
    // lower type number wins.
    for (int type = DEVICE_NONE; type < kDeviceTypeCount; ++type)
        if (LoggerModel(type).hardwareCode == code)
            return type;
    return DEVICE_NONE;
}

CString CCodeTexts::LoggerErrorName(int code)
{
    if (code < 0 || code >= kErrorCount) {
        return CString(L"Unknown Error");
    }
    return CString(kErrorTexts[code]);
}

CString CCodeTexts::LoggerErrorText(DWORD errorWord, int code)
{
    // Only bits 0-31 exist in the word; shifting by 32 or more is no test at all.
    if (code < 0 || code >= 32) {
        return CString();
    }
    // The shifted one is unsigned, so bit 31 can be tested without touching a sign bit. For
    // example, word 0x2000 with code 13 passes and gives "Low Battery".
    if ((errorWord & (DWORD(1) << code)) == 0) {
        return CString();
    }
    return LoggerErrorName(code);
}

CString CCodeTexts::ConfigErrorText(int code)
{
    for (const CodeText& e : kConfigErrors) {
        if (e.code == code) {
            // The advice is appended to known codes only; the fallback text below stands alone.
            return CString(e.text) + L". Save data and restart logging";
        }
    }
    return CString(L"Unknown config error");
}

CString CCodeTexts::RadioModuleName(int code)
{
    // The whole code is compared here, whereas RadioModuleNameIndex first masks it to its low
    // byte, so a code with higher bits set can be found there and not here.
    const ModuleText* m = FindModule(code);
    return CString(m ? m->longName : L"Unknown Module");
}

CString CCodeTexts::RadioModuleNameIndex(int code, int& index, BOOL shortName)
{
    const int low = code & 0xFF;
    const ModuleText* m = FindModule(low);
    if (!m) {
        index = 0;
        CString s;
        // The number shown is the masked byte: if 255 is not in the table, code 0x1FF gives "255".
        s.Format(L"%d", low);
        return s;
    }
    index = m->index;
    return CString(shortName ? m->shortName : m->longName);
}

void CCodeTexts::DurationText(int seconds, int& unitIndex, CString& number, CString& word)
{
    int value = seconds;
    // Units are tried from the largest down and must divide exactly, so nothing is rounded: 7200
    // gives 2 hours, but 5400 gives 90 minutes and 90 stays 90 seconds. Zero and negative values
    // fall through to seconds.
    if (seconds >= 86400 && seconds % 86400 == 0) {
        unitIndex = 3;
        value = seconds / 86400;
        word = L" days ";
    } else if (seconds >= 3600 && seconds % 3600 == 0) {
        unitIndex = 2;
        value = seconds / 3600;
        word = L" hours ";
    } else if (seconds >= 60 && seconds % 60 == 0) {
        unitIndex = 1;
        value = seconds / 60;
        word = L" minutes ";
    } else {
        unitIndex = 0;
        word = L" seconds ";
    }
    number.Format(L"%d", value);
}

CString CCodeTexts::ThousandsText(int n)
{
    // 64 bits, so that the most negative int has a positive counterpart.
    long long v = n;
    CString out;
    if (v < 0) {
        v = -v;
        out = L"-";
    }
    // Groups of three digits from the lowest up; the highest is written plainly, the others as ",%03d".
    long long groups[8];
    int count = 0;
    // The body runs at least once, so 0 still yields one group and prints "0". An int needs at
    // most four groups, well within the array.
    do {
        groups[count++] = v % 1000;
        v /= 1000;
    } while (v > 0 && count < 8);
    CString part;
    part.Format(L"%lld", groups[count - 1]);
    out += part;
    // Lower groups are padded to three digits so inner zeros survive: 1002003 is stored as 3, 2, 1
    // and printed as "1,002,003".
    for (int i = count - 2; i >= 0; --i) {
        part.Format(L",%03lld", groups[i]);
        out += part;
    }
    return out;
}

void CCodeTexts::DurationAmountText(signed char hours, signed char minutes, signed char seconds, DWORD count,
                                    float rate, CString& duration, CString& amount, CString& amountUnit)
{
    // Hours may be 24, so a full day can be written as 24:00:00. The check comes before duration
    // is touched.
    if (hours > 24 || minutes > 59 || seconds > 59 || hours < 0 || minutes < 0 || seconds < 0) {
        amount = L"Error";
        amountUnit = L" ";
        return;
    }
    long long interval = hours * 3600LL + minutes * 60LL + seconds;
    // An all-zero interval means one day, which also keeps the span from collapsing to zero for a
    // nonzero count.
    if (interval == 0) {
        interval = 86400;
    }
    // 64 bits: a day's interval times a large count does not fit 32 bits.
    const long long span = interval * static_cast<long long>(count);
    const long long days = span / 86400;
    // Each remainder drops the larger units first. Ten minutes repeated 200 times is 120000
    // seconds: 1 day, then 33600 seconds left, printed as "1 days 09 hrs 20 min 00 sec".
    const int h = static_cast<int>((span % 86400) / 3600);
    const int m = static_cast<int>((span % 3600) / 60);
    const int s = static_cast<int>(span % 60);
    if (days > 0) {
        duration.Format(L"%lld days %02d hrs %02d min %02d sec", days, h, m, s);
    } else if (h > 0) {
        duration.Format(L"%02d hrs %02d min %02d sec", h, m, s);
    } else if (m > 0) {
        duration.Format(L"%02d min %02d sec", m, s);
    } else {
        duration.Format(L"%02d sec", s);
    }

    // The rate is per day, so the span in seconds is divided by 86400: 120000 seconds at 0.5 gives
    // about 0.694.
    const float a = static_cast<float>(span) * rate / 86400.0f;
    // Catches an infinite or NaN rate as well as overflow. The duration has already been written
    // by now and remains valid.
    if (!std::isfinite(a)) {
        amount = L"Error";
        amountUnit = L" ";
        return;
    }
    // Small amounts are scaled by 1000 so three decimals still show them: 0.0005 is printed as
    // "0.500" with the smaller unit.
    if (a < 0.001f) {
        amount.Format(L"%.3f", a * 1000.0f);
        amountUnit = L"micrometers";
    } else {
        amount.Format(L"%.3f", a);
        amountUnit = L"milimeters";
    }
}

// The fields must be taken in exactly this order, since each search starts where the previous
// field ended. Because the record is filled along the way, a caller that needs the old contents
// after a 0 result must keep a copy.
int CCodeTexts::ParseNodeIdent(CRemoteNodeRecord& node, CString reply, int serialOverride)
{
    if (reply.IsEmpty()) {
        return 0;
    }
    CString rest = reply;
    CString field;

    // Prefix before the first comma.
    if (!NextField(rest, L',', field)) {
        return 0;
    }
    // Hardware code: two hexadecimal digits.
    if (!NextField(rest, L'?', field) || field.GetLength() != 2) {
        return 0;
    }
    const int hi = HexDigit(field[0]);
    const int lo = HexDigit(field[1]);
    // A bad digit does not abort the parse: the type becomes 0 and the remaining fields are still
    // read. "1A" is looked up as 1 * 16 + 10 = 26.
    node.LoggerID = (hi < 0 || lo < 0) ? 0 : DeviceTypeFromHardwareCode(hi * 16 + lo);
    // Serial number, five characters.
    if (!NextField(rest, L'~', field) || field.GetLength() != 5) {
        return 0;
    }
    node.SerialNum = StripSerial(field);
    // Radio address, high and low half.
    if (!NextField(rest, L'|', field) || field.GetLength() != 8) {
        return 0;
    }
    node.RemoteSerialNumHigh = field;
    if (!NextField(rest, L'$', field) || field.GetLength() != 8) {
        return 0;
    }
    node.RemoteSerialNumLow = field;
    // Identification count, six decimal digits.
    if (!NextField(rest, L'^', field) || field.GetLength() != 6) {
        return 0;
    }
    const long count = wcstol_c(field, nullptr, 10);
    // Six characters can still hold a minus sign, so a negative count is clamped to 0; "000120"
    // gives 120.
    node.m_nRecordCount = count < 0 ? 0 : static_cast<int>(count);
    // Five characters whose content is not used.
    if (!NextField(rest, L'[', field) || field.GetLength() != 5) {
        return 0;
    }
    // The label, when its end is there.
    if (NextField(rest, L']', field)) {
        node.Label = field;
    }
    // The mark is searched for in whatever follows the label, or in the unfinished label text when
    // its end is missing. An override of 0 passes through StripSerial and becomes "00000".
    if (rest.Find(L'{') >= 0 && serialOverride >= 0) {
        CString s;
        s.Format(L"%d", serialOverride);
        node.SerialNum = StripSerial(s);
    }
    // Reached only after all required fields were accepted, so a failed parse leaves both flags as
    // they were.
    node.ConSuccess = 0;
    node.m_bMerged = 0;
    return 1;
}
