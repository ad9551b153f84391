#pragma once
// A serial line inside the process, for tests: one end is a serial port that CreateFile("COMn:") opens (through the
// port factory of platform/SerialDevice.h), the other end is a device written in the test (the simulated logger).
//
// Bytes take the time a real line takes: 10 bits per byte at the rate the port last set with SetCommState (9600 until
// then). The bytes of one write (one Send, one WriteFile) go out back to back from the instant they are written, or
// from the end of what is still on the line, and arrive together when the last of them is through, as a USB serial
// adapter hands a burst over in one piece; the receiving end sees them from that instant of the platform clock on. On
// shared virtual time (platform/VirtualTime.h) the waits of both ends are platform waits that wake at the instant a
// byte arrives, so a reply comes exactly as late as the line makes it, however busy the machine; on the ordinary clock
// the same instants pass in (scaled) real time.
//
// The port end behaves as the real port of SerialPort.h: opened exclusively (a second open fails with
// ERROR_ACCESS_DENIED), ReadFile under COMMTIMEOUTS, the input count of ClearCommError (bytes arrived by now) and the
// output count (bytes still on the way), PurgeComm, DTR/RTS/break accepted and ignored. Its input queue holds what
// arrives without limit. Closing and opening it again keeps the line: bytes that arrived meanwhile are read by the next
// open, as they are from a pseudo-terminal whose other side stays open. Unplug() is a pulled cable: the port's reads
// fail with ERROR_DEVICE_NOT_CONNECTED once the bytes that arrived before are taken, its writes fail at once, bytes on
// the way are lost and the port cannot be opened again (ERROR_FILE_NOT_FOUND).
//
// Threads: any thread may use either end; the device end is meant for one thread (the device's).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/SerialDevice.h"

namespace platform {

class VirtualSerialLine : public std::enable_shared_from_this<VirtualSerialLine> {
public:
    static std::shared_ptr<VirtualSerialLine> Create();

    // ---- The device end ----
    /// Appends the bytes from the port that have arrived by now to bytes; returns how many.
    size_t Receive(std::string& bytes);
    /// Sends bytes towards the port (nothing once unplugged).
    void Send(const std::string& bytes);
    /// Waits on the platform clock until bytes from the port arrive (at the latest at the next CR or the last byte on
    /// the way), Interrupt(), or deadlineUs (platform clock microseconds; vtime::kNoDeadline: none).
    void WaitForInput(int64_t deadlineUs);
    /// Ends the device's wait now, or its next one.
    void Interrupt();
    /// Pulls the cable (see above).
    void Unplug();
    bool Unplugged() const;
    /// Bytes sent towards the port that have not arrived yet.
    size_t SendingBacklog() const;
    DWORD BaudRate() const;

    // ---- The port end ----
    /// A new port on the line; null with error ERROR_ACCESS_DENIED while one is open, ERROR_FILE_NOT_FOUND once
    /// unplugged.
    std::shared_ptr<SerialDevice> OpenPort(bool canRead, bool canWrite, DWORD& error);

    VirtualSerialLine(const VirtualSerialLine&) = delete;
    VirtualSerialLine& operator=(const VirtualSerialLine&) = delete;

private:
    VirtualSerialLine() = default;
    friend class VirtualPort;

    struct Byte {
        int64_t arrivesUs;
        char value;
    };
    // One direction of the line. Its bytes are sent back to back from busySinceUs on: a write that ends with byte k of
    // that run arrives ceil(k x 10 bits / rate) after it, in whole microseconds computed exactly.
    struct Direction {
        std::deque<Byte> bytes;  ///< sent, oldest first; arrived once arrivesUs <= now
        int64_t busySinceUs = 0; ///< start of the current run of bytes
        int64_t runBytes = 0;    ///< bytes sent in that run
        int64_t FreeUs(DWORD baud) const;
    };

    void SendLocked(Direction& d, const char* bytes, size_t n);
    // A new rate (lock held): bytes sent from now on take its line time.
    void SetBaudLocked(DWORD baud);
    static size_t ArrivedLocked(const Direction& d, int64_t nowUs);
    // Waits (lock held) until ready() or deadlineUs; next() gives the instant to look again (a byte's arrival).
    template <typename Ready, typename Next>
    void WaitLocked(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, const void* key,
                    int64_t deadlineUs, Ready ready, Next next);
    void NotifyPort();
    void NotifyDevice();

    mutable std::mutex m_lock; ///< guards everything below
    std::condition_variable m_portCv;
    std::condition_variable m_deviceCv;
    Direction m_toPort;
    Direction m_toDevice;
    DWORD m_baud = CBR_9600;
    bool m_portOpen = false;
    bool m_unplugged = false;
    bool m_interrupted = false;
    char m_portKey = 0;   ///< address: key of the port's waits
    char m_deviceKey = 0; ///< address: key of the device's waits
};

/// Puts line behind COM port n (null removes it): CreateFile("COMn:") then opens its port end; other numbers open as
/// usual. Installs the port factory on first use.
void AttachVirtualLineForTest(int n, std::shared_ptr<VirtualSerialLine> line);

} // namespace platform
