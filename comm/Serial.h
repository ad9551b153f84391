#pragma once
// CSerial: the communication library's one class (libtavicom.so). An object owns one serial port of the handheld and
// speaks the logger's line protocol over it: CR-terminated ASCII commands that the logger echoes, "?" for a rejected
// command, binary memory and data-flash page transfers closed by an 8-bit sum check byte, live readings, radio-network
// lines, identification by banner and discovery of the USB serial adapter's COM port.
//
// Results are plain integers: 1/0 for an exchange, byte counts for transfers, negative values for failed transfers.
// The text and number of the last port error stay in m_strError / m_dwError; only a failed close shows a message box.
//
// Threads. The library starts no thread. Its owner calls it from the communication worker and, for a few interactive
// commands, from the user-interface thread. Every operation that touches the port holds the object's port lock (a
// recursive mutex) for its whole length, so two threads never interleave bytes on the line: a second caller waits
// until the running exchange has ended. A caller that needs several commands in a row without the other thread
// slipping in between takes a CSerial::PortLock around them (the lock is recursive, so the operations inside still
// work). The state block is a set of atomics: the owner's threads read and write it without the lock.
//
// Stop flag. While m_bStop is set, every wait of the library (windows, drains, pauses) ends at once as if its time
// had run out, so a worker told to stop is never held by a 30-second window.
//
// Buffers. Every operation that reads into a caller's buffer takes the buffer's capacity in bytes as its last
// parameter and never writes past it (the terminating zero included where a text is stored). For a plain array the
// capacity can be left out: a template overload passes sizeof the array. An operation whose answer cannot fit the
// buffer sends nothing and fails as documented.
//
// Wire trace: none; the library writes nothing to standard output or error (except the close-error message box).

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "platform/WinTypes.h"
#include "platform/Handle.h"
#include "platform/Registry.h"
#include "platform/String.h"

class CSerial {
public:
    // ---- Sizes the protocol fixes ---------------------------------------------------------------------------------
    static constexpr int kReplyAreaSize = 8192; ///< bytes: reply area of the byte-buffer exchanges and live readings
    static constexpr int kTerminalAreaSize = 66000; ///< bytes: area of the terminal reads
    static constexpr int kPageSize = 528;           ///< bytes of one data-flash page
    static constexpr int kInputQueueSize = 65535;   ///< bytes: the port's input queue
    static constexpr int kOutputQueueSize = 1024;   ///< bytes: the port's output queue

    // ---- State block: read and written by the owner by name; copied as one unit ------------------------------------
    std::atomic<int> m_bStop;           ///< stop request for the owner's worker (1 = stop); ends every library wait
    std::atomic<int> m_bConnected;      ///< owner's logger-connected flag
    std::atomic<int> m_bPortOpened;     ///< owner's copy of IsPortOpen after it opened the port
    std::atomic<int> m_nPort;           ///< COM port number the owner opens (1 after construction)
    std::atomic<int> m_nBaud;           ///< baud rate the owner opened the port with
    std::atomic<int> m_nCharDelay;      ///< ms slept after every byte of the byte-by-byte senders
    std::atomic<int> m_nMonitorTimeout; ///< ms: silence window of the live readings
    std::atomic<int> m_nState;          ///< current state of the owner's worker
    std::atomic<double> m_dProgress;    ///< owner's download progress, per cent 0..100
    std::atomic<int> m_nDeviceType; ///< LoggerDeviceType of the connected device (owner's; the library never reads it)
    std::atomic<int> m_bBootloader; ///< 1 when the identification banner reported the boot loader
    std::atomic<int> m_bRadioLink;  ///< 1 when the logger is reached over the radio link (longer page windows)
    std::atomic<int> m_bPortSelected; ///< owner's flag: a port has been chosen and found
    std::atomic<int> m_nCompPageLen;  ///< bytes: expected length of one compressed page (518 after construction)

