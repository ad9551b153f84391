// The commands the simulated logger answers: memory and page reads with check bytes, writes, the combined status
// record, live readings and a few plain text commands. Each is one entry of the SimLogger's command table.

#include "tests/sim/SimCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tests/sim/SimLogger.h"

namespace sim {

namespace {

constexpr uint32_t kMaxBlock = 0x10000;          // longest block one read command returns
constexpr unsigned char kBufferWriteLead = 0x0A; // first byte of a "WBB" block, before the data

uint32_t Sum(const std::string& bytes)
{
    uint32_t s = 0;
    for (char c : bytes)
        s += static_cast<unsigned char>(c);
    return s & 0xFF;
}

std::string Hex2(unsigned v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%.2X", v & 0xFF);
    return b;
}

// A write's payload: n data bytes and their sum. False when its length or check byte is off.
bool CheckedPayload(const SimCommand& c, uint32_t n, std::string* data)
{
    *data = c.payload.substr(0, n);
    return c.payload.size() == static_cast<size_t>(n) + 1 && Sum(*data) == static_cast<unsigned char>(c.payload[n]);
}

// Two hexadecimal arguments first and last (space or dash form) inside a memory of `size` bytes.
bool RangeArgs(const SimCommand& c, uint32_t size, uint32_t* first, uint32_t* last)
{
    if (c.args.size() != 2 || !ParseHexWord(c.args[0], first) || !ParseHexWord(c.args[1], last))
        return false;
    return *first <= *last && *last < size && *last - *first < kMaxBlock;
}

// "REB a b", "RSB a-b", "RRAMB a b", "RCRB a b": the bytes from first to last, then their sum.
SimHandler BlockRead(SimMemory mem)
{
    return [mem](SimLogger& s, const SimCommand& c, SimReply& r) {
        uint32_t first = 0, last = 0;
        if (!RangeArgs(c, s.MemorySize(mem), &first, &last)) {
            r.reject = true;
            return;
        }
        r.data = s.GetBytes(mem, first, last - first + 1);
        r.hasCheck = true;
    };
}

// "WEB a n" (CR LF, then n bytes and their sum) and "WSB a n" (CR, then the same).
SimPayloadSize BlockWriteSize(SimMemory mem, bool lfBeforeData, SimLogger* logger)
{
    return [mem, lfBeforeData, logger](const SimCommand& c, bool* skipLf) {
        uint32_t address = 0, n = 0;
        if (c.args.size() != 2 || !ParseHexWord(c.args[0], &address) || !ParseHexWord(c.args[1], &n))
            return -1;
        if (n == 0 || n > 0x100 || static_cast<uint64_t>(address) + n > logger->MemorySize(mem))
            return -1;
        *skipLf = lfBeforeData;
        return static_cast<int>(n + 1);
    };
}

SimHandler BlockWrite(SimMemory mem)
{
    return [mem](SimLogger& s, const SimCommand& c, SimReply& r) {
        uint32_t address = 0, n = 0;
        ParseHexWord(c.args[0], &address);
        ParseHexWord(c.args[1], &n);
        std::string data;
        if (!CheckedPayload(c, n, &data)) {
            r.reject = true;
            return;
        }
        s.SetBytes(mem, address, data);
    };
}

void PageRead(SimLogger& s, const SimCommand& c, SimReply& r)
{
    uint32_t page = 0, first = 0, last = 0;
    const bool fragment = c.args.size() == 3;
    if ((c.args.size() != 1 && !fragment) || !ParseHexWord(c.args[0], &page) ||
        page >= static_cast<uint32_t>(s.FlashPageCount())) {
        r.reject = true;
        return;
    }
    const std::string bytes = s.Page(static_cast<int>(page));
    if (fragment) {
        if (!ParseHexWord(c.args[1], &first) || !ParseHexWord(c.args[2], &last) || first > last ||
            last >= static_cast<uint32_t>(kPageSize)) {
            r.reject = true;
            return;
        }
        r.data = bytes.substr(first, last - first + 1);
    } else {
        r.data = bytes;
    }
    r.hasCheck = true;
}

// Arguments "first count" of the multi-page reads, inside the flash.
bool PageRunArgs(SimLogger& s, const SimCommand& c, uint32_t* first, uint32_t* count)
{
    if (c.args.size() != 2 || !ParseHexWord(c.args[0], first) || !ParseHexWord(c.args[1], count))
        return false;
    return *count >= 1 && static_cast<uint64_t>(*first) + *count <= static_cast<uint64_t>(s.FlashPageCount()) &&
           *count <= 64;
}

void PagesRead(SimLogger& s, const SimCommand& c, SimReply& r)
{
    uint32_t first = 0, count = 0;
    if (!PageRunArgs(s, c, &first, &count)) {
        r.reject = true;
        return;
    }
    r.data = s.GetBytes(SimMemory::Flash, first * kPageSize, count * kPageSize);
    r.hasCheck = true;
}

// "RPRC first count": the length of the compressed data (two bytes, low first), the data, their sum.
void PagesReadCompressed(SimLogger& s, const SimCommand& c, SimReply& r)
{
    uint32_t first = 0, count = 0;
    if (!PageRunArgs(s, c, &first, &count)) {
        r.reject = true;
        return;
    }
    const std::string data = s.CompressedData(static_cast<int>(first), static_cast<int>(count));
    if (data.size() > 0xFFFF) {
        r.reject = true;
        return;
    }
    r.header = std::string(1, static_cast<char>(data.size() & 0xFF)) + static_cast<char>((data.size() >> 8) & 0xFF);
    r.data = data;
    r.hasCheck = true;
}

void BufferRead(SimLogger& s, const SimCommand& c, SimReply& r)
{
    if (c.args.size() != 1 || (c.args[0] != "1" && c.args[0] != "2")) {
        r.reject = true;
        return;
    }
    r.data = s.GetBytes(c.args[0] == "1" ? SimMemory::PageBuffer1 : SimMemory::PageBuffer2, 0, kPageSize);
    r.hasCheck = true;
}

// "WBB buffer first count" (buffer in decimal): CR, then count + 2 bytes: the lead byte 0x0A, the count data bytes and
// their sum.
int BufferWriteSize(const SimCommand& c, bool* skipLf)
{
    uint32_t first = 0, count = 0;
    if (c.args.size() != 3 || (c.args[0] != "1" && c.args[0] != "2") || !ParseHexWord(c.args[1], &first) ||
        !ParseHexWord(c.args[2], &count))
        return -1;
    if (count == 0 || first + count > static_cast<uint32_t>(kPageSize))
        return -1;
    *skipLf = false;
    return static_cast<int>(count + 2);
}

void BufferWrite(SimLogger& s, const SimCommand& c, SimReply& r)
{
    uint32_t first = 0, count = 0;
    ParseHexWord(c.args[1], &first);
    ParseHexWord(c.args[2], &count);
    // Only that block is taken: a block without the lead byte (the data shifted by one) or with the sum twice is
    // refused and changes nothing.
    const std::string& block = c.payload;
    if (block.size() != static_cast<size_t>(count) + 2 || static_cast<unsigned char>(block[0]) != kBufferWriteLead) {
        r.reject = true;
        return;
    }
    const std::string data = block.substr(1, count);
    if (Sum(data) != static_cast<unsigned char>(block[count + 1])) {
        r.reject = true;
        return;
    }
    s.SetBytes(c.args[0] == "1" ? SimMemory::PageBuffer1 : SimMemory::PageBuffer2, first, data);
}

// "LS 1 3 3" and "LS 2 20": the record length, the record, its sum.
void StatusRead(SimLogger& s, const SimCommand& c, SimReply& r)
{
    int kind = 0;
    if (c.args == std::vector<std::string>{"1", "3", "3"})
        kind = 1;
    if (c.args == std::vector<std::string>{"2", "20"})
        kind = 2;
    if (kind == 0) {
        r.reject = true;
        return;
    }
    const std::string record = s.StatusRecord(kind);
    r.header = std::string(1, static_cast<char>(record.size()));
    r.data = record;
    r.hasCheck = true;
}

// "RR first last": RAM as text lines of 16 bytes, "AAAA: XX XX ... " CR LF, then a closing CR LF.
void RamText(SimLogger& s, const SimCommand& c, SimReply& r)
{
    uint32_t first = 0, last = 0;
    if (!RangeArgs(c, s.MemorySize(SimMemory::Ram), &first, &last)) {
        r.reject = true;
        return;
    }
    const std::string bytes = s.GetBytes(SimMemory::Ram, first, last - first + 1);
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 16) {
        char address[16];
        std::snprintf(address, sizeof address, "%.4X: ", static_cast<unsigned>(first + i));
        text += address;
        for (size_t k = i; k < std::min(bytes.size(), i + 16); ++k)
            text += Hex2(static_cast<unsigned char>(bytes[k])) + " ";
        text += "\r\n";
    }
    r.data = text;
    r.trailer = "\r\n";
}

void EepromByteRead(SimLogger& s, const SimCommand& c, SimReply& r)
{
    uint32_t address = 0;
    if (c.args.size() != 1 || !ParseHexWord(c.args[0], &address) || address >= s.MemorySize(SimMemory::Eeprom)) {
        r.reject = true;
        return;
    }
    r.echo += " " + Hex2(static_cast<unsigned char>(s.GetBytes(SimMemory::Eeprom, address, 1)[0]));
}

// "M 1", "JEXC 1", "JEXH": the echo line, then the reading line.
void LiveReading(SimLogger& s, const SimCommand& c, SimReply& r)
{
    std::string key = c.keyword;
    for (const std::string& a : c.args)
        key += " " + a;
    if (key != "M 1" && key != "JEXC 1" && key != "JEXH") {
        r.reject = true;
        return;
    }
    r.trailer = s.ReadingLine(key) + "\r\n";
}

void Wake(SimLogger&, const SimCommand&, SimReply&) {}

} // namespace

