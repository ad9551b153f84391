#pragma once
// Serial ports: COM numbers of the handheld mapped onto Linux tty devices, and the handheld's serial-port functions
// (CreateFile on "COMn:", DCB, time-outs, ReadFile/WriteFile, DTR and RTS, the input count) over POSIX termios.
//
// How a port behaves here:
// - CreateFile opens the device of the COM number's table entry (a real adapter, a built-in port or a
//   pseudo-terminal) exclusively: a second open of the same device, in this process or another, fails with
//   ERROR_ACCESS_DENIED, as a port in use does on the handheld. The line is raw from the moment it is opened.
// - A reader thread per open port drains the device into the input queue as bytes arrive, so a caller that does not
//   read for seconds loses nothing. The queue holds what SetupComm asked for (4096 bytes until then). When it is full
//   the reader stops taking bytes until the caller reads: the bytes then wait in the kernel's buffer, and a real line
//   without flow control loses what that buffer cannot hold (the handheld's driver overran the same way).
// - A device that vanishes (an adapter unplugged, a pseudo-terminal whose other side closed) makes ReadFile,
//   ClearCommError and WriteFile fail with ERROR_DEVICE_NOT_CONNECTED. Bytes that arrived before are still delivered
//   first: ReadFile and ClearCommError fail only once the queue is empty; WriteFile fails at once.
// - ReadFile and WriteFile honour COMMTIMEOUTS as the handheld's driver does; their waits run on the platform clock.
// - A test may put a port of its own behind COM numbers (platform/SerialDevice.h: SetPortFactoryForTest; the virtual
//   serial line of platform/VirtualSerial.h uses it): CreateFile then opens that port and every function below goes to
//   it.
// - Every function may be called from any thread. On one port a read and a write may run at the same time in two
//   threads; two writes take turns, so their bytes never interleave. PurgeComm or CloseHandle from another thread
//   ends a read or write that is waiting (ERROR_OPERATION_ABORTED).

#include <string>

#include "platform/Handle.h"
#include "platform/WinTypes.h"

// ---- CreateFile ----

#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000u
#endif
#ifndef GENERIC_WRITE
#define GENERIC_WRITE 0x40000000u
#endif
#ifndef OPEN_EXISTING
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#endif
#ifndef FILE_FLAG_OVERLAPPED
#define FILE_FLAG_OVERLAPPED 0x40000000u
#endif

// Present for the signatures only: overlapped I/O is not supported (a non-null OVERLAPPED fails the call).
typedef struct _OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

// Opens a serial port by its device name "COMn:" (also "COMn" and "\\.\COMn", letters in any case), n from 1 to 255.
// Access must be GENERIC_READ and/or GENERIC_WRITE, creation OPEN_EXISTING, flags 0; the share mode and security
// attributes are ignored (a port is always exclusive). Returns the port's handle (closed with CloseHandle), or
// INVALID_HANDLE_VALUE with GetLastError: ERROR_FILE_NOT_FOUND for any other name, a COM number without a device or a
// device that does not exist or is not a tty; ERROR_ACCESS_DENIED when the port is already open (or not permitted);
// ERROR_INVALID_PARAMETER for other access, creation or flags. Ordinary files are not opened through this function.
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                   HANDLE hTemplateFile);
inline HANDLE CreateFile(LPCTSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                         LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                         DWORD dwFlagsAndAttributes, HANDLE hTemplateFile)
{
    return CreateFileW(lpFileName, dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,
                       dwFlagsAndAttributes, hTemplateFile);
}

// Reads up to nNumberOfBytesToRead bytes from the port's input queue, waiting as the port's COMMTIMEOUTS say.
// TRUE when the read ended normally, a time-out included: *lpNumberOfBytesRead (may be null) holds the count, 0 when
// nothing came. FALSE with GetLastError: ERROR_INVALID_HANDLE (not a port), ERROR_INVALID_PARAMETER (null buffer with
// a nonzero count, or an OVERLAPPED), ERROR_ACCESS_DENIED (opened without GENERIC_READ), ERROR_DEVICE_NOT_CONNECTED
// (the device vanished and the queue is empty), ERROR_OPERATION_ABORTED (the port was closed or purged with
// PURGE_RXABORT during the wait); the count is then 0.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped);
// Writes bytes to the port, waiting for room at most the write time-outs (multiplier ms per byte + constant ms; both 0:
// no limit). TRUE when the write ended normally: *lpNumberOfBytesWritten (may be null) holds the bytes accepted, fewer
// than asked (possibly 0) when the time-out ran out. FALSE with GetLastError as ReadFile's (ERROR_ACCESS_DENIED when
// opened without GENERIC_WRITE, ERROR_DEVICE_NOT_CONNECTED when the device vanished, or the device's error); the count
// then holds what was accepted before.
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped);

