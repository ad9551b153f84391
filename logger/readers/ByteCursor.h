#pragma once
// CByteCursor: reads little-endian values out of bytes that came from a logger, checking the remaining length before
// every read, so no decoder can index past what arrived. A read that does not fit returns 0, leaves the position where
// it was and marks the cursor failed (Ok() false); later reads still check their own length. Not owning, not
// thread-safe; the bytes must outlive the cursor.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/WinTypes.h"

class CByteCursor {
public:
    CByteCursor(const BYTE* pData, size_t nLength) : m_pData(pData), m_nLength(pData ? nLength : 0) {}

    size_t Length() const { return m_nLength; }
    size_t Position() const { return m_nPos; }
    size_t Remaining() const { return m_nLength - m_nPos; }
    bool Ok() const { return m_bOk; }

    /// Moves to an offset from the start; an offset past the end fails and leaves the position.
    bool Seek(size_t offset)
    {
        if (offset > m_nLength)
            return Fail();
        m_nPos = offset;
        return true;
    }

    BYTE U8() { return Fits(1) ? m_pData[m_nPos++] : static_cast<BYTE>(Fail()); }
    signed char S8() { return static_cast<signed char>(U8()); }
    WORD U16()
    {
        if (!Fits(2))
            return static_cast<WORD>(Fail());
        const WORD v = static_cast<WORD>(m_pData[m_nPos] | (m_pData[m_nPos + 1] << 8));
        m_nPos += 2;
        return v;
    }
    DWORD U32()
    {
        if (!Fits(4))
            return static_cast<DWORD>(Fail());
        const DWORD v = static_cast<DWORD>(m_pData[m_nPos]) | (static_cast<DWORD>(m_pData[m_nPos + 1]) << 8) |
                        (static_cast<DWORD>(m_pData[m_nPos + 2]) << 16) |
                        (static_cast<DWORD>(m_pData[m_nPos + 3]) << 24);
        m_nPos += 4;
        return v;
    }
    /// An IEEE-754 single-precision value from four little-endian bytes.
    float F32()
    {
        const DWORD bits = U32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    /// Copies n bytes; nothing is copied (and the cursor fails) when fewer remain.
    bool Bytes(BYTE* pOut, size_t n)
    {
        if (!Fits(n))
            return Fail();
        std::memcpy(pOut, m_pData + m_nPos, n);
        m_nPos += n;
        return true;
    }

    // Reads at an offset from the start (Seek, then read): the form the offset tables use.
    BYTE U8At(size_t offset) { return Seek(offset) ? U8() : 0; }
    signed char S8At(size_t offset) { return Seek(offset) ? S8() : 0; }
    WORD U16At(size_t offset) { return Seek(offset) ? U16() : 0; }
    DWORD U32At(size_t offset) { return Seek(offset) ? U32() : 0; }
    float F32At(size_t offset) { return Seek(offset) ? F32() : 0.0f; }

private:
    bool Fits(size_t n) const { return n <= m_nLength - m_nPos; }
    bool Fail()
    {
        m_bOk = false;
        return false;
    }

    const BYTE* m_pData;
    size_t m_nLength;
    size_t m_nPos = 0;
    bool m_bOk = true;
};
