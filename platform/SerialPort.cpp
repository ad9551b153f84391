#include "platform/SerialPort.h"

#include "platform/SerialDevice.h"
#include "platform/SerialReadTimeouts.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Clock.h"

namespace platform {
namespace {

constexpr int kMaxComPort = 255;
constexpr DWORD kDefaultInQueue = 4096; // bytes, until SetupComm
constexpr DWORD kMinInQueue = 16;
constexpr DWORD kMaxInQueue = 16u << 20;
constexpr int kWriteSliceMs = 20; // real-time slice of a waiting write, so close and aborts are seen

// ---- The COM number table ----

std::mutex& TableLock()
{
    static std::mutex lock;
    return lock;
}

std::map<int, std::string>& Overrides()
{
    static std::map<int, std::string> overrides;
    return overrides;
}

// The explicitly mapped path of COM n (a test's override, else MORVANE_COM<n>), empty when n is not mapped.
std::string ExplicitComPath(int n)
{
    {
        std::lock_guard<std::mutex> guard(TableLock());
        auto it = Overrides().find(n);
        if (it != Overrides().end())
            return it->second;
    }
    std::string name = "MORVANE_COM" + std::to_string(n);
    const char* value = std::getenv(name.c_str());
    return value ? std::string(value) : std::string();
}

std::string DefaultComPath(int n)
{
    if (n >= 1 && n <= 4)
        return "/dev/ttyS" + std::to_string(n - 1);
    return "/dev/ttyUSB" + std::to_string(n - 5);
}

// The path with its symbolic links resolved when it exists, else as given.
std::string CanonicalPath(const std::string& path)
{
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer))
        return buffer;
    return path;
}

// Whether mapped names the device whose path is path (canonical: path with its links resolved).
bool SameDevicePath(const std::string& mapped, const std::string& path, const std::string& canonical)
{
    return mapped == path || CanonicalPath(mapped) == canonical;
}

// ---- Line settings ----

struct SpeedEntry {
    DWORD baud;
    speed_t speed;
};

constexpr SpeedEntry kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

bool SpeedForBaud(DWORD baud, speed_t& speed)
{
    for (const SpeedEntry& e : kSpeeds) {
        if (e.baud == baud) {
            speed = e.speed;
            return true;
        }
    }
    return false;
}

DWORD BaudForSpeed(speed_t speed)
{
    for (const SpeedEntry& e : kSpeeds) {
        if (e.speed == speed)
            return e.baud;
    }
    return 0;
}

// Unix98 pseudo-terminal slaves (majors 136..143) and the old BSD ones (major 3) have no modem lines.
bool IsPseudoTerminal(const struct stat& st)
{
    unsigned int maj = major(st.st_rdev);
    return (maj >= 136 && maj <= 143) || maj == 3;
}

// Errors of a device that is no longer there: an unplugged adapter, a pseudo-terminal whose other side closed.
bool IsGoneErrno(int err)
{
    return err == EIO || err == ENXIO || err == ENODEV || err == EPIPE;
}

// The error of a failed call on the device: ERROR_DEVICE_NOT_CONNECTED when it is gone, else errno's own.
DWORD DeviceErrorFromErrno(int err)
{
    return IsGoneErrno(err) ? ERROR_DEVICE_NOT_CONNECTED : ErrorFromErrno(err);
}

// Devices open in this process, by device number. Root ignores TIOCEXCL and flock is per open file, so this table is
// what keeps a second open inside one process out.
std::mutex& OpenDevicesLock()
{
    static std::mutex lock;
    return lock;
}

std::set<dev_t>& OpenDevices()
{
    static std::set<dev_t> devices;
    return devices;
}

// FTDI adapters hold received bytes up to 16 ms before they send them over USB; every short logger reply would wait
// for that. Low latency (ASYNC_LOW_LATENCY, and the adapter's latency timer at 1 ms) hands them over at once. Best
// effort: without the rights to change it the port still works, only slower to answer.
void SetLowLatencyIfFtdi(int fd, const std::string& path)
{
    std::string canonical = CanonicalPath(path);
    std::string name = canonical.substr(canonical.find_last_of('/') + 1);
    std::string deviceDir = "/sys/class/tty/" + name + "/device";
    std::string driver = CanonicalPath(deviceDir + "/driver");
    if (driver.substr(driver.find_last_of('/') + 1) != "ftdi_sio")
        return;
    struct serial_struct serial;
    if (ioctl(fd, TIOCGSERIAL, &serial) == 0) {
        serial.flags |= ASYNC_LOW_LATENCY;
        (void)ioctl(fd, TIOCSSERIAL, &serial);
    }
    int timer = open((deviceDir + "/latency_timer").c_str(), O_WRONLY | O_CLOEXEC);
    if (timer >= 0) {
        (void)!write(timer, "1", 1);
        close(timer);
    }
}