    // ---- Port part (the library's own) -----------------------------------------------------------------------------
    // Written under the port lock; another thread reads the texts under a PortLock.
    CString m_strError;       ///< text of the last port error; success never clears it
    DWORD m_dwError;          ///< platform error number (GetLastError) of the last port error
    HANDLE m_hPort;           ///< the open port; 0 before the first open, INVALID_HANDLE_VALUE when closed
    std::atomic<int> m_bOpen; ///< 1 while the port is open (IsPortOpen reads it without the lock)

    // ---- The port lock ---------------------------------------------------------------------------------------------
    // Holds the object's port for a multi-command exchange. Copies of a CSerial share one lock (they share the port).
    class PortLock {
    public:
        explicit PortLock(const CSerial& serial);
        ~PortLock();
        PortLock(const PortLock&) = delete;
        PortLock& operator=(const PortLock&) = delete;

    private:
        std::shared_ptr<std::recursive_mutex> m_mutex;
    };

    // ---- Construction and copies -----------------------------------------------------------------------------------
    CSerial();
    // Memberwise copy: both objects then address the same open port (and share its lock). Close it through one of
    // them only. The program never copies a CSerial.
    CSerial(const CSerial& other);
    CSerial& operator=(const CSerial& other);
    // Frees the texts; does not close the port (the owner closes it first with ClosePort).
    ~CSerial();

    // ---- Port ------------------------------------------------------------------------------------------------------
    // Opens "COM<port>:" at baud, raw 8N1 without flow control, reads that return at once, DTR and RTS raised.
    // Returns 1 when the port is open afterwards (also at once when it already was: port and baud are then ignored),
    // 0 on failure: m_dwError holds the platform error and m_strError its text; m_hPort is INVALID_HANDLE_VALUE.
    int OpenPort(int port, int baud);
    // Closes the port; always 1. A failing close stores "Close serial port error. Error - %d" and shows it in a
    // message box.
    int ClosePort();
    // m_bOpen.
    int IsPortOpen();
    // Non-zero while the port's communication state can be read (0 once a USB adapter has gone). Takes the port lock.
    int ComStateTest();

    // ---- Raw writes (a text character contributes its low 8 bits) --------------------------------------------------
    // One byte; 1, or 0 with "WriteByte error. Error - %d" stored. Does not test m_bOpen.
    int WriteCommByte(unsigned char b);
    // n bytes, repeating the write on the rest; 1, or 0 with "WriteBlock error. Error - %d". n <= 0 writes nothing, 1.
    int WriteBlock(char* data, int n);
    int WriteBlock(unsigned char* data, int n);
    int SendChar(char c);
    // The first n characters one byte each, no pause; n when the port is usable, else 0 (nothing written).
    int SendData(CString text, int n);
    int SendData(const char* data, int n);
    // n bytes, sleeping m_nCharDelay ms after each; n when the port is usable, else 0.
    int SendDataChar(const unsigned char* data, int n);

    // ---- Raw reads (never wait) ------------------------------------------------------------------------------------
    // Bytes in the port's input queue; 0 when the port is not usable.
    int ReadDataWaiting();
    // min(waiting, limit) bytes with one read; the count, 0 when nothing waits or on error ("ReadData error ...").
    int ReadData(void* buffer, int limit);
    // One waiting byte, 0 when none ("ReadByte error ..." on a failing read).
    unsigned char ReadByte();
    // One waiting byte, 0 when none (a received 0 byte reads the same).
    char ReadPort();
    // Every waiting byte that fits: the count taken (at most capacity), 0 when none. The rest stays queued.
    int ReadPortMulti(unsigned char* buffer, int capacity);
    template <size_t N> int ReadPortMulti(unsigned char (&buffer)[N])
    {
        return ReadPortMulti(buffer, static_cast<int>(N));
    }

    // ---- Tick timer ------------------------------------------------------------------------------------------------
    // Deadline = now + ticks x 10 ms. One deadline per object.
    void StartTimer(int ticks);
    // Remaining ms: 0 once the deadline is reached or when it lies more than 10000 ms ahead.
    int ReadTimer();

