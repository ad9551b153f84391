#pragma once
// Small 8-bit text and check-byte helpers shared by the CSerial sources (not part of the library's interface).

#include <cstring>
#include <string>
#include <string_view>

#include "platform/String.h"

namespace comm_detail {

// The line's 8-bit text of a command (platform::NarrowChar of each character).
inline std::string Narrow(const CString& text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.GetLength()));
    for (int i = 0; i < text.GetLength(); ++i)
        out.push_back(platform::NarrowChar(text.GetAt(i)));
    return out;
}

// a to z become A to Z; every other byte stays.
inline char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Substring test over the whole received length (a 0 byte in a reply does not hide what follows it).
inline bool Contains(std::string_view haystack, std::string_view needle)
{
    return haystack.find(needle) != std::string_view::npos;
}

// Reply positions count from the first character of the command's echo, wherever the echo starts in the buffer:
// the bytes before it (a late LF of the reply before, noise) are dropped and the reply moved to the buffer's start,
// the freed tail zeroed. Returns the new length (unchanged when the echo is not there).
inline int DropBeforeEcho(char* reply, int filled, std::string_view echo)
{
    const size_t at = std::string_view(reply, static_cast<size_t>(filled)).find(echo);
    if (at == std::string_view::npos || at == 0)
        return filled;
    const size_t kept = static_cast<size_t>(filled) - at;
    std::memmove(reply, reply + at, kept);
    std::memset(reply + kept, 0, at);
    return static_cast<int>(kept);
}

// True when the zero-terminated line starts with prefix (an echo line is judged by its start).
inline bool BeginsWith(const char* line, const std::string& prefix)
{
    return strncmp(line, prefix.c_str(), prefix.size()) == 0;
}

// The logger's check byte: the sum of the n bytes modulo 256.
inline unsigned char Sum8(const unsigned char* data, long n)
{
    unsigned char sum = 0;
    for (long i = 0; i < n; ++i)
        sum = static_cast<unsigned char>(sum + data[i]);
    return sum;
}

// Each received byte becomes the character of that value.
inline CString ToCString(std::string_view bytes)
{
    std::wstring w;
    w.reserve(bytes.size());
    for (char c : bytes)
        w.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return CString(w);
}

} // namespace comm_detail