// ---- The port object ----

class SerialPortObject : public SerialDevice {
public:
    SerialPortObject(int fd, dev_t rdev, bool isPty, bool canRead, bool canWrite, int wakeFd);
    ~SerialPortObject() override;

    // Starts the reader thread; called once, right after construction.
    void Start();

    BOOL Close() override;

    BOOL Read(BYTE* buffer, DWORD count, DWORD& got) override;
    BOOL Write(const BYTE* buffer, DWORD count, DWORD& written) override;
    BOOL GetState(DCB& dcb) override;
    BOOL SetState(const DCB& dcb) override;
    BOOL GetTimeouts(COMMTIMEOUTS& t) override;
    BOOL SetTimeouts(const COMMTIMEOUTS& t) override;
    BOOL Setup(DWORD inQueue) override;
    BOOL Escape(DWORD func) override;
    BOOL ClearError(DWORD* errors, COMSTAT* stat) override;
    BOOL Purge(DWORD flags) override;

private:
    void ReaderLoop();
    // Moves up to count queued bytes into buffer; m_lock held. Returns the number moved.
    DWORD TakeLocked(BYTE* buffer, DWORD count);
    void MarkGone();
    // A failed call on the device (m_lock not held): marks the device gone when the error says so, sets the error.
    // Returns FALSE.
    BOOL DeviceFailure(int err);
    // The device's line settings into tio; m_lock held. False with the error set when the device is gone or its
    // settings cannot be read.
    bool GetAttributesLocked(struct termios& tio);
    // A failed modem-line ioctl: success on a pseudo-terminal that has no lines, else the error set.
    BOOL LineResult(int err);
    void ReleaseExclusive();

    const int m_fd;
    const dev_t m_rdev;
    const bool m_isPty;
    const bool m_canRead;
    const bool m_canWrite;
    const int m_wakeFd; ///< eventfd that wakes the reader's poll at close

    std::mutex m_lock;                 ///< guards everything below
    std::condition_variable m_dataCv;  ///< bytes came, the device went, close or abort
    std::condition_variable m_spaceCv; ///< room in the queue, or close
    std::vector<BYTE> m_queue;         ///< ring buffer, its size the queue's capacity
    size_t m_head = 0;                 ///< index of the oldest byte
    size_t m_count = 0;                ///< bytes queued
    bool m_closed = false;
    bool m_gone = false;
    unsigned m_rxAbort = 0; ///< bumped by PURGE_RXABORT
    unsigned m_txAbort = 0; ///< bumped by PURGE_TXABORT
    COMMTIMEOUTS m_timeouts{};
    DCB m_dcb{};

    std::mutex m_writeLock; ///< one write at a time, so bytes of two writes never interleave
    std::thread m_reader;
    bool m_released = false; ///< exclusivity given up (m_lock)
};

SerialPortObject::SerialPortObject(int fd, dev_t rdev, bool isPty, bool canRead, bool canWrite, int wakeFd)
    : m_fd(fd), m_rdev(rdev), m_isPty(isPty), m_canRead(canRead), m_canWrite(canWrite), m_wakeFd(wakeFd),
      m_queue(kDefaultInQueue)
{
    m_dcb.DCBlength = sizeof(DCB);
    m_dcb.fBinary = 1;
    m_dcb.fDtrControl = DTR_CONTROL_ENABLE; // Linux raises DTR and RTS when a port opens
    m_dcb.fRtsControl = RTS_CONTROL_ENABLE;
    m_dcb.fTXContinueOnXoff = 1;
    m_dcb.XonLim = 2048;
    m_dcb.XoffLim = 512;
    m_dcb.ByteSize = 8;
    m_dcb.Parity = NOPARITY;
    m_dcb.StopBits = ONESTOPBIT;
    m_dcb.XonChar = 0x11;
    m_dcb.XoffChar = 0x13;
    struct termios tio;
    if (tcgetattr(m_fd, &tio) == 0)
        m_dcb.BaudRate = BaudForSpeed(cfgetospeed(&tio));
}