    // ---- Senders (read nothing, wait for nothing) ------------------------------------------------------------------
    // Each character with m_nCharDelay ms after it, then CR (addCR) and LF (addLF) without pauses.
    void SendCmdStr(CString cmd, int addCR, int addLF);
    // The same with 1 ms after each character.
    void SendCmdStrFast(CString cmd, int addCR, int addLF);
    // The command (and CR) in one block of at most 8192 bytes (longer commands are cut to 8191 characters).
    void SendCmdStrXBEE(CString cmd, int addCR);
    // A zero-terminated text byte by byte, m_nCharDelay after each byte and after the CR; an empty text sends nothing.
    void TransmitStr(const char* text);
    // Exactly n bytes, each followed by the pause, then CR without a pause.
    void TransmitStr(const char* text, int n);
    // Each character followed by the pause, then CR without a pause.
    void TransmitCStr(CString text);
    // The text and CR in one block (at most 8192 bytes); an empty text sends nothing.
    void TransmitStrXBEE(const char* text);

    // ---- Readers ---------------------------------------------------------------------------------------------------
    // The waiting bytes into area from position filled on, never past capacity; the count taken, 0 when none or full.
    int ReadSerialData(char* area, int filled, int capacity);
    template <size_t N> int ReadSerialData(char (&area)[N], int filled)
    {
        return ReadSerialData(area, filled, static_cast<int>(N));
    }
    // Empties text, then appends at most 8192 waiting bytes, one character each; the count taken.
    int ReadSerialData(CString* text);
    // One line within ms from the call: LF dropped, CRs before the first character ignored, a later CR ends it.
    // 1 when a line ended, 0 when the time ran out; the line is zero-terminated either way (at most capacity - 1
    // characters are stored; the rest of a longer line is dropped).
    int ReadBackCmd(char* line, int ms, int capacity);
    template <size_t N> int ReadBackCmd(char (&line)[N], int ms) { return ReadBackCmd(line, ms, static_cast<int>(N)); }
    // The same within 1.5 s of the tick timer; *count = bytes received, CR and LF included.
    int ReadBackCmd(char* line, int* count, int capacity);
    template <size_t N> int ReadBackCmd(char (&line)[N], int* count)
    {
        return ReadBackCmd(line, count, static_cast<int>(N));
    }
    // Bytes within ms from the call up to and including the first CR (stored), LF dropped. Returns the bytes received
    // (LF counted), also when the time ran out (0 when nothing came). Zero-terminated either way.
    int ReadBackCmdWithCR(char* line, int ms, int capacity);
    template <size_t N> int ReadBackCmdWithCR(char (&line)[N], int ms)
    {
        return ReadBackCmdWithCR(line, ms, static_cast<int>(N));
    }

    // ---- Drains ----------------------------------------------------------------------------------------------------
    // One pass: when bytes wait, discards them and sleeps 100 ms; else returns at once.
    void ClearRxBuffer();
    // Waits seconds, then discards input until a read takes nothing (at most 1 s of draining or 65536 bytes, so a
    // line that never falls silent cannot hold the caller).
    void ClearRxBuffer(double seconds);

