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

using comm_detail::BeginsWith;
using comm_detail::Contains;
using comm_detail::Narrow;
using comm_detail::Sum8;
using comm_detail::Upper;

namespace {

constexpr unsigned char kLF = 0x0A;
// Echo line areas: the space forms' lines are short, the dash forms may echo longer noise, the status line is short.
constexpr int kEchoLineSpace = 80;
constexpr int kEchoLineDash = 800;
constexpr int kEchoLineText = 1048;
constexpr int kEchoLineStatus = 512;
// The chunked reads look at an empty queue again at least this often.
constexpr DWORD kChunkPollMs = 5;

} // namespace

// ---- Block data phase ---------------------------------------------------------------------------------------------

CSerial::BlockRead CSerial::ReadCheckedBlock(unsigned char* buffer, long n, const BlockTiming& timing)
{
    Window window{timing.onTimer};
    StartWindow(window, timing.first);
    unsigned char sum = 0;
    long stored = 0;
    bool atStart = true;
    for (;;) {
        if (ReadDataWaiting() <= 0) {
            if (WindowEnded(window))
                return {BlockRead::Stopped, stored};
            PollSleep(timing.pollMs);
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
            StartWindow(window, timing.next);
            continue;
        }
        return {b == sum ? BlockRead::Checked : BlockRead::BadCheck, stored};
    }
}

int CSerial::ReadChunks(unsigned char* buffer, int total, DWORD firstMs, DWORD renewMs)
{
    DWORD deadline = GetTickCount() + firstMs;
    int got = 0;
    while (got < total) {
        // Whole chunks of the queue at once, never more than the answer has. An empty queue is waited on for at
        // most a poll period, so the stop flag is seen as soon as before, and the wait ends as the next chunk
        // comes: the answer's last byte is taken when it arrives, not on the next poll.
        int taken = 0;
        if (Expired(deadline)) {
            taken = ReadPortMulti(buffer + got, total - got);
            if (taken <= 0)
                break;
        } else {
            const DWORD left = deadline - GetTickCount();
            taken = ReadDataWithin(buffer + got, total - got, std::min<DWORD>(kChunkPollMs, std::max<DWORD>(left, 1)));
            if (taken < 0)
                PollSleep(kChunkPollMs); // a failing port: look again a poll period later
            if (taken <= 0)
                continue;
        }
        got += taken;
        if (renewMs != 0)
            deadline = GetTickCount() + renewMs;
    }
    return got;
}

// ---- Space-form block reads ---------------------------------------------------------------------------------------

void CSerial::SendSpaceCommand(const std::string& text, int echoArea)
{
    ClearRxBuffer(0.01);
    TransmitStr(text.c_str());

    // A line that is not our echo and carries more than a few bytes is stale traffic: let it finish and drop it.
    std::string line(static_cast<size_t>(echoArea), '\0');
    int count = 0;
    if (ReadBackCmd(line.data(), &count, echoArea) == 1 && !BeginsWith(line.c_str(), text) && count > 5) {
        Pause(1000);
        ClearRxBuffer(0.01);
    }
}

int CSerial::BlockReadSpace(const char* cmdText, long first, long last, unsigned char* buffer, int capacity,
                            bool ramWindow)
{
    PortLock lock(*this);
    const long n = last - first + 1;
    if (buffer == nullptr || n <= 0 || n > capacity)
        return 0;
    CString cmd;
    cmd.Format(L"%s %.4lX %.4lX", cmdText, first, last);
    SendSpaceCommand(Narrow(cmd), kEchoLineSpace);

    // The data phase follows in every case: 500 ms for each byte (the RAM reads: 50 ms by the tick count).
    const BlockTiming timing = ramWindow ? BlockTiming{false, 50, 50, 50} : BlockTiming{true, 50, 50, 50};
    return ReadCheckedBlock(buffer, n, timing).end == BlockRead::Checked ? 1 : 0;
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
    const BlockTiming timing = xbee ? BlockTiming{true, 50, 50, 50} : BlockTiming{false, 500, 300, 50};
    return ReadCheckedBlock(buffer, n, timing).Signed(n);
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
    CString cmd;
    cmd.Format(L"RR %.4lX %.4lX", static_cast<long>(first), static_cast<long>(last));
    SendSpaceCommand(Narrow(cmd), kEchoLineText);

    // The text has no check byte: the byte beyond the max asked for, whatever its value, shows that the text came
    // whole. 500 ms for each byte on the tick timer.
    return ReadCheckedBlock(buffer, max, BlockTiming{true, 50, 50, 50}).end == BlockRead::Stopped ? 0 : 1;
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

    // Byte 0 is the LF after the echo, byte 1 the record length L, then L bytes and the check byte. 1000 ms for the
    // first byte, then 150 ms from each chunk.
    const int header = ReadChunks(buffer, 2, 1000, 150);
    if (header < 2)
        return static_cast<signed char>(-header);
    const int length = buffer[1];
    // The result is a signed 8-bit count, so longer records cannot be reported; neither can one that does not fit
    // the caller's buffer.
    if (length > 127 || length + 3 > capacity)
        return -1;
    const int body = ReadChunks(buffer + 2, length + 1, 150, 150);
    if (body < length + 1)
        return static_cast<signed char>(-body);
    return static_cast<signed char>(Sum8(buffer + 2, length) == buffer[length + 2] ? length : -length);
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
    data[n] = Sum8(data, n);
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