SerialPortObject::~SerialPortObject()
{
    Close();
    close(m_fd);
    close(m_wakeFd);
}

void SerialPortObject::Start()
{
    m_reader = std::thread([this] { ReaderLoop(); });
}

void SerialPortObject::ReleaseExclusive()
{
    (void)ioctl(m_fd, TIOCNXCL);
    (void)flock(m_fd, LOCK_UN);
    std::lock_guard<std::mutex> guard(OpenDevicesLock());
    OpenDevices().erase(m_rdev);
}

BOOL SerialPortObject::Close()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_released)
            return TRUE;
        m_released = true;
        m_closed = true;
    }
    m_dataCv.notify_all();
    m_spaceCv.notify_all();
    uint64_t one = 1;
    (void)!write(m_wakeFd, &one, sizeof one);
    if (m_reader.joinable())
        m_reader.join();
    // The descriptor itself closes with the object, once no call in another thread still uses it; the device is
    // free for a new open from here on.
    ReleaseExclusive();
    return TRUE;
}

void SerialPortObject::MarkGone()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_gone = true;
    }
    m_dataCv.notify_all();
}

BOOL SerialPortObject::DeviceFailure(int err)
{
    if (IsGoneErrno(err))
        MarkGone();
    SetLastError(DeviceErrorFromErrno(err));
    return FALSE;
}

bool SerialPortObject::GetAttributesLocked(struct termios& tio)
{
    if (m_gone) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return false;
    }
    if (tcgetattr(m_fd, &tio) != 0) {
        SetLastError(DeviceErrorFromErrno(errno));
        return false;
    }
    return true;
}

void SerialPortObject::ReaderLoop()
{
    std::vector<BYTE> chunk(4096);
    size_t pending = 0; // bytes of chunk read from the device and not queued yet
    size_t pendingAt = 0;
    for (;;) {
        size_t room;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            // A full queue is not read further: the bytes wait in the kernel's buffer until the caller makes room.
            m_spaceCv.wait(lock, [this] { return m_closed || m_count < m_queue.size(); });
            if (m_closed)
                return;
            room = m_queue.size() - m_count;
            if (pending > 0) {
                // What was read while the queue was resized (SetupComm) goes in first, as far as it fits now.
                size_t n = std::min(room, pending);
                size_t size = m_queue.size();
                size_t tail = (m_head + m_count) % size;
                for (size_t i = 0; i < n; ++i)
                    m_queue[(tail + i) % size] = chunk[pendingAt + i];
                m_count += n;
                pending -= n;
                pendingAt = pending ? pendingAt + n : 0;
                lock.unlock();
                m_dataCv.notify_all();
                continue;
            }
        }
        struct pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        int r = poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            MarkGone();
            return;
        }
        if (fds[1].revents) {
            uint64_t value;
            (void)!read(m_wakeFd, &value, sizeof value);
            continue; // the loop's head sees the close
        }
        if (fds[0].revents & POLLIN) {
            // The room seen above may shrink before these bytes are queued (SetupComm from the caller's thread), so
            // they are queued at the loop's head under the lock, never past the queue's capacity.
            ssize_t n = read(m_fd, chunk.data(), std::min(room, chunk.size()));
            if (n > 0) {
                pending = static_cast<size_t>(n);
                pendingAt = 0;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            // 0 from a tty in this mode means it was hung up; EIO that the device or the other side is gone.
            MarkGone();
            return;
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            MarkGone();
            return;
        }
    }
}

DWORD SerialPortObject::TakeLocked(BYTE* buffer, DWORD count)
{
    DWORD n = static_cast<DWORD>(std::min<size_t>(count, m_count));
    size_t size = m_queue.size();
    for (DWORD i = 0; i < n; ++i)
        buffer[i] = m_queue[(m_head + i) % size];
    m_head = (m_head + n) % size;
    m_count -= n;
    if (m_count == 0)
        m_head = 0;
    return n;
}

