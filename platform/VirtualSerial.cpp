/*
 * Models a serial cable in memory by giving each byte an arrival instant on the platform clock
 * when it is sent. A write at either end goes through SendLocked into that direction's queue, and
 * the receiving end counts as arrived whatever ArrivedLocked finds due by now. Blocked readers sit
 * in WaitLocked, which sleeps until the next arrival, a deadline or a notify, on virtual time or
 * on the ordinary clock. The line's one mutex guards both queues and the open port's state, and
 * methods ending in Locked expect it to be held. State is changed under that mutex and the waiters
 * are notified after its release. A separate table maps COM numbers to lines and is consulted by a
 * port factory installed once.
 */
#include "platform/VirtualSerial.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

#include "platform/Clock.h"
#include "platform/SerialReadTimeouts.h"
#include "platform/VirtualTime.h"

namespace platform {

namespace {

constexpr int64_t kBitsPerByte = 10; // start bit, 8 data bits, stop bit
constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int64_t kMinRealSliceUs = 50;   // ordinary clock: shortest real-time look at the line
constexpr int64_t kMaxRealSliceUs = 1000; // and the longest, so a byte's instant is met closely

} // namespace

std::shared_ptr<VirtualSerialLine> VirtualSerialLine::Create()
{
    // The constructor is private, so make_shared cannot reach it. The line must be owned by a
    // shared_ptr from the start because OpenPort calls shared_from_this().
    return std::shared_ptr<VirtualSerialLine>(new VirtualSerialLine());
}

namespace {

// Line time of a run of bytes, rounded up to a whole microsecond so that no byte counts as arrived
// early. At 9600 baud one byte takes 10000000 / 9600, rounded up to 1042 us, and ten take 10417
// us, not 10420. Callers therefore pass the length of the whole run instead of adding up rounded
// pieces. The rate must not be zero.
int64_t LineTimeUs(int64_t bytes, DWORD baud)
{
    const int64_t bitTimes = bytes * kBitsPerByte * kMicrosecondsPerSecond;
    return (bitTimes + baud - 1) / baud;
}

} // namespace

// The instant the last byte of the current run is through. With runBytes 0 this is busySinceUs
// itself.
int64_t VirtualSerialLine::Direction::FreeUs(DWORD baud) const
{
    return busySinceUs + LineTimeUs(runBytes, baud);
}

// Queues one write, giving all its bytes the same arrival instant. At 9600 baud, ten bytes sent at
// 0 arrive at 10417; ten more sent at 5000 find the line busy, extend the run to twenty bytes and
// arrive at 20834. A new run starts only once the old one is through, so arrival times never
// decrease along the queue, which the binary search in ArrivedLocked depends on.
void VirtualSerialLine::SendLocked(Direction& d, const char* bytes, size_t n)
{
    const int64_t now = ClockMicroseconds();
    if (now >= d.FreeUs(m_baud)) { // the line is idle: a new run starts now
        d.busySinceUs = now;
        d.runBytes = 0;
    }
    // One write arrives in one piece when its last byte is through, as a USB adapter hands over a burst.
    d.runBytes += static_cast<int64_t>(n);
    const int64_t arrives = d.busySinceUs + LineTimeUs(d.runBytes, m_baud);
    for (size_t i = 0; i < n; ++i)
        d.bytes.push_back(Byte{arrives, bytes[i]});
}

// Closes the current run at the old rate, so m_baud may change only after the loop. Bytes already
// queued keep their arrival instants, and later ones line up behind them. With ten bytes sent at 0
// at 9600 baud and a change to 19200 at 2000, busySinceUs becomes 10417, and a ten-byte write made
// before then arrives at 10417 + 5209 = 15626.
void VirtualSerialLine::SetBaudLocked(DWORD baud)
{
    for (Direction* d : {&m_toPort, &m_toDevice}) {
        d->busySinceUs = d->FreeUs(m_baud);
        d->runBytes = 0;
    }
    m_baud = baud;
}

// Counts the bytes at the front of the queue that are due, by binary search over the ordered
// arrival times. A byte whose instant equals nowUs counts as arrived.
size_t VirtualSerialLine::ArrivedLocked(const Direction& d, int64_t nowUs)
{
    auto it = std::upper_bound(d.bytes.begin(), d.bytes.end(), nowUs,
                               [](int64_t now, const Byte& b) { return now < b.arrivesUs; });
    return static_cast<size_t>(it - d.bytes.begin());
}

// Returns when ready() holds or the deadline has passed, without saying which, so callers look at
// the state again. ready() is tested before the deadline, so data that is there wins even when the
// deadline is already over. Every wake-up goes round the loop and tests both afresh, so a spurious
// or unrelated notify does no harm.
template <typename Ready, typename Next>
void VirtualSerialLine::WaitLocked(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, const void* key,
                                   int64_t deadlineUs, Ready ready, Next next)
{
    for (bool first = true;; first = false) {
        if (ready())
            return;
        const int64_t now = ClockMicroseconds();
        if (now >= deadlineUs)
            return;
        const int64_t until = std::min(deadlineUs, next());
        if (vtime::Block(&lock, key, until, vtime::Waker::Platform, first))
            continue;
        // The ordinary clock: look again when the instant has passed in scaled real time (notifies end it early).
        const double realUs = static_cast<double>(until - now) / GetClockScale();
        // Clamping is done in double, before the cast, so that a wait without deadline cannot
        // overflow the integer. At clock scale 4, a byte 2000 us away gives a real sleep of 500
        // us; one much further off is looked at again after 1000 us.
        const auto slice = static_cast<int64_t>(
            std::clamp(realUs, static_cast<double>(kMinRealSliceUs), static_cast<double>(kMaxRealSliceUs)));
        cv.wait_for(lock, std::chrono::microseconds(slice));
    }
}

// Wakes both kinds of waiter, since WaitLocked may be sleeping on the condition variable or in
// vtime::Block under the key's address.
void VirtualSerialLine::NotifyPort()
{
    m_portCv.notify_all();
    vtime::NotifyAll(&m_portKey);
}

void VirtualSerialLine::NotifyDevice()
{
    m_deviceCv.notify_all();
    vtime::NotifyAll(&m_deviceKey);
}

// ---- The device end ----

size_t VirtualSerialLine::Receive(std::string& bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const size_t n = ArrivedLocked(m_toDevice, ClockMicroseconds());
    for (size_t i = 0; i < n; ++i)
        bytes += m_toDevice.bytes[i].value;
    m_toDevice.bytes.erase(m_toDevice.bytes.begin(), m_toDevice.bytes.begin() + static_cast<long>(n));
    return n;
}

void VirtualSerialLine::Send(const std::string& bytes)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Leaves without a notify, as nothing has changed for the port.
        if (m_unplugged || bytes.empty())
            return;
        SendLocked(m_toPort, bytes.data(), bytes.size());
    }
    NotifyPort();
}

