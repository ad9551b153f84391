// The simulated logger's identification and status commands, answered on the echo line:
//   "ML"    -> "ML <model text>"            (SetAnswer("ML"); the model's name when unset)
//   "L"     -> "L <label>"                  (SetAnswer("L"))
//   "S"     -> "S<status line>"             (SetAnswer("S"); unset: ",<serial>,1234,3.61,OK,5000,0,1")
//   "RN"    -> "RN <record numbers>"        (SetAnswer("RN"); "1,1234,0" when unset)
//   "B"     -> "B <voltage> <life>%"        (SetAnswer("B"); "3.61 85%" when unset)
//   "B 3"   -> "B 3<battery report>"        (SetAnswer("B 3"); ",3.61,12.50,85%,3.60,3.55,3.50" when unset)
//   "LT"    -> "LT <value>,..."             (SetAnswer("LT"); "1.2345,0" when unset)
//   "RCR a" -> "RCR a XX"                   one CPU-RAM byte (RAM image), hexadecimal
//   "WT yyyy/mm/dd hh:mm:ss"                sets the clock that "RT" answers ("yy/mm/dd hh:mm:ss")
//   "WE a b1 b2 ... bn"                     writes n EEPROM bytes from a (n >= 1); the single-byte form included
// Arguments out of range or malformed are answered with "?" and change nothing.

#include <cstdio>

#include "tests/sim/SimCommands.h"
#include "tests/sim/SimLogger.h"

namespace sim {

namespace {

std::string AnswerOr(const SimLogger& s, const std::string& key, const std::string& fallback)
{
    const std::string text = s.Answer(key);
    return text.empty() ? fallback : text;
}

// "ML", "L", "RN", "LT": the command's text after one blank, from its key (or a fallback).
SimHandler TextAnswer(const std::string& key, const std::string& fallback)
{
    return [key, fallback](SimLogger& s, const SimCommand& c, SimReply& r) {
        if (!c.args.empty()) {
            r.reject = true;
            return;
        }
        r.echo += " " + AnswerOr(s, key, fallback);
    };
}

void ModelName(SimLogger& s, const SimCommand& c, SimReply& r)
{
    if (!c.args.empty()) {
        r.reject = true;
        return;
    }
    r.echo += " " + AnswerOr(s, "ML", s.Model().name);
}

void StatusLine(SimLogger& s, const SimCommand& c, SimReply& r)
{
    if (!c.args.empty()) {
        r.reject = true;
        return;
    }
    r.echo += AnswerOr(s, "S", "," + s.SerialNumber() + ",1234,3.61,OK,5000,0,1");
}

void Battery(SimLogger& s, const SimCommand& c, SimReply& r)
{
    if (c.args.empty()) {
        r.echo += " " + AnswerOr(s, "B", "3.61 85%");
    } else if (c.args.size() == 1 && c.args[0] == "3") {
        r.echo += AnswerOr(s, "B 3", ",3.61,12.50,85%,3.60,3.55,3.50");
    } else {
        r.reject = true;
    }
}

void CpuRamByte(SimLogger& s, const SimCommand& c, SimReply& r)
{
    uint32_t address = 0;
    if (c.args.size() != 1 || !ParseHexWord(c.args[0], &address) || address >= s.MemorySize(SimMemory::Ram)) {
        r.reject = true;
        return;
    }
    char b[8];
    std::snprintf(b, sizeof b, " %.2X", static_cast<unsigned char>(s.GetBytes(SimMemory::Ram, address, 1)[0]));
    r.echo += b;
}

// Reads exactly "dd<sep>dd<sep>dd" with the given widths; false for anything else.
bool ParseTriple(const std::string& text, char sep, int firstWidth, int* a, int* b, int* c)
{
    const std::string::size_type want = static_cast<std::string::size_type>(firstWidth + 6);
    if (text.size() != want || text[static_cast<size_t>(firstWidth)] != sep ||
        text[static_cast<size_t>(firstWidth + 3)] != sep) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != sep && (text[i] < '0' || text[i] > '9')) {
            return false;
        }
    }
    *a = std::stoi(text.substr(0, static_cast<size_t>(firstWidth)));
    *b = std::stoi(text.substr(static_cast<size_t>(firstWidth + 1), 2));
    *c = std::stoi(text.substr(static_cast<size_t>(firstWidth + 4), 2));
    return true;
}

void WriteClock(SimLogger& s, const SimCommand& c, SimReply& r)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (c.args.size() != 2 || !ParseTriple(c.args[0], '/', 4, &year, &month, &day) ||
        !ParseTriple(c.args[1], ':', 2, &hour, &minute, &second) || year < 2000 || year > 2099 || month < 1 ||
        month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
        r.reject = true;
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2d/%.2d/%.2d %.2d:%.2d:%.2d", year % 100, month, day, hour, minute, second);
    s.SetClockText(text);
}

void EepromWrite(SimLogger& s, const SimCommand& c, SimReply& r)
{
    uint32_t address = 0;
    if (c.args.size() < 2 || !ParseHexWord(c.args[0], &address)) {
        r.reject = true;
        return;
    }
    std::string bytes;
    for (size_t i = 1; i < c.args.size(); ++i) {
        uint32_t value = 0;
        if (!ParseHexWord(c.args[i], &value) || value > 0xFF) {
            r.reject = true;
            return;
        }
        bytes += static_cast<char>(value);
    }
    if (static_cast<uint64_t>(address) + bytes.size() > s.MemorySize(SimMemory::Eeprom)) {
        r.reject = true;
        return;
    }
    s.SetBytes(SimMemory::Eeprom, address, bytes);
}

} // namespace

void RegisterStatusCommands(SimLogger& logger)
{
    logger.RegisterCommand("ML", ModelName);
    logger.RegisterCommand("L", TextAnswer("L", ""));
    logger.RegisterCommand("S", StatusLine);
    logger.RegisterCommand("RN", TextAnswer("RN", "1,1234,0"));
    logger.RegisterCommand("B", Battery);
    logger.RegisterCommand("LT", TextAnswer("LT", "1.2345,0"));
    logger.RegisterCommand("RCR", CpuRamByte);
    logger.RegisterCommand("WT", WriteClock);
    logger.RegisterCommand("WE", EepromWrite);
}

} // namespace sim