BOOL SerialPortObject::Read(BYTE* buffer, DWORD count, DWORD& got)
{
    got = 0;
    if (!m_canRead) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::unique_lock<std::mutex> lock(m_lock);
    const unsigned abortAtStart = m_rxAbort;
    auto stopping = [&] { return m_closed || m_rxAbort != abortAtStart; };
    got = RunTimedRead(
        m_timeouts, count,
        [&](DWORD at, DWORD n) {
            const DWORD taken = TakeLocked(buffer + at, n);
            if (taken > 0)
                m_spaceCv.notify_all();
            return taken;
        },
        stopping, [&] { return m_gone; },
        [&](int64_t untilUs) {
            platform::WaitOnCondition(m_dataCv, lock, ReadTimeoutPolicy::WaitMs(untilUs, platform::ClockMicroseconds()),
                                      [&] { return m_count > 0 || m_gone || stopping(); });
        });
    return ReadResult(stopping(), m_gone && m_count == 0, got, count);
}

BOOL SerialPortObject::Write(const BYTE* buffer, DWORD count, DWORD& written)
{
    written = 0;
    if (!m_canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::lock_guard<std::mutex> writeGuard(m_writeLock);
    COMMTIMEOUTS t;
    unsigned abortAtStart;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        t = m_timeouts;
        abortAtStart = m_txAbort;
    }
    auto check = [&]() -> DWORD { // an error that ends the write, 0 when it may go on
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_closed || m_txAbort != abortAtStart)
            return ERROR_OPERATION_ABORTED;
        if (m_gone)
            return ERROR_DEVICE_NOT_CONNECTED;
        return 0;
    };
    const bool hasTotal = t.WriteTotalTimeoutMultiplier != 0 || t.WriteTotalTimeoutConstant != 0;
    const uint64_t totalMs = static_cast<uint64_t>(t.WriteTotalTimeoutMultiplier) * count + t.WriteTotalTimeoutConstant;
    const int64_t start = platform::ClockMicroseconds();
    while (written < count) {
        if (DWORD err = check()) {
            SetLastError(err);
            return FALSE;
        }
        ssize_t n = write(m_fd, buffer + written, count - written);
        if (n > 0) {
            written += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return DeviceFailure(errno);
        // The device's buffer is full: wait for room, in short real-time slices, until the write time-out.
        int sliceMs = kWriteSliceMs;
        if (hasTotal) {
            int64_t left = static_cast<int64_t>(totalMs) - (platform::ClockMicroseconds() - start) / 1000;
            if (left <= 0)
                return TRUE; // timed out: the count says how much went
            double realMs = static_cast<double>(left) / platform::GetClockScale();
            sliceMs = static_cast<int>(std::clamp(realMs, 1.0, static_cast<double>(kWriteSliceMs)));
        }
        struct pollfd pfd = {m_fd, POLLOUT, 0};
        int r = poll(&pfd, 1, sliceMs);
        if (r > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(pfd.revents & POLLOUT)) {
            MarkGone();
            SetLastError(ERROR_DEVICE_NOT_CONNECTED);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL SerialPortObject::GetState(DCB& dcb)
{
    std::lock_guard<std::mutex> guard(m_lock);
    struct termios tio;
    if (!GetAttributesLocked(tio))
        return FALSE;
    DCB result = m_dcb;
    result.DCBlength = sizeof(DCB);
    result.BaudRate = BaudForSpeed(cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        result.ByteSize = 5;
        break;
    case CS6:
        result.ByteSize = 6;
        break;
    case CS7:
        result.ByteSize = 7;
        break;
    default:
        result.ByteSize = 8;
        break;
    }
    if (!(tio.c_cflag & PARENB))
        result.Parity = NOPARITY;
    else if (tio.c_cflag & CMSPAR)
        result.Parity = (tio.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        result.Parity = (tio.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    result.StopBits = (tio.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    result.fOutxCtsFlow = (tio.c_cflag & CRTSCTS) ? 1 : 0;
    result.fOutX = (tio.c_iflag & IXON) ? 1 : 0;
    result.fInX = (tio.c_iflag & IXOFF) ? 1 : 0;
    dcb = result;
    return TRUE;
}

BOOL SerialPortObject::SetState(const DCB& dcb)
{
    speed_t speed;
    if (!SpeedForBaud(dcb.BaudRate, speed) || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY ||
        (dcb.StopBits != ONESTOPBIT && dcb.StopBits != TWOSTOPBITS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    struct termios old;
    if (!GetAttributesLocked(old))
        return FALSE;
    struct termios tio = old;
    cfmakeraw(&tio); // binary always: no echo, no line editing, no CR/LF translation, no signals
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD;
    static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag |= kSizes[dcb.ByteSize - 5];
    switch (dcb.Parity) {
    case ODDPARITY:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case EVENPARITY:
        tio.c_cflag |= PARENB;
        break;
    case MARKPARITY:
        tio.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case SPACEPARITY:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    if (dcb.StopBits == TWOSTOPBITS)
        tio.c_cflag |= CSTOPB;
    if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE)
        tio.c_cflag |= CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    if (dcb.fOutX)
        tio.c_iflag |= IXON;
    if (dcb.fInX)
        tio.c_iflag |= IXOFF;
    if (dcb.fParity && dcb.Parity != NOPARITY)
        tio.c_iflag |= INPCK;
    tio.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
    tio.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
    tio.c_cc[VMIN] = 1; // with O_NONBLOCK: no byte gives EAGAIN, and 0 from read means hung up
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0) {
        SetLastError(DeviceErrorFromErrno(errno));
        return FALSE;
    }
    // tcsetattr succeeds when any part was taken; a rate the device refused shows only when read back.
    struct termios check;
    if (tcgetattr(m_fd, &check) == 0 && cfgetospeed(&check) != speed) {
        (void)tcsetattr(m_fd, TCSANOW, &old);
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The lines follow the control modes, as on the handheld (a pseudo-terminal has none: nothing to do).
    int dtr = TIOCM_DTR;
    (void)ioctl(m_fd, dcb.fDtrControl == DTR_CONTROL_DISABLE ? TIOCMBIC : TIOCMBIS, &dtr);
    if (dcb.fRtsControl != RTS_CONTROL_HANDSHAKE) {
        int rts = TIOCM_RTS;
        (void)ioctl(m_fd, dcb.fRtsControl == RTS_CONTROL_DISABLE ? TIOCMBIC : TIOCMBIS, &rts);
    }
    m_dcb = dcb;
    m_dcb.DCBlength = sizeof(DCB);
    return TRUE;
}

BOOL SerialPortObject::GetTimeouts(COMMTIMEOUTS& t)
{
    std::lock_guard<std::mutex> guard(m_lock);
    t = m_timeouts;
    return TRUE;
}

BOOL SerialPortObject::SetTimeouts(const COMMTIMEOUTS& t)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_timeouts = t;
    return TRUE;
}

BOOL SerialPortObject::Setup(DWORD inQueue)
{
    if (inQueue < kMinInQueue || inQueue > kMaxInQueue) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Queued bytes are never dropped: a queue asked smaller than what it holds keeps them all.
        std::vector<BYTE> queue(std::max<size_t>(inQueue, m_count));
        size_t n = m_count;
        TakeLocked(queue.data(), static_cast<DWORD>(n));
        m_queue.swap(queue);
        m_head = 0;
        m_count = n;
    }
    m_spaceCv.notify_all();
    return TRUE;
}

BOOL SerialPortObject::LineResult(int err)
{
    if (m_isPty && (err == ENOTTY || err == EINVAL))
        return TRUE;
    return DeviceFailure(err);
}

BOOL SerialPortObject::Escape(DWORD func)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_gone) {
            SetLastError(ERROR_DEVICE_NOT_CONNECTED);
            return FALSE;
        }
    }
    int r;
    int bits;
    switch (func) {
    case SETDTR:
        bits = TIOCM_DTR;
        r = ioctl(m_fd, TIOCMBIS, &bits);
        break;
    case CLRDTR:
        bits = TIOCM_DTR;
        r = ioctl(m_fd, TIOCMBIC, &bits);
        break;
    case SETRTS:
        bits = TIOCM_RTS;
        r = ioctl(m_fd, TIOCMBIS, &bits);
        break;
    case CLRRTS:
        bits = TIOCM_RTS;
        r = ioctl(m_fd, TIOCMBIC, &bits);
        break;
    case SETBREAK:
        r = ioctl(m_fd, TIOCSBRK);
        break;
    case CLRBREAK:
        r = ioctl(m_fd, TIOCCBRK);
        break;
    case SETXOFF:
        r = tcflow(m_fd, TCOOFF);
        break;
    case SETXON:
        r = tcflow(m_fd, TCOON);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return r == 0 ? TRUE : LineResult(errno);
}

BOOL SerialPortObject::ClearError(DWORD* errors, COMSTAT* stat)
{
    if (errors)
        *errors = 0;
    if (stat)
        std::memset(stat, 0, sizeof *stat);
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_gone && m_count == 0) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    if (stat) {
        stat->cbInQue = static_cast<DWORD>(m_count);
        int out = 0;
        if (ioctl(m_fd, TIOCOUTQ, &out) == 0 && out > 0)
            stat->cbOutQue = static_cast<DWORD>(out);
    }
    return TRUE;
}

BOOL SerialPortObject::Purge(DWORD flags)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (flags & PURGE_RXABORT)
            ++m_rxAbort;
        if (flags & PURGE_TXABORT)
            ++m_txAbort;
        if (flags & PURGE_RXCLEAR) {
            m_head = 0;
            m_count = 0;
            (void)tcflush(m_fd, TCIFLUSH);
        }
    }
    if (flags & PURGE_TXCLEAR)
        (void)tcflush(m_fd, TCOFLUSH);
    m_dataCv.notify_all();
    m_spaceCv.notify_all();
    return TRUE;
}

// "COMn:", "COMn" or "\\.\COMn" (any case) with n from 1 to 255; 0 for any other name.
int ComNumberFromName(LPCWSTR name)
{
    if (!name)
        return 0;
    std::wstring s(name);
    if (s.rfind(L"\\\\.\\", 0) == 0)
        s.erase(0, 4);
    if (s.size() < 4 || std::towupper(s[0]) != L'C' || std::towupper(s[1]) != L'O' || std::towupper(s[2]) != L'M')
        return 0;
    size_t i = 3;
    int n = 0;
    int digits = 0;
    while (i < s.size() && s[i] >= L'0' && s[i] <= L'9' && digits < 3) {
        n = n * 10 + (s[i++] - L'0');
        ++digits;
    }
    if (digits == 0)
        return 0;
    if (i < s.size() && s[i] == L':')
        ++i;
    if (i != s.size() || n < 1 || n > kMaxComPort)
        return 0;
    return n;
}

// Why a device would not open, as its user reads it: the system's reason and, where the user can mend it, how.
std::string OpenFailureReason(int err)
{
    switch (err) {
    case EACCES:
    case EPERM:
        return "permission denied: add the user to the dialout group";
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
        return "no such device";
    case EBUSY:
    case EWOULDBLOCK:
        return "device busy";
    default: {
        std::string text = std::strerror(err);
        if (!text.empty())
            text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        return text;
    }
    }
}

// The reason of the last failed open of each COM number; a successful open removes its entry.
std::map<int, std::string>& OpenFailures()
{
    static std::map<int, std::string> failures;
    return failures;
}

void NoteOpenResult(int n, const std::string& failure)
{
    std::lock_guard<std::mutex> guard(TableLock());
    if (failure.empty())
        OpenFailures().erase(n);
    else
        OpenFailures()[n] = failure;
}

DWORD OpenErrorFromErrno(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case EIO:
        return ERROR_FILE_NOT_FOUND;
    case EBUSY:
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    default:
        return ErrorFromErrno(err);
    }
}