void VirtualSerialLine::WaitForInput(int64_t deadlineUs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    WaitLocked(
        lock, m_deviceCv, &m_deviceKey, deadlineUs,
        [this] { return m_interrupted || ArrivedLocked(m_toDevice, ClockMicroseconds()) > 0; },
        [this] {
            // Wake at the end of the next line (its CR) or of the bytes on the way, not at every byte.
            for (const Byte& b : m_toDevice.bytes)
                if (b.value == '\r')
                    return b.arrivesUs;
            // This runs only after ready() has failed. With an empty queue there is no arrival to
            // aim for, so just the caller's deadline or NotifyDevice ends the sleep.
            return m_toDevice.bytes.empty() ? vtime::kNoDeadline : m_toDevice.bytes.back().arrivesUs;
        });
    // Cleared under the same lock on every return, whatever ended the wait. The flag does not
    // count, so several interrupts before one wait end only that wait.
    m_interrupted = false;
}

void VirtualSerialLine::Interrupt()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_interrupted = true;
    }
    NotifyDevice();
}

void VirtualSerialLine::Unplug()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Permanent: nothing sets this back, so a test that wants to plug in again needs a new
        // line.
        m_unplugged = true;
        // What is still on the wire is lost with the cable; what the port has received stays readable.
        m_toPort.bytes.resize(ArrivedLocked(m_toPort, ClockMicroseconds()));
        // This direction is emptied whole, including bytes that had arrived but that Receive had
        // not yet taken.
        m_toDevice.bytes.clear();
    }
    NotifyPort();
    NotifyDevice();
}

