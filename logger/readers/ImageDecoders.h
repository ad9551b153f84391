#pragma once
// Pure decoders of the settings image and of the combined-status records: bytes and their length in, record out, no
// I/O. Every read goes through CByteCursor, so a short buffer reads zeros and never past its end.

#include <cstddef>

#include "logger/readers/ByteCursor.h"
#include "logger/readers/ReaderContext.h"
#include "model/LoggerMemberRecords.h"
#include "model/LoggerRecord.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

namespace readers {

/// Logger addresses of the shared blocks of the settings image.
constexpr int kScheduleCountAddress = 303; ///< entry count; entries of 5 bytes follow from 304
constexpr int kStartTimeAddress = 256;     ///< year - 2000, month, day, hour, minute, second
constexpr int kMonitorFormatAddress = 768; ///< one display-format byte per sensor
constexpr int kMonitorFormatCount = 40;

/// An image view: logger address a lies at pImage[a - base].
struct CImageView {
    const BYTE* pImage;
    size_t nLength;
    int nBase;
    CByteCursor Cursor() const { return CByteCursor(pImage, nLength); }
    size_t Index(int address) const { return static_cast<size_t>(address - nBase); }
    BYTE U8(int address) const;
    WORD U16(int address) const;
    DWORD U32(int address) const;
    float F32(int address) const;
    /// True when all n bytes from the address are 0xFF (erased memory).
    bool AllFF(int address, int n) const;
    /// Characters from the address, at most n, ending at the first byte for which isEnd is true.
    CString Text(int address, int n, bool (*isEnd)(BYTE)) const;
};

/// A date and time as the logger keeps it, with the readers' repairs: month 1 unless 1-12, day 1 unless 1-31, hour 0
/// unless 0-23, minute and second 0 above 59 (the day is not compared with the length of the month).
struct CLoggerDateTime {
    int year, month, day, hour, minute, second;
    void Clamp();
};

/// The multi-interval schedule at 303: IntervalNum, IntervalNumMulti, the entries of both tables (16 each) and the
/// multi-interval flag. A count above the 16 table entries is taken as 16: no entry beyond the table is written.
void DecodeSchedule(const CImageView& image, CLoggerRecord& rec, CIntervalEntry* pRead, CIntervalEntry* pEdit);
/// The logging start time at 256-261 into TimeStart (local time), month and day 1 unless 1-12 / 1-31, hour 0 above
/// 23, minute and second 0 above 59.
void DecodeStartTime(const CImageView& image, CLoggerRecord& rec);

/// Data bytes of a type-1 combined-status record; false (status untouched) when fewer than its 23 bytes arrived.
bool DecodeLoggerStatus(const BYTE* pData, size_t nLength, CCombinedStatus& status);
/// Data bytes of a type-2 record into status and the record count of rec (0 above 1000000, and its text). 1 when
/// both pages lie in 0-8192 and the count is not negative as a signed value; otherwise both pages -1 and -1; -1 also
/// when fewer than its 10 bytes arrived (then nothing is stored).
int DecodeMemoryStatus(const BYTE* pData, size_t nLength, CMemoryStatus& status, CLoggerRecord& rec);

/// RecordCount from a count word: 0 when above 1000000 or negative as a signed value; RecordCountStr its "%d".
void StoreRecordCount(DWORD count, CLoggerRecord& rec);

/// Seconds of a Modbus time code: 0-100 x 0.01, 101-200 1.0 + (c - 100) x 0.1, 201-249 c - 189, 250-255 1.0.
float DecodeTimeCode(BYTE code);

/// A decoded value as an integer field, truncated. An unsigned 32-bit word above INT_MAX keeps its bits; a value that
/// is not finite or lies outside 32 bits (the NaN of erased bytes read as a float) becomes 0, since converting it
/// would be undefined.
int FieldInt(double v);
/// A decoded value as a byte field: the low eight bits of FieldInt.
BYTE FieldByte(double v);

} // namespace readers
