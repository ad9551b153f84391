#pragma once
// The simulated logger: a data logger in software on the master side of a pseudo-terminal.
//
// A test (or the morvane-sim program) starts a SimLogger, points the serial code at SlavePath() and talks to it as to
// a logger on a cable. A thread of the SimLogger answers the logger's line protocol from a memory image (EEPROM,
// serial EEPROM, CPU RAM, clock-chip RAM, data-flash pages and page buffers); writes change the image, so a test can
// read back what the code under test wrote. Every reply can be delayed, cut short, corrupted, dropped or followed by
// noise (SimFault), to reach the error paths. A radio module (XBee style, transparent and "+++" AT command mode) can
// sit in front of the logger, as on a radio hub.
//
// What the logger sends (the wire as this simulator speaks it):
// - Commands are lines ended by CR; LF bytes in a line are dropped (senders may add CR LF).
//   Keywords are matched without regard to case; the echo repeats the line exactly as received.
// - A bare CR (an empty line) answers with the identification banner: CR LF, banner, CR LF.
// - Every other accepted command is answered in one write: the echo line, then what the command returns.
//   Text commands answer on the echo line itself, after one space ("RE 10" -> "RE 10 3F" CR LF), so that a reader that
//   stops at the first CR already holds the value. "#", "# 20", "WE ..." answer with the bare echo line.
// - A rejected command (unknown keyword, bad arguments, address out of range, wrong check byte of a block write)
//   answers with its echo followed by " ?" on the same line ("XYZ ?" CR LF) and changes nothing. The "?" sits before
//   the first CR so that no reader can take the echo alone for success, even when the reply is paced slowly.
// - Binary block replies: echo line, CR, LF, the data bytes, one check byte = sum of the data modulo 256.
//     "REB %.4X %.4X" / "REB %.4X-%.4X"  processor EEPROM, first and last address (space and dash forms)
//     "RSB %.4X %.4X" / "RSB %.5X-%.5X"  serial EEPROM
//     "RRAMB %.4X %.4X"                  processor RAM
//     "RCRB %.4X %.4X"                   clock-chip RAM (128 bytes)
//     "RPB %X"  "RPM %X %X"  "RBB 1"     one page, count pages from a first page, page buffer 1 (528 bytes a page)
//     "RPB %X %X %X"                     page, first byte, last byte of a page fragment
// - "RPRC %X %X": echo line, CR, LF, the data length D (two bytes, low first), D bytes of compressed records, one check
//   byte = sum of the D bytes. The records of the pages (3 header bytes, then records of 3m + 8 bytes, m = the model's
//   channel count) are compressed per record: a change mask of M bytes (M from the channel capacity n and m, as the
//   download expects), then the bytes whose bit is set; the first record of a reply carries all its bytes.
//   A test may replace the generated stream of a run with SetCompressedReply().
// - "LS 1 3 3" and "LS 2 20": echo line, CR, LF, the length L, the L bytes of the status record of that kind, one check
//   byte = sum of the L bytes.
// - "RR %.4X %.4X": processor RAM as text after the echo line: lines of "AAAA: " and 16 times "XX " ended by CR LF,
//   then one closing CR LF (the reader needs a byte after the text it asked for).
// - Writes: "WE %X %.2X" (one EEPROM byte; reply the echo line). "WEB %.4X %.4X" (address, count n) expects CR LF
//   and then n + 1 bytes, the last the sum of the n; "WSB %.4X %.4X" the same for the serial EEPROM with CR only.
//   "WBB %d %X %X" (buffer 1 or 2, first byte, count) expects CR and then count + 2 bytes: the lead byte 0x0A, the
//   data, their sum. The echo line follows the data; a block that does not start with 0x0A (data shifted, or the
//   sum twice), a bad sum or a payload that stops for more than 2000 ms (platform clock) is rejected with "?".
// - Live readings: "M 1", "JEXC 1", "JEXH": echo line, then the reading line set with SetReadingLine, CR LF.
// - Unsolicited lines: EmitMonitorLine() sends "*", the text, CR LF (monitor, ping and detection lines);
//   EmitDiscovery() sends the value form: text, "{", a 32-bit value low byte first, and a closing "}".
// - A few plain text commands: "#" (and "# n"), "F" (firmware "%.2f"), "SN" (serial number), "RT"
//   (clock text "yy/mm/dd hh:mm:ss"), "BAUD" (the text set with SetBaudText), "RE %X" (one EEPROM byte as "%.2X").
//   The identification and status commands are in SimStatusCommands.cpp. Later subsystems add their commands with
//   RegisterCommand().
//
// Choices where the handheld's side leaves the logger's open (kept simple, change here if a logger proves otherwise):
// - the echo is sent per line, when the CR arrives, not per character as the bytes come in;
// - a lost command (SimFault::NoReply) is not executed; a rejected one (SimFault::Reject, or a "?" answer) neither;
// - a partial line is kept until its CR however long the pause (no inter-character time-out in the logger);
// - "WSB" expects the sum of the data as its last byte, like "WEB".
//
// Radio module (EnableRadioModule): bytes pass through to the logger (transparent mode) until the module sees "+++"
// with guard time GT of silence before and after it; it then answers "OK" CR and takes AT commands ended by CR:
// "AT" -> "OK"; "ATxx" -> the parameter's value in upper-case hexadecimal (or its text), "ERROR" when unknown;
// "ATxx value" -> stores it, "OK"; "ATWR", "ATAC" -> "OK"; "ATCN" -> "OK" and back to transparent mode. Without a
// command for CT ms it goes back to transparent mode on its own. The module answers without an echo, CR only.
// Guard time and command time-out are counted on the platform clock (SetRadioGuardTime, SetRadioCommandTimeout).
//
// Time: protocol delays (SimFault delays and slow bytes, guard times, payload time-outs) run on the platform clock
// (GetTickCount), so a test that speeds the clock up speeds them up too. Baud pacing (SetBaudPacing) runs in real time
// (steady clock): the reply bytes leave at 10 bits per byte of the given rate, unaffected by the clock scale, so a
// benchmark's ratio to the line time means what it says (bytes leave in chunks of about 0.5 ms of line time; 5290
// bytes take 0.459 s at 115200 and 0.057 s at 921600, their line times).
//
// Threads: Start() and Stop() from one controlling thread. Every other public method may be called from any thread
// while the simulator runs; image accessors and the command log take an internal lock.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
class VirtualSerialLine;
}

