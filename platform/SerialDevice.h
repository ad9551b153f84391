#pragma once
// The object behind a serial port's handle, and the one hook through which tests swap in a port of their own.
//
// CreateFile("COMn:") asks the port factory first: a test installs one with SetPortFactoryForTest (the virtual serial
// line of platform/VirtualSerial.h does), and the handle then leads to the device it returns; every serial function
// (ReadFile, WriteFile, the DCB, the time-outs, the lines, the counts, PurgeComm, CloseHandle) goes to that device. The
// real ports (termios) are the same interface.

#include <functional>
#include <memory>

#include "platform/Handle.h"
#include "platform/SerialPort.h"

namespace platform {

// What a port does; each call has the contract of the function of the same name in SerialPort.h (the handle checks
// and null-pointer checks are made before it is called). Calls may come from several threads at once.
class SerialDevice : public KernelObject {
public:
    virtual BOOL Read(BYTE* buffer, DWORD count, DWORD& got) = 0;
    virtual BOOL Write(const BYTE* buffer, DWORD count, DWORD& written) = 0;
    virtual BOOL GetState(DCB& dcb) = 0;
    virtual BOOL SetState(const DCB& dcb) = 0;
    virtual BOOL GetTimeouts(COMMTIMEOUTS& t) = 0;
    virtual BOOL SetTimeouts(const COMMTIMEOUTS& t) = 0;
    virtual BOOL Setup(DWORD inQueue) = 0;
    virtual BOOL Escape(DWORD func) = 0;
    virtual BOOL ClearError(DWORD* errors, COMSTAT* stat) = 0;
    virtual BOOL Purge(DWORD flags) = 0;
};

// Opens COM port n for a test: returns the device, or null with error set to the open's error (ERROR_ACCESS_DENIED,
// ERROR_FILE_NOT_FOUND ...), or null with error 0 to let the real port of n open as usual.
using PortFactory = std::function<std::shared_ptr<SerialDevice>(int n, bool canRead, bool canWrite, DWORD& error)>;

// Installs the factory (an empty one removes it). One for the process; any thread.
void SetPortFactoryForTest(PortFactory factory);

// Whether SetCommState takes this rate (the CBR_* values Linux has and the other Linux rates).
bool IsSupportedBaudRate(DWORD baud);

} // namespace platform
