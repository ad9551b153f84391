// CSerial: command senders, line readers, drains, the command/echo exchanges and the identification banner.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "comm/Serial.h"
#include "comm/SerialText.h"
#include "model/DeviceTypes.h"
#include "platform/Clock.h"

using comm_detail::Contains;
using comm_detail::DropBeforeEcho;
using comm_detail::Narrow;
using comm_detail::ToCString;
using comm_detail::Upper;

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

// A text exchange's attempt whose answer keeps coming ends after this many characters.
constexpr size_t kTextReplyLimit = 8192;
// The drain gives up after this long or this many bytes when the line never falls silent.
constexpr DWORD kDrainLimitMs = 1000;
constexpr int kDrainLimitBytes = 65536;
// An echo line's wait for its next byte, a slice at a time: the read wakes as the byte is queued, and between slices
// the window and the stop flag are looked at as often as the millisecond polls did.
constexpr DWORD kEchoWaitSliceMs = 1;
// The banner text is capped; a banner is one short line.
constexpr size_t kBannerLimit = 8192;
// An identification attempt whose input never stops ends this long after its window.
constexpr DWORD kBannerGraceMs = 1000;

struct BannerEntry {
    const char* banner;
    int deviceType;
};

// Tested in this order, first hit wins: a banner that contains another comes before it.
constexpr BannerEntry kBanners[] = {
    {"SINGLE CHANNEL VW", DEVICE_VQ3170},
    {"LOGGER VQ3520B", DEVICE_VQ3520B},
    {"LOGGER VQ3520", DEVICE_VQ3520},
    {"TILT LOGGER VQL480B", DEVICE_TILT_LOG},
    {"TILT LOGGER", DEVICE_TILT_L},
    {"LOGGER VQ3460", DEVICE_VQ3460},
    {"ZELKAMON LOGGER", DEVICE_ZELK_G},
    {"ZELK GRAPHING LOGGER", DEVICE_ZELK_G},
    {"ZELK CLOSURE STATION", DEVICE_ZELK_C},
    {"LOGGER VQ3170B", DEVICE_VQ3170B},
    {"QOR RTU KAVEX", DEVICE_RTU},
    {"LOGGER VQ5280", DEVICE_VQ5280},
    {"LOGGER VQ3690", DEVICE_VQ3690},
    {"VQ3810", DEVICE_VQ3810},
    {"VQ3740", DEVICE_VQ3740},
    {"ACOUSTIC", DEVICE_JEX5930},
};

} // namespace

// ---- Senders ------------------------------------------------------------------------------------------------------

void CSerial::SendCmdStr(CString cmd, int addCR, int addLF)
{
    PortLock lock(*this);
    const int delay = m_nCharDelay;
    for (int i = 0; i < cmd.GetLength(); ++i) {
        WriteCommByte(static_cast<unsigned char>(platform::NarrowChar(cmd.GetAt(i))));
        if (delay > 0)
            Sleep(static_cast<DWORD>(delay));
    }
    if (addCR)
        WriteCommByte(kCR);
    if (addLF)
        WriteCommByte(kLF);
}

void CSerial::SendCmdStrFast(CString cmd, int addCR, int addLF)
{
    PortLock lock(*this);
    for (int i = 0; i < cmd.GetLength(); ++i) {
        WriteCommByte(static_cast<unsigned char>(platform::NarrowChar(cmd.GetAt(i))));
        Sleep(1);
    }
    if (addCR)
        WriteCommByte(kCR);
    if (addLF)
        WriteCommByte(kLF);
}

void CSerial::SendCmdStrXBEE(CString cmd, int addCR)
{
    PortLock lock(*this);
    std::string block = Narrow(cmd).substr(0, kReplyAreaSize - 1);
    if (addCR)
        block.push_back(kCR);
    WriteBlock(block.data(), static_cast<int>(block.size()));
}

void CSerial::TransmitStr(const char* text)
{
    PortLock lock(*this);
    if (text == nullptr || text[0] == 0)
        return;
    const int delay = m_nCharDelay;
    for (const char* p = text; *p != 0; ++p) {
        SendChar(*p);
        if (delay > 0)
            Sleep(static_cast<DWORD>(delay));
    }
    SendChar(kCR);
    if (delay > 0)
        Sleep(static_cast<DWORD>(delay));
}

