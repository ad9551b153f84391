#pragma once
// Decimals of a displayed live reading: fixed per engineering unit, or following the value's magnitude.
// Stateless: every operation is a pure function of its arguments.

#include "platform/WinTypes.h"

class CDisplayPrecision {
public:
    CDisplayPrecision() = default;
    virtual ~CDisplayPrecision() = default;

    /// Decimals of the fixed mode for a UnitFamily and an output-unit index (both compared as unsigned, so a negative
    /// argument takes the "any other" entry, 1).
    signed char DecimalsByUnit(DWORD family, DWORD unit) const;
    /// Decimals that give value six significant digits (5 for 1 <= |v| < 10, one fewer per decade above, one more per
    /// decade below; 5 for 0), never below 0. NaN gives 5 and an infinite value 0; a value too small for the count to
    /// stay within a signed byte gives 127.
    signed char DecimalsForValue(double value) const;
    /// base adjusted by the value's decade (base - 3 from 100 up ... base + 3 below 0.001, negatives and 0 included),
    /// truncated to a signed byte.
    signed char DecimalsByMagnitude(float value, signed char base) const;
};
