#pragma once
// How a serial read waits under its COMMTIMEOUTS, shared by the real port (SerialPort.cpp) and the port of the virtual
// line (VirtualSerial.cpp), so that both end a read at the same instants of the platform clock.
//
// The forms of the time-outs (ms):
// - ReadIntervalTimeout MAXDWORD, both totals 0: the read returns at once with what is queued.
// - ReadIntervalTimeout and ReadTotalTimeoutMultiplier MAXDWORD, 0 < ReadTotalTimeoutConstant < MAXDWORD: the read
//   returns as soon as a byte is queued, or after the constant with nothing.
// - every other: the read ends when it has all its bytes; at the total limit, multiplier x bytes asked + constant
//   after its start (no limit when both are 0); or, once a byte came, when the next one is later than
//   ReadIntervalTimeout after the last (0 or MAXDWORD: no such limit).
// In every form a read also ends when the device is gone or the read is aborted (close, PURGE_RXABORT); an aborted
// read takes no more bytes, so what arrived with the abort stays queued for the next read.

#include <algorithm>
#include <cstdint>

#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "platform/VirtualTime.h"

namespace platform {

/// When a read waits and when it ends, as the bytes come.
class ReadTimeoutPolicy {
public:
    /// Next() when the read ends now.
    static constexpr int64_t kEndsNow = -1;

    /// A read of count bytes under t that starts at startUs (platform clock microseconds).
    ReadTimeoutPolicy(const COMMTIMEOUTS& t, DWORD count, int64_t startUs) : m_count(count)
    {
        if (t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0) {
            m_form = Form::AtOnce;
        } else if (t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
                   t.ReadTotalTimeoutConstant > 0 && t.ReadTotalTimeoutConstant < MAXDWORD) {
            m_form = Form::AnyByte;
            m_totalEndUs = After(startUs, t.ReadTotalTimeoutConstant);
        } else {
            m_form = Form::Counted;
            if (t.ReadTotalTimeoutMultiplier != 0 || t.ReadTotalTimeoutConstant != 0)
                m_totalEndUs = After(startUs, static_cast<uint64_t>(t.ReadTotalTimeoutMultiplier) * count +
                                                  t.ReadTotalTimeoutConstant);
            if (t.ReadIntervalTimeout != 0 && t.ReadIntervalTimeout != MAXDWORD)
                m_intervalMs = t.ReadIntervalTimeout;
        }
    }

    /// After a look at the queue at nowUs: got is what the read has so far, tookMore whether this look took any of
    /// it. Returns the instant until which the read waits for more bytes (vtime::kNoDeadline: no limit), or kEndsNow.
    int64_t Next(DWORD got, bool tookMore, int64_t nowUs)
    {
        if (m_form == Form::AtOnce || got >= m_count || (m_form == Form::AnyByte && got > 0))
            return kEndsNow;
        if (tookMore && m_intervalMs != 0)
            m_intervalEndUs = After(nowUs, m_intervalMs);
        const int64_t end = std::min(m_totalEndUs, m_intervalEndUs);
        return end != vtime::kNoDeadline && nowUs >= end ? kEndsNow : end;
    }

    /// The wait from nowUs until untilUs in whole ms, rounded up (INFINITE for vtime::kNoDeadline), for a wait that
    /// counts in ms.
    static DWORD WaitMs(int64_t untilUs, int64_t nowUs)
    {
        if (untilUs == vtime::kNoDeadline)
            return INFINITE;
        const int64_t ms = (untilUs - nowUs + 999) / 1000;
        return static_cast<DWORD>(std::clamp<int64_t>(ms, 0, MAXDWORD - 1));
    }

private:
    enum class Form { AtOnce, AnyByte, Counted };

    // ms after startUs; no limit when that lies beyond the clock's range.
    static int64_t After(int64_t startUs, uint64_t ms)
    {
        const uint64_t room = static_cast<uint64_t>(vtime::kNoDeadline - std::max<int64_t>(startUs, 0)) / 1000;
        return ms >= room ? vtime::kNoDeadline : startUs + static_cast<int64_t>(ms) * 1000;
    }

    DWORD m_count;
    Form m_form = Form::Counted;
    int64_t m_totalEndUs = vtime::kNoDeadline;
    int64_t m_intervalEndUs = vtime::kNoDeadline;
    DWORD m_intervalMs = 0;
};

/// A whole read of count bytes under t, for a port whose caller holds its lock. take(at, n) moves up to n queued bytes
/// to byte at of the caller's buffer and returns how many; aborted() is true once the read is aborted, gone() once the
/// device is gone (what is queued is still taken); waitUntil(us) waits on the platform clock until a byte is queued,
/// either of them, or the instant. Returns the bytes taken.
template <typename Take, typename Aborted, typename Gone, typename WaitUntil>
DWORD RunTimedRead(const COMMTIMEOUTS& t, DWORD count, Take take, Aborted aborted, Gone gone, WaitUntil waitUntil)
{
    ReadTimeoutPolicy policy(t, count, ClockMicroseconds());
    DWORD got = 0;
    while (!aborted()) {
        const DWORD n = take(got, count - got);
        got += n;
        const int64_t until = policy.Next(got, n > 0, ClockMicroseconds());
        if (until == ReadTimeoutPolicy::kEndsNow || gone() || aborted())
            break;
        waitUntil(until);
    }
    return got;
}

/// How a read ends: FALSE with ERROR_OPERATION_ABORTED when it was aborted; FALSE with ERROR_DEVICE_NOT_CONNECTED
/// when it asked for bytes, took none and the device is gone with nothing queued; else TRUE.
inline BOOL ReadResult(bool aborted, bool goneAndEmpty, DWORD got, DWORD count)
{
    if (aborted) {
        SetLastError(ERROR_OPERATION_ABORTED);
        return FALSE;
    }
    if (got == 0 && count > 0 && goneAndEmpty) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    return TRUE;
}

} // namespace platform