namespace sim {

constexpr int kPageSize = 528; ///< bytes of one data-flash page and of a page buffer

/// The memories of a logger, as the read and write commands address them.
enum class SimMemory {
    Eeprom,      ///< processor EEPROM: REB, WE, WEB, RE
    SerialEe,    ///< serial EEPROM: RSB, WSB
    Ram,         ///< processor RAM: RRAMB, RR
    ClockRam,    ///< clock-chip RAM: RCRB (128 bytes)
    Flash,       ///< data flash, pages of 528 bytes back to back: RPB, RPM, RPRC
    PageBuffer1, ///< page buffer 1 (the page being filled): RBB 1, WBB 1
    PageBuffer2, ///< page buffer 2: WBB 2
};

/// One model of the identification table: its banner and the sizes of its image. Data, not code: add a row to add a
/// model (SimModels() holds them in the order of the identification table).
struct SimModelInfo {
    const char* name;   ///< key used by SetModel and the fixtures ("VQ3520B")
    int deviceType;     ///< the device type code the banner identifies
    const char* banner; ///< banner line without CR LF (holds the identification text)
    double firmware;    ///< version answered to "F"
    int maxChannels;    ///< channel capacity n (selects the mask length of compressed records)
    int channels;       ///< channels per record m (record length 3m + 8)
    int eepromSize;     ///< bytes
    int serialEeSize;   ///< bytes
    int ramSize;        ///< bytes
    int flashPages;     ///< pages of 528 bytes
};

/// The models in the order of the identification table (first match wins there, so "LOGGER VQ3520B" comes before
/// "LOGGER VQ3520"). Never empty.
const std::vector<SimModelInfo>& SimModels();
/// The model of that name (case-insensitive), nullptr when there is none.
const SimModelInfo* FindSimModel(const std::string& name);

/// Mask bytes per compressed record for channel capacity n and channel count m.
int SimRecordMaskBytes(int m, int n);
/// Compresses records of recordLength bytes (back to back in records) into the stream the download expands.
std::string SimCompressRecords(const std::string& records, int recordLength, int maskBytes);

/// How to spoil replies. Build one with the named constructors and combine fields as needed
/// (SimFault::Delay(300) with cutAfter = 10 ...). Delays are platform-clock milliseconds.
struct SimFault {
    bool noReply = false;      ///< the command is lost: not executed, nothing sent
    bool badEcho = false;      ///< the echo's first character is replaced by '~' (neither begins with nor contains
                               ///< the command)
    bool reject = false;       ///< answer "<echo> ?" and do not execute
    int cutAfter = -1;         ///< send only this many data bytes (block replies: after the echo line and header;
                               ///< text replies: of the whole reply); the check byte and the rest are dropped
    bool badCheckByte = false; ///< check byte + 1
    bool corruptData = false;  ///< first data byte XOR 0x55, check byte of the true data
    bool noEchoLf = false;     ///< no LF after the echo line's CR
    int lateLfMs = 0;          ///< the LF of each text line's CR LF (not one that binary data follow in the same
                               ///< burst) leaves this long after the CR (a USB adapter's latency, two radio packets):
                               ///< a reply's last LF then comes after a reader that stops at the CR has returned
    int delayMs = 0;           ///< silence before the reply
    int delayAfterEchoMs = 0;  ///< silence between the echo line and the rest of the reply
    int msPerByte = 0;         ///< pause after every byte of the reply
    std::string noiseBefore;   ///< bytes sent before the reply
    std::string noiseAfter;    ///< bytes sent after the reply
    bool unplug = false;       ///< close the pseudo-terminal's master instead of replying (the port vanishes)