    // ---- Exchanges -------------------------------------------------------------------------------------------------
    // Byte-buffer exchange: clears the area, drains, sends cmd + CR with the character pause and collects the raw
    // reply (at most capacity - 1 bytes, zero-terminated). 1 as soon as a CR came with the echo and no "?"; 0 at once
    // when a CR came without the echo; 0 after ms of silence.
    int CmdSend(CString cmd, char* reply, int ms, int capacity);
    template <size_t N> int CmdSend(CString cmd, char (&reply)[N], int ms)
    {
        return CmdSend(cmd, reply, ms, static_cast<int>(N));
    }
    // The same with the command sent in one block (radio link).
    int CmdSendXBEE(CString cmd, char* reply, int ms, int capacity);
    template <size_t N> int CmdSendXBEE(CString cmd, char (&reply)[N], int ms)
    {
        return CmdSendXBEE(cmd, reply, ms, static_cast<int>(N));
    }
    // Collects until ms of silence and writes "*" behind the last byte (at most capacity - 2 bytes kept); returns the
    // bytes collected, 0 when nothing came ("*" then at position 0).
    int CmdSendNoCRbackAsterixAtEnd(CString cmd, char* reply, int ms, int capacity);
    template <size_t N> int CmdSendNoCRbackAsterixAtEnd(CString cmd, char (&reply)[N], int ms)
    {
        return CmdSendNoCRbackAsterixAtEnd(cmd, reply, ms, static_cast<int>(N));
    }
    // Text exchanges: 2 attempts, 3 once any byte arrived; each attempt sends cmd + CR and reads for a fixed ms
    // (bounded: an attempt whose answer keeps coming ends at ms + max(ms, 1000) or after 8192 characters). The reply
    // is upper-cased, LF dropped (kept by CmdSendWaitForOK); *reply gets the last attempt's text. Result 1/0.
    // CmdSend: CR, echo and no "?" needed.
    int CmdSend(CString cmd, CString* reply, int ms);
    // Judged on the first chunk: echo and no "?".
    int CmdSendNoCRback(CString cmd, CString* reply, int ms);
    // 500 ms after sending; CR and no "?" (no echo test).
    int CmdSendNoEcho(CString cmd, CString* reply, int ms);
    // 500 ms after sending; "OK" anywhere succeeds; a "?" anywhere but first fails the whole exchange.
    int CmdSendWaitForOK(CString cmd, CString* reply, int ms);
    // Radio hub: CR and no "ERROR" (no echo test).
    int CmdSendNoEchoVQLinkHub(CString cmd, CString* reply, int ms);
    // Radio module command mode: CR only when addCR; fixed 2000 ms; CR and "OK" needed.
    int CmdSendRemoteXbee(CString cmd, CString* reply, int addCR);
    // Terminal read: drains, sends cmd upper-cased with the pause and CR, collects until ms of silence or the area is
    // full. Always 1; *count = bytes held.
    int CmdSendReadAll(CString cmd, char* area, int* count, int ms, int capacity);
    template <size_t N> int CmdSendReadAll(CString cmd, char (&area)[N], int* count, int ms)
    {
        return CmdSendReadAll(cmd, area, count, ms, static_cast<int>(N));
    }
    // Text form: one pass, every upper-cased character (LF kept) until ms after the send (at most 66000). 1 when
    // anything came, else 0.
    int CmdSendReadAll(CString cmd, CString* reply, int ms);
    // Sends nothing; waits up to ms for the first chunk. 1 with *count bytes, 0 with *count 0 when nothing came.
    int CmdReadHTcmd(char* area, int* count, int ms, int capacity);
    template <size_t N> int CmdReadHTcmd(char (&area)[N], int* count, int ms)
    {
        return CmdReadHTcmd(area, count, ms, static_cast<int>(N));
    }
    // "BAUD" through the text CmdSend with 1200 ms.
    int CmdBaud();

    // ---- Identification --------------------------------------------------------------------------------------------
    // Wakes the device with CRs and maps its banner to a LoggerDeviceType; 0 when none was recognised. Sets
    // m_bBootloader for every banner but the first-generation single-channel one.
    int ConnectToLogger(int attempts);

