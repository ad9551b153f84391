/*
 * Plays the logger's side of a settings write: handlers registered by keyword parse the arguments,
 * then change either the simulator's memories or a shared state object that the test reads
 * afterwards. The handlers hold that object by shared pointer, so it lives as long as either side
 * needs it. Its mutex guards the fields, and the handlers parse page numbers and plain decimals
 * before they change anything. The schedule goes to both places: as received into the state, and
 * as packed bytes into the EEPROM when it is well formed.
 */
#include "tests/sim/SimUpload.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace sim {

// The mutex is not recursive. Code that already holds it must use the fields directly, as the "RL"
// handler does; calling an accessor there would deadlock.
bool SimUploadState::Logging() const
{
    std::lock_guard<std::mutex> g(lock);
    return logging;
}

void SimUploadState::SetLogging(bool on)
{
    std::lock_guard<std::mutex> g(lock);
    logging = on;
}

int SimUploadState::Cleans() const
{
    std::lock_guard<std::mutex> g(lock);
    return cleans;
}

std::string SimUploadState::RestartCommand() const
{
    std::lock_guard<std::mutex> g(lock);
    return restart;
}

// The index is the number sent in the command, not a position. After "INTW 2 1:30:0 300",
// Interval(2) returns "1:30:0 300".
std::string SimUploadState::Interval(int index) const
{
    std::lock_guard<std::mutex> g(lock);
    const auto it = intervals.find(index);
    return it == intervals.end() ? std::string() : it->second;
}

int SimUploadState::IntervalCount() const
{
    std::lock_guard<std::mutex> g(lock);
    return intervalCount;
}

std::string SimUploadState::LastPassword() const
{
    std::lock_guard<std::mutex> g(lock);
    return password;
}

int SimUploadState::JexGain() const
{
    std::lock_guard<std::mutex> g(lock);
    return jexGain;
}

int SimUploadState::JexHysteresis() const
{
    std::lock_guard<std::mutex> g(lock);
    return jexHysteresis;
}

namespace {

// The logger keeps its schedule in the EEPROM, where the settings read takes it from: the entry count at 303, then
// entries of five bytes from 304 (hours, minutes, seconds, repetitions as 16 bits little-endian).
constexpr uint32_t kEeScheduleCount = 303;
constexpr uint32_t kEeScheduleEntries = 304;
constexpr int kScheduleEntrySize = 5;
constexpr int kScheduleEntries = 25; // the single-channel logger's table; the page loggers use the first 16

// "INTW n": the entry count.
void StoreScheduleCount(SimLogger& s, const std::string& count)
{
    // atoi gives 0 for text that is not a number, so such a count is stored as an empty schedule.
    // A count outside 0 to 25 leaves the EEPROM byte as it was, though the state still records it.
    const int n = std::atoi(count.c_str());
    if (n >= 0 && n <= kScheduleEntries)
        s.SetBytes(SimMemory::Eeprom, kEeScheduleCount, std::string(1, static_cast<char>(n)));
}

// "INTW i h:m:s repetitions": entry i (from 1). Malformed entries are kept out of the EEPROM.
void StoreScheduleEntry(SimLogger& s, const std::vector<std::string>& args)
{
    const int index = std::atoi(args[0].c_str());
    int h = 0, m = 0, sec = 0;
    char tail = 0;
    // The %c catches trailing text: "1:30:0" converts three fields and passes, "1:30:0x" converts
    // four and is dropped. The index check keeps the write inside the 25-entry table.
    if (index < 1 || index > kScheduleEntries || std::sscanf(args[1].c_str(), "%d:%d:%d%c", &h, &m, &sec, &tail) != 3)
        return;
    const long repetitions = std::strtol(args[2].c_str(), nullptr, 10);
    // "INTW 2 1:30:0 300" writes 01 1E 00 2C 01 at 304 + 1 * 5 = 309. Repetitions are low byte
    // first here, unlike the count in the single-channel logger's schedule record.
    const char entry[kScheduleEntrySize] = {static_cast<char>(h), static_cast<char>(m), static_cast<char>(sec),
                                            static_cast<char>(repetitions & 0xFF),
                                            static_cast<char>((repetitions >> 8) & 0xFF)};
    s.SetBytes(SimMemory::Eeprom, kEeScheduleEntries + static_cast<uint32_t>(index - 1) * kScheduleEntrySize,
               std::string(entry, sizeof entry));
}

// A decimal argument of one command ("JEXG 3"); false when it is not a whole number.
bool ParseDecimal(const std::string& text, int* value)
{
    // strtol on an empty text stops at its terminating 0, so the end test below would accept it as
    // the number 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    *value = static_cast<int>(v);
    // "3x" stops at the x and fails. The value has been written by then, so callers must look at
    // the result first.
    return *end == '\0';
}

bool ParseHex(const std::string& text, long* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    *value = std::strtol(text.c_str(), &end, 16);
    // Negative pages are refused because CopyPage() converts the page to an unsigned size, where
    // -1 would become a huge offset.
    return *end == '\0' && *value >= 0;
}

// Copies one page between the data flash and page buffer 2.
void CopyPage(SimLogger& s, long page, bool toBuffer, SimReply& r)
{
    std::vector<uint8_t>& flash = s.MemoryRef(SimMemory::Flash);
    std::vector<uint8_t>& buffer = s.MemoryRef(SimMemory::PageBuffer2);
    const size_t at = static_cast<size_t>(page) * kPageSize;
    // Checked before the loop, so a rejected copy changes neither memory. The whole page must fit,
    // not just its first byte.
    if (at + kPageSize > flash.size() || buffer.size() < static_cast<size_t>(kPageSize)) {
        r.reject = true;
        return;
    }
    for (int i = 0; i < kPageSize; ++i) {
        if (toBuffer)
            buffer[static_cast<size_t>(i)] = flash[at + static_cast<size_t>(i)];
        else
            flash[at + static_cast<size_t>(i)] = buffer[static_cast<size_t>(i)];
    }
}

// "<keyword> n": stores the decimal n into a field of the state; anything else is rejected.
SimHandler StoreNumber(const std::shared_ptr<SimUploadState>& state, int SimUploadState::*field)
{
    return [state, field](SimLogger&, const SimCommand& c, SimReply& r) {
        int value = 0;
        if (c.args.size() != 1 || !ParseDecimal(c.args[0], &value)) {
            r.reject = true;
            return;
        }
        std::lock_guard<std::mutex> g(state->lock);
        (*state).*field = value;
    };
}

} // namespace