void CSerial::TransmitStr(const char* text, int n)
{
    PortLock lock(*this);
    const int delay = m_nCharDelay;
    for (int i = 0; i < n; ++i) {
        SendChar(text[i]);
        if (delay > 0)
            Sleep(static_cast<DWORD>(delay));
    }
    SendChar(kCR);
}

void CSerial::TransmitCStr(CString text)
{
    PortLock lock(*this);
    const std::string bytes = Narrow(text);
    TransmitStr(bytes.data(), static_cast<int>(bytes.size()));
}

void CSerial::TransmitStrXBEE(const char* text)
{
    PortLock lock(*this);
    if (text == nullptr || text[0] == 0)
        return;
    std::string block(text, strnlen(text, kReplyAreaSize - 1));
    block.push_back(kCR);
    WriteBlock(block.data(), static_cast<int>(block.size()));
}

// ---- Readers ------------------------------------------------------------------------------------------------------

int CSerial::ReadSerialData(char* area, int filled, int capacity)
{
    if (area == nullptr || filled < 0 || filled >= capacity)
        return 0;
    return ReadData(area + filled, capacity - filled);
}

int CSerial::ReadSerialData(CString* text)
{
    text->Empty();
    char chunk[kReplyAreaSize];
    const int n = ReadData(chunk, sizeof chunk);
    for (int i = 0; i < n; ++i)
        text->AppendChar(static_cast<wchar_t>(static_cast<unsigned char>(chunk[i])));
    return n;
}

int CSerial::ReadEchoLine(char* line, int capacity, bool onTimer, int span, int* received)
{
    Window window{onTimer};
    StartWindow(window, span);
    int taken = 0;
    int stored = 0;
    int lineChars = 0;
    int lateChars = 0;
    int result = 0;
    for (;;) {
        char c = ReadPort();
        if (c == 0) {
            if (WindowEnded(window))
                break;
            // Every command's answer starts here: the byte is taken as it comes, not at the next look at the queue.
            const int got = ReadDataWithin(&c, 1, kEchoWaitSliceMs);
            if (got < 0)
                PollSleep(50); // a failing port: look again a poll period later
            if (got != 1 || c == 0)
                continue;
        }
        ++taken;
        if (c == kCR && lineChars > 0) {
            result = 1;
            break;
        }
        if (c != kLF && c != kCR) {
            ++lineChars;
            if (stored < capacity - 1)
                line[stored++] = c;
        }
        // The window counts from the call, so a line that never ends (or a run of bare CRs and LFs) cannot hold the
        // reader. Bytes already queued when it ends still count, so a reader that a busy machine held up takes a line
        // that came in time; past the window at most `capacity` more are taken.
        if (WindowEnded(window) && (ReadDataWaiting() <= 0 || ++lateChars > capacity))
            break;
    }
    line[stored] = 0;
    if (received != nullptr)
        *received = taken;
    return result;
}

int CSerial::ReadBackCmd(char* line, int ms, int capacity)
{
    PortLock lock(*this);
    if (line == nullptr || capacity <= 0)
        return 0;
    return ReadEchoLine(line, capacity, false, std::max(ms, 0), nullptr);
}

int CSerial::ReadBackCmd(char* line, int* count, int capacity)
{
    PortLock lock(*this);
    if (count != nullptr)
        *count = 0;
    if (line == nullptr || capacity <= 0)
        return 0;
    // 1.5 s on the tick timer.
    return ReadEchoLine(line, capacity, true, 150, count);
}

int CSerial::ReadBackCmdWithCR(char* line, int ms, int capacity)
{
    PortLock lock(*this);
    if (line == nullptr || capacity <= 0)
        return 0;
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(std::max(ms, 0));
    int received = 0;
    int stored = 0;
    for (;;) {
        const char c = ReadPort();
        if (c == 0) {
            if (Expired(deadline))
                break;
            PollSleep(50);
            continue;
        }
        ++received;
        if (c != kLF && stored < capacity - 1)
            line[stored++] = c;
        if (c == kCR || Expired(deadline))
            break;
    }
    line[stored] = 0;
    return received;
}

// ---- Drains -------------------------------------------------------------------------------------------------------

void CSerial::ClearRxBuffer()
{
    PortLock lock(*this);
    int waiting = ReadDataWaiting();
    if (waiting <= 0)
        return;
    char scratch[4096];
    while (waiting > 0) {
        const int n = ReadData(scratch, std::min<int>(waiting, sizeof scratch));
        if (n <= 0)
            break;
        waiting -= n;
    }
    // Bytes that arrive during this pause stay queued for the caller.
    Pause(100);
}

