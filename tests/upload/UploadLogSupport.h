#pragma once
// Reading the command log of a settings write: the EEPROM writes by address, the bytes a value takes in EEPROM, the
// lines of one radio step, and the progress posts.

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/upload/UploadTestSupport.h"

namespace uploadtest {

/// Rejects every command that begins with prefix ("<echo> ?"), the handlers kept.
inline void RejectAll(sim::SimLogger& logger, const std::string& prefix)
{
    logger.InjectFault(prefix, sim::SimFault::Reject(), -1);
}

/// The address of a "WE <address> <bytes>" line; -1 for any other line.
inline int WriteAddress(const std::string& line)
{
    if (line.rfind("WE ", 0) != 0)
        return -1;
    char* end = nullptr;
    const long a = std::strtol(line.c_str() + 3, &end, 16);
    return end && *end == ' ' ? static_cast<int>(a) : -1;
}

/// The addresses among `watched` that were written, in the order of the writes.
inline std::vector<int> WrittenAmong(const std::vector<std::string>& lines, const std::set<int>& watched)
{
    std::vector<int> out;
    for (const std::string& l : lines) {
        const int a = WriteAddress(l);
        if (watched.count(a))
            out.push_back(a);
    }
    return out;
}

inline std::string FloatBytes(float f)
{
    std::string b(4, '\0');
    std::memcpy(&b[0], &f, 4);
    return b;
}

inline std::string LittleEndian(unsigned value, int bytes)
{
    std::string b;
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return b;
}

/// The lines a radio step sent between its own wake-up ("# 20") and its "# 0".
inline std::vector<std::string> RadioStepLines(const std::vector<std::string>& lines)
{
    size_t first = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "# 20")
            first = i + 1;
    std::vector<std::string> out;
    for (size_t i = first; i < lines.size() && lines[i] != "# 0"; ++i)
        out.push_back(lines[i]);
    return out;
}

/// The details of the progress posts (32), in order.
inline std::vector<int> ProgressPosts(const CRecordingWnd& wnd)
{
    std::vector<int> out;
    for (const auto& p : wnd.m_status)
        if (p.first == 32)
            out.push_back(static_cast<int>(p.second));
    return out;
}

} // namespace uploadtest
