// CSerial: construction, the port, raw byte writes and reads, the tick timer and the wait helpers that every
// exchange is built on.

#include "comm/Serial.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/SerialPort.h"

namespace {

// EscapeCommFunction codes that raise the modem lines.
constexpr DWORD kSetRts = 3;
constexpr DWORD kSetDtr = 5;
constexpr DWORD kPortLockPollMs = 1; // ms between tries for the port lock held by the other thread

} // namespace

// ---- Port lock ----------------------------------------------------------------------------------------------------

CSerial::PortLock::PortLock(const CSerial& serial) : m_mutex(serial.m_pPortMutex)
{
    // The holder may be in a pause or a reply window of its exchange, waiting on the platform clock: this thread
    // waits for it in short platform sleeps, so it is never blocked outside a platform wait while the clock must move
    // for the holder to finish (a virtual clock stands still while a counted thread is blocked elsewhere).
    while (!m_mutex->try_lock())
        Sleep(kPortLockPollMs);
}

CSerial::PortLock::~PortLock()
{
    m_mutex->unlock();
}

// ---- Construction and copies --------------------------------------------------------------------------------------

CSerial::CSerial()
    : m_bStop(0), m_bConnected(0), m_bPortOpened(0), m_nPort(1), m_nBaud(0), m_nCharDelay(0), m_nMonitorTimeout(0),
      m_nState(0), m_dProgress(0.0), m_nDeviceType(0), m_bBootloader(0), m_bRadioLink(0), m_bPortSelected(0),
      m_nCompPageLen(518), m_dwError(0), m_hPort(nullptr), m_bOpen(0),
      m_pPortMutex(std::make_shared<std::recursive_mutex>()), m_dwTimerDeadline(0)
{
}

CSerial::CSerial(const CSerial& other) : m_pPortMutex(other.m_pPortMutex)
{
    *this = other;
}

CSerial& CSerial::operator=(const CSerial& other)
{
    if (this == &other)
        return *this;
    m_bStop = other.m_bStop.load();
    m_bConnected = other.m_bConnected.load();
    m_bPortOpened = other.m_bPortOpened.load();
    m_nPort = other.m_nPort.load();
    m_nBaud = other.m_nBaud.load();
    m_nCharDelay = other.m_nCharDelay.load();
    m_nMonitorTimeout = other.m_nMonitorTimeout.load();
    m_nState = other.m_nState.load();
    m_dProgress = other.m_dProgress.load();
    m_nDeviceType = other.m_nDeviceType.load();
    m_bBootloader = other.m_bBootloader.load();
    m_bRadioLink = other.m_bRadioLink.load();
    m_bPortSelected = other.m_bPortSelected.load();
    m_nCompPageLen = other.m_nCompPageLen.load();
    m_strError = other.m_strError;
    m_dwError = other.m_dwError;
    m_hPort = other.m_hPort;
    m_bOpen = other.m_bOpen.load();
    // Both objects now address one port, so they take one lock.
    m_pPortMutex = other.m_pPortMutex;
    m_dwTimerDeadline = other.m_dwTimerDeadline;
    return *this;
}

CSerial::~CSerial() = default;

// ---- Helpers ------------------------------------------------------------------------------------------------------

bool CSerial::PortUsable() const
{
    return m_bOpen == 1 && m_hPort != nullptr && m_hPort != INVALID_HANDLE_VALUE;
}

void CSerial::StoreError(const wchar_t* format)
{
    m_dwError = GetLastError();
    m_strError.Format(format, static_cast<int>(m_dwError));
}

bool CSerial::Expired(DWORD deadline) const
{
    if (m_bStop.load(std::memory_order_acquire))
        return true;
    return static_cast<LONG>(GetTickCount() - deadline) >= 0;
}

void CSerial::PollSleep(int ms)
{
    // The protocol's polls sleep 5 to 100 ms between looks at the queue. Waking as soon as a byte is queued gives the
    // same results (every loop that uses this accumulates until its own condition) without adding up to a poll
    // period of latency to each exchange.
    if (ms <= 0)
        return;
    const DWORD until = GetTickCount() + static_cast<DWORD>(ms);
    while (!Expired(until)) {
        if (ReadDataWaiting() > 0)
            return;
        Sleep(1);
    }
}

void CSerial::Pause(int ms)
{
    if (ms <= 0)
        return;
    const DWORD until = GetTickCount() + static_cast<DWORD>(ms);
    while (!Expired(until)) {
        const LONG left = static_cast<LONG>(until - GetTickCount());
        Sleep(static_cast<DWORD>(std::clamp<LONG>(left, 1, 20)));
    }
}

// ---- Port ---------------------------------------------------------------------------------------------------------