// ---- Device control block ----

#define CBR_110 110u
#define CBR_300 300u
#define CBR_600 600u
#define CBR_1200 1200u
#define CBR_2400 2400u
#define CBR_4800 4800u
#define CBR_9600 9600u
#define CBR_14400 14400u
#define CBR_19200 19200u
#define CBR_38400 38400u
#define CBR_56000 56000u
#define CBR_57600 57600u
#define CBR_115200 115200u
#define CBR_128000 128000u
#define CBR_256000 256000u

#define DTR_CONTROL_DISABLE 0x00
#define DTR_CONTROL_ENABLE 0x01
#define DTR_CONTROL_HANDSHAKE 0x02
#define RTS_CONTROL_DISABLE 0x00
#define RTS_CONTROL_ENABLE 0x01
#define RTS_CONTROL_HANDSHAKE 0x02
#define RTS_CONTROL_TOGGLE 0x03

#define NOPARITY 0
#define ODDPARITY 1
#define EVENPARITY 2
#define MARKPARITY 3
#define SPACEPARITY 4

#define ONESTOPBIT 0
#define ONE5STOPBITS 1
#define TWOSTOPBITS 2

typedef struct _DCB {
    DWORD DCBlength; ///< sizeof(DCB)
    DWORD BaudRate;  ///< bits per second
    DWORD fBinary : 1;
    DWORD fParity : 1; ///< parity checking (only with a parity other than NOPARITY)
    DWORD fOutxCtsFlow : 1;
    DWORD fOutxDsrFlow : 1;    ///< not available on Linux: ignored
    DWORD fDtrControl : 2;     ///< DTR_CONTROL_*; HANDSHAKE is taken as ENABLE
    DWORD fDsrSensitivity : 1; ///< ignored
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;
    DWORD fInX : 1;
    DWORD fErrorChar : 1;
    DWORD fNull : 1;
    DWORD fRtsControl : 2; ///< RTS_CONTROL_*; HANDSHAKE is hardware flow control with CTS
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved;
    WORD XonLim;
    WORD XoffLim;
    BYTE ByteSize; ///< 5 to 8 data bits
    BYTE Parity;   ///< NOPARITY, ODDPARITY, EVENPARITY, MARKPARITY, SPACEPARITY
    BYTE StopBits; ///< ONESTOPBIT or TWOSTOPBITS (ONE5STOPBITS is refused)
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    WORD wReserved1;
} DCB, *LPDCB;

// The port's settings: what SetCommState last accepted, with the rate and framing read back from the device.
// FALSE with ERROR_INVALID_HANDLE (not a port), ERROR_INVALID_PARAMETER (null DCB), ERROR_DEVICE_NOT_CONNECTED or the
// device's error; the DCB is then unchanged.
BOOL GetCommState(HANDLE hFile, LPDCB lpDCB);
// Applies the settings to the device. Rates: the CBR_* values that Linux has and the other Linux rates (230400,
// 460800, 921600 ... 4000000); 14400, 56000, 128000 and 256000 have no Linux rate and are refused. FALSE with
// ERROR_INVALID_PARAMETER for a rate, framing or flow control the device cannot do (the port keeps its settings),
// ERROR_INVALID_HANDLE, or the device's error.
BOOL SetCommState(HANDLE hFile, LPDCB lpDCB);

// ---- Time-outs ----

typedef struct _COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;         ///< ms between two bytes; MAXDWORD: see ReadFile
    DWORD ReadTotalTimeoutMultiplier;  ///< ms per byte asked for
    DWORD ReadTotalTimeoutConstant;    ///< ms
    DWORD WriteTotalTimeoutMultiplier; ///< ms per byte written
    DWORD WriteTotalTimeoutConstant;   ///< ms
} COMMTIMEOUTS, *LPCOMMTIMEOUTS;

// ReadFile under the time-outs, as on the handheld:
// - interval MAXDWORD, multiplier 0, constant 0: returns at once with what is queued (possibly nothing);
// - interval MAXDWORD, multiplier MAXDWORD, constant c: returns at once with what is queued, else waits up to c ms for
//   the first byte and returns with what then arrived;
// - all 0: waits until every byte asked for has come;
// - otherwise: waits at most multiplier * count + constant ms in all (no limit when both are 0), and, once a byte has
//   come, at most interval ms for the next one (no limit when 0).
// Get and Set copy the port's time-outs out and in; they take effect from the next ReadFile/WriteFile. FALSE with
// ERROR_INVALID_HANDLE (not a port) or ERROR_INVALID_PARAMETER (null pointer).
BOOL GetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts);
BOOL SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts);

