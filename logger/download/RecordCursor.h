#pragma once
// A bounded reading cursor over the bytes of memory pages and records that came from a logger: every read checks what
// is left before it reads, so no decoder indexes past what arrived. Multi-byte numbers are little-endian, as the
// loggers send them. Peek and Take hand out views of the next bytes, which the value decoders read in place.

#include <cstddef>
#include <cstdint>

#include "platform/WinTypes.h"

class CRecordCursor {
public:
    CRecordCursor(const BYTE* data, size_t length) : m_pData(data), m_nLength(data ? length : 0) {}

    size_t Remaining() const { return m_nLength - m_nPos; }
    size_t Position() const { return m_nPos; }
    bool Has(size_t n) const { return n <= Remaining(); }

    /// The next n bytes without moving, or nullptr when fewer than n are left.
    const BYTE* Peek(size_t n) const { return Has(n) ? m_pData + m_nPos : nullptr; }
    /// The next n bytes, moving past them, or nullptr (cursor unchanged) when fewer than n are left.
    const BYTE* Take(size_t n)
    {
        const BYTE* p = Peek(n);
        if (p) {
            m_nPos += n;
        }
        return p;
    }
    /// Moves to an absolute position; false (unchanged) beyond the end.
    bool Seek(size_t pos)
    {
        if (pos > m_nLength) {
            return false;
        }
        m_nPos = pos;
        return true;
    }
    bool Skip(size_t n) { return Take(n) != nullptr; }

    bool ReadU8(BYTE& v)
    {
        const BYTE* p = Take(1);
        if (p) {
            v = p[0];
        }
        return p != nullptr;
    }
    bool ReadLE16(WORD& v)
    {
        const BYTE* p = Take(2);
        if (p) {
            v = static_cast<WORD>(p[0] | (p[1] << 8));
        }
        return p != nullptr;
    }
    bool ReadLE32(DWORD& v)
    {
        const BYTE* p = Take(4);
        if (p) {
            v = static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
                (static_cast<DWORD>(p[3]) << 24);
        }
        return p != nullptr;
    }

private:
    const BYTE* m_pData;
    size_t m_nLength;
    size_t m_nPos = 0;
};
