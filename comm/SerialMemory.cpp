// CSerial: block reads and writes of the logger's EEPROM, serial EEPROM, RAM and clock-chip RAM, the RAM as text and
// the combined status record.
//
// A block answer is: the echo line (ends with CR), usually one LF, the n data bytes in address order, then one check
// byte, the sum of the data bytes modulo 256.

#include <algorithm>
#include <cstring>
#include <string>

#include "comm/Serial.h"
#include "comm/SerialText.h"
#include "platform/Clock.h"

using comm_detail::Contains;
using comm_detail::Narrow;
using comm_detail::Upper;

namespace {

constexpr unsigned char kLF = 0x0A;
// Echo line areas: the space forms' lines are short, the dash forms may echo longer noise, the status line is short.
constexpr int kEchoLineSpace = 80;
constexpr int kEchoLineDash = 800;
constexpr int kEchoLineText = 1048;
constexpr int kEchoLineStatus = 512;

bool BeginsWith(const char* line, const std::string& prefix)
{
    return strncmp(line, prefix.c_str(), prefix.size()) == 0;
}

} // namespace

// ---- Space-form block reads ---------------------------------------------------------------------------------------

int CSerial::BlockReadSpace(const char* cmdText, long first, long last, unsigned char* buffer, int capacity,
                            bool ramWindow)
{
    PortLock lock(*this);
    const long n = last - first + 1;
    if (buffer == nullptr || n <= 0 || n > capacity)
        return 0;
    ClearRxBuffer(0.01);
    unsigned char sum = 0;

    CString cmd;
    cmd.Format(L"%s %.4lX %.4lX", cmdText, first, last);
    const std::string text = Narrow(cmd);
    TransmitStr(text.c_str());

    // A line that is not our echo and carries more than a few bytes is stale traffic: let it finish and drop it.
    char line[kEchoLineSpace];
    int count = 0;
    if (ReadBackCmd(line, &count, sizeof line) == 1 && !BeginsWith(line, text) && count > 5) {
        Pause(1000);
        ClearRxBuffer(0.01);
    }

    // The data phase follows in every case: 500 ms for each byte (the RAM reads: 50 ms by the tick count).
    const DWORD ramSpan = 50;
    DWORD ramDeadline = GetTickCount() + ramSpan;
    if (!ramWindow)
        StartTimer(50);
    long stored = 0;
    bool atStart = true;
    for (;;) {
        if (ReadDataWaiting() <= 0) {
            const bool expired = ramWindow ? Expired(ramDeadline) : ReadTimer() == 0;
            if (expired)
                return 0;
            PollSleep(50);
            continue;
        }
        unsigned char b = 0;
        if (ReadData(&b, 1) != 1)
            continue;
        if (atStart) {
            atStart = false;
            // One LF ends the echo line; a first data byte of 0x0A is taken for it (the logger always sends the LF).
            if (b == kLF)
                continue;
        }
        if (stored < n) {
            buffer[stored++] = b;
            sum = static_cast<unsigned char>(sum + b);
            if (ramWindow)
                ramDeadline = GetTickCount() + ramSpan;
            else
                StartTimer(50);
            continue;
        }
        return b == sum ? 1 : 0;
    }
}

int CSerial::CmdReadBinary(long first, long last, unsigned char* buffer, int capacity)
{
    return BlockReadSpace("REB", first, last, buffer, capacity, false);
}

int CSerial::CmdReadBinaryRAM(long first, long last, unsigned char* buffer, int capacity)
{
    return BlockReadSpace("RRAMB", first, last, buffer, capacity, false);
}

int CSerial::CmdReadBinarySerialEE(long first, long last, char* buffer, int capacity)
{
    return BlockReadSpace("RSB", first, last, reinterpret_cast<unsigned char*>(buffer), capacity, false);
}

int CSerial::CmdReadBinaryRam(long first, long last, unsigned char* buffer, int ram, int capacity)
{
    return BlockReadSpace(ram != 0 ? "RRAMB" : "RCRB", first, last, buffer, capacity, true);
}

int CSerial::CmdReadCPUEEArray(int address, unsigned char* buffer, int n)
{
    return CmdReadBinary(address, static_cast<long>(address) + n - 1, buffer, n);
}

int CSerial::ReadSerialEEStr(unsigned long address, char* buffer, unsigned char n)
{
    return CmdReadBinarySerialEE(static_cast<long>(address), static_cast<long>(address) + n - 1, buffer, n);
}

