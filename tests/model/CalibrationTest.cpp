/*
 * Checks how CCalibration turns a raw reading into engineering units, against results worked out
 * by hand. Each test fills a CCalibrationRecord whose switches choose the steps: gauge factor or
 * polynomial, then temperature correction, then unit conversion with its offset. The functions
 * differ in the sign of the linear form and in what they do when a switch is off, so similar
 * inputs give different results. The last test passes a whole CLoggerRecord and also checks the
 * unit label written back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/Calibration.h"
#include "model/LoggerRecord.h"
#include "model/SensorRecord.h"

namespace {

// Leaves the temperature and unit switches at their defaults; tests that need units turn them on
// afterwards.
CCalibrationRecord Linear(float gauge, float zero)
{
    CCalibrationRecord c;
    c.EnableEng = 1;
    c.PolyConversion = 0;
    c.LinearCal = gauge;
    c.LinearZero = zero;
    return c;
}

} // namespace

TEST(Calibration, StandardLinear_FallingValueForRisingReading)
{
    const CCalibrationRecord c = Linear(0.5f, 8000.0f);
    // The reading is subtracted from the zero: 0.5 * (8000 - 7000) = 500.
    EXPECT_DOUBLE_EQ(CCalibration::CalibrateVW(c, 7000.0, 25.0, 1.0f), 500.0);
    EXPECT_DOUBLE_EQ(CCalibration::CalibrateVW(c, 9000.0, 25.0, 1.0f), -500.0);
}

TEST(Calibration, StandardPolynomialWithTemperature)
{
    CCalibrationRecord c;
    c.EnableEng = 1;
    c.PolyConversion = 1;
    c.PolyA = 2.0f;
    c.PolyB = 3.0f;
    c.PolyC = 4.0f;
    c.EnableTemp = 1;
    c.TempCal = 0.5f;
    c.TempInitial = 20.0f;
    EXPECT_DOUBLE_EQ(CCalibration::CalibrateVW(c, 10.0, 30.0, 1.0f), 2.0 * 100 + 30 + 4 + 0.5 * 10);
    EXPECT_DOUBLE_EQ(CCalibration::CalibrateVW(c, 10.0, 20.0, 1.0f), 234.0); // at TempInitial: no change
}

TEST(Calibration, Standard_EngOffStillCorrectsTemperatureAndUnits)
{
    CCalibrationRecord c;
    c.EnableTemp = 1;
    c.TempCal = 2.0f;
    c.TempInitial = 20.0f;
    c.EnableUnits = 1;
    c.UnitsType = 1; // distance, m to mm
    c.UnitsInput = 2;
    c.UnitsOutput = 0;
    c.UnitsOffset = 1.0f;
    // The temperature adds 2 * (21 - 20), giving 3 m or 3000 mm. The offset is in output units and
    // comes last, hence 3001 and not 4000.
    EXPECT_NEAR(CCalibration::CalibrateVW(c, 1.0, 21.0, 1.0f), 3.0 * 1000.0 + 1.0, 1e-2);
}

TEST(Calibration, LinearForms_EngOffReturnsTheReadingEvenWithUnits)
{
    CCalibrationRecord c;
    c.EnableUnits = 1;
    c.UnitsOffset = 5.0f;
    c.UnitsType = 0;
    c.UnitsInput = 2;
    EXPECT_DOUBLE_EQ(CCalibration::CalibrateLinear(c, 12.5, 1.0f), 12.5);
    EXPECT_DOUBLE_EQ(CCalibration::CalibrateLinearTemp(c, 12.5, 40.0, 1.0f), 12.5);
}

TEST(Calibration, UnitsOffset_OnlyWithUnitsOn)
{
    CCalibrationRecord c = Linear(2.0f, 1.0f);
    c.UnitsOffset = 10.0f;
    // Here the zero is added, unlike in CalibrateVW: 2 * 3 + 1 = 7.
    EXPECT_DOUBLE_EQ(CCalibration::CalibrateLinear(c, 3.0, 1.0f), 7.0);
    c.EnableUnits = 1;
    c.UnitsType = 3; // strain: no conversion, the offset only
    EXPECT_DOUBLE_EQ(CCalibration::CalibrateLinear(c, 3.0, 1.0f), 17.0);
    EXPECT_DOUBLE_EQ(CCalibration::CalibrateLinearTemp(c, 3.0, 99.0, 1.0f), 17.0);
}

TEST(Calibration, Frequency_Table)
{
    CCalibrationRecord c;
    c.EnableUnits = 1;
    c.UnitsType = 3;
    c.UnitsOffset = 1.0f;
    // A negative reading gives the marker 99999 as it is, without the unit offset of 1.
    EXPECT_DOUBLE_EQ(CCalibration::CalibrateVWFrequency(c, -1.0, 25.0, 1.0f), 99999.0);
    EXPECT_DOUBLE_EQ(CCalibration::CalibrateVWFrequency(c, 0.0, 25.0, 1.0f), 1.0);
    c.EnableUnits = 0;
    EXPECT_DOUBLE_EQ(CCalibration::CalibrateVWFrequency(c, 2500.0, 25.0, 1.0f), std::sqrt(2500000.0));

    c.EnableEng = 1;
    c.PolyConversion = 0;
    c.PolyD = 1e-3f;
    c.LinearZero = 2.0f;
    c.LinearCal = 3.0f;
    const double f = std::sqrt(4000.0 * 1000.0);
    // In this branch LinearZero multiplies f and LinearCal is the constant. The float 1e-3f is
    // widened as it stands, because its rounding error times f * f, 4000000, would exceed the
    // tolerance.
    EXPECT_NEAR(CCalibration::CalibrateVWFrequency(c, 4000.0, 25.0, 1.0f),
                static_cast<double>(1e-3f) * f * f + 2.0 * f + 3.0, 1e-9);
    c.PolyConversion = 1;
    c.PolyA = 0.25f;
    c.PolyB = 0.5f;
    c.PolyC = 0.125f;
    const double t = 10.0;
    // With the polynomial on, PolyD becomes the constant and LinearCal multiplies the temperature.
    EXPECT_NEAR(CCalibration::CalibrateVWFrequency(c, 4000.0, t, 1.0f),
                static_cast<double>(1e-3f) + 2.0 * f + 3.0 * t + 0.125 * f * f + 0.5 * f * t + 0.25 * t * t, 1e-6);
}

TEST(Calibration, ZeroBased_InclineMmPerMSkipsGaugeFactorAndConvertsFromSine)
{
    CCalibrationRecord c = Linear(10.0f, 0.2f);
    c.EnableUnits = 1;
    c.UnitsType = 5;
    c.UnitsInput = 0; // ignored: a zero-based reading is a sine
    c.UnitsOutput = 3;
    c.UnitsOffset = 2.0f;
    // Gauge factor and zero are left out: 0.25 * 1000 + 2 = 252.
    EXPECT_NEAR(CCalibration::CalibrateZeroBased(c, 0.25, 1.0f), 252.0, 1e-4);
    c.UnitsOutput = 0;
    // Here they do apply: 10 * (0.2 - 0.15) = 0.5, the sine of 30 degrees.
    EXPECT_NEAR(CCalibration::CalibrateZeroBased(c, 0.15, 1.0f), 30.0 + 2.0, 1e-4);
}

TEST(Calibration, ZeroBased_PressureConvertsFromMPa)
{
    CCalibrationRecord c;
    c.EnableUnits = 1;
    c.UnitsType = 0;
    c.UnitsInput = 0;
    c.UnitsOutput = 0;
    // Input and output codes are equal, so honouring the input code would leave 1.
    EXPECT_NEAR(CCalibration::CalibrateZeroBased(c, 1.0, 1.0f), 1000.0, 1e-2);
}

TEST(Calibration, Custom_FactorAndOffsetInDouble)
{
    CCalibrationRecord c = Linear(1.0f, 0.0f);
    c.EnableUnits = 1;
    c.UnitsType = 6;
    c.UnitsOffset = 0.5f;
    EXPECT_DOUBLE_EQ(CCalibration::CalibrateLinear(c, 3.0, 2.5f), 0.5 + 2.5 * 3.0);
}

TEST(Calibration, LoggerReading_NamesTheUnit)
{
    CLoggerRecord r;
    r.m_Calibration = Linear(1.0f, 100.0f);
    CString unit = L"x";
    EXPECT_DOUBLE_EQ(CCalibration::CalibrateLoggerReading(r, 40.0, 25.0, unit), 60.0);
    EXPECT_EQ(unit, L"EU");
    r.m_Calibration.EnableUnits = 1;
    r.m_Calibration.UnitsType = 0;
    r.m_Calibration.UnitsInput = 2;
    r.m_Calibration.UnitsOutput = 8;
    // Only the label matters here, so the value is dropped.
    CCalibration::CalibrateLoggerReading(r, 40.0, 25.0, unit);
    EXPECT_EQ(unit, L"MPa");
    r.m_Calibration.UnitsType = 6;
    r.m_CustomUnits.m_Label = L"kg";
    r.m_CustomUnits.m_Factor = 2.0f;
    // The custom factor comes from the logger record: (100 - 40) * 2 = 120.
    EXPECT_DOUBLE_EQ(CCalibration::CalibrateLoggerReading(r, 40.0, 25.0, unit), 120.0);
    EXPECT_EQ(unit, L"kg");
}