void CSerial::ClearRxBuffer(double seconds)
{
    PortLock lock(*this);
    const double waitMs = seconds * 1000.0;
    const DWORD start = GetTickCount();
    while (!m_bStop && static_cast<double>(GetTickCount() - start) < waitMs)
        Sleep(1);
    const DWORD drainEnd = GetTickCount() + kDrainLimitMs;
    int drained = 0;
    CString chunk;
    while (drained < kDrainLimitBytes && !Expired(drainEnd)) {
        const int n = ReadSerialData(&chunk);
        if (n == 0)
            break;
        drained += n;
    }
}

// ---- Byte-buffer exchanges ----------------------------------------------------------------------------------------

int CSerial::ByteExchange(const CString& cmd, char* reply, int ms, int capacity, bool block)
{
    PortLock lock(*this);
    if (reply == nullptr || capacity <= 0)
        return 0;
    const std::string echo = Narrow(cmd);
    memset(reply, 0, static_cast<size_t>(capacity));
    ClearRxBuffer();
    Pause(10);
    if (block)
        SendCmdStrXBEE(cmd, 1);
    else
        SendCmdStr(cmd, 1, 0);

    // At most capacity - 1 bytes, so the reply stays a terminated text.
    const int limit = capacity - 1;
    int filled = 0;
    DWORD deadline = GetTickCount() + static_cast<DWORD>(std::max(ms, 0));
    for (;;) {
        const int got = ReadSerialData(reply, filled, limit);
        if (got > 0) {
            filled += got;
            const std::string_view area(reply, static_cast<size_t>(filled));
            if (area.find(kCR) != std::string_view::npos) {
                if (!Contains(area, echo))
                    return 0;
                filled = DropBeforeEcho(reply, filled, echo);
                if (std::string_view(reply, static_cast<size_t>(filled)).find('?') == std::string_view::npos)
                    return 1;
            }
            // Silence window: every chunk renews it. A rejected command ("?") ends only after the silence.
            deadline = GetTickCount() + static_cast<DWORD>(std::max(ms, 0));
        } else {
            if (Expired(deadline))
                return 0;
            PollSleep(5);
        }
    }
}

int CSerial::CmdSend(CString cmd, char* reply, int ms, int capacity)
{
    return ByteExchange(cmd, reply, ms, capacity, false);
}

int CSerial::CmdSendXBEE(CString cmd, char* reply, int ms, int capacity)
{
    return ByteExchange(cmd, reply, ms, capacity, true);
}

int CSerial::CmdSendNoCRbackAsterixAtEnd(CString cmd, char* reply, int ms, int capacity)
{
    PortLock lock(*this);
    if (reply == nullptr || capacity <= 0)
        return 0;
    memset(reply, 0, static_cast<size_t>(capacity));
    if (capacity < 2)
        return 0;
    ClearRxBuffer();
    Pause(10);
    SendCmdStr(cmd, 1, 0);
    // Room is kept for the "*" and the terminating zero.
    const int limit = capacity - 2;
    int filled = 0;
    DWORD deadline = GetTickCount() + static_cast<DWORD>(std::max(ms, 0));
    for (;;) {
        const int got = ReadSerialData(reply, filled, limit);
        if (got > 0) {
            filled += got;
            deadline = GetTickCount() + static_cast<DWORD>(std::max(ms, 0));
        } else {
            if (Expired(deadline))
                break;
            PollSleep(5);
        }
    }
    reply[filled] = '*';
    reply[filled + 1] = 0;
    return filled;
}

// ---- Text exchanges -----------------------------------------------------------------------------------------------

namespace {

enum class Verdict { More, Success, FailAttempt, FailAll };

} // namespace

