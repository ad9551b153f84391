// CSerial: data-flash page reads (single, fragment, multi-page, compressed) and the page-buffer write.
//
// A plain page answer is the echo line, LF, the data bytes, and one check byte (sum of the data modulo 256). A
// compressed answer is the echo line, a 3-byte header (LF, data length D low byte first), D bytes and the check byte.
// Over the radio link the first byte may take up to 10 s and gaps up to 1 s; on a cable 300 ms of silence ends a read.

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

constexpr int kEchoLineArea = 8192;
// The plain page reads: 3000 ms for the first data byte, 100 ms for each next one, looking every 5 ms.
constexpr int kPageFirstMs = 3000;
constexpr int kPageNextMs = 100;
constexpr int kPagePollMs = 5;
// The multi-page reads: windows for the first byte and after each chunk, on a cable and over the radio link.
constexpr DWORD kCableFirstMs = 300;
constexpr DWORD kCableNextMs = 300;
constexpr DWORD kRadioFirstMs = 10000;
constexpr DWORD kRadioNextMs = 1000;

std::string PageCommand(int page, int count, int fromBuffer)
{
    CString cmd;
    if (fromBuffer != 0)
        cmd = L"RBB 1";
    else if (count == 1)
        cmd.Format(L"RPB %X", page);
    else
        cmd.Format(L"RPM %X %X", page, count);
    return Narrow(cmd);
}

} // namespace

int CSerial::CmdReadPage(int page, int count, unsigned char* buffer, int fromBuffer, int capacity)
{
    PortLock lock(*this);
    const long long n = fromBuffer != 0 ? kPageSize : static_cast<long long>(count) * kPageSize;
    if (buffer == nullptr || n <= 0 || n > capacity)
        return 0;
    ClearRxBuffer();
    const std::string text = PageCommand(page, count, fromBuffer);
    Pause(100);
    Pause(100);
    TransmitStr(text.data(), static_cast<int>(text.size()));
    Pause(1000);

    std::string line(kEchoLineArea, '\0');
    if (ReadBackCmd(line.data(), 1000, kEchoLineArea) != 1)
        return 0;
    if (!Contains(line.c_str(), text))
        return -1;

    const BlockTiming timing{false, kPageFirstMs, kPageNextMs, kPagePollMs};
    return ReadCheckedBlock(buffer, static_cast<long>(n), timing).Signed(static_cast<long>(n));
}

int CSerial::CmdReadPageFragment(int page, int first, int last, unsigned char* buffer, int fromBuffer, int capacity)
{
    PortLock lock(*this);
    const long long n = fromBuffer != 0 ? kPageSize : static_cast<long long>(last) - first + 1;
    if (buffer == nullptr || n <= 0 || n > capacity)
        return 0;
    ClearRxBuffer();
    CString cmd;
    if (fromBuffer != 0)
        cmd = L"RBB 1";
    else
        cmd.Format(L"RPB %X %X %X", page, first, last);
    const std::string text = Narrow(cmd);
    TransmitStr(text.data(), static_cast<int>(text.size()));
    Pause(1000);

    std::string line(kEchoLineArea, '\0');
    if (ReadBackCmd(line.data(), 150, kEchoLineArea) != 1)
        return 0;
    if (!BeginsWith(line.c_str(), text))
        return -1;

    const BlockTiming timing{false, kPageFirstMs, kPageNextMs, kPagePollMs};
    return ReadCheckedBlock(buffer, static_cast<long>(n), timing).Signed(static_cast<long>(n));
}

int CSerial::CmdReadPageMulti(int page, int count, unsigned char* buffer, int fromBuffer, int capacity)
{
    PortLock lock(*this);
    const long long n = fromBuffer != 0 ? kPageSize : static_cast<long long>(count) * kPageSize;
    // The buffer takes the whole answer after the echo line: LF, n data bytes, check byte.
    if (buffer == nullptr || n <= 0 || n + 2 > capacity)
        return 0;
    ClearRxBuffer();
    const std::string text = PageCommand(page, count, fromBuffer);
    TransmitStr(text.data(), static_cast<int>(text.size()));

    std::string line(kEchoLineArea, '\0');
    if (ReadBackCmd(line.data(), 1000, kEchoLineArea) != 1 || !BeginsWith(line.c_str(), text))
        return -1;

    const bool radio = m_bRadioLink == 1;
    const int total = static_cast<int>(n + 2);
    const int got =
        ReadChunks(buffer, total, radio ? kRadioFirstMs : kCableFirstMs, radio ? kRadioNextMs : kCableNextMs);
    if (got < total)
        return -got;
    return Sum8(buffer + 1, static_cast<long>(n)) == buffer[n + 1] ? static_cast<int>(n) : static_cast<int>(-n);
}

int CSerial::CmdReadPageMultiComp(int page, int count, unsigned char* buffer, int fromBuffer, int capacity)
{
    PortLock lock(*this);
    if (buffer == nullptr || capacity < 4)
        return -1;
    ClearRxBuffer();
    CString cmd;
    if (fromBuffer != 0)
        cmd = L"RBB 1";
    else
        cmd.Format(L"RPRC %X %X", page, count);
    const std::string text = Narrow(cmd);
    TransmitStr(text.data(), static_cast<int>(text.size()));

    std::string line(kEchoLineArea, '\0');
    if (ReadBackCmd(line.data(), 1000, kEchoLineArea) != 1 || !BeginsWith(line.c_str(), text))
        return -1;

    // The logger needs a moment before the header; rather than sleeping 100 ms first, the first window is 100 ms
    // longer, so bytes that come sooner are taken as they come. No window is renewed until the header is complete.
    const bool radio = m_bRadioLink == 1;
    const DWORD nextMs = radio ? kRadioNextMs : kCableNextMs;
    const int header = ReadChunks(buffer, 3, 100 + (radio ? kRadioFirstMs : kCableFirstMs), 0);
    if (header < 3)
        return -header;
    const int length = buffer[1] + 256 * buffer[2];
    if (length + 4 > capacity)
        return -1; // an answer that cannot fit the caller's buffer
    const int body = ReadChunks(buffer + 3, length + 1, nextMs, nextMs);
    if (body < length + 1)
        return -body;
    return Sum8(buffer + 3, length) == buffer[3 + length] ? length : -length;
}

int CSerial::CmdWriteDataFlashBuffer(long first, int count, unsigned char* data, int bufferNo, int pauseMs)
{
    PortLock lock(*this);
    CString cmd;
    cmd.Format(L"WBB %d %X %X", bufferNo, first, count);
    const std::string echo = Narrow(cmd);
    ClearRxBuffer();
    SendCmdStr(cmd, 1, 0);
    if (data != nullptr && count + 2 > 0)
        SendDataChar(data, count + 2);
    Pause(pauseMs);

    // Fixed 10 s window; the answer text is kept upper-cased without LF, at most one reply area of it.
    const DWORD deadline = GetTickCount() + 10000;
    std::string text;
    char area[kReplyAreaSize];
    int filled = 0;
    for (;;) {
        const int got = ReadSerialData(area, filled, sizeof area);
        if (got == 0) {
            if (Expired(deadline))
                return 0;
            PollSleep(1);
            continue;
        }
        for (int i = filled; i < filled + got; ++i) {
            const char c = Upper(area[i]);
            if (c != '\n')
                text.push_back(c);
        }
        filled += got;
        if (Contains(text, echo)) {
            if (text.find('?') == std::string::npos)
                return 1;
            // A refused write waits out the window.
        } else if (Expired(deadline)) {
            return 0;
        }
    }
}
