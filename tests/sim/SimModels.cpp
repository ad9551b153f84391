// The simulated models (banners and image sizes) and the record compression of the compressed page reads.

#include <algorithm>
#include <cctype>

#include "tests/sim/SimLogger.h"

namespace sim {

namespace {

constexpr int kEeprom = 0x1000;
constexpr int kSerialEe = 0x20000;
constexpr int kRam = 0x1000;
constexpr int kFlashPages = 8193; // pages 0 to 8192, the largest memory a logger has

// In the order of the identification table: the handheld takes the first banner text that occurs, so a banner that
// contains another ("LOGGER VQ3520B" holds "LOGGER VQ3520") stands before it. Each banner holds its own text and no
// text of a row above it.
const std::vector<SimModelInfo> kModels = {
    // name, type, banner, firmware, n, m, EEPROM, serial EEPROM, RAM, pages
    {"VQ3170", 8, "VQ3170 SINGLE CHANNEL VW", 2.10, 1, 1, kEeprom, kSerialEe, kRam, kFlashPages},
    {"VQ3520B", 15, "MORVANE LOGGER VQ3520B", 3.30, 10, 10, kEeprom, kSerialEe, kRam, kFlashPages},
    {"VQ3520", 6, "MORVANE LOGGER VQ3520", 3.12, 10, 10, kEeprom, kSerialEe, kRam, kFlashPages},
    {"VQL480B", 19, "TILT LOGGER VQL480B", 3.20, 2, 2, kEeprom, kSerialEe, kRam, kFlashPages},
    {"TILT", 11, "MORVANE TILT LOGGER", 3.05, 2, 2, kEeprom, kSerialEe, kRam, kFlashPages},
    {"VQ3460", 7, "MORVANE LOGGER VQ3460", 3.26, 40, 40, kEeprom, kSerialEe, kRam, kFlashPages},
    {"ZELKAMON", 13, "ZELKAMON LOGGER", 3.10, 8, 8, kEeprom, kSerialEe, kRam, kFlashPages},
    {"ZELKGRAPH", 13, "ZELK GRAPHING LOGGER", 3.10, 8, 8, kEeprom, kSerialEe, kRam, kFlashPages},
    {"ZELKCLOSURE", 16, "ZELK CLOSURE STATION", 3.10, 8, 8, kEeprom, kSerialEe, kRam, kFlashPages},
    {"VQ3170B", 12, "MORVANE LOGGER VQ3170B", 3.15, 1, 1, kEeprom, kSerialEe, kRam, kFlashPages},
    {"KAVEX", 17, "QOR RTU KAVEX", 3.40, 10, 10, kEeprom, kSerialEe, kRam, kFlashPages},
    {"VQ5280", 18, "MORVANE LOGGER VQ5280", 3.18, 10, 10, kEeprom, kSerialEe, kRam, kFlashPages},
    {"VQ3690", 23, "MORVANE LOGGER VQ3690", 3.50, 170, 170, kEeprom, kSerialEe, kRam, kFlashPages},
    {"VQ3810", 24, "MORVANE VQ3810", 3.45, 20, 20, kEeprom, kSerialEe, kRam, kFlashPages},
    {"VQ3740", 26, "MORVANE VQ3740 STRAIN", 3.35, 18, 18, kEeprom, kSerialEe, kRam, kFlashPages},
    {"JEX5930", 27, "JEX5930 ACOUSTIC ARRAY", 3.60, 32, 32, kEeprom, kSerialEe, kRam, kFlashPages},
};

} // namespace

const std::vector<SimModelInfo>& SimModels()
{
    return kModels;
}

const SimModelInfo* FindSimModel(const std::string& name)
{
    for (const SimModelInfo& m : kModels) {
        const std::string key = m.name;
        if (key.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < key.size() && same; ++i)
            same =
                std::toupper(static_cast<unsigned char>(key[i])) == std::toupper(static_cast<unsigned char>(name[i]));
        if (same)
            return &m;
    }
    return nullptr;
}

int SimRecordMaskBytes(int m, int n)
{
    if (n <= 2)
        return 2;
    if (n <= 10)
        return 5;
    if (n == 18)
        return 8;
    if (n <= 20)
        return 9;
    if (n <= 40)
        return 16;
    return (3 * m + 7) / 8 + 1;
}

// Per record: the change mask (bit j = record byte j, bit 0 of the first mask byte first), then the bytes whose bit
// is set, in increasing j. The first record carries every byte; later ones only what differs from the record before.
std::string SimCompressRecords(const std::string& records, int recordLength, int maskBytes)
{
    std::string out;
    if (recordLength <= 0 || maskBytes <= 0)
        return out;
    const int carried = std::min(recordLength, maskBytes * 8);
    const size_t count = records.size() / static_cast<size_t>(recordLength);
    for (size_t r = 0; r < count; ++r) {
        const char* rec = records.data() + r * recordLength;
        const char* prev = r > 0 ? rec - recordLength : nullptr;
        std::string mask(static_cast<size_t>(maskBytes), '\0');
        std::string changed;
        for (int j = 0; j < carried; ++j) {
            if (prev == nullptr || rec[j] != prev[j]) {
                mask[j / 8] = static_cast<char>(static_cast<unsigned char>(mask[j / 8]) | (1u << (j % 8)));
                changed += rec[j];
            }
        }
        out += mask;
        out += changed;
    }
    return out;
}

} // namespace sim