int CSerial::TextExchange(const CString& cmd, CString* reply, int ms, TextRule rule, int addCR)
{
    PortLock lock(*this);
    // The reply is kept upper-cased, so its echo is looked for upper-cased too.
    std::string echo = Narrow(cmd);
    for (char& c : echo)
        c = Upper(c);
    const bool keepLF = rule == TextRule::WaitForOK;
    const int window = rule == TextRule::RemoteOK ? 2000 : std::max(ms, 0);
    // An answer still coming at the window's end gets as long again (at least a second) to complete, no longer.
    const int grace = std::max(window, 1000);

    auto judge = [&](const std::string& text) -> Verdict {
        const bool hasCR = text.find(kCR) != std::string::npos;
        const bool hasEcho = Contains(text, echo);
        const bool hasReject = text.find('?') != std::string::npos;
        switch (rule) {
        case TextRule::Echo:
            if (!hasCR)
                return Verdict::More;
            return hasEcho && !hasReject ? Verdict::Success : Verdict::FailAttempt;
        case TextRule::EchoFirstChunk:
            return hasEcho && !hasReject ? Verdict::Success : Verdict::FailAttempt;
        case TextRule::NoEcho:
            if (!hasCR)
                return Verdict::More;
            return hasReject ? Verdict::FailAttempt : Verdict::Success;
        case TextRule::WaitForOK:
            // A "?" in first place is not a rejection (the module's prompt can start with one).
            if (text.find('?', 1) != std::string::npos)
                return Verdict::FailAll;
            return Contains(text, "OK") ? Verdict::Success : Verdict::More;
        case TextRule::Hub:
            if (!hasCR)
                return Verdict::More;
            return Contains(text, "ERROR") ? Verdict::FailAttempt : Verdict::Success;
        case TextRule::RemoteOK:
            if (!hasCR)
                return Verdict::More;
            return Contains(text, "OK") ? Verdict::Success : Verdict::FailAttempt;
        }
        return Verdict::FailAttempt;
    };

    ClearRxBuffer(0.001);
    int attempts = 2;
    int ok = 0;
    std::string text;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        text.clear();
        SendCmdStr(cmd, rule == TextRule::RemoteOK ? addCR : 1, 0);
        if (rule == TextRule::NoEcho || rule == TextRule::WaitForOK)
            Pause(500);
        const DWORD start = GetTickCount();
        const DWORD deadline = start + static_cast<DWORD>(window);
        const DWORD hardEnd = deadline + static_cast<DWORD>(grace);
        Verdict verdict = Verdict::More;
        CString chunk;
        for (;;) {
            const int n = ReadSerialData(&chunk);
            if (n == 0) {
                if (Expired(deadline)) {
                    verdict = Verdict::FailAttempt;
                    break;
                }
                PollSleep(1);
                continue;
            }
            for (int i = 0; i < n; ++i) {
                const char c = Upper(static_cast<char>(chunk.GetAt(i) & 0xFF));
                if (c == kLF && !keepLF)
                    continue;
                text.push_back(c);
            }
            // A chunk of nothing but LF (the late end of the reply before) is no part of this reply: it is neither
            // judged nor taken for an answer.
            if (text.empty()) {
                if (Expired(hardEnd)) {
                    verdict = Verdict::FailAttempt;
                    break;
                }
                continue;
            }
            // Once anything arrived the logger is awake: it gets a third try.
            attempts = 3;
            verdict = judge(text);
            if (verdict != Verdict::More)
                break;
            if (Expired(hardEnd) || text.size() >= kTextReplyLimit) {
                verdict = Verdict::FailAttempt;
                break;
            }
        }
        if (verdict == Verdict::Success) {
            ok = 1;
            break;
        }
        if (verdict == Verdict::FailAll)
            break;
        ClearRxBuffer(0.01);
    }
    if (reply != nullptr)
        *reply = ToCString(text);
    return ok;
}

int CSerial::CmdSend(CString cmd, CString* reply, int ms)
{
    return TextExchange(cmd, reply, ms, TextRule::Echo, 1);
}

int CSerial::CmdSendNoCRback(CString cmd, CString* reply, int ms)
{
    return TextExchange(cmd, reply, ms, TextRule::EchoFirstChunk, 1);
}

int CSerial::CmdSendNoEcho(CString cmd, CString* reply, int ms)
{
    return TextExchange(cmd, reply, ms, TextRule::NoEcho, 1);
}

int CSerial::CmdSendWaitForOK(CString cmd, CString* reply, int ms)
{
    return TextExchange(cmd, reply, ms, TextRule::WaitForOK, 1);
}

int CSerial::CmdSendNoEchoVQLinkHub(CString cmd, CString* reply, int ms)
{
    return TextExchange(cmd, reply, ms, TextRule::Hub, 1);
}