    static SimFault NoReply();
    static SimFault BadEcho();
    static SimFault Reject();
    static SimFault ShortBlock(int dataBytes);
    static SimFault BadCheckByte();
    static SimFault CorruptData();
    static SimFault NoEchoLf();
    static SimFault LateLf(int ms);
    static SimFault Delay(int ms);
    static SimFault DelayAfterEcho(int ms);
    static SimFault SlowBytes(int msPerByte);
    static SimFault Noise(const std::string& bytesAfter);
    static SimFault Unplug();
};

/// A command line as the logger received it.
struct SimCommand {
    std::string line;              ///< the line without CR, as received (case kept)
    std::string keyword;           ///< first word, upper case ("REB")
    std::vector<std::string> args; ///< the words after the keyword, split at spaces and '-' (dash forms)
    bool dashForm = false;         ///< the arguments were joined by '-'
    std::string payload;           ///< binary bytes that followed the line (block writes)
};

/// What a command handler answers. The simulator sends: echo, CR, LF, header, data, check byte (when hasCheck), then
/// trailer. A text answer goes into echo (after the command: "RE 10 3F"); lines after the echo line into trailer.
struct SimReply {
    std::string echo;      ///< the echo line without CR LF (preset to the received line)
    std::string header;    ///< bytes between the echo line and the data (length bytes)
    std::string data;      ///< data bytes; the check byte is their sum
    bool hasCheck = false; ///< append the check byte
    std::string trailer;   ///< bytes after everything else (further lines with their CR LF)
    bool reject = false;   ///< answer "<echo> ?" instead
    bool silent = false;   ///< send nothing
};

/// A command handler: runs on the simulator thread under the image lock; fills reply.
using SimHandler = std::function<void(class SimLogger& logger, const SimCommand& cmd, SimReply& reply)>;
/// Payload of a command with binary data after its line: bytes to take after the CR (-1 when the arguments are bad);
/// *skipLf set when one LF follows the CR before the data.
using SimPayloadSize = std::function<int(const SimCommand& cmd, bool* skipLf)>;

class SimLogger {
public:
    /// A simulator of the model named (SimModels(); an unknown name falls back to the first model - check names with
    /// FindSimModel). The image starts as: EEPROM, serial EEPROM and RAM erased to 0xFF (RAM 0-11: memory pointers
    /// first page 1, last page 100, 1234 records), clock RAM 0, every flash page filled with generated records
    /// (FillRecordPages), page buffer 1 a copy of page 101, buffer 2 erased, default status records (SetStatusRecord).
    explicit SimLogger(const std::string& model = "VQ3520B");
    ~SimLogger(); ///< stops the thread and closes the pseudo-terminal
    SimLogger(const SimLogger&) = delete;
    SimLogger& operator=(const SimLogger&) = delete;