    // ---- Memory transfers ------------------------------------------------------------------------------------------
    // Space-form block reads: last - first + 1 bytes into buffer (capacity must hold them). 1 when the data came with
    // a matching check byte, else 0 (also when the range does not fit the buffer; nothing is sent then).
    int CmdReadBinary(long first, long last, unsigned char* buffer, int capacity);
    int CmdReadBinaryRAM(long first, long last, unsigned char* buffer, int capacity);
    int CmdReadBinarySerialEE(long first, long last, char* buffer, int capacity);
    // ram != 0: processor RAM, 0: clock-chip RAM; 50 ms windows.
    int CmdReadBinaryRam(long first, long last, unsigned char* buffer, int ram, int capacity);
    // n bytes from address: the buffer must hold n.
    int CmdReadCPUEEArray(int address, unsigned char* buffer, int n);
    int ReadSerialEEStr(unsigned long address, char* buffer, unsigned char n);
    // Clock-chip RAM, addresses 0..127; no result.
    void ReadRTCRamStr(char address, unsigned char* buffer, char n);
    // 4 clock-chip RAM bytes as a little-endian value; 0 when nothing was read.
    long ReadRTCRamLong(char address);
    // Dash-form block reads: n = last - first + 1 on success; -1 wrong echo; -n wrong check byte; -k data stopped
    // after k bytes; 0 no echo, no data, or a range that does not fit the buffer (nothing sent).
    int CmdReadBinary(long first, long last, unsigned char* buffer, bool serialEE, int capacity);
    int CmdReadBinaryXBEE(long first, long last, unsigned char* buffer, bool serialEE, int capacity);
    // The dash form without its capacity would otherwise bind to the space form with the flag as capacity.
    template <typename Flag, typename = std::enable_if_t<std::is_same_v<Flag, bool>>>
    int CmdReadBinary(long first, long last, unsigned char* buffer, Flag serialEE) = delete;
    // Processor RAM as text: at most max bytes after the echo; 1 when max bytes came (and one more), 0 on silence.
    int CmdReadASCIICPURam(int first, int last, unsigned char* buffer, long max);
    // Combined status: kind 1 "LS 1 3 3", else "LS 2 20". The buffer gets LF, L, L record bytes, check byte.
    // L on success; -1 no/wrong echo, a length above 127 or a record that does not fit capacity; -L wrong check byte;
    // -(bytes received) when the answer stopped.
    signed char CmdReadStatusCombined(unsigned char* buffer, int kind, int capacity);
    template <size_t N> signed char CmdReadStatusCombined(unsigned char (&buffer)[N], int kind)
    {
        return CmdReadStatusCombined(buffer, kind, static_cast<int>(N));
    }
    // One EEPROM byte "WE %X %.2X"; 1/0.
    int CmdWriteCPUEE(int address, unsigned char value);
    // n bytes one by one, stopping at the first failure; 1 when all were written (also n = 0).
    int CmdWriteCPUEEArray(int address, unsigned char* data, int n);
    // Block write with check byte: data must hold n + 1 bytes; data[n] becomes the sum. 1/0.
    int CmdWriteBinaryEE(long address, unsigned char n, unsigned char* data);
    // Block write of the caller's n + 1 bytes. 1/0.
    int CmdWriteBinarySerialEE(long address, unsigned char n, char* data);

    // ---- Data-flash pages ------------------------------------------------------------------------------------------
    // fromBuffer: "RBB 1" (528 bytes); count 1: "RPB %X"; else "RPM %X %X". Data from buffer[0]. n, -1, -n, -k, or 0
    // (no echo, no data, or n bytes do not fit capacity).
    int CmdReadPage(int page, int count, unsigned char* buffer, int fromBuffer, int capacity);
    // "RPB %X %X %X" (or "RBB 1"), data from buffer[0]; results as CmdReadPage.
    int CmdReadPageFragment(int page, int first, int last, unsigned char* buffer, int fromBuffer, int capacity);
    // As CmdReadPage's commands; buffer gets LF, n data bytes, check byte (capacity >= n + 2). n, -1 (echo), -n,
    // -(bytes received), 0 when the answer cannot fit capacity (nothing sent).
    int CmdReadPageMulti(int page, int count, unsigned char* buffer, int fromBuffer, int capacity);
    // "RPRC %X %X" (or "RBB 1"); buffer gets 3 header bytes (LF, D low, D high), D data bytes, check byte. D, -1 (echo,
    // or D does not fit capacity), -D, -(bytes received after the header, or of the header).
    int CmdReadPageMultiComp(int page, int count, unsigned char* buffer, int fromBuffer, int capacity);
    // "WBB %d %X %X", then count + 2 bytes from data as they are (the caller's block: the lead byte 0x0A, the count
    // bytes, their sum), pause pauseMs; 1 when the echo came without "?" within 10 s.
    int CmdWriteDataFlashBuffer(long first, int count, unsigned char* data, int bufferNo, int pauseMs);