void CSerial::ReadRTCRamStr(char address, unsigned char* buffer, char n)
{
    // Signed 8-bit address and count, as the logger's clock-chip RAM is addressed 0..127.
    const signed char a = static_cast<signed char>(address);
    const signed char c = static_cast<signed char>(n);
    if (c <= 0)
        return;
    CmdReadBinaryRam(a, static_cast<long>(a) + c - 1, buffer, 0, c);
}

long CSerial::ReadRTCRamLong(char address)
{
    unsigned char bytes[4] = {0, 0, 0, 0};
    ReadRTCRamStr(address, bytes, 4);
    const uint32_t v = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                       (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    // A 32-bit logger value, signed as the handheld's long was.
    return static_cast<long>(static_cast<int32_t>(v));
}

// ---- Dash-form block reads ----------------------------------------------------------------------------------------

int CSerial::BlockReadDash(long first, long last, unsigned char* buffer, bool serialEE, int capacity, bool xbee)
{
    PortLock lock(*this);
    const long n = last - first + 1;
    if (buffer == nullptr || n <= 0 || n > capacity)
        return 0;
    ClearRxBuffer();

    CString cmd;
    if (serialEE)
        cmd.Format(L"RSB %.5lX-%.5lX", first, last);
    else
        cmd.Format(L"REB %.4lX-%.4lX", first, last);
    const std::string text = Narrow(cmd);
    TransmitStr(text.data(), static_cast<int>(text.size()));

    char line[kEchoLineDash];
    int echo;
    if (xbee) {
        // The radio link delivers the echo late: wait before looking and allow it longer.
        Pause(500);
        echo = ReadBackCmd(line, 2500, sizeof line);
    } else {
        echo = ReadBackCmd(line, 300, sizeof line);
    }
    if (echo != 1)
        return 0;
    if (!BeginsWith(line, text))
        return -1;

    // Cable: 500 ms for the first byte, 300 ms for each next one. Radio: 500 ms for each on the tick timer.
    DWORD deadline = GetTickCount() + 500;
    if (xbee)
        StartTimer(50);
    unsigned char sum = 0;
    long stored = 0;
    bool atStart = true;
    for (;;) {
        if (ReadDataWaiting() <= 0) {
            const bool expired = xbee ? ReadTimer() == 0 : Expired(deadline);
            if (expired)
                return static_cast<int>(-stored);
            PollSleep(50);
            continue;
        }
        unsigned char b = 0;
        if (ReadData(&b, 1) != 1)
            continue;
        if (atStart) {
            atStart = false;
            if (b == kLF)
                continue;
        }
        if (stored < n) {
            buffer[stored++] = b;
            sum = static_cast<unsigned char>(sum + b);
            if (xbee)
                StartTimer(50);
            else
                deadline = GetTickCount() + 300;
            continue;
        }
        return b == sum ? static_cast<int>(n) : static_cast<int>(-n);
    }
}

int CSerial::CmdReadBinary(long first, long last, unsigned char* buffer, bool serialEE, int capacity)
{
    return BlockReadDash(first, last, buffer, serialEE, capacity, false);
}

int CSerial::CmdReadBinaryXBEE(long first, long last, unsigned char* buffer, bool serialEE, int capacity)
{
    return BlockReadDash(first, last, buffer, serialEE, capacity, true);
}

// ---- RAM as text --------------------------------------------------------------------------------------------------

int CSerial::CmdReadASCIICPURam(int first, int last, unsigned char* buffer, long max)
{
    PortLock lock(*this);
    if (buffer == nullptr || max <= 0)
        return 0;
    ClearRxBuffer(0.01);
    CString cmd;
    cmd.Format(L"RR %.4lX %.4lX", static_cast<long>(first), static_cast<long>(last));
    const std::string text = Narrow(cmd);
    TransmitStr(text.c_str());

    char line[kEchoLineText];
    int count = 0;
    if (ReadBackCmd(line, &count, sizeof line) == 1 && !BeginsWith(line, text) && count > 5) {
        Pause(1000);
        ClearRxBuffer(0.01);
    }

    StartTimer(50);
    long stored = 0;
    bool atStart = true;
    for (;;) {
        if (ReadDataWaiting() <= 0) {
            if (ReadTimer() == 0)
                return 0;
            PollSleep(50);
            continue;
        }
        unsigned char b = 0;
        if (ReadData(&b, 1) != 1)
            continue;
        if (atStart) {
            atStart = false;
            if (b == kLF)
                continue;
        }
        // The text has no check byte: a byte beyond the max asked for shows that the text came whole.
        if (stored >= max)
            return 1;
        buffer[stored++] = b;
        StartTimer(50);
    }
}

// ---- Combined status record ---------------------------------------------------------------------------------------

signed char CSerial::CmdReadStatusCombined(unsigned char* buffer, int kind, int capacity)
{
    PortLock lock(*this);
    if (buffer == nullptr || capacity < 3)
        return -1;
    ClearRxBuffer();
    const std::string text = kind == 1 ? "LS 1 3 3" : "LS 2 20";
    TransmitStr(text.data(), static_cast<int>(text.size()));
    Pause(1000);
    char line[kEchoLineStatus];
    if (ReadBackCmd(line, 150, sizeof line) != 1 || !BeginsWith(line, text))
        return -1;

    // Byte 0 is the LF after the echo, byte 1 the record length L, then L bytes and the check byte.
    int got = 0;
    int needed = 2;
    DWORD deadline = GetTickCount() + 1000;
    for (;;) {
        if (ReadDataWaiting() <= 0) {
            if (Expired(deadline))
                return static_cast<signed char>(-(got < 2 ? got : got - 2));
            PollSleep(5);
            continue;
        }
        const int n = ReadPortMulti(buffer + got, needed - got);
        if (n <= 0)
            continue;
        got += n;
        deadline = GetTickCount() + 150;
        if (got == 2 && needed == 2) {
            const int length = buffer[1];
            // The result is a signed 8-bit count, so longer records cannot be reported; neither can one that does
            // not fit the caller's buffer.
            if (length > 127 || length + 3 > capacity)
                return -1;
            needed = length + 3;
        }
        if (needed > 2 && got >= needed)
            break;
    }
    const int length = buffer[1];
    unsigned char sum = 0;
    for (int i = 0; i < length; ++i)
        sum = static_cast<unsigned char>(sum + buffer[2 + i]);
    return static_cast<signed char>(sum == buffer[length + 2] ? length : -length);
}

// ---- Writes -------------------------------------------------------------------------------------------------------

int CSerial::CmdWriteCPUEE(int address, unsigned char value)
{
    CString cmd;
    cmd.Format(L"WE %X %.2X", address, static_cast<unsigned>(value));
    CString reply;
    return CmdSend(cmd, &reply, 1200);
}

int CSerial::CmdWriteCPUEEArray(int address, unsigned char* data, int n)
{
    PortLock lock(*this);
    for (int i = 0; i < n; ++i) {
        if (!CmdWriteCPUEE(address + i, data[i]))
            return 0;
    }
    return 1;
}

int CSerial::BlockWriteAnswer(const CString& cmd)
{
    // The answer: the echo line of the command, without "?", within 1500 ms of the data.
    const std::string echo = Narrow(cmd);
    std::string text;
    const DWORD deadline = GetTickCount() + 1500;
    CString chunk;
    while (!Expired(deadline)) {
        const int n = ReadSerialData(&chunk);
        if (n == 0) {
            PollSleep(5);
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const char c = Upper(static_cast<char>(chunk.GetAt(i) & 0xFF));
            if (c != '\n' && text.size() < static_cast<size_t>(kReplyAreaSize))
                text.push_back(c);
        }
        if (text.find('\r') != std::string::npos)
            return Contains(text, echo) && text.find('?') == std::string::npos ? 1 : 0;
    }
    return 0;
}

int CSerial::CmdWriteBinaryEE(long address, unsigned char n, unsigned char* data)
{
    PortLock lock(*this);
    unsigned char sum = 0;
    for (int i = 0; i < n; ++i)
        sum = static_cast<unsigned char>(sum + data[i]);
    data[n] = sum;
    CString cmd;
    cmd.Format(L"WEB %.4lX %.4lX", address, static_cast<long>(n));
    ClearRxBuffer(0.001);
    SendCmdStr(cmd, 1, 1);
    WriteBlock(data, n + 1);
    return BlockWriteAnswer(cmd);
}

int CSerial::CmdWriteBinarySerialEE(long address, unsigned char n, char* data)
{
    PortLock lock(*this);
    CString cmd;
    cmd.Format(L"WSB %.4lX %.4lX", address, static_cast<long>(n));
    ClearRxBuffer(0.001);
    SendCmdStr(cmd, 1, 0);
    SendData(static_cast<const char*>(data), n + 1);
    return BlockWriteAnswer(cmd);
}