std::shared_ptr<SimUploadState> RegisterUploadCommands(SimLogger& logger)
{
    auto state = std::make_shared<SimUploadState>();
    // The argument order follows the direction: "CPB 1F 2" loads flash page 31 into the buffer,
    // "CBP 2 1F" stores it back. Page numbers are hexadecimal, and 2 is the only buffer accepted.
    logger.RegisterCommand("CPB", [](SimLogger& s, const SimCommand& c, SimReply& r) {
        long page = 0;
        if (c.args.size() != 2 || c.args[1] != "2" || !ParseHex(c.args[0], &page)) {
            r.reject = true;
            return;
        }
        CopyPage(s, page, true, r);
    });
    logger.RegisterCommand("CBP", [](SimLogger& s, const SimCommand& c, SimReply& r) {
        long page = 0;
        if (c.args.size() != 2 || c.args[0] != "2" || !ParseHex(c.args[1], &page)) {
            r.reject = true;
            return;
        }
        CopyPage(s, page, false, r);
    });
    logger.RegisterCommand("STPL", [state](SimLogger&, const SimCommand&, SimReply&) { state->SetLogging(false); });
    logger.RegisterCommand("RL", [state](SimLogger&, const SimCommand& c, SimReply& r) {
        if (c.args.size() != 1) {
            r.reject = true;
            return;
        }
        // One lock covers both fields, so a reader holding the lock never finds logging restarted
        // beside the previous command text.
        std::lock_guard<std::mutex> g(state->lock);
        state->logging = true;
        state->restart = c.line;
    });
    // Only counts the command. The record memory and its pointers stay untouched, unlike with the
    // single-channel handler of the same keyword.
    logger.RegisterCommand("CLEAN", [state](SimLogger&, const SimCommand&, SimReply&) {
        std::lock_guard<std::mutex> g(state->lock);
        ++state->cleans;
    });
    // The argument count selects the form: one sets the entry count, three set an entry. The lock
    // stays held during the EEPROM write, which works because the store helpers do not touch the
    // state.
    logger.RegisterCommand("INTW", [state](SimLogger& s, const SimCommand& c, SimReply& r) {
        std::lock_guard<std::mutex> g(state->lock);
        if (c.args.size() == 1) {
            state->intervalCount = std::atoi(c.args[0].c_str());
            StoreScheduleCount(s, c.args[0]);
        } else if (c.args.size() == 3) {
            state->intervals[std::atoi(c.args[0].c_str())] = c.args[1] + " " + c.args[2];
            StoreScheduleEntry(s, c.args);
        } else {
            r.reject = true;
        }
    });
    logger.RegisterCommand("PSW", [state](SimLogger&, const SimCommand& c, SimReply&) {
        std::lock_guard<std::mutex> g(state->lock);
        state->password = c.args.empty() ? std::string() : c.args[0];
    });
    logger.RegisterCommand("SN", [](SimLogger& s, const SimCommand& c, SimReply& r) {
        if (c.args.empty())
            r.echo += " " + s.SerialNumber();
        else
            s.SetSerialNumber(c.args[0]);
    });
    logger.RegisterCommand("JEXG", StoreNumber(state, &SimUploadState::jexGain));
    const SimHandler hysteresis = StoreNumber(state, &SimUploadState::jexHysteresis);
    // The bare form has to be caught first, since the StoreNumber() handler rejects a command
    // without an argument.
    logger.RegisterCommand("JEXH", [hysteresis](SimLogger& s, const SimCommand& c, SimReply& r) {
        if (c.args.empty())
            r.trailer = s.ReadingLine("JEXH") + "\r\n"; // the live reading
        else
            hysteresis(s, c, r);
    });
    const SimHandler echo = [](SimLogger&, const SimCommand&, SimReply&) {};
    for (const char* keyword : {"BI", "I", "ACLR", "RSC", "XKEY", "XVQL"})
        logger.RegisterCommand(keyword, echo);
    return state;
}

} // namespace sim
