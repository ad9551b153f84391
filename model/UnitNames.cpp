/*
 * Turns unit family and unit indexes into display text, and pressure or distance unit pairs into a
 * scale factor. Everything rests on constant tables addressed by position, so reordering a table
 * changes the meaning of indexes already held in calibrations. SensorUnitNames serves calibration
 * records, while UnitName keeps separate spellings for several families. Pick guards the name
 * lookups against indexes outside a table.
 */
#include "model/UnitNames.h"

#include "model/DeviceTypes.h"
#include "model/SensorRecord.h"

namespace {

// N is deduced from the array, so the bound follows the table when entries are added. Index 9 in a
// nine-entry table, or -1, gives the fallback.
template <size_t N> const wchar_t* Pick(const wchar_t* const (&names)[N], int index, const wchar_t* fallback)
{
    return (index >= 0 && index < static_cast<int>(N)) ? names[index] : fallback;
}

// Input and output orders differ for pressure: MPa is 2 here but 8 in the output table. An input
// index passed to UnitConversionFactor or UnitName would therefore be taken as atm.
const wchar_t* const kPressureInput[] = {L"kPa", L"psi", L"MPa"};
const wchar_t* const kPressureOutput[] = {L"kPa",    L"psi",    L"atm",   L"bar", L"in H2O",
                                          L"ft H2O", L"mm H2O", L"m H2O", L"MPa"};
const wchar_t* const kDistance[] = {L"mm", L"cm", L"m", L"in", L"ft"};
const wchar_t* const kForce[] = {L"kips", L"kN", L"ton US", L"ton Metric", L"MN"};
const wchar_t* const kTemperature[] = {L"\u00B0C", L"\u00B0F"};
const wchar_t* const kIncline[] = {L"deg", L"rad", L"sin", L"mm/m"};

CString CustomName(const CString& label)
{
    // The comparison is exact, and an empty label is returned empty. SensorUnitNames does not go
    // through this substitution and shows the label as it is.
    return label == L"unsup" ? CString(L"Label") : label;
}

} // namespace

double CUnitNames::UnitConversionFactor(int quantity, int from, int to)
{
    // Base units (psi, inch) per unit, output order.
    static const double kPressure[] = {0.1450377,   1.0,       14.695949,
                                       14.5037738,  0.0361273, 0.4335276,
                                       0.001422334, 1.422334,  static_cast<double>(145.03773f)};
    // Inches per unit. Metres to millimetres gives 39.3700787 / 0.03937008, about 1000.
    static const double kDist[] = {0.03937008, 0.3937008, 39.3700787, 1.0, 12.0};
    const double* table;
    int size;
    if (quantity == 0) {
        table = kPressure;
        size = 9;
    } else if (quantity == 1) {
        table = kDist;
        size = 5;
    } else {
        // No supported pair can give zero, so a caller can tell an unsupported quantity by it.
        return 0.0;
    }
    // Converts through the base unit: psi to kPa is 1.0 * (1 / 0.1450377), about 6.895. Two
    // unknown indexes both take entry 0 and give a factor of about 1.
    const double fromFactor = (from >= 0 && from < size) ? table[from] : table[0];
    const double toBase = (to >= 0 && to < size) ? table[to] : table[0];
    return fromFactor * (1.0 / toBase);
}

void CUnitNames::SensorUnitNames(const CCalibrationRecord& cal, const CString& customLabel, CString& quantity,
                                 CString& inputName, CString& outputName)
{
    const int in = cal.UnitsInput;
    const int out = cal.UnitsOutput;
    switch (cal.UnitsType) {
    case UNITS_PRESSURE:
        quantity = L"Pressure";
        inputName = Pick(kPressureInput, in, L"kPa");
        outputName = Pick(kPressureOutput, out, L"kPa");
        break;
    case UNITS_DISTANCE:
        quantity = L"Distance";
        // The two fallbacks differ: an unknown input index reads as metres, an unknown output
        // index as millimetres.
        inputName = Pick(kDistance, in, L"m");
        outputName = Pick(kDistance, out, L"mm");
        break;
    case UNITS_FORCE:
        quantity = L"Force";
        inputName = Pick(kForce, in, L"kips");
        outputName = Pick(kForce, out, L"kips");
        break;
    case UNITS_STRAIN:
        quantity = L"Strain";
        // Strain has a single unit, so both indexes are ignored.
        inputName = L"uE";
        outputName = L"uE";
        break;
    case UNITS_TEMPERATURE:
        quantity = L"Temp";
        inputName = Pick(kTemperature, in, L"\u00B0C");
        outputName = Pick(kTemperature, out, L"\u00B0C");
        break;
    case UNITS_INCLINE:
        quantity = L"Incline";
        inputName = Pick(kIncline, in, L"deg");
        outputName = Pick(kIncline, out, L"deg");
        break;
    case UNITS_CUSTOM:
        quantity = L"Custom";
        inputName = customLabel;
        outputName = customLabel;
        break;
    default:
        quantity = L"Unknown";
        inputName = L"--";
        outputName = L"--";
        break;
    }
}

CString CUnitNames::UnitName(int family, int unit, const CString& customLabel)
{
    // The tabs' own spellings: "H20" with the digit zero, "MPA", force names blank-filled to 10 characters.
    static const wchar_t* const kPressure[] = {L"kPa",    L"psi",    L"atm",   L"bar", L"in H20",
                                               L"ft H20", L"mm H20", L"m H20", L"MPA"};
    static const wchar_t* const kForcePadded[] = {L"kips      ", L"kN        ", L"ton US    ", L"ton Metric",
                                                  L"kN        "};
    static const wchar_t* const kInclineTab[] = {L"deg", L"rad", L"sin()", L"mm/m"};
    switch (family) {
    case UNITS_PRESSURE:
        return CString(Pick(kPressure, unit, L""));
    case UNITS_DISTANCE:
        return CString(Pick(kDistance, unit, L""));
    case UNITS_FORCE:
        return CString(Pick(kForcePadded, unit, L""));
    case UNITS_STRAIN:
        return CString(L"uE");
    case UNITS_TEMPERATURE:
        return CString(L"\u00B0C");
    case UNITS_INCLINE:
        return CString(Pick(kInclineTab, unit, L""));
    case UNITS_CUSTOM:
        return CustomName(customLabel);
    default:
        return CString();
    }
}

CString CUnitNames::QuantityName(int family, const CString& customLabel)
{
    // The family number is itself the index, so the entries must stay in the order of the UNITS_
    // constants. Custom is handled before the lookup because it has no entry here.
    static const wchar_t* const kShort[] = {L"Press", L"Dist", L"Force", L"Strain", L"Temp", L"Incline"};
    if (family == UNITS_CUSTOM) {
        return CustomName(customLabel);
    }
    return CString(Pick(kShort, family, L""));
}
