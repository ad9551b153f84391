/*
 * Sends message boxes to one replaceable handler shared by all threads. Without a handler, the
 * text is written out as UTF-8 and the result is worked out from the type bits alone.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace platform {
namespace {

std::mutex g_lock;
MessageBoxHandler g_handler;

// Null gives an empty string. Each wchar_t is encoded on its own: 0xE9 becomes C3 A9.
std::string Utf8(const wchar_t* s)
{
    std::string out;
    for (; s && *s; ++s) {
        unsigned c = static_cast<unsigned>(*s);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | ((c >> 12) & 0x0F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::swap(g_handler, handler);
    return handler;
}

int DefaultMessageBoxResult(UINT type)
{
    // Indexed by box type. Where a box has fewer buttons than asked for, its last one stands in:
    // MB_YESNO with MB_DEFBUTTON3 reads third[4], IDNO.
    static const int first[] = {IDOK, IDOK, IDABORT, IDYES, IDYES, IDRETRY};
    static const int second[] = {IDOK, IDCANCEL, IDRETRY, IDNO, IDNO, IDCANCEL};
    static const int third[] = {IDOK, IDCANCEL, IDIGNORE, IDCANCEL, IDNO, IDCANCEL};
    UINT kind = type & MB_TYPEMASK;
    // Types 6 to 15 count as MB_OK, which keeps the index inside the six entries.
    if (kind > 5)
        kind = 0;
    switch (type & MB_DEFMASK) {
    case MB_DEFBUTTON2:
        return second[kind];
    case MB_DEFBUTTON3:
        return third[kind];
    default:
        return first[kind];
    }
}

int ShowMessageBox(const wchar_t* text, const wchar_t* caption, UINT type)
{
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The copy is called after the lock is released; std::mutex is not recursive, so a handler
        // calling SetMessageBoxHandler or showing another box would otherwise deadlock.
        handler = g_handler;
    }
    if (handler)
        return handler(text, caption, type);
    std::fprintf(stderr, "[%s] %s\n", Utf8(caption).c_str(), Utf8(text).c_str());
    return DefaultMessageBoxResult(type);
}

} // namespace platform

int AfxMessageBox(const wchar_t* lpszText, UINT nType, UINT)
{
    return platform::ShowMessageBox(lpszText, L"Mobile Morvane Logger", nType);
}
