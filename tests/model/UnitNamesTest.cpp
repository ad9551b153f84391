/*
 * Pins down how a unit family and a unit index turn into conversion factors and display texts. Two
 * sets of names are covered, one for a sensor's calibration record and one with the tab spellings,
 * and they can differ for the same index. Several rows use indexes or families outside the known
 * ones, where the result is a default unit, a placeholder, an empty text or 0.
 */
#include <gtest/gtest.h>

#include "model/SensorRecord.h"
#include "model/UnitNames.h"

TEST(UnitNames, UnitConversionFactor_Table)
{
    EXPECT_DOUBLE_EQ(CUnitNames::UnitConversionFactor(0, 1, 2), 0.06804596287044817);
    EXPECT_DOUBLE_EQ(CUnitNames::UnitConversionFactor(0, 1, 1), 1.0);
    // Index 8, MPa, is scaled by a float constant, and 145.03773f / 0.1450377 is about 1000.
    // Written as a double, 145.03773 would differ by more than the 4 ULPs that EXPECT_DOUBLE_EQ
    // allows.
    EXPECT_DOUBLE_EQ(CUnitNames::UnitConversionFactor(0, 8, 0), static_cast<double>(145.03773f) / 0.1450377);
    EXPECT_DOUBLE_EQ(CUnitNames::UnitConversionFactor(0, 9, 1), 0.1450377); // unknown index: kPa
    EXPECT_DOUBLE_EQ(CUnitNames::UnitConversionFactor(1, 2, 0), 39.3700787 / 0.03937008);
    EXPECT_DOUBLE_EQ(CUnitNames::UnitConversionFactor(1, -1, 3), 0.03937008); // unknown index: mm
    EXPECT_DOUBLE_EQ(CUnitNames::UnitConversionFactor(2, 0, 1), 0.0);
}

TEST(UnitNames, SensorUnitNames_Table)
{
    struct Case {
        int family, in, out;
        const wchar_t *quantity, *inName, *outName;
    };
    // The fallback can depend on the side: distance index 9 gives m as input but mm as output.
    const Case cases[] = {
        {0, 2, 8, L"Pressure", L"MPa", L"MPa"},     {0, 3, 9, L"Pressure", L"kPa", L"kPa"},
        {0, 1, 4, L"Pressure", L"psi", L"in H2O"},  {1, 9, 9, L"Distance", L"m", L"mm"},
        {1, 4, 2, L"Distance", L"ft", L"m"},        {2, 4, 4, L"Force", L"MN", L"MN"},
        {2, 5, -1, L"Force", L"kips", L"kips"},     {3, 0, 0, L"Strain", L"uE", L"uE"},
        {4, 1, 0, L"Temp", L"\u00B0F", L"\u00B0C"}, {4, 7, 7, L"Temp", L"\u00B0C", L"\u00B0C"},
        {5, 2, 3, L"Incline", L"sin", L"mm/m"},     {5, 4, 4, L"Incline", L"deg", L"deg"},
        {7, 0, 0, L"Unknown", L"--", L"--"},        {-1, 0, 0, L"Unknown", L"--", L"--"},
    };
    for (const Case& c : cases) {
        CCalibrationRecord cal;
        cal.UnitsType = c.family;
        cal.UnitsInput = c.in;
        cal.UnitsOutput = c.out;
        CString q, in, out;
        CUnitNames::SensorUnitNames(cal, L"lbl", q, in, out);
        EXPECT_EQ(q, c.quantity) << c.family << "," << c.in << "," << c.out;
        EXPECT_EQ(in, c.inName) << c.family << "," << c.in;
        EXPECT_EQ(out, c.outName) << c.family << "," << c.out;
    }
}

TEST(UnitNames, UnitName_TabSpellings)
{
    EXPECT_EQ(CUnitNames::UnitName(0, 4, L""), L"in H20");
    EXPECT_EQ(CUnitNames::UnitName(0, 8, L""), L"MPA");
    EXPECT_EQ(CUnitNames::UnitName(0, 9, L""), L"");
    // The padding to ten characters is part of the returned text.
    EXPECT_EQ(CUnitNames::UnitName(2, 4, L""), L"kN        ");
    EXPECT_EQ(CUnitNames::UnitName(2, 3, L""), L"ton Metric");
    EXPECT_EQ(CUnitNames::UnitName(2, 5, L""), L"");
    EXPECT_EQ(CUnitNames::UnitName(4, 9, L""), L"\u00B0C");
    EXPECT_EQ(CUnitNames::UnitName(5, 2, L""), L"sin()");
    // Family 6 has the fixed unit name Label; the text passed in comes back from QuantityName
    // instead.
    EXPECT_EQ(CUnitNames::UnitName(6, 0, L"unsup"), L"Label");
    EXPECT_EQ(CUnitNames::UnitName(7, 0, L""), L"");
    EXPECT_EQ(CUnitNames::QuantityName(0, L""), L"Press");
    EXPECT_EQ(CUnitNames::QuantityName(1, L""), L"Dist");
    EXPECT_EQ(CUnitNames::QuantityName(6, L"kg"), L"kg");
    EXPECT_EQ(CUnitNames::QuantityName(8, L""), L"");
}
