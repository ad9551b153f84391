#pragma once
// The golden files of the download tests and the readings they were written from: the synthetic VQ3520 memory of
// 30 records from page 5 on, the files' bytes with the handheld's clock masked, and the first line two texts differ in.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/sim/SimPages.h"

namespace download_test {

constexpr int kFirstPage = 5;
constexpr int kRecords = 30;           // two full pages of 13 and 4 records in the page being filled
constexpr uint32_t kStart = 681388200; // 2021/08/04 10:30:00

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The path of golden/<name>.
inline std::string GoldenPath(const std::string& name)
{
    return std::string(MORVANE_DOWNLOAD_GOLDEN) + "/" + name;
}

/// The bytes of golden/<name>.
inline std::string Golden(const std::string& name)
{
    return ReadFile(GoldenPath(name));
}

// The "Current Time" line holds the handheld's clock: the tests compare it in its own test.
inline std::string WithoutClockLine(const std::string& bytes)
{
    const size_t at = bytes.find("Current Time,");
    if (at == std::string::npos) {
        return bytes;
    }
    const size_t end = bytes.find("\r\n", at);
    return bytes.substr(0, at) + "Current Time,<clock>" + bytes.substr(end);
}

// The first line in which two texts differ, with its number, or "" when they are equal.
inline std::string FirstDifference(const std::string& expected, const std::string& actual)
{
    size_t start = 0;
    for (int line = 1;; ++line) {
        const size_t e = expected.find('\n', start), a = actual.find('\n', start);
        const std::string le = expected.substr(start, e == std::string::npos ? e : e - start + 1);
        const std::string la = actual.substr(start, a == std::string::npos ? a : a - start + 1);
        if (le != la)
            return "line " + std::to_string(line) + ": expected [" + le + "] got [" + la + "]";
        if (e == std::string::npos)
            return "";
        start = e + 1;
    }
}

// Readings the test knows: gauges drifting around 2500 B units (one below the range), thermistor counts, current
// loop counts (one negative), a potentiometer and a strain reading.
inline std::vector<sim::SimRecord> Readings()
{
    std::vector<sim::SimRecord> records;
    for (int i = 0; i < kRecords; ++i) {
        sim::SimRecord r;
        r.seconds = kStart + static_cast<uint32_t>(i) * 900;
        const int tempCode = 1000 + 215 + i; // 21.5 degrees C and rising
        r.flags[0] = static_cast<uint8_t>((9 << 3) | ((tempCode >> 8) & 7) | (i == 0 ? 0x80 : 0)); // reset on the first
        r.flags[1] = static_cast<uint8_t>(tempCode & 0xFF);
        r.flags[2] = static_cast<uint8_t>((i % 8) << 4 | (i == 7 ? 0x80 : 0)); // fine battery code, USB once
        r.flags[3] = 0;
        r.values = {
            sim::SimCodeHundredths(2500.0 + i * 1.25),
            sim::SimCodeHundredths(i == 12 ? 99.5 : 3100.0 - i * 2.5),
            sim::SimCodeHundredths(1800.0 + i),
            sim::SimCodeThermistor(16000 - i * 40),
            sim::SimCodeThermistor(i == 20 ? 32700 : 9000 + i * 25), // the hot one is out of range
            sim::SimCodeHundredths(0.0),
            sim::SimCodeRaw16(0x8F, 15936 + i * 100),
            sim::SimCodeRaw16(0x8F, i == 5 ? -400 : 7968 + i * 50),
            sim::SimCodeHundredths(45.5 + i * 0.5),
            sim::SimCodeRaw20(0xE0, 0x01000 + i * 16),
        };
        records.push_back(r);
    }
    return records;
}

} // namespace download_test