    // ---- Monitor and radio-network replies -------------------------------------------------------------------------
    // Live readings into a cleared reply area; 1/0 (silence window m_nMonitorTimeout ms).
    int CmdSendMonitorVQ(char* reply, int capacity);
    int CmdSendMonitor(char* reply, int capacity);
    int CmdSendMonitorJEXC(char* reply, int capacity);
    int CmdSendMonitorJEXH(char* reply, int capacity);
    // Sends nothing; appends the next answer behind what the (cleared) area holds; 1/0.
    int CmdReadMonitor(char* reply, int capacity);
    template <size_t N> int CmdSendMonitorVQ(char (&reply)[N]) { return CmdSendMonitorVQ(reply, static_cast<int>(N)); }
    template <size_t N> int CmdSendMonitor(char (&reply)[N]) { return CmdSendMonitor(reply, static_cast<int>(N)); }
    template <size_t N> int CmdSendMonitorJEXC(char (&reply)[N])
    {
        return CmdSendMonitorJEXC(reply, static_cast<int>(N));
    }
    template <size_t N> int CmdSendMonitorJEXH(char (&reply)[N])
    {
        return CmdSendMonitorJEXH(reply, static_cast<int>(N));
    }
    template <size_t N> int CmdReadMonitor(char (&reply)[N]) { return CmdReadMonitor(reply, static_cast<int>(N)); }
    // Line readers: the text after "*" up to CR (window ms renewed by every byte; a call ends at the latest 10 s after
    // the window or after 65536 bytes). At most capacity - 1 bytes stored, zero-terminated.
    // CmdReadMonitorNew: the length, 0 when the window expired.
    int CmdReadMonitorNew(char* text, double ms, int capacity);
    // CmdReadPing: the length; at the window's end the bytes received in all.
    int CmdReadPing(char* text, double ms, int capacity);
    // A monitor line or text + "{" + 4-byte little-endian value + 1 closing byte. value = -1 when none came.
    int CmdReadXBeeDiscovery2(char* text, int& value, double ms, int capacity);
    // The text after "*1," (with at least one byte before it) up to CR; its length, 0 when the window expired.
    int CmdReadXBeeDiscovery(char* text, double ms, int capacity);
    template <size_t N> int CmdReadMonitorNew(char (&text)[N], double ms)
    {
        return CmdReadMonitorNew(text, ms, static_cast<int>(N));
    }
    template <size_t N> int CmdReadPing(char (&text)[N], double ms)
    {
        return CmdReadPing(text, ms, static_cast<int>(N));
    }
    template <size_t N> int CmdReadXBeeDiscovery2(char (&text)[N], int& value, double ms)
    {
        return CmdReadXBeeDiscovery2(text, value, ms, static_cast<int>(N));
    }
    template <size_t N> int CmdReadXBeeDiscovery(char (&text)[N], double ms)
    {
        return CmdReadXBeeDiscovery(text, ms, static_cast<int>(N));
    }

    // ---- USB serial port discovery ---------------------------------------------------------------------------------
    // COM number of the first active FTDI device whose name parses, -1 when none or when the list cannot be opened.
    int EnumCOMPortsMobile();
    // 1 when any active FTDI device's name parses, else 0.
    int EnumCOMPortsMobile2();
    // 1 when the instance's "Key" value begins with "Drivers\USB\ClientDrivers\FTDI_DEVICE".
    int CheckDeviceType(HKEY instance);
    // The instance driver's "Prefix" into prefix (size in bytes, zero-terminated); 1/0.
    int GetDriverPrefix(wchar_t* prefix, DWORD size, HKEY instance);
    // The number after the first 3 characters of name when they equal the prefix's first 3 (within the first 6
    // characters of name), -1 otherwise or when no digit follows.
    int CheckNameIndex(wchar_t* name, wchar_t* prefix);

private:
    enum class TextRule { Echo, EchoFirstChunk, NoEcho, WaitForOK, Hub, RemoteOK };
    int TextExchange(const CString& cmd, CString* reply, int ms, TextRule rule, int addCR);
    int ByteExchange(const CString& cmd, char* reply, int ms, int capacity, bool block);
    int BlockReadSpace(const char* cmdText, long first, long last, unsigned char* buffer, int capacity, bool ramWindow);
    int BlockReadDash(long first, long last, unsigned char* buffer, bool serialEE, int capacity, bool xbee);
    int LiveReading(const char* cmd, char* reply, int capacity, bool acoustic);
    int BlockWriteAnswer(const CString& cmd);
    int ReadStarLine(char* text, DWORD windowMs, int capacity, int* received);