int CSerial::OpenPort(int port, int baud)
{
    PortLock lock(*this);
    if (m_bOpen == 1)
        return 1;
    m_bOpen = 0;

    CString name;
    name.Format(L"COM%d:", port);
    m_hPort = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (m_hPort == INVALID_HANDLE_VALUE) {
        // The platform's failure result: a text is stored too, so a failed open always says why.
        StoreError(L"Unable to open the serial port. Error - %d");
        return 0;
    }
    if (m_hPort == nullptr) {
        StoreError(L"Unable to open the serial port, NULL. Error - %d");
        m_hPort = INVALID_HANDLE_VALUE;
        return 0;
    }

    SetupComm(m_hPort, kInputQueueSize, kOutputQueueSize);

    DCB dcb = {};
    dcb.DCBlength = sizeof(DCB);
    BOOL ok = GetCommState(m_hPort, &dcb);
    if (ok) {
        dcb.BaudRate = static_cast<DWORD>(baud);
        dcb.fBinary = TRUE;
        dcb.fParity = TRUE;
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDtrControl = DTR_CONTROL_DISABLE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fTXContinueOnXoff = TRUE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fErrorChar = FALSE;
        dcb.fNull = FALSE;
        dcb.fRtsControl = RTS_CONTROL_DISABLE;
        dcb.fAbortOnError = FALSE;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        ok = SetCommState(m_hPort, &dcb);
    }
    if (!ok) {
        StoreError(L"Unable to configure the serial port. Error - %d");
        CloseHandle(m_hPort);
        m_hPort = INVALID_HANDLE_VALUE;
        return 0;
    }

    // Reads return at once with what is queued; a write may take 10 ms per byte plus a second.
    COMMTIMEOUTS timeouts = {};
    ok = GetCommTimeouts(m_hPort, &timeouts);
    if (ok) {
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = 0;
        timeouts.ReadTotalTimeoutConstant = 0;
        timeouts.WriteTotalTimeoutMultiplier = 10;
        timeouts.WriteTotalTimeoutConstant = 1000;
        ok = SetCommTimeouts(m_hPort, &timeouts);
    }
    if (!ok) {
        StoreError(L"Unable to set the time-out parameters. Error - %d");
        CloseHandle(m_hPort);
        m_hPort = INVALID_HANDLE_VALUE;
        return 0;
    }

    EscapeCommFunction(m_hPort, kSetDtr);
    EscapeCommFunction(m_hPort, kSetRts);
    m_bOpen = 1;
    return 1;
}

int CSerial::ClosePort()
{
    PortLock lock(*this);
    if (m_bOpen == 0 || m_hPort == INVALID_HANDLE_VALUE || m_hPort == nullptr)
        return 1;
    if (!CloseHandle(m_hPort)) {
        StoreError(L"Close serial port error. Error - %d");
        AfxMessageBox(m_strError, MB_OK);
    }
    m_bOpen = 0;
    m_hPort = INVALID_HANDLE_VALUE;
    return 1;
}

int CSerial::IsPortOpen()
{
    return m_bOpen;
}

int CSerial::ComStateTest()
{
    PortLock lock(*this);
    DCB dcb = {};
    dcb.DCBlength = sizeof(DCB);
    return GetCommState(m_hPort, &dcb);
}

// ---- Raw writes ---------------------------------------------------------------------------------------------------

int CSerial::WriteCommByte(unsigned char b)
{
    PortLock lock(*this);
    DWORD written = 0;
    if (!WriteFile(m_hPort, &b, 1, &written, nullptr)) {
        StoreError(L"WriteByte error. Error - %d");
        return 0;
    }
    return 1;
}

int CSerial::WriteBlock(unsigned char* data, int n)
{
    PortLock lock(*this);
    while (n > 0) {
        DWORD written = 0;
        if (!WriteFile(m_hPort, data, static_cast<DWORD>(n), &written, nullptr)) {
            StoreError(L"WriteBlock error. Error - %d");
            return 0;
        }
        if (written == 0) {
            // The port took nothing within its write time-out: the line is stuck, so give up rather than spin.
            SetLastError(ERROR_TIMEOUT);
            StoreError(L"WriteBlock error. Error - %d");
            return 0;
        }
        data += written;
        n -= static_cast<int>(written);
    }
    return 1;
}

int CSerial::WriteBlock(char* data, int n)
{
    return WriteBlock(reinterpret_cast<unsigned char*>(data), n);
}

int CSerial::SendChar(char c)
{
    return WriteCommByte(static_cast<unsigned char>(c));
}