bool VirtualSerialLine::Unplugged() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_unplugged;
}

size_t VirtualSerialLine::SendingBacklog() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_toPort.bytes.size() - ArrivedLocked(m_toPort, ClockMicroseconds());
}

DWORD VirtualSerialLine::BaudRate() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_baud;
}

// ---- The port end ----

class VirtualPort : public SerialDevice {
public:
    // The rate is taken over from the line, so one set through an earlier port survives closing
    // and reopening. The other settings start again at 8 data bits, no parity and one stop bit,
    // and the timeouts at zero.
    VirtualPort(std::shared_ptr<VirtualSerialLine> line, bool canRead, bool canWrite)
        : m_line(std::move(line)), m_canRead(canRead), m_canWrite(canWrite)
    {
        m_dcb.DCBlength = sizeof(DCB);
        m_dcb.BaudRate = m_line->m_baud;
        m_dcb.fBinary = 1;
        m_dcb.fDtrControl = DTR_CONTROL_ENABLE;
        m_dcb.fRtsControl = RTS_CONTROL_ENABLE;
        m_dcb.ByteSize = 8;
        m_dcb.Parity = NOPARITY;
        m_dcb.StopBits = ONESTOPBIT;
    }
    ~VirtualPort() override { Close(); }

    BOOL Close() override
    {
        VirtualSerialLine& l = *m_line;
        {
            std::lock_guard<std::mutex> guard(l.m_lock);
            // A second call must stop here. The destructor calls Close again, perhaps after
            // another port has been opened on the line, and clearing m_portOpen then would let a
            // third open in beside it.
            if (m_closed)
                return TRUE;
            m_closed = true;
            l.m_portOpen = false;
        }
        // Wakes a Read blocked in another thread, which sees m_closed and stops.
        l.NotifyPort();
        return TRUE;
    }

    BOOL Read(BYTE* buffer, DWORD count, DWORD& got) override;

    // Never blocks: the whole buffer is queued and reported as written at once, while its bytes
    // are still travelling. ClearError shows them in cbOutQue until they are through.
    BOOL Write(const BYTE* buffer, DWORD count, DWORD& written) override
    {
        written = 0;
        if (!m_canWrite) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        VirtualSerialLine& l = *m_line;
        {
            std::lock_guard<std::mutex> guard(l.m_lock);
            if (m_closed) {
                SetLastError(ERROR_OPERATION_ABORTED);
                return FALSE;
            }
            if (l.m_unplugged) {
                SetLastError(ERROR_DEVICE_NOT_CONNECTED);
                return FALSE;
            }
            l.SendLocked(l.m_toDevice, reinterpret_cast<const char*>(buffer), count);
            written = count;
        }
        l.NotifyDevice();
        return TRUE;
    }

    BOOL GetState(DCB& dcb) override
    {
        std::lock_guard<std::mutex> guard(m_line->m_lock);
        if (m_line->m_unplugged) {
            SetLastError(ERROR_DEVICE_NOT_CONNECTED);
            return FALSE;
        }
        dcb = m_dcb;
        return TRUE;
    }