    // A reader's wait window: a tick-count deadline (span in ms) or the object's tick timer (span in 10 ms ticks),
    // whichever the exchange has always been timed by.
    struct Window {
        bool onTimer;       ///< true: StartTimer/ReadTimer; false: a GetTickCount deadline
        DWORD deadline = 0; ///< tick count at which a deadline window ends
    };
    // Starts or renews the window: span ms from now, or span ticks on the tick timer.
    void StartWindow(Window& window, int span);
    // True once the window has ended or the stop flag is set.
    bool WindowEnded(const Window& window);

    // One echo line (see ReadBackCmd) within span of the window; 1 when a line ended, 0 when the window did. The line
    // is zero-terminated either way; *received (may be null) counts every byte taken, CR and LF included.
    int ReadEchoLine(char* line, int capacity, bool onTimer, int span, int* received);
    // Drains for 10 ms, sends a space-form command and reads its echo line into an area of echoArea bytes. A line
    // that is not the echo and carries more than 5 bytes is stale traffic: the read then waits 1 s and drains again.
    void SendSpaceCommand(const std::string& text, int echoArea);

    // Timing of a block read's data phase.
    struct BlockTiming {
        bool onTimer; ///< windows on the tick timer (spans in 10 ms ticks) rather than tick-count deadlines (ms)
        int first;    ///< window for the first byte
        int next;     ///< window renewed by each stored data byte
        int pollMs;   ///< ms slept between looks while nothing waits
    };
    // How a block read's data phase ended.
    struct BlockRead {
        enum End { Checked, BadCheck, Stopped } end; ///< check byte matched, check byte wrong, bytes stopped
        long stored;                                 ///< data bytes stored in the buffer
        // The dash-form and page reads' result for n bytes asked: n, -n for a wrong check byte, -stored when the
        // bytes stopped.
        int Signed(long n) const { return static_cast<int>(end == Checked ? n : end == BadCheck ? -n : -stored); }
    };
    // The data phase after an echo line: one LF (a first byte 0x0A is taken for it), n data bytes into buffer (which
    // must hold n), then the check byte, compared with the sum of the data modulo 256.
    BlockRead ReadCheckedBlock(unsigned char* buffer, long n, const BlockTiming& timing);
    // Up to total bytes into buffer in whole chunks of the input queue, taken as they come, until total have come or
    // the window ends: firstMs from the call, then renewMs from each chunk (renewMs 0: the first window holds for all
    // chunks). Returns the bytes read.
    int ReadChunks(unsigned char* buffer, int total, DWORD firstMs, DWORD renewMs);

    // A line reader's window: windowMs renewed by every byte, ended at the latest a grace after the first window or
    // after a byte limit (see SerialMonitor.cpp), so input that never forms a line cannot hold the reader.
    struct LineWindow {
        DWORD windowMs; ///< ms of silence that end the read
        DWORD deadline; ///< tick count: end of the current silence window
        DWORD hardEnd;  ///< tick count: latest end of the read
        int received;   ///< bytes taken so far
    };
    LineWindow StartLineWindow(DWORD windowMs) const;
    // The next byte into *c: true, or false when the window or its bound has ended (the bound is tested after each
    // byte the caller has taken, before waiting for the next).
    bool NextLineByte(LineWindow& window, char* c);

    bool PortUsable() const;
    void StoreError(const wchar_t* format);
    // Waits up to ms, returning early once input is waiting or the stop flag is set.
    void PollSleep(int ms);
    // Up to limit bytes: what is queued, else what comes within ms (taken as soon as the first byte is in). The count
    // (0 when nothing came), or -1 when the port is not usable or the read failed.
    int ReadDataWithin(void* buffer, int limit, DWORD ms);
    // Sleeps ms, ending early when the stop flag is set.
    void Pause(int ms);
    // True once the tick deadline has passed or the stop flag is set.
    bool Expired(DWORD deadline) const;

    std::shared_ptr<std::recursive_mutex> m_pPortMutex;
    DWORD m_dwTimerDeadline; ///< tick count at which the StartTimer window ends
};
