#pragma once
// Conversions between the logger's encodings and the handheld's types (packed BCD, the BCD clock, little-endian
// words) and between engineering units of one quantity family. Stateless: any thread may call it.

#include "platform/String.h"
#include "platform/Time.h"
#include "platform/WinTypes.h"

class CDataConverter {
public:
    CDataConverter() = default;
    virtual ~CDataConverter() = default;

    // ---- Units ------------------------------------------------------------------------------------------------

    /// value given in unit `from` (the family's input order) expressed in unit `to` (output order). Family and units
    /// are taken as signed bytes. An index outside a factor table has the factor -1.0; families without a
    /// conversion (Strain, Custom, unknown) give the value unchanged.
    static float ConvertUnits(float value, int family, int from, int to);

    /// Fills the quantity, from and to names of a family and two unit indexes; leaves all three unchanged for Custom
    /// and for a family outside 0-6.
    static void UnitNames(CString& quantity, CString& fromName, CString& toName, int family, int from, int to);

    /// Factors in base units (psi, inch, kN) per unit; -1.0 outside the table.
    static float PressureInputFactor(int unit);
    static float PressureOutputFactor(int unit);
    static float DistanceFactor(int unit);
    static float ForceFactor(int unit);

    /// Incline value between 0 degrees, 1 radians, 2 sine and 3 mm per m. A sine beyond +-1 is limited to +-1
    /// before an arc sine.
    static float ConvertIncline(float value, int from, int to);

    // ---- BCD and the logger clock -----------------------------------------------------------------------------

    /// High nibble * 10 + low nibble (0-165; nibbles above 9 are not rejected).
    static BYTE BcdToByte(BYTE bcd);
    /// Packed BCD of the low 8 bits of v, cut to 8 bits (0-99 give their BCD form).
    static BYTE ByteToBcd(int v);
    /// Decodes the 7-byte BCD clock (century, year, month, day, hour, minute, second) into a local time. The fields
    /// are repaired by ValidateSystemTime and the time is built from them even when the result is FALSE.
    static BOOL BcdClockToTime(const BYTE* clock, CTime& time);
    /// Checks and repairs a calendar record in place: year 1970-2099 (else 1970), month 1-12 (else 1), day within the
    /// month (else 1), hour, minute and second (else 0). TRUE when every field examined was valid. Day of week and
    /// milliseconds are left alone.
    static BOOL ValidateSystemTime(SYSTEMTIME* st);

    // ---- Byte order -------------------------------------------------------------------------------------------

    /// The little-endian 32-bit value of 4 bytes (an integer or a float's bit pattern). p must hold 4 bytes.
    static DWORD GetBytes4(const BYTE* p);
    /// Writes value least significant byte first into 4 bytes at dest.
    static void PutBytes4(DWORD value, BYTE* dest);
    static void PutBytes4(BYTE* dest, DWORD value) { PutBytes4(value, dest); }
    /// Writes the low 16 bits of value, least significant byte first, into 2 bytes at dest.
    static void PutBytes2(WORD value, BYTE* dest);
    static void PutBytes2(BYTE* dest, WORD value) { PutBytes2(value, dest); }
    /// The float whose bit pattern is bits, and back (a logger float travels as its 32-bit pattern).
    static float FloatFromBits(DWORD bits);
    static DWORD BitsFromFloat(float value);
};