    // --- lifecycle (controlling thread) ---
    /// Opens a pseudo-terminal (raw, no echo, no CR translation), keeps its slave open so the line stays up while the
    /// code under test closes and reopens it, and starts the answering thread. False on failure (LastError()).
    bool Start();
    /// Starts the simulator behind a virtual serial line (platform/VirtualSerial.h) instead:
    /// CreateFile("COM<comPort>:") opens the line's port, bytes take the line time of the port's rate, and the thread's
    /// waits are platform waits, so on shared virtual time (platform/VirtualTime.h) the protocol's pauses cost no real
    /// time. The thread is counted by shared virtual time when that is on. SlavePath() stays empty; Stop() detaches the
    /// line. Always true.
    bool StartVirtual(int comPort);
    /// After StartVirtual: COM port n leads to the simulator's line too (on), or no longer (off: n opens as usual).
    void ServeComPort(int n, bool on);
    /// Stops the thread and closes both sides. Safe to call twice.
    void Stop();
    /// The virtual serial line after StartVirtual (null before, after Stop() and on a pseudo-terminal): the device
    /// end is the simulator's, the port end is free for whoever reaches the simulator through it.
    std::shared_ptr<platform::VirtualSerialLine> VirtualLine() const;
    /// Path of the slave side ("/dev/pts/7"), empty before Start().
    std::string SlavePath() const;
    std::string LastError() const;

    // --- model and identity ---
    /// Switches the model (banner, firmware, sizes, record layout): the flash pages are refilled with records of the
    /// new layout and page buffer 1 with a copy of page 101; the other memories keep what fits. False when the name is
    /// unknown (nothing changes).
    bool SetModel(const std::string& name);
    const SimModelInfo& Model() const;         ///< the row in use; not to be held across SetModel
    void SetBanner(const std::string& banner); ///< replaces the banner line (without CR LF)
    std::string Banner() const;                ///< the banner line sent, BOOTLOADER included
    void SetBootloader(bool on);               ///< the banner then ends with " BOOTLOADER"
    void SetFirmware(double version);
    double Firmware() const;
    void SetSerialNumber(const std::string& serial); ///< answer of "SN" and "S" after the echo
    std::string SerialNumber() const;
    void SetClockText(const std::string& text); ///< answer of "RT" after the echo
    std::string ClockText() const;
    void SetBaudText(const std::string& text); ///< answer of "BAUD" after the echo
    std::string BaudText() const;
    void SetRecordLayout(int maxChannels, int channels); ///< n and m of the compressed records
    /// Texts that command handlers answer with, by key ("L" the label, "S" the status line, "B 3" the battery
    /// report ...; see the handler's file). Empty when unset.
    void SetAnswer(const std::string& key, const std::string& text);
    std::string Answer(const std::string& key) const;

    // --- memory image (any thread) ---
    /// Loads a fixture file (format in fixtures/README.md). False with LastError() on a bad line; lines before it
    /// stay applied.
    bool LoadFixture(const std::string& path);
    /// Writes bytes into a memory at an address (Flash: byte offset, page × 528 + position). Bytes past the end of the
    /// memory are dropped.
    void SetBytes(SimMemory mem, uint32_t address, const std::string& bytes);
    /// Reads n bytes from a memory; bytes past its end are not returned.
    std::string GetBytes(SimMemory mem, uint32_t address, uint32_t n) const;
    uint32_t MemorySize(SimMemory mem) const;
    void SetPage(int page, const std::string& bytes528); ///< one flash page (shorter: the rest kept)
    std::string Page(int page) const;                    ///< 528 bytes, empty when out of range
    void SetFlashPageCount(int pages);                   ///< new pages erased (0xFF)
    int FlashPageCount() const;
    /// Fills pages with a page header (page number, 0xA5) and records of the model's layout whose values drift slowly
    /// (a realistic input for the compressed reads). seed changes the values.
    void FillRecordPages(int firstPage, int count, uint32_t seed = 1);
    int RecordLength() const;   ///< 3m + 8
    int RecordsPerPage() const; ///< floor(525 / record length)
    int MaskBytes() const;      ///< mask bytes of one compressed record
    /// The compressed data the logger sends for "RPRC first count" (without header and check byte).
    std::string CompressedData(int firstPage, int count) const;
    /// Replaces the compressed data of the run (first, count) by these bytes; an empty text removes the replacement.
    void SetCompressedReply(int firstPage, int count, const std::string& data);
    /// The status record of kind 1 ("LS 1 3 3") or 2 ("LS 2 20"); up to 255 bytes (the length byte). The default
    /// kind 1 holds 23 bytes: 0-3 unused, record count (4-7), status word (8-9), interval index (10), LT float (11-14),
    /// clock in seconds since 2000-01-01 (15-18), four status bytes (19-22, bit 0 of byte 21: radio module accepted).
    /// The default kind 2 holds first page (2 bytes), last page (2), record count (4) and 12 zero bytes.
    void SetStatusRecord(int kind, const std::string& record);
    std::string StatusRecord(int kind) const;
    /// The reading line of a live-reading command ("M 1", "JEXC 1", "JEXH"), sent after its echo line.
    void SetReadingLine(const std::string& command, const std::string& line);
    std::string ReadingLine(const std::string& command) const; ///< empty when unset

