// CSerial: live readings and the readers of lines that loggers and the radio network send on their own (monitor,
// ping, detection and discovery lines).
//
// A monitor line is: any bytes (ignored), "*", the text (any byte but CR), CR. A discovery answer may instead carry
// text, "{", a 32-bit value in 4 bytes (least significant first) and one closing byte.

#include <algorithm>
#include <cstring>
#include <string_view>

#include "comm/Serial.h"
#include "comm/SerialText.h"
#include "platform/Clock.h"

using comm_detail::Contains;
using comm_detail::DropBeforeEcho;

namespace {

constexpr char kCR = '\r';
// A line reader whose input never forms a line ends this long after its window, or after this many bytes.
constexpr DWORD kLineGraceMs = 10000;
constexpr int kLineByteLimit = 65536;

DWORD WindowMs(double ms)
{
    if (!(ms > 0.0))
        return 0;
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<DWORD>(ms);
}

// The live readings' silence window, ms (a negative setting counts as 0).
DWORD MonitorWindowMs(const CSerial& serial)
{
    return static_cast<DWORD>(std::max(serial.m_nMonitorTimeout.load(), 0));
}

int CountCR(std::string_view area)
{
    return static_cast<int>(std::count(area.begin(), area.end(), kCR));
}

} // namespace

// ---- Live readings ------------------------------------------------------------------------------------------------

int CSerial::LiveReading(const char* cmd, char* reply, int capacity, bool acoustic)
{
    PortLock lock(*this);
    if (reply == nullptr || capacity <= 0)
        return 0;
    memset(reply, 0, static_cast<size_t>(capacity));
    ClearRxBuffer();
    TransmitStr(cmd);
    if (acoustic)
        Pause(500); // the array takes its reading before it answers

    const std::string_view echo(cmd);
    const int limit = capacity - 1;
    int filled = 0;
    DWORD deadline = GetTickCount() + MonitorWindowMs(*this);
    for (;;) {
        const int got = ReadSerialData(reply, filled, limit);
        if (got == 0) {
            if (Expired(deadline))
                return 0;
            PollSleep(50);
            continue;
        }
        filled += got;
        deadline = GetTickCount() + MonitorWindowMs(*this);
        const std::string_view area(reply, static_cast<size_t>(filled));
        // "M 1" answers with the echo line and the reading line; the acoustic array with one line of some length.
        const bool complete = acoustic ? (area.find(kCR) != std::string_view::npos && filled > 7) : CountCR(area) >= 2;
        if (!complete)
            continue;
        if (!Contains(area, echo))
            return 0;
        filled = DropBeforeEcho(reply, filled, echo);
        if (std::string_view(reply, static_cast<size_t>(filled)).find('?') == std::string_view::npos)
            return 1;
        // A rejected reading runs into the silence window.
    }
}

int CSerial::CmdSendMonitorVQ(char* reply, int capacity)
{
    return LiveReading("M 1", reply, capacity, false);
}

int CSerial::CmdSendMonitor(char* reply, int capacity)
{
    return LiveReading("M 1", reply, capacity, false);
}

int CSerial::CmdSendMonitorJEXC(char* reply, int capacity)
{
    return LiveReading("JEXC 1", reply, capacity, true);
}

int CSerial::CmdSendMonitorJEXH(char* reply, int capacity)
{
    return LiveReading("JEXH", reply, capacity, true);
}

int CSerial::CmdReadMonitor(char* reply, int capacity)
{
    PortLock lock(*this);
    if (reply == nullptr || capacity <= 0)
        return 0;
    ClearRxBuffer();
    const int limit = capacity - 1;
    int filled = static_cast<int>(strnlen(reply, static_cast<size_t>(limit)));
    DWORD deadline = GetTickCount() + MonitorWindowMs(*this);
    for (;;) {
        const int got = ReadSerialData(reply, filled, limit);
        if (got == 0) {
            if (Expired(deadline))
                return 0;
            PollSleep(10);
            continue;
        }
        filled += got;
        reply[filled] = 0;
        deadline = GetTickCount() + MonitorWindowMs(*this);
        const std::string_view area(reply, static_cast<size_t>(filled));
        if (CountCR(area) >= 2)
            return area.find('?') == std::string_view::npos ? 1 : 0;
    }
}