// Opens the tty at path as a serial port. On failure *pWhy (may be null) says why (OpenFailureReason).
HANDLE OpenPort(const std::string& path, bool canRead, bool canWrite, std::string* pWhy)
{
    auto why = [&](const std::string& reason) {
        if (pWhy)
            *pWhy = reason;
    };
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        why(OpenFailureReason(err));
        SetLastError(OpenErrorFromErrno(err));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !isatty(fd)) {
        close(fd);
        why("not a serial device");
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    {
        std::lock_guard<std::mutex> guard(OpenDevicesLock());
        if (!OpenDevices().insert(st.st_rdev).second) {
            close(fd);
            why(OpenFailureReason(EBUSY)); // open already in this program
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    }
    auto fail = [&](DWORD error, int err) {
        {
            std::lock_guard<std::mutex> guard(OpenDevicesLock());
            OpenDevices().erase(st.st_rdev);
        }
        close(fd);
        why(OpenFailureReason(err));
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    };
    // Another process holding the port: flock for every program that takes the same care (root included), and
    // TIOCEXCL so that the kernel refuses other opens of the tty while ours is open.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return fail(ERROR_ACCESS_DENIED, EBUSY);
    (void)ioctl(fd, TIOCEXCL);

    // Raw from the first byte: a pseudo-terminal starts with echo and line editing, which would answer the logger
    // with its own bytes and eat XON/XOFF and control characters.
    struct termios tio;
    if (tcgetattr(fd, &tio) != 0) {
        const int err = errno;
        return fail(OpenErrorFromErrno(err), err);
    }
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        const int err = errno;
        return fail(OpenErrorFromErrno(err), err);
    }

    bool isPty = IsPseudoTerminal(st);
    if (!isPty)
        SetLowLatencyIfFtdi(fd, path);

    int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        const int err = errno;
        return fail(ErrorFromErrno(err), err);
    }
    auto port = std::make_shared<SerialPortObject>(fd, st.st_rdev, isPty, canRead, canWrite, wakeFd);
    port->Start();
    return RegisterHandle(port);
}