    // --- unsolicited lines (any thread) ---
    /// Sends "*" text CR LF after delayMs (platform clock), behind whatever is being sent.
    void EmitMonitorLine(const std::string& text, int delayMs = 0);
    /// Discovery answer with a value: text, "{", the 4 bytes of value low byte first, "}".
    void EmitDiscovery(const std::string& text, uint32_t value, int delayMs = 0);
    /// Any bytes.
    void EmitRaw(const std::string& bytes, int delayMs = 0);

    // --- faults (any thread) ---
    /// Spoils the next reply, whatever command it answers.
    void InjectFault(const SimFault& fault);
    /// Spoils the replies of the next `times` commands whose line begins with prefix (case-insensitive); times < 0:
    /// every such command until ClearFaults(). Checked before the one-shot fault of InjectFault.
    void InjectFault(const std::string& prefix, const SimFault& fault, int times = 1);
    void ClearFaults();
    /// Standing fault of the line: every reply from now on sends its LF after a CR ms late (SimFault::LateLf), whatever
    /// other fault it has; 0 switches it off. ClearFaults() leaves it. A new simulator starts with the milliseconds of
    /// the environment variable MORVANE_SIM_LATE_LF_MS (1 to 5; unset, empty or another value: 0), so that a whole
    /// suite can run on such a line.
    void SetLateLineFeed(int ms);
    int LateLineFeed() const;

    // --- pacing (any thread) ---
    /// Paces every byte the simulator sends at 10 bits per byte of this rate, in real time; 0 switches it off (bytes
    /// leave as fast as the pseudo-terminal takes them).
    void SetBaudPacing(int baud);

    // --- radio module in front of the logger (any thread) ---
    void EnableRadioModule(bool on);
    bool RadioCommandMode() const;
    void SetRadioGuardTime(int ms);      ///< GT, default 1000
    void SetRadioCommandTimeout(int ms); ///< CT, default 10000
    /// An AT parameter ("DH", "ID", "KY" ...), value as text; ATxx queries answer it.
    void SetRadioParam(const std::string& name, const std::string& value);
    std::string RadioParam(const std::string& name) const; ///< empty when unset
    /// The far side of the radio link: every byte the module passes on in transparent mode goes to hook first (on the
    /// simulator thread, lock held); true takes it, false hands it on to the logger.
    void SetRemoteByteHook(std::function<bool(SimLogger&, unsigned char)> hook);

    // --- what arrived (any thread) ---
    /// Every command line received, in order: logger commands as received, a bare CR as "", the module's "+++" and AT
    /// lines as received.
    std::vector<std::string> Commands() const;
    void ClearCommands();
    /// Waits (platform clock) until a command line beginning with prefix has arrived since the last ClearCommands();
    /// true when one did.
    bool WaitForCommand(const std::string& prefix, int timeoutMs) const;
    /// Waits (platform clock) until at least n command lines have arrived since the last ClearCommands(); true when
    /// they did.
    bool WaitForCommandCount(size_t n, int timeoutMs) const;
    std::string ReceivedBytes() const; ///< every byte received, in order
    uint64_t BytesSent() const;        ///< bytes written to the master so far

    // --- extension: later subsystems add their commands ---
    /// Adds or replaces the handler of a keyword (upper case). payloadSize, when set, makes the simulator take binary
    /// bytes after the line before it calls the handler. The empty keyword takes the empty line (instead of the
    /// banner; the handler may answer the banner itself).
    void RegisterCommand(const std::string& keyword, SimHandler handler, SimPayloadSize payloadSize = nullptr);

    /// Image access for handlers (simulator thread, image lock held): the memory's bytes.
    std::vector<uint8_t>& MemoryRef(SimMemory mem);

private:
    void SetLastErrorForFixture(const std::string& text);
    /// Waits (platform clock) until done holds for the command log; false after timeoutMs.
    bool WaitForLog(int timeoutMs, const std::function<bool(const std::vector<std::string>&)>& done) const;

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace sim