    BOOL SetState(const DCB& dcb) override
    {
        // One and a half stop bits are refused. Of the accepted settings only the rate affects
        // timing; a byte counts as ten bit times even with 5 data bits or two stop bits, and the
        // rest is merely stored for GetState.
        if (!IsSupportedBaudRate(dcb.BaudRate) || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY ||
            (dcb.StopBits != ONESTOPBIT && dcb.StopBits != TWOSTOPBITS)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::lock_guard<std::mutex> guard(m_line->m_lock);
        if (m_line->m_unplugged) {
            SetLastError(ERROR_DEVICE_NOT_CONNECTED);
            return FALSE;
        }
        m_dcb = dcb;
        // Overwrites whatever length the caller passed, so GetState reports the true structure
        // size.
        m_dcb.DCBlength = sizeof(DCB);
        m_line->SetBaudLocked(dcb.BaudRate);
        return TRUE;
    }

    BOOL GetTimeouts(COMMTIMEOUTS& t) override
    {
        std::lock_guard<std::mutex> guard(m_line->m_lock);
        t = m_timeouts;
        return TRUE;
    }

    BOOL SetTimeouts(const COMMTIMEOUTS& t) override
    {
        std::lock_guard<std::mutex> guard(m_line->m_lock);
        m_timeouts = t;
        return TRUE;
    }

    BOOL Setup(DWORD inQueue) override
    {
        // Accepts 16 bytes to 16777216 (16 MiB); the size is checked but not kept.
        if (inQueue < 16 || inQueue > (16u << 20)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return TRUE; // the queue has no limit here
    }

    BOOL Escape(DWORD func) override
    {
        std::lock_guard<std::mutex> guard(m_line->m_lock);
        if (m_line->m_unplugged) {
            SetLastError(ERROR_DEVICE_NOT_CONNECTED);
            return FALSE;
        }
        switch (func) {
        case SETXOFF:
        case SETXON:
        case SETRTS:
        case CLRRTS:
        case SETDTR:
        case CLRDTR:
        case SETBREAK:
        case CLRBREAK:
            return TRUE;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }

    // Both outputs are zeroed before anything can fail, so the caller gets defined values even
    // with FALSE.
    BOOL ClearError(DWORD* errors, COMSTAT* stat) override
    {
        if (errors)
            *errors = 0;
        if (stat)
            std::memset(stat, 0, sizeof *stat);
        VirtualSerialLine& l = *m_line;
        std::lock_guard<std::mutex> guard(l.m_lock);
        // One reading of the clock serves both counts, so they describe the same instant.
        const int64_t now = ClockMicroseconds();
        const size_t queued = VirtualSerialLine::ArrivedLocked(l.m_toPort, now);
        // After an unplug the call keeps succeeding while received bytes remain, so a caller that
        // polls cbInQue can still fetch them before it meets the error.
        if (l.m_unplugged && queued == 0) {
            SetLastError(ERROR_DEVICE_NOT_CONNECTED);
            return FALSE;
        }
        if (stat) {
            stat->cbInQue = static_cast<DWORD>(queued);
            stat->cbOutQue =
                static_cast<DWORD>(l.m_toDevice.bytes.size() - VirtualSerialLine::ArrivedLocked(l.m_toDevice, now));
        }
        return TRUE;
    }

    BOOL Purge(DWORD flags) override
    {
        VirtualSerialLine& l = *m_line;
        {
            std::lock_guard<std::mutex> guard(l.m_lock);
            const int64_t now = ClockMicroseconds();
            if (flags & PURGE_RXABORT)
                ++m_rxAbort;
            if (flags & PURGE_RXCLEAR) // what has arrived; bytes still on the wire come on
                l.m_toPort.bytes.erase(l.m_toPort.bytes.begin(),
                                       l.m_toPort.bytes.begin() +
                                           static_cast<long>(VirtualSerialLine::ArrivedLocked(l.m_toPort, now)));
            if (flags & PURGE_TXCLEAR) // what has not left yet
                l.m_toDevice.bytes.erase(l.m_toDevice.bytes.begin() +
                                             static_cast<long>(VirtualSerialLine::ArrivedLocked(l.m_toDevice, now)),
                                         l.m_toDevice.bytes.end());
        }
        l.NotifyPort();
        return TRUE;
    }

private:
    // Moves up to count arrived bytes into buffer (line lock held).
    DWORD TakeLocked(BYTE* buffer, DWORD count)
    {
        Direction& d = m_line->m_toPort;
        const size_t n = std::min<size_t>(count, VirtualSerialLine::ArrivedLocked(d, ClockMicroseconds()));
        for (size_t i = 0; i < n; ++i)
            buffer[i] = static_cast<BYTE>(d.bytes[i].value);
        d.bytes.erase(d.bytes.begin(), d.bytes.begin() + static_cast<long>(n));
        return static_cast<DWORD>(n);
    }

    using Direction = VirtualSerialLine::Direction;

    // Shared ownership keeps the line alive while the port exists, even after its COM number is
    // removed or given to another line.
    std::shared_ptr<VirtualSerialLine> m_line;
    const bool m_canRead;
    const bool m_canWrite;
    // Guarded by the line's lock:
    bool m_closed = false;
    // A count instead of a flag: each Read compares it with the value at its own start, so a purge
    // ends the reads in progress, needs no reset and does not touch later reads.
    unsigned m_rxAbort = 0;
    COMMTIMEOUTS m_timeouts{};
    DCB m_dcb{};
};

// Hands RunTimedRead the steps it needs: take bytes, test for a stop, test for a pulled cable, and
// wait. The line's lock is held throughout except while WaitLocked sleeps, which is when Send,
// Close, Purge or Unplug can get in.
BOOL VirtualPort::Read(BYTE* buffer, DWORD count, DWORD& got)
{
    got = 0;
    if (!m_canRead) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    VirtualSerialLine& l = *m_line;
    std::unique_lock<std::mutex> lock(l.m_lock);
    const unsigned abortAtStart = m_rxAbort;
    auto stopping = [&] { return m_closed || m_rxAbort != abortAtStart; };
    auto arrived = [&] { return VirtualSerialLine::ArrivedLocked(l.m_toPort, ClockMicroseconds()); };
    got = RunTimedRead(
        m_timeouts, count, [&](DWORD at, DWORD n) { return TakeLocked(buffer + at, n); }, stopping,
        [&] { return l.m_unplugged; },
        [&](int64_t untilUs) {
            l.WaitLocked(
                lock, l.m_portCv, &l.m_portKey, untilUs, [&] { return arrived() > 0 || l.m_unplugged || stopping(); },
                [&] {
                    // With n bytes arrived, index n is the first one still on the way; there is
                    // none when n equals the queue's size.
                    const size_t n = arrived();
                    return n < l.m_toPort.bytes.size() ? l.m_toPort.bytes[n].arrivesUs : vtime::kNoDeadline;
                });
        });
    // The pulled cable is reported only when no arrived byte is left, so data received before it
    // is delivered first.
    return ReadResult(stopping(), l.m_unplugged && arrived() == 0, got, count);
}

std::shared_ptr<SerialDevice> VirtualSerialLine::OpenPort(bool canRead, bool canWrite, DWORD& error)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Tested before m_portOpen, so a pulled line reports ERROR_FILE_NOT_FOUND even while its
        // old port is still open.
        if (m_unplugged) {
            error = ERROR_FILE_NOT_FOUND;
            return nullptr;
        }
        if (m_portOpen) {
            error = ERROR_ACCESS_DENIED;
            return nullptr;
        }
        // Claimed under the same lock as the test, so of two simultaneous opens only one succeeds.
        // VirtualPort::Close gives it back.
        m_portOpen = true;
    }
    error = 0;
    return std::make_shared<VirtualPort>(shared_from_this(), canRead, canWrite);
}

// ---- The COM numbers of the lines ----

namespace {

// A function-local static is built on first use, so lines can be attached during static
// initialisation too. Every access to Lines() holds this lock.
std::mutex& LinesLock()
{
    static std::mutex lock;
    return lock;
}

std::map<int, std::shared_ptr<VirtualSerialLine>>& Lines()
{
    static std::map<int, std::shared_ptr<VirtualSerialLine>> lines;
    return lines;
}

} // namespace

void AttachVirtualLineForTest(int n, std::shared_ptr<VirtualSerialLine> line)
{
    // The factory is installed once and looks the number up at each open, so later attaches and
    // removals take effect without installing it again.
    static std::once_flag installed;
    std::call_once(installed, [] {
        SetPortFactoryForTest([](int com, bool canRead, bool canWrite, DWORD& error) -> std::shared_ptr<SerialDevice> {
            std::shared_ptr<VirtualSerialLine> l;
            {
                std::lock_guard<std::mutex> guard(LinesLock());
                auto it = Lines().find(com);
                if (it == Lines().end()) {
                    error = 0; // not a virtual line: the real port
                    return nullptr;
                }
                // Copying the pointer keeps the line alive if it is detached meanwhile, and lets
                // OpenPort take the line's own lock after the table's lock is released.
                l = it->second;
            }
            return l->OpenPort(canRead, canWrite, error);
        });
    });
    // Replacing or removing an entry affects later opens only; a port already open goes on using
    // its own line.
    std::lock_guard<std::mutex> guard(LinesLock());
    if (line)
        Lines()[n] = std::move(line);
    else
        Lines().erase(n);
}

} // namespace platform
