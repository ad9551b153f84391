/*
 * Each public form computes a value in double precision from the enable flags and coefficients of
 * one calibration record, then hands it to UnitStep, so units and offset are handled in one place.
 * The vibrating-wire and logger forms share StandardEngineering, while the frequency, zero-based
 * and linear forms carry their own formulas. The order is fixed: temperature correction works on
 * the engineered value, before units change. Nothing is kept between calls.
 */
#include "model/Calibration.h"

#include <cmath>

#include "model/DataConverter.h"
#include "model/DeviceTypes.h"
#include "model/LoggerRecord.h"
#include "model/SensorRecord.h"

double CCalibration::UnitStep(const CCalibrationRecord& cal, double value, int inputUnit, float customFactor)
{
    // With units disabled the offset is not applied either; UnitsOffset counts only once this flag
    // is set.
    if (!cal.EnableUnits) {
        return value;
    }
    if (cal.UnitsType == UNITS_CUSTOM) {
        // Custom units ignore inputUnit and UnitsOutput: factor 2.5, offset 1 and value 4 give 11.
        return static_cast<double>(cal.UnitsOffset) + static_cast<double>(customFactor) * value;
    }
    // The unit conversion works in single precision, the offset is added in single precision too.
    float v = static_cast<float>(value);
    v = CDataConverter::ConvertUnits(v, cal.UnitsType, inputUnit, cal.UnitsOutput);
    // The offset comes after the conversion, so it is expressed in the output unit.
    v = v + cal.UnitsOffset;
    return static_cast<double>(v);
}

namespace {

double TemperatureCorrection(const CCalibrationRecord& cal, double value, double temperature)
{
    if (!cal.EnableTemp) {
        return value;
    }
    // The correction is zero at TempInitial: TempCal 0.5, TempInitial 20, temperature 25 and value
    // 100 give 102.5.
    return static_cast<double>(cal.TempCal) * (temperature - static_cast<double>(cal.TempInitial)) + value;
}

// Steps 1-3 of the standard form: engineering conversion and temperature correction.
double StandardEngineering(const CCalibrationRecord& cal, double reading, double temperature)
{
    double v = reading;
    // With EnableEng clear the raw reading goes on to the temperature correction, which has its
    // own flag.
    if (cal.EnableEng) {
        if (cal.PolyConversion == 0) {
            // The reading is subtracted from the zero, so a rising reading lowers the result when
            // LinearCal is positive: 0.1 * (9000 - 8500) gives 50.
            v = static_cast<double>(cal.LinearCal) * (static_cast<double>(cal.LinearZero) - reading);
        } else {
            v = static_cast<double>(cal.PolyA) * reading * reading + static_cast<double>(cal.PolyB) * reading +
                static_cast<double>(cal.PolyC);
        }
    }
    return TemperatureCorrection(cal, v, temperature);
}

} // namespace

double CCalibration::CalibrateVW(const CCalibrationRecord& cal, double reading, double temperature, float customFactor)
{
    const double v = StandardEngineering(cal, reading, temperature);
    return UnitStep(cal, v, cal.UnitsInput, customFactor);
}

double CCalibration::CalibrateVWFrequency(const CCalibrationRecord& cal, double reading, double temperature,
                                          float customFactor)
{
    // This must precede the square root, which would yield NaN. The marker value bypasses
    // UnitStep, so it comes back unconverted and without offset.
    if (reading < 0.0) {
        return 99999.0;
    }
    const double f = std::sqrt(reading * 1000.0);
    // With EnableEng clear, the root and not the raw reading reaches the unit step: a reading of
    // 4000 gives 2000.
    double v = f;
    if (cal.EnableEng) {
        const double a = cal.PolyA, b = cal.PolyB, c = cal.PolyC, d = cal.PolyD;
        const double linCal = cal.LinearCal, linZero = cal.LinearZero;
        const double t = temperature;
        // Coefficient roles depend on the branch: here PolyD scales the square and LinearCal is
        // the constant, while below PolyD is the constant and LinearCal scales the temperature.
        // Temperature enters only below, whatever EnableTemp holds.
        if (cal.PolyConversion == 0) {
            v = d * f * f + linZero * f + linCal;
        } else {
            v = d + linZero * f + linCal * t + c * f * f + b * f * t + a * t * t;
        }
    }
    return UnitStep(cal, v, cal.UnitsInput, customFactor);
}

double CCalibration::CalibrateZeroBased(const CCalibrationRecord& cal, double reading, float customFactor)
{
    double v = reading;
    const bool inclineInMmPerM = cal.UnitsType == UNITS_INCLINE && cal.UnitsOutput == 3;
    if (cal.EnableEng && !inclineInMmPerM) {
        v = static_cast<double>(cal.LinearCal) * (static_cast<double>(cal.LinearZero) - reading);
    }
    // The reading of a zero-based sensor is a sine: unit 2 of the incline family.
    return UnitStep(cal, v, 2, customFactor);
}

double CCalibration::CalibrateLinear(const CCalibrationRecord& cal, double reading, float customFactor)
{
    // This return skips the unit step too, even when EnableUnits is set.
    if (!cal.EnableEng) {
        return reading;
    }
    const double v = static_cast<double>(cal.LinearCal) * reading + static_cast<double>(cal.LinearZero);
    return UnitStep(cal, v, cal.UnitsInput, customFactor);
}

double CCalibration::CalibrateLinearTemp(const CCalibrationRecord& cal, double reading, double temperature,
                                         float customFactor)
{
    if (!cal.EnableEng) {
        return reading;
    }
    double v = static_cast<double>(cal.LinearCal) * reading + static_cast<double>(cal.LinearZero);
    // The correction precedes unit conversion, so TempCal is in input units per degree.
    v = TemperatureCorrection(cal, v, temperature);
    return UnitStep(cal, v, cal.UnitsInput, customFactor);
}

double CCalibration::CalibrateLoggerReading(const CLoggerRecord& record, double reading, double temperature,
                                            CString& unitName)
{
    const CCalibrationRecord& cal = record.m_Calibration;
    // This name stays when units are disabled, matching the unconverted value.
    unitName = L"EU";
    double v = StandardEngineering(cal, reading, temperature);
    if (cal.EnableUnits) {
        v = UnitStep(cal, v, cal.UnitsInput, record.m_CustomUnits.m_Factor);
        if (cal.UnitsType == UNITS_CUSTOM) {
            unitName = record.m_CustomUnits.m_Label;
        } else {
            // UnitNames fills three names, but only the output unit's name is passed on.
            CString quantity, fromName;
            CDataConverter::UnitNames(quantity, fromName, unitName, cal.UnitsType, cal.UnitsInput, cal.UnitsOutput);
        }
    }
    return v;
}
