#pragma once
// The five calibration forms that turn a raw reading into an engineering value: the engineering conversion, an
// optional temperature correction and the unit step (unit conversion or the custom factor, then the offset).
// They read the calibration and write nothing; any thread may call them while the caller keeps the record unchanged.
// Temperatures are degrees Celsius; callers without a thermistor pass 25.0.

#include "platform/String.h"

class CCalibrationRecord;
class CLoggerRecord;

class CCalibration {
public:
    /// Standard vibrating-wire form on a reading in B units. customFactor is the current record's custom-unit factor.
    static double CalibrateVW(const CCalibrationRecord& cal, double reading, double temperature, float customFactor);
    /// Frequency form: works on sqrt(reading * 1000); a negative reading gives 99999.0 at once.
    static double CalibrateVWFrequency(const CCalibrationRecord& cal, double reading, double temperature,
                                       float customFactor);
    /// Zero-based form (tilt): LinearCal * (LinearZero - reading), skipped for incline shown in mm per m; the unit
    /// step converts from input unit 2 whatever UnitsInput holds.
    static double CalibrateZeroBased(const CCalibrationRecord& cal, double reading, float customFactor);
    /// Linear form: LinearCal * reading + LinearZero; the reading unchanged when EnableEng is clear.
    static double CalibrateLinear(const CCalibrationRecord& cal, double reading, float customFactor);
    /// Linear form with the temperature correction; the reading unchanged when EnableEng is clear.
    static double CalibrateLinearTemp(const CCalibrationRecord& cal, double reading, double temperature,
                                      float customFactor);
    /// The standard form with the logger record's own calibration (single-channel logger); unitName receives "EU",
    /// the custom label or the output unit's name.
    static double CalibrateLoggerReading(const CLoggerRecord& record, double reading, double temperature,
                                         CString& unitName);

    /// The unit step shared by all forms, with the given input unit.
    static double UnitStep(const CCalibrationRecord& cal, double value, int inputUnit, float customFactor);
};