// ---- Line readers -------------------------------------------------------------------------------------------------

CSerial::LineWindow CSerial::StartLineWindow(DWORD windowMs) const
{
    const DWORD start = GetTickCount();
    return LineWindow{windowMs, start + windowMs, start + windowMs + kLineGraceMs, 0};
}

bool CSerial::NextLineByte(LineWindow& window, char* c)
{
    if (window.received > 0 && (window.received >= kLineByteLimit || Expired(window.hardEnd)))
        return false;
    for (;;) {
        if (ReadData(c, 1) == 1) {
            ++window.received;
            window.deadline = GetTickCount() + window.windowMs;
            return true;
        }
        if (Expired(window.deadline))
            return false;
        PollSleep(10);
    }
}

// Reads one monitor line byte by byte. Returns the text length when a CR ended it, -1 when the window (or the bound)
// ended first; *received counts every byte taken.
int CSerial::ReadStarLine(char* text, DWORD windowMs, int capacity, int* received)
{
    LineWindow window = StartLineWindow(windowMs);
    bool marker = false;
    int stored = 0;
    char c = 0;
    int length = -1;
    while (length < 0 && NextLineByte(window, &c)) {
        if (c == '*') {
            marker = true; // a later "*" is dropped
        } else if (c == kCR) {
            if (marker)
                length = stored;
        } else if (marker && stored < capacity - 1) {
            text[stored++] = c;
        }
    }
    text[stored] = 0;
    *received = window.received;
    return length;
}

int CSerial::CmdReadMonitorNew(char* text, double ms, int capacity)
{
    PortLock lock(*this);
    if (text == nullptr || capacity <= 0)
        return 0;
    int received = 0;
    const int length = ReadStarLine(text, WindowMs(ms), capacity, &received);
    return length < 0 ? 0 : length;
}

int CSerial::CmdReadPing(char* text, double ms, int capacity)
{
    PortLock lock(*this);
    if (text == nullptr || capacity <= 0)
        return 0;
    int received = 0;
    const int length = ReadStarLine(text, WindowMs(ms), capacity, &received);
    return length < 0 ? received : length;
}

int CSerial::CmdReadXBeeDiscovery2(char* text, int& value, double ms, int capacity)
{
    PortLock lock(*this);
    value = -1;
    if (text == nullptr || capacity <= 0)
        return 0;
    LineWindow window = StartLineWindow(WindowMs(ms));
    bool marker = false;
    bool valueMode = false;
    unsigned char bytes[4] = {0, 0, 0, 0};
    int valueBytes = 0;
    int stored = 0;
    char c = 0;
    while (NextLineByte(window, &c)) {
        if (valueMode) {
            if (valueBytes < 4) {
                bytes[valueBytes++] = static_cast<unsigned char>(c);
            } else {
                // The byte that closes the frame: the value is complete.
                value =
                    static_cast<int>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                     (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
                return stored;
            }
        } else if (c == '{') {
            if (stored < capacity - 1)
                text[stored++] = c;
            text[stored] = 0;
            valueMode = true;
        } else if (c == '*') {
            marker = true;
        } else if (c == kCR) {
            if (marker) {
                text[stored] = 0;
                return stored;
            }
        } else if (marker && stored < capacity - 1) {
            text[stored++] = c;
        }
    }
    text[stored] = 0;
    return valueMode ? stored : 0;
}

int CSerial::CmdReadXBeeDiscovery(char* text, double ms, int capacity)
{
    PortLock lock(*this);
    if (text == nullptr || capacity <= 0)
        return 0;
    LineWindow window = StartLineWindow(WindowMs(ms));
    // Only the last three bytes of the running record matter: they show when "*1," has come after at least one byte.
    char last[3] = {0, 0, 0};
    bool inText = false;
    int stored = 0;
    char c = 0;
    while (NextLineByte(window, &c)) {
        if (inText) {
            if (c == kCR) {
                text[stored] = 0;
                return stored;
            }
            if (stored < capacity - 1)
                text[stored++] = c;
        } else {
            last[0] = last[1];
            last[1] = last[2];
            last[2] = c;
            if (window.received >= 4 && last[0] == '*' && last[1] == '1' && last[2] == ',')
                inText = true;
        }
    }
    text[stored] = 0;
    return 0;
}