int CSerial::SendData(CString text, int n)
{
    PortLock lock(*this);
    if (!PortUsable())
        return 0;
    for (int i = 0; i < n; ++i)
        WriteCommByte(static_cast<unsigned char>(platform::NarrowChar(text.GetAt(i))));
    return n;
}

int CSerial::SendData(const char* data, int n)
{
    PortLock lock(*this);
    if (m_bOpen != 1 || m_hPort == nullptr)
        return 0;
    for (int i = 0; i < n; ++i)
        WriteCommByte(static_cast<unsigned char>(data[i]));
    return n;
}

int CSerial::SendDataChar(const unsigned char* data, int n)
{
    PortLock lock(*this);
    if (!PortUsable())
        return 0;
    for (int i = 0; i < n; ++i) {
        WriteCommByte(data[i]);
        if (m_nCharDelay > 0)
            Sleep(static_cast<DWORD>(m_nCharDelay.load()));
    }
    return n;
}

// ---- Raw reads ----------------------------------------------------------------------------------------------------

int CSerial::ReadDataWaiting()
{
    PortLock lock(*this);
    if (!PortUsable())
        return 0;
    DWORD errors = 0;
    COMSTAT stat = {};
    if (!ClearCommError(m_hPort, &errors, &stat))
        return 0;
    return static_cast<int>(stat.cbInQue);
}

int CSerial::ReadData(void* buffer, int limit)
{
    PortLock lock(*this);
    if (!PortUsable() || limit <= 0)
        return 0;
    const int waiting = ReadDataWaiting();
    if (waiting <= 0)
        return 0;
    DWORD got = 0;
    if (!ReadFile(m_hPort, buffer, static_cast<DWORD>(std::min(waiting, limit)), &got, nullptr)) {
        StoreError(L"ReadData error. Error - %d");
        return 0;
    }
    return static_cast<int>(got);
}

int CSerial::ReadDataWithin(void* buffer, int limit, DWORD ms)
{
    PortLock lock(*this);
    if (!PortUsable() || limit <= 0)
        return -1;
    // The port's reads return at once; for this one read they wait up to ms for the first byte, so the caller wakes
    // as the byte comes instead of on its next poll.
    COMMTIMEOUTS normal = {};
    if (!GetCommTimeouts(m_hPort, &normal))
        return -1;
    COMMTIMEOUTS waiting = normal;
    waiting.ReadIntervalTimeout = MAXDWORD;
    waiting.ReadTotalTimeoutMultiplier = MAXDWORD;
    waiting.ReadTotalTimeoutConstant = std::clamp<DWORD>(ms, 1, MAXDWORD - 1);
    if (!SetCommTimeouts(m_hPort, &waiting))
        return -1;
    DWORD got = 0;
    const BOOL ok = ReadFile(m_hPort, buffer, static_cast<DWORD>(limit), &got, nullptr);
    if (!ok)
        StoreError(L"ReadData error. Error - %d");
    SetCommTimeouts(m_hPort, &normal);
    return ok ? static_cast<int>(got) : -1;
}

unsigned char CSerial::ReadByte()
{
    PortLock lock(*this);
    if (!PortUsable() || ReadDataWaiting() <= 0)
        return 0;
    unsigned char b = 0;
    DWORD got = 0;
    if (!ReadFile(m_hPort, &b, 1, &got, nullptr)) {
        StoreError(L"ReadByte error. Error - %d");
        return 0;
    }
    return got == 1 ? b : 0;
}

char CSerial::ReadPort()
{
    char c = 0;
    if (ReadData(&c, 1) != 1)
        return 0;
    return c;
}

int CSerial::ReadPortMulti(unsigned char* buffer, int capacity)
{
    return ReadData(buffer, capacity);
}

// ---- Tick timer ---------------------------------------------------------------------------------------------------

void CSerial::StartTimer(int ticks)
{
    // The span is formed in floating point as the logger code always did; the sum wraps with the tick count.
    m_dwTimerDeadline = GetTickCount() + static_cast<DWORD>(static_cast<long long>(ticks * 10.0));
}

int CSerial::ReadTimer()
{
    if (m_bStop.load(std::memory_order_acquire))
        return 0;
    // The difference of the two unsigned tick values, taken across the 32-bit wrap.
    const double d = static_cast<double>(static_cast<LONG>(GetTickCount() - m_dwTimerDeadline));
    if (d >= 0.0 || d < -10000.0)
        return 0;
    return static_cast<int>(-d);
}

void CSerial::StartWindow(Window& window, int span)
{
    if (window.onTimer)
        StartTimer(span);
    else
        window.deadline = GetTickCount() + static_cast<DWORD>(span);
}

bool CSerial::WindowEnded(const Window& window)
{
    return window.onTimer ? ReadTimer() == 0 : Expired(window.deadline);
}