bool ParseHexWord(const std::string& text, uint32_t* value)
{
    if (text.empty() || text.size() > 8)
        return false;
    uint32_t v = 0;
    for (char ch : text) {
        int d;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else if (ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else
            return false;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    *value = v;
    return true;
}

void RegisterBaseCommands(SimLogger& logger)
{
    logger.RegisterCommand("REB", BlockRead(SimMemory::Eeprom));
    logger.RegisterCommand("RSB", BlockRead(SimMemory::SerialEe));
    logger.RegisterCommand("RRAMB", BlockRead(SimMemory::Ram));
    logger.RegisterCommand("RCRB", BlockRead(SimMemory::ClockRam));
    logger.RegisterCommand("RR", RamText);
    logger.RegisterCommand("RE", EepromByteRead);
    logger.RegisterCommand("WEB", BlockWrite(SimMemory::Eeprom), BlockWriteSize(SimMemory::Eeprom, true, &logger));
    logger.RegisterCommand("WSB", BlockWrite(SimMemory::SerialEe), BlockWriteSize(SimMemory::SerialEe, false, &logger));
    logger.RegisterCommand("RPB", PageRead);
    logger.RegisterCommand("RPM", PagesRead);
    logger.RegisterCommand("RPRC", PagesReadCompressed);
    logger.RegisterCommand("RBB", BufferRead);
    logger.RegisterCommand("WBB", BufferWrite, BufferWriteSize);
    logger.RegisterCommand("LS", StatusRead);
    logger.RegisterCommand("M", LiveReading);
    logger.RegisterCommand("JEXC", LiveReading);
    logger.RegisterCommand("JEXH", LiveReading);
    logger.RegisterCommand("#", Wake);
    logger.RegisterCommand("F", [](SimLogger& s, const SimCommand&, SimReply& r) {
        char b[32];
        std::snprintf(b, sizeof b, " %.2f", s.Firmware());
        r.echo += b;
    });
    logger.RegisterCommand("SN",
                           [](SimLogger& s, const SimCommand&, SimReply& r) { r.echo += " " + s.SerialNumber(); });
    logger.RegisterCommand("RT", [](SimLogger& s, const SimCommand&, SimReply& r) { r.echo += " " + s.ClockText(); });
    logger.RegisterCommand("BAUD", [](SimLogger& s, const SimCommand&, SimReply& r) { r.echo += " " + s.BaudText(); });
}

void SetDefaultImage(SimLogger& logger)
{
    // Memory pointers in CPU RAM: first page 1, last page 100, status byte 0, 1234 records.
    logger.SetBytes(SimMemory::Ram, 0, std::string("\x01\x00\x64\x00\x00\xFF\xFF\xFF\xD2\x04\x00\x00", 12));
    logger.FillRecordPages(0, logger.FlashPageCount(), 1);
    logger.SetBytes(SimMemory::PageBuffer1, 0, logger.Page(101));

    // Status kind 1: record count 1234, status word 1, interval 0, LT 1.0f, clock 2026-12-16 10:00:00, radio module
    // accepted (bit 0 of byte 21).
    const uint32_t clock = 850730400u; // seconds from 2000-01-01 00:00:00 to 2026-12-16 10:00:00
    std::string k1(23, '\0');
    k1[4] = static_cast<char>(0xD2);
    k1[5] = 0x04;
    k1[8] = 0x01;
    const float lt = 1.0f;
    uint32_t ltBits;
    std::memcpy(&ltBits, &lt, 4);
    for (int i = 0; i < 4; ++i) {
        k1[static_cast<size_t>(11 + i)] = static_cast<char>((ltBits >> (8 * i)) & 0xFF);
        k1[static_cast<size_t>(15 + i)] = static_cast<char>((clock >> (8 * i)) & 0xFF);
    }
    k1[21] = 0x01;
    logger.SetStatusRecord(1, k1);
    std::string k2(20, '\0');
    k2[0] = 0x01;
    k2[2] = 0x64;
    k2[4] = static_cast<char>(0xD2);
    k2[5] = 0x04;
    logger.SetStatusRecord(2, k2);

    logger.SetReadingLine("M 1", "2345.6B 21.5");
    logger.SetReadingLine("JEXC 1", "JEX,1,0,0,0");
    logger.SetReadingLine("JEXH", "JEX,H,0,0,0");

    logger.SetRadioParam("ID", "3332");
    logger.SetRadioParam("CH", "C");
    logger.SetRadioParam("DH", "0");
    logger.SetRadioParam("DL", "0");
    logger.SetRadioParam("MY", "0");
    logger.SetRadioParam("SH", "13A200");
    logger.SetRadioParam("SL", "40A1B2C3");
    logger.SetRadioParam("VR", "10EF");
    logger.SetRadioParam("HV", "1947");
    logger.SetRadioParam("BD", "7");
    logger.SetRadioParam("GT", "3E8");
    logger.SetRadioParam("CT", "64");
}

} // namespace sim