// ---- Queues, lines and status ----

// Sets the input queue to dwInQueue bytes (16 to 16 MiB; bytes already queued are kept, up to the new size). The
// output queue is the kernel's; dwOutQueue is accepted and ignored. FALSE with ERROR_INVALID_HANDLE or
// ERROR_INVALID_PARAMETER (a size out of range).
BOOL SetupComm(HANDLE hFile, DWORD dwInQueue, DWORD dwOutQueue);

#define SETXOFF 1
#define SETXON 2
#define SETRTS 3
#define CLRRTS 4
#define SETDTR 5
#define CLRDTR 6
#define RESETDEV 7
#define SETBREAK 8
#define CLRBREAK 9

// Raises or lowers DTR and RTS, sets or clears a break, stops or restarts output (SETXOFF/SETXON). On a
// pseudo-terminal, which has no modem lines, the line calls succeed and do nothing. FALSE with ERROR_INVALID_HANDLE,
// ERROR_INVALID_PARAMETER (RESETDEV or an unknown code), ERROR_DEVICE_NOT_CONNECTED or the device's error.
BOOL EscapeCommFunction(HANDLE hFile, DWORD dwFunc);

#define CE_RXOVER 0x0001
#define CE_OVERRUN 0x0002
#define CE_RXPARITY 0x0004
#define CE_FRAME 0x0008
#define CE_BREAK 0x0010
#define CE_TXFULL 0x0100

typedef struct _COMSTAT {
    DWORD fCtsHold : 1;
    DWORD fDsrHold : 1;
    DWORD fRlsdHold : 1;
    DWORD fXoffHold : 1;
    DWORD fXoffSent : 1;
    DWORD fEof : 1;
    DWORD fTxim : 1;
    DWORD fReserved : 25;
    DWORD cbInQue;  ///< bytes waiting in the input queue
    DWORD cbOutQue; ///< bytes not yet sent by the device
} COMSTAT, *LPCOMSTAT;

// The input and output counts (lpStat, may be null) and the line errors since the last call (lpErrors, may be null;
// the queue never drops bytes itself, so CE_RXOVER does not occur). FALSE with ERROR_INVALID_HANDLE, or
// ERROR_DEVICE_NOT_CONNECTED once the device vanished and the queue is empty (lpStat then holds zeros).
BOOL ClearCommError(HANDLE hFile, LPDWORD lpErrors, LPCOMSTAT lpStat);

#define PURGE_TXABORT 0x0001
#define PURGE_RXABORT 0x0002
#define PURGE_TXCLEAR 0x0004
#define PURGE_RXCLEAR 0x0008

// PURGE_RXCLEAR empties the input queue and the kernel's input buffer, PURGE_TXCLEAR drops unsent output,
// PURGE_RXABORT/PURGE_TXABORT end reads and writes waiting in other threads (they return ERROR_OPERATION_ABORTED).
// FALSE with ERROR_INVALID_HANDLE.
BOOL PurgeComm(HANDLE hFile, DWORD dwFlags);

namespace platform {

// The Linux device path of COM port n: the MORVANE_COM<n> variable when set (or a test's override), else the default
// table (COM1..COM4 the built-in ports /dev/ttyS0..3, COM5 + k the USB serial adapter /dev/ttyUSBk). Empty when n has
// no device.
std::string ComPortDevicePath(int n);
// The COM number under which a Linux tty device ("ttyUSB0", "/dev/ttyUSB0") appears, 0 when none. deviceNumber is the
// device's "major:minor" as sysfs gives it (class/tty/<name>/dev), empty when unknown: a COM port mapped on purpose to
// a character device of that number is the device too, whatever its path (a udev alias, a pseudo-terminal that a
// fake sysfs tree presents as the adapter).
int ComPortNumberForDevice(const std::string& ttyName, const std::string& deviceNumber = std::string());
// Why the last open of COM port n failed, as its user reads it: the device path and the system's reason
// ("/dev/ttyUSB0: permission denied: add the user to the dialout group", "...: no such device", "...: device busy");
// empty when that open succeeded or none was tried. Any thread.
std::string PortOpenFailure(int n);
// Overrides COM port n for the process (tests map it to a pseudo-terminal); an empty path removes the override. The
// reason of a failed open of n is forgotten with the old mapping.
void SetComPortPathForTest(int n, const std::string& path);

} // namespace platform
