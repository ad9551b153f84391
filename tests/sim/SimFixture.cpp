// Fixture files of the simulated logger: a small text format that sets identity and memory bytes (fixtures/README.md).

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/sim/SimCommands.h"
#include "tests/sim/SimDemo.h"
#include "tests/sim/SimLogger.h"

namespace sim {

namespace {

// Carriage returns are stripped as well as blanks, so a fixture saved with CR LF line ends loads
// like one with plain LF.
std::string TrimText(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

// Items after the colon: hexadecimal bytes ("01 FF") and quoted texts ("ABC"), in any mix.
bool ParseItems(const std::string& text, std::string* bytes)
{
    // Items are appended as they are read, so after a failure bytes may hold the first few and the
    // callers drop it. For example 01 "AB" FF gives the four bytes 01 41 42 FF.
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '"') {
            // There is no escape character: the next quote ends the text, so a quote itself has to
            // be written as the hexadecimal byte 22.
            const size_t end = text.find('"', i + 1);
            if (end == std::string::npos)
                return false;
            *bytes += text.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            size_t j = i;
            while (j < text.size() && text[j] != ' ' && text[j] != '\t')
                ++j;
            uint32_t v = 0;
            // A token runs to the next blank and must be exactly two digits, so "1" and "0102" are
            // both refused instead of being guessed at.
            if (j - i != 2 || !ParseHexWord(text.substr(i, j - i), &v))
                return false;
            *bytes += static_cast<char>(v);
            i = j;
        }
    }
    return true;
}

} // namespace

// Lines take effect one by one as they are read, so a later line overrides an earlier one, and a
// failure leaves the lines before it applied. Lines that set pages belong after "model", which
// refills the record pages.
bool SimLogger::LoadFixture(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        SetLastErrorForFixture(path + ": cannot be opened");
        return false;
    }
    std::string raw;
    int lineNo = 0;
    // Returning false from here lets a parse error be recorded and the load ended in one
    // statement. The line number is captured by reference, so the message names the line being
    // read.
    auto fail = [&](const std::string& why) {
        SetLastErrorForFixture(path + ":" + std::to_string(lineNo) + ": " + why);
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = TrimText(raw);
        if (line.empty() || line[0] == '#')
            continue;
        // The key ends at the first space, not at a tab. Without a space the whole line is the key
        // and rest stays empty.
        const size_t sp = line.find(' ');
        const std::string key = line.substr(0, sp);
        const std::string rest = sp == std::string::npos ? std::string() : TrimText(line.substr(sp + 1));
        std::istringstream words(rest);

        static const std::pair<const char*, SimMemory> kMemories[] = {
            {"eeprom", SimMemory::Eeprom},     {"serialee", SimMemory::SerialEe},   {"ram", SimMemory::Ram},
            {"clockram", SimMemory::ClockRam}, {"buffer1", SimMemory::PageBuffer1}, {"buffer2", SimMemory::PageBuffer2},
        };
        bool isMemory = false;
        for (const auto& [name, mem] : kMemories) {
            if (key != name)
                continue;
            isMemory = true;
            const size_t colon = rest.find(':');
            uint32_t address = 0;
            std::string bytes;
            // The colon is tested first: with none, colon + 1 would wrap to 0 and the address
            // itself would be parsed as data.
            if (colon == std::string::npos || !ParseHexWord(TrimText(rest.substr(0, colon)), &address) ||
                !ParseItems(rest.substr(colon + 1), &bytes))
                return fail("expected '" + key + " ADDRESS: bytes'");
            SetBytes(mem, address, bytes);
        }
        // A memory line is finished here; going on would reach the key chain below and fail as an
        // unknown key.
        if (isMemory)
            continue;

        if (key == "model") {
            if (!SetModel(rest))
                return fail("unknown model " + rest);
        } else if (key == "banner") {
            SetBanner(rest);
        } else if (key == "bootloader") {
            SetBootloader(rest == "1");
        } else if (key == "firmware") {
            char* end = nullptr;
            const double v = std::strtod(rest.c_str(), &end);
            // Only text that does not start with a number is refused; characters after the number
            // are ignored.
            if (end == rest.c_str())
                return fail("bad firmware version");
            SetFirmware(v);
        } else if (key == "serial") {
            SetSerialNumber(rest);
        } else if (key == "clock") {
            SetClockText(rest);
        } else if (key == "baud") {
            SetBaudText(rest);
        } else if (key == "layout") {
            int n = -1, m = -1;
            if (!(words >> n >> m) || n < 0 || m < 0)
                return fail("expected 'layout n m'");
            SetRecordLayout(n, m);
        } else if (key == "pages") {
            int n = -1;
            if (!(words >> n) || n < 0)
                return fail("expected 'pages count'");
            SetFlashPageCount(n);
        } else if (key == "fill") {
            int first = -1, count = -1;
            unsigned seed = 1;
            if (!(words >> first >> count) || first < 0 || count < 0)
                return fail("expected 'fill first count [seed]'");
            // The seed is optional: at the end of the line this extraction leaves it untouched, so
            // "fill 0 10" uses seed 1.
            words >> seed;
            FillRecordPages(first, count, seed);
        } else if (key == "page") {
            const size_t colon = rest.find(':');
            std::istringstream head(colon == std::string::npos ? std::string() : rest.substr(0, colon));
            std::string pageText, offsetText;
            uint32_t page = 0, offset = 0;
            std::string bytes;
            if (colon == std::string::npos || !(head >> pageText >> offsetText) || !ParseHexWord(pageText, &page) ||
                !ParseHexWord(offsetText, &offset) || offset >= static_cast<uint32_t>(kPageSize) ||
                !ParseItems(rest.substr(colon + 1), &bytes))
                return fail("expected 'page PAGE OFFSET: bytes'");
            // The data are clipped at the page end, so a long line cannot spill into the next
            // page: at an offset two below kPageSize, two bytes are kept.
            SetBytes(SimMemory::Flash, page * kPageSize + offset, bytes.substr(0, kPageSize - offset));
        } else if (key == "status1:" || key == "status2:") {
            // The split at the first space leaves the colon on the key, which is why these two
            // keys are compared with it.
            std::string bytes;
            if (!ParseItems(rest, &bytes))
                return fail("bad status bytes");
            SetStatusRecord(key == "status1:" ? 1 : 2, bytes);
        } else if (key == "reading") {
            const size_t eq = rest.find('=');
            if (eq == std::string::npos)
                return fail("expected 'reading COMMAND = line'");
            // The first "=" separates the parts, so the reading line may contain further ones.
            SetReadingLine(TrimText(rest.substr(0, eq)), TrimText(rest.substr(eq + 1)));
        } else if (key == "radio") {
            std::string name, value;
            if (!(words >> name >> value))
                return fail("expected 'radio NAME value'");
            SetRadioParam(name, value);
        } else if (key == "demo") {
            if (rest.empty())
                return fail("expected 'demo SERIAL'");
            ApplyDemoLogger(*this, rest);
        } else {
            // An unknown key ends the load, so a misspelt line is reported instead of being
            // skipped.
            return fail("unknown key " + key);
        }
    }
    return true;
}

} // namespace sim