int CSerial::CmdSendRemoteXbee(CString cmd, CString* reply, int addCR)
{
    return TextExchange(cmd, reply, 2000, TextRule::RemoteOK, addCR);
}

int CSerial::CmdBaud()
{
    CString reply;
    return CmdSend(CString(L"BAUD"), &reply, 1200);
}

// ---- Terminal reads -----------------------------------------------------------------------------------------------

int CSerial::CmdSendReadAll(CString cmd, char* area, int* count, int ms, int capacity)
{
    PortLock lock(*this);
    if (count != nullptr)
        *count = 0;
    ClearRxBuffer();
    CString upper = cmd;
    upper.MakeUpper();
    TransmitCStr(upper);
    if (area == nullptr || capacity <= 0)
        return 1;
    int filled = 0;
    DWORD deadline = GetTickCount() + static_cast<DWORD>(std::max(ms, 0));
    while (filled < capacity) {
        const int got = ReadSerialData(area, filled, capacity);
        if (got > 0) {
            filled += got;
            deadline = GetTickCount() + static_cast<DWORD>(std::max(ms, 0));
            continue;
        }
        if (Expired(deadline))
            break;
        PollSleep(50);
    }
    if (filled < capacity)
        area[filled] = 0;
    if (count != nullptr)
        *count = filled;
    return 1;
}

int CSerial::CmdSendReadAll(CString cmd, CString* reply, int ms)
{
    PortLock lock(*this);
    ClearRxBuffer(0.001);
    std::string text;
    SendCmdStr(cmd, 1, 0);
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(std::max(ms, 0));
    CString chunk;
    while (!Expired(deadline) && text.size() < static_cast<size_t>(kTerminalAreaSize)) {
        const int n = ReadSerialData(&chunk);
        if (n == 0) {
            PollSleep(5);
            continue;
        }
        for (int i = 0; i < n && text.size() < static_cast<size_t>(kTerminalAreaSize); ++i)
            text.push_back(Upper(static_cast<char>(chunk.GetAt(i) & 0xFF)));
    }
    if (reply != nullptr)
        *reply = ToCString(text);
    return text.empty() ? 0 : 1;
}

int CSerial::CmdReadHTcmd(char* area, int* count, int ms, int capacity)
{
    PortLock lock(*this);
    if (count != nullptr)
        *count = 0;
    if (area == nullptr || capacity <= 0)
        return 0;
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(std::max(ms, 0));
    for (;;) {
        const int got = ReadSerialData(area, 0, capacity);
        if (got > 0) {
            if (got < capacity)
                area[got] = 0;
            if (count != nullptr)
                *count = got;
            return 1;
        }
        if (Expired(deadline))
            return 0;
        // A full 50 ms between looks: the terminal shows each chunk as one piece.
        Pause(50);
    }
}

// ---- Identification -----------------------------------------------------------------------------------------------

int CSerial::ConnectToLogger(int attempts)
{
    PortLock lock(*this);
    int result = 0;
    std::string banner;
    char chunk[kReplyAreaSize];
    for (int attempt = 0; attempt < attempts && result == 0; ++attempt) {
        SendCmdStr(CString(), 1, 0);
        Pause(100);
        const DWORD windowEnd = GetTickCount() + 500;
        const DWORD hardEnd = windowEnd + kBannerGraceMs;
        for (;;) {
            const int n = ReadSerialData(chunk, 0, sizeof chunk);
            if (n == 0) {
                if (Expired(windowEnd))
                    break;
                PollSleep(50);
                continue;
            }
            for (int i = 0; i < n; ++i) {
                const char c = Upper(chunk[i]);
                if (c == kLF)
                    continue;
                if (c == kCR && banner.empty())
                    continue;
                if (banner.size() < kBannerLimit)
                    banner.push_back(c);
            }
            if (banner.find(kCR) != std::string::npos) {
                for (const BannerEntry& entry : kBanners) {
                    if (!Contains(banner, entry.banner))
                        continue;
                    result = entry.deviceType;
                    if (entry.deviceType != DEVICE_VQ3170) {
                        m_bBootloader = Contains(banner, "BOOTLOADER") ? 1 : 0;
                        Pause(500);
                    }
                    break;
                }
                if (result != 0)
                    break;
            }
            // Input that never stops (noise, a chatty device) ends the attempt a little after its window.
            if (Expired(hardEnd))
                break;
        }
    }
    ClearRxBuffer();
    return result;
}