std::shared_ptr<SerialDevice> Port(HANDLE h)
{
    return LookupHandleAs<SerialDevice>(h);
}

std::mutex& FactoryLock()
{
    static std::mutex lock;
    return lock;
}

PortFactory& Factory()
{
    static PortFactory factory;
    return factory;
}

// Calls method with *arg on the port behind h. FALSE with ERROR_INVALID_HANDLE for a handle that is not a port,
// ERROR_INVALID_PARAMETER for a null arg.
template <typename T, typename Method> BOOL WithPortStruct(HANDLE h, T* arg, Method method)
{
    auto port = Port(h);
    if (!port)
        return FALSE;
    if (!arg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ((*port).*method)(*arg);
}

// ReadFile and WriteFile: moves count bytes through method; *done (when given) gets the count moved, 0 on an error
// before the move. Overlapped transfers are refused (ERROR_INVALID_PARAMETER), as is a null buffer with a count.
template <typename Bytes, typename Method>
BOOL Transfer(HANDLE h, Bytes* buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped, Method method)
{
    if (done)
        *done = 0;
    auto port = Port(h);
    if (!port)
        return FALSE;
    if (overlapped || (!buffer && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD moved = 0;
    BOOL ok = ((*port).*method)(buffer, count, moved);
    if (done)
        *done = moved;
    return ok;
}

} // namespace

std::string ComPortDevicePath(int n)
{
    if (n < 1 || n > kMaxComPort)
        return std::string();
    std::string path = ExplicitComPath(n);
    return path.empty() ? DefaultComPath(n) : path;
}

namespace {

// Whether path is a character device whose number is "major:minor".
bool HasDeviceNumber(const std::string& path, const std::string& deviceNumber)
{
    unsigned wantMajor = 0, wantMinor = 0;
    char tail = 0;
    if (deviceNumber.empty() || std::sscanf(deviceNumber.c_str(), "%u:%u%c", &wantMajor, &wantMinor, &tail) < 2 ||
        (tail != 0 && tail != '\n'))
        return false;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == wantMajor &&
           minor(st.st_rdev) == wantMinor;
}

} // namespace

int ComPortNumberForDevice(const std::string& ttyName, const std::string& deviceNumber)
{
    if (ttyName.empty())
        return 0;
    std::string path = ttyName.find('/') == std::string::npos ? "/dev/" + ttyName : ttyName;
    std::string canonical = CanonicalPath(path);
    // A port mapped on purpose wins over the default table; a number mapped elsewhere leaves the default table.
    for (int n = 1; n <= kMaxComPort; ++n) {
        std::string mapped = ExplicitComPath(n);
        if (!mapped.empty() && (SameDevicePath(mapped, path, canonical) || HasDeviceNumber(mapped, deviceNumber)))
            return n;
    }
    for (int n = 1; n <= kMaxComPort; ++n) {
        if (ExplicitComPath(n).empty() && SameDevicePath(DefaultComPath(n), path, canonical))
            return n;
    }
    return 0;
}

void SetPortFactoryForTest(PortFactory factory)
{
    std::lock_guard<std::mutex> guard(FactoryLock());
    Factory() = std::move(factory);
}

bool IsSupportedBaudRate(DWORD baud)
{
    speed_t speed;
    return SpeedForBaud(baud, speed);
}

std::string PortOpenFailure(int n)
{
    std::lock_guard<std::mutex> guard(TableLock());
    auto it = OpenFailures().find(n);
    return it == OpenFailures().end() ? std::string() : it->second;
}

void SetComPortPathForTest(int n, const std::string& path)
{
    std::lock_guard<std::mutex> guard(TableLock());
    OpenFailures().erase(n); // it named the device the port had
    if (path.empty())
        Overrides().erase(n);
    else
        Overrides()[n] = path;
}

} // namespace platform

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD /*dwShareMode*/,
                   LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE /*hTemplateFile*/)
{
    int n = platform::ComNumberFromName(lpFileName);
    if (n == 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if ((dwDesiredAccess & ~(GENERIC_READ | GENERIC_WRITE)) != 0 || dwCreationDisposition != OPEN_EXISTING ||
        (dwFlagsAndAttributes & FILE_FLAG_OVERLAPPED) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    platform::PortFactory factory;
    {
        std::lock_guard<std::mutex> guard(platform::FactoryLock());
        factory = platform::Factory();
    }
    if (factory) {
        DWORD error = 0;
        std::shared_ptr<platform::SerialDevice> device =
            factory(n, (dwDesiredAccess & GENERIC_READ) != 0, (dwDesiredAccess & GENERIC_WRITE) != 0, error);
        if (device || error != 0)
            platform::NoteOpenResult(n, std::string()); // a test's port: no device path to name
        if (device)
            return platform::RegisterHandle(device);
        if (error != 0) {
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
    }
    std::string path = platform::ComPortDevicePath(n);
    if (path.empty()) {
        platform::NoteOpenResult(n, "COM" + std::to_string(n) + ": no such device");
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string why;
    HANDLE h =
        platform::OpenPort(path, (dwDesiredAccess & GENERIC_READ) != 0, (dwDesiredAccess & GENERIC_WRITE) != 0, &why);
    platform::NoteOpenResult(n, h == INVALID_HANDLE_VALUE ? path + ": " + why : std::string());
    return h;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped)
{
    return platform::Transfer(hFile, static_cast<BYTE*>(lpBuffer), nNumberOfBytesToRead, lpNumberOfBytesRead,
                              lpOverlapped, &platform::SerialDevice::Read);
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped)
{
    return platform::Transfer(hFile, static_cast<const BYTE*>(lpBuffer), nNumberOfBytesToWrite, lpNumberOfBytesWritten,
                              lpOverlapped, &platform::SerialDevice::Write);
}

BOOL GetCommState(HANDLE hFile, LPDCB lpDCB)
{
    return platform::WithPortStruct(hFile, lpDCB, &platform::SerialDevice::GetState);
}

BOOL SetCommState(HANDLE hFile, LPDCB lpDCB)
{
    return platform::WithPortStruct(hFile, lpDCB, &platform::SerialDevice::SetState);
}

BOOL GetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts)
{
    return platform::WithPortStruct(hFile, lpCommTimeouts, &platform::SerialDevice::GetTimeouts);
}

BOOL SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts)
{
    return platform::WithPortStruct(hFile, lpCommTimeouts, &platform::SerialDevice::SetTimeouts);
}

BOOL SetupComm(HANDLE hFile, DWORD dwInQueue, DWORD /*dwOutQueue*/)
{
    auto port = platform::Port(hFile);
    if (!port)
        return FALSE;
    return port->Setup(dwInQueue);
}

BOOL EscapeCommFunction(HANDLE hFile, DWORD dwFunc)
{
    auto port = platform::Port(hFile);
    if (!port)
        return FALSE;
    return port->Escape(dwFunc);
}

BOOL ClearCommError(HANDLE hFile, LPDWORD lpErrors, LPCOMSTAT lpStat)
{
    auto port = platform::Port(hFile);
    if (!port)
        return FALSE;
    return port->ClearError(lpErrors, lpStat);
}

BOOL PurgeComm(HANDLE hFile, DWORD dwFlags)
{
    auto port = platform::Port(hFile);
    if (!port)
        return FALSE;
    return port->Purge(dwFlags);
}
