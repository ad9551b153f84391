#pragma once
// CReplyCursor: reads a logger's text reply by position, never past what arrived. The reply is the zero-terminated
// text the send routine left in a reply buffer; position 0 is the first character of the command's echo. Every
// read checks the remaining length first, so a short or garbled reply fails the read instead of indexing past it.

#include <cstring>

#include "platform/String.h"

class CReplyCursor {
public:
    /// text: the reply (zero-terminated within capacity bytes); the cursor starts at position 0.
    CReplyCursor(const char* text, int capacity) : m_text(text), m_length(static_cast<int>(strnlen(text, capacity))) {}

    int Length() const { return m_length; }
    int Pos() const { return m_pos; }
    void SetPos(int pos) { m_pos = pos < 0 ? 0 : (pos > m_length ? m_length : pos); }
    /// The character at index, 0 outside the reply.
    char At(int index) const { return index >= 0 && index < m_length ? m_text[index] : '\0'; }

    /// Moves to just after the first ch at an index of at most lastIndex (counted from the reply's start); false,
    /// cursor unchanged, when there is none.
    bool SkipPast(char ch, int lastIndex)
    {
        for (int i = m_pos; i < m_length && i <= lastIndex; ++i) {
            if (m_text[i] == ch) {
                m_pos = i + 1;
                return true;
            }
        }
        return false;
    }

    /// Collects the characters from the cursor up to the first character of ends, which must come after at most
    /// maxChars characters. True with the text in out, the end character in *end, and the cursor just after it;
    /// false (cursor and out unchanged) when no end character arrived in time.
    bool Field(int maxChars, const char* ends, CString& out, char* end = nullptr)
    {
        for (int k = 0; k <= maxChars && m_pos + k < m_length; ++k) {
            const char c = m_text[m_pos + k];
            if (std::strchr(ends, c) && c != '\0') {
                out = CString(m_text + m_pos, k);
                if (end) {
                    *end = c;
                }
                m_pos += k + 1;
                return true;
            }
        }
        return false;
    }

    /// Exactly n characters from the cursor; false (nothing taken) when fewer arrived.
    bool Take(int n, CString& out)
    {
        if (n < 0 || m_pos + n > m_length) {
            return false;
        }
        out = CString(m_text + m_pos, n);
        m_pos += n;
        return true;
    }

    /// The characters from first up to CR or LF, or up to lastIndex inclusive, or the end of the reply (whichever
    /// comes first); empty when first lies beyond the reply.
    CString LineFrom(int first, int lastIndex) const
    {
        int i = first;
        while (i < m_length && i <= lastIndex && m_text[i] != '\r' && m_text[i] != '\n') {
            ++i;
        }
        return i > first ? CString(m_text + first, i - first) : CString();
    }

private:
    const char* m_text;
    int m_length;
    int m_pos = 0;
};
