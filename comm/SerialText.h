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
