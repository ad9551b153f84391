#pragma once
// Names of quantity families and units, and the display factor between two units, as the sensor pages, the monitor
// pages and the writers show them. Lookups never fail: an index outside a table gives that table's fallback.

#include "platform/String.h"

class CCalibrationRecord;

class CUnitNames {
public:
    /// Factor by which a value in unit `from` is multiplied to express it in unit `to` (both in the output order),
    /// for quantity 0 (pressure) and 1 (distance); 0.0 for any other quantity. An unknown index takes the kPa (mm)
    /// factor.
    static double UnitConversionFactor(int quantity, int from, int to);

    /// Quantity, input-unit and output-unit names of a calibration's UnitsType, UnitsInput and UnitsOutput; Custom
    /// takes customLabel for both units; an unknown family gives "Unknown", "--", "--".
    static void SensorUnitNames(const CCalibrationRecord& cal, const CString& customLabel, CString& quantity,
                                CString& inputName, CString& outputName);

    /// Name of one unit (output order) as the 4-20 mA and bus sensor tabs show it; empty outside the tables. Custom
    /// gives customLabel, or "Label" when the label is "unsup".
    static CString UnitName(int family, int unit, const CString& customLabel);

    /// Short quantity name ("Press", "Dist", ...); Custom as UnitName; empty outside 0-6.
    static CString QuantityName(int family, const CString& customLabel);
};
