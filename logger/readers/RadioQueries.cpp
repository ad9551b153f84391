// Radio module queries through the logger.

#include "logger/readers/RadioQueries.h"

#include "platform/Clock.h"
#include "platform/Collections.h"

namespace readers {

namespace {

constexpr int kReplyMs = 1200;
constexpr int kPauseMs = 100;
constexpr int kBeforeQueryMs = 200;
constexpr int kReplyLimit = 100;
constexpr int kModuleInfoPauseMs = 1000;
constexpr int kModuleInfoLineMs = 3000;
constexpr DWORD kModuleInfoTotalMs = 8000;
constexpr int kModuleInfoSkippedLines = 5;

// The reply of a command (echo included) up to its first CR or LF, at most 100 characters; false on no answer.
bool Ask(CSerial& serial, const wchar_t* command, CString& line)
{
    char reply[8192];
    if (!serial.CmdSend(CString(command), reply, kReplyMs))
        return false;
    line.Empty();
    for (int i = 0; i < kReplyLimit && reply[i] != 0 && reply[i] != '\r' && reply[i] != '\n'; ++i)
        line += static_cast<wchar_t>(static_cast<unsigned char>(reply[i]));
    return true;
}

// Field k of a comma-separated line, counted from 0; false unless a comma follows it.
bool Field(const CString& line, int k, CString& field)
{
    int start = 0;
    for (int i = 0; i < k; ++i) {
        const int comma = line.Find(L',', start);
        if (comma < 0)
            return false;
        start = comma + 1;
    }
    const int end = line.Find(L',', start);
    if (end < 0)
        return false;
    field = line.Mid(start, end - start);
    return true;
}

// A field as a small number in 0..max, else -1 (a 100 ms pause after a good answer).
int SmallNumber(CSerial& serial, const wchar_t* command, int k, int max)
{
    Sleep(kBeforeQueryMs);
    CString line, field;
    if (!Ask(serial, command, line) || !Field(line, k, field))
        return -1;
    field.Trim();
    if (field.GetLength() != 1 || field[0] < L'0' || field[0] > L'0' + max)
        return -1;
    Sleep(kPauseMs);
    return field[0] - L'0';
}

} // namespace

int SetRadioCommandMode(CSerial& serial, int on)
{
    CString line;
    if (Ask(serial, on ? L"AT 1" : L"AT 0", line))
        return 1;
    Sleep(kPauseMs);
    return 0;
}

int ReadRadioPresent(CSerial& serial)
{
    CString line;
    if (!Ask(serial, L"XBEE 2", line))
        return 0;
    const int comma = line.Find(L',');
    if (comma < 0)
        return 0;
    if (line.Mid(comma + 1).Left(1) == L"1") {
        Sleep(kPauseMs);
        return 1;
    }
    return 2;
}

int ReadRadioEncryption(CSerial& serial, int k)
{
    CString line, field;
    if (!Ask(serial, L"AT EE", line) || !Field(line, k, field))
        return 2;
    field.Trim();
    if (field == L"1")
        return 1;
    if (field == L"0")
        return 0;
    Sleep(kPauseMs);
    return 2;
}

int ReadRadioPowerLevel(CSerial& serial, int k)
{
    return SmallNumber(serial, L"AT PL", k, 4);
}

int ReadRadioRetries(CSerial& serial)
{
    return SmallNumber(serial, L"AT RR", kRadioFieldKind2, 9);
}

int ReadRadioModuleInfo(CSerial& serial, CString& text)
{
    serial.ClearRxBuffer();
    serial.TransmitStr("XINIT -2");
    Sleep(kModuleInfoPauseMs);
    const DWORD start = GetTickCount();
    int lines = 0;
    // Bounded by the total window whatever the module sends, and ended at once by the stop flag.
    while (GetTickCount() - start < kModuleInfoTotalMs && !serial.m_bStop) {
        char raw[256];
        if (!serial.ReadBackCmd(raw, kModuleInfoLineMs))
            continue;
        CString line;
        for (int i = 0; raw[i] != 0; ++i)
            if (raw[i] != '\r' && raw[i] != '\n')
                line += static_cast<wchar_t>(static_cast<unsigned char>(raw[i]));
        line.MakeUpper();
        if (line.Find(L'?') >= 0)
            return -1;
        ++lines;
        if (line.Find(L"AT ") >= 0 || lines <= kModuleInfoSkippedLines)
            continue;
        const int comma = line.Find(L',');
        if (comma < 0)
            return -1;
        text = line.Mid(comma + 1);
        return _wtoi(line.Left(comma));
    }
    return -1;
}

} // namespace readers
