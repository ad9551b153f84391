/*
 * Turns the text of a live reading into a display text, or into a number and its unit.
 * FormatReading first settles the cases that need no number, then parses the text, resolves custom
 * bus sensors and hands the value to the rule of its sensor kind. Those rules check the range,
 * calibrate if engineering units are on, and end in a shared function that picks unit and
 * decimals. Vibrating-wire and current-loop corrections may first fetch a temperature from a
 * linked channel through the context. The two Parts functions repeat the vibrating-wire and
 * thermistor conversions for numeric use, without the range checks.
 */
#include "model/ReadingFormat.h"

#include <cmath>

#include "model/Calibration.h"
#include "model/DeviceTypes.h"
#include "model/DisplayPrecision.h"
#include "model/LoggerModels.h"
#include "model/SensorRecord.h"
#include "model/Thermistor.h"
#include "model/UnitNames.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Rejected when outside lower..upper (both strict).
bool OutOfRange(double v, double lower, double upper)
{
    return v > upper || v < lower;
}

double OhmsToCelsius(int thermType, double ohms)
{
    CThermistor converter; // the formatter's own: the download's converter keeps its type
    converter.m_nType = thermType;
    return converter.OhmsToCelsius(ohms);
}

// Temperature of a sensor for its correction: the linked channel's reading, converted from ohms where the logger
// reports that thermistor in ohms (ohms, a column of the model's row); 25.0 when the condition is false or the link
// points outside the list.
double LinkedTemperature(const CSensorRecord& s, bool condition, bool ohms, const CReadingContext& ctx)
{
    double t = 25.0;
    if (!condition || !ctx.source) {
        return t;
    }
    // The link comes from the sensor record and may point nowhere, so it is checked against the
    // list before either lookup. A negative or too large index keeps the 25.0.
    const int ch = s.LinkedChannel;
    if (ch < 0 || ch >= ctx.source->SensorCount()) {
        return t;
    }
    const double value = CReadingFormat::ReadingValue(ctx.source->ReadingText(ch));
    if (ohms) {
        // The thermistor type must be that of the linked channel, not of the sensor being
        // corrected. A null entry falls back to type 0.
        const CSensorRecord* linked = ctx.source->Sensor(ch);
        t = OhmsToCelsius(linked ? linked->ThermType : 0, value);
    } else {
        t = value;
    }
    return t;
}

CString Text(const wchar_t* format, double v)
{
    CString s;
    s.Format(format, v);
    return s;
}

CString EngineeringText(const CSensorRecord& s, double c, const CReadingContext& ctx)
{
    // Calibration can turn a finite reading into infinity or not-a-number, so the result is tested
    // again here although the reading itself was tested before.
    if (!std::isfinite(c)) {
        return CString(L"NAN");
    }
    const CCalibrationRecord& cal = s.m_Calibration;
    CString unit = L"EU";
    if (cal.EnableUnits) {
        CString quantity, input;
        CUnitNames::SensorUnitNames(cal, ctx.customLabel, quantity, input, unit);
    }
    const CDisplayPrecision fallback;
    const CDisplayPrecision& precision = ctx.precision ? *ctx.precision : fallback;
    int digits;
    // Mode 1 takes the decimals from the size of the value, modes 2 and 3 from the sensor's own
    // digit count, and other modes from the unit pair of the calibration.
    switch (s.m_MonitorPrecisionMode) {
    case 1:
        digits = precision.DecimalsForValue(c);
        break;
    case 2:
    case 3:
        // The logger's display byte gives 0-7; anything else never reaches a format.
        digits = s.m_MonitorDigits < 0 ? 0 : (s.m_MonitorDigits > 7 ? 7 : s.m_MonitorDigits);
        break;
    default:
        digits = precision.DecimalsByUnit(static_cast<DWORD>(cal.UnitsType), static_cast<DWORD>(cal.UnitsOutput));
        break;
    }
    CString format;
    // Builds the format in two passes: the doubled percent signs survive the first one. With 2
    // digits, mode 3 gives "%.2e %s", so 12345 in EU reads "1.23e+04 EU"; the other modes give
    // "%.2f %s" and "12345.00 EU".
    format.Format(L"%%.%d%s %%s", digits, s.m_MonitorPrecisionMode == 3 ? L"e" : L"f");
    CString out;
    out.Format(format, c, unit);
    return out;
}

CString TemperatureText(double t, const CReadingContext& ctx)
{
    // Also catches a not-a-number from the ohms conversion: it compares false with both limits, so
    // the callers' range test lets it through.
    if (!std::isfinite(t)) {
        return CString(L"NAN");
    }
    if (ctx.fahrenheit) {
        return Text(L"%.1f \u00B0F", 1.8 * t + 32.0);
    }
    return Text(L"%.1f \u00B0C", t);
}

// Inverts value = frequency squared / 1000: 640 gives the root of 640000, which is 800 Hz. A
// negative value has no real root and gives 99999.
double RawFrequency(double v)
{
    return v >= 0.0 ? std::sqrt(1000.0 * v) : 99999.0;
}

CString FormatVW(const CSensorRecord& s, double v, bool eng, const CReadingContext& ctx)
{
    const CCalibrationRecord& cal = s.m_Calibration;
    if (eng) {
        // In frequency mode (sensorMode 0) the linked temperature is looked up even when the
        // calibration has its temperature correction off. In B units it needs EnableTemp,
        // otherwise 25.0 is passed on.
        const double t = LinkedTemperature(s, cal.EnableTemp || ctx.sensorMode == 0,
                                           LoggerModel(ctx.deviceType).vwLinkedOhmsOnRow, ctx);
        // Zero counts as no reading and is tested first, since the next test would turn it into
        // "NAN". Both tests belong to the engineering path: without it, a zero is shown as "0 Hz"
        // or "0.0 B".
        if (v == 0.0) {
            return CString(L"--");
        }
        if (v < 100.0) {
            return CString(L"NAN");
        }
        const double c = ctx.sensorMode == 0 ? CCalibration::CalibrateVWFrequency(cal, v, t, ctx.customFactor)
                                             : CCalibration::CalibrateVW(cal, v, t, ctx.customFactor);
        return EngineeringText(s, c, ctx);
    }
    if (ctx.sensorMode == 0) {
        return Text(L"%.0f Hz", RawFrequency(v));
    }
    return Text(L"%.1f B", v);
}

CString FormatThermistor(const CSensorRecord& s, double v, const CReadingContext& ctx)
{
    // With units off the resistance is shown as it came, with no range check; the limits below are
    // in degrees and would not fit ohms.
    if (!s.m_MonitorUnitsOn) {
        return Text(L"%.1f Ohms", v);
    }
    double t = v;
    // Where the model's row does not say ohms, the reading is taken as degrees Celsius already.
    // The range test follows the conversion so that it sees degrees in both cases.
    if (LoggerModel(ctx.deviceType).thermistorOhmsOnRow) {
        t = OhmsToCelsius(s.ThermType, v);
    }
    if (OutOfRange(t, -80.0, 150.0)) {
        return CString(L"NAN");
    }
    return TemperatureText(t, ctx);
}

// Tilt with a valid calibration, and the bus tilt axes.
CString FormatCalibratedTilt(const CSensorRecord& s, double v, bool eng, const CString& text,
                             const CReadingContext& ctx)
{
    // The value is the sine of the angle, hence the limits of -1 and 1. They also keep the asin
    // below within its domain: 0.5 becomes "30.000 deg". The sine display reuses the reading text,
    // so its decimals stay as received.
    if (eng) {
        if (OutOfRange(v, -1.0, 1.0)) {
            return CString(L"NAN");
        }
        return EngineeringText(s, CCalibration::CalibrateZeroBased(s.m_Calibration, v, ctx.customFactor), ctx);
    }
    if (s.m_MonitorUnitsOn) {
        return CString(); // units on, no engineering conversion configured
    }
    if (OutOfRange(v, -1.0, 1.0)) {
        return CString(L"NAN");
    }
    switch (s.MonitorUserTiltUnits) {
    case 0:
        return text + L" sin";
    case 1:
        return Text(L"%.3f", std::asin(v) * 180.0 / kPi) + L" deg";
    default:
        return CString(L"Units?");
    }
}

CString FormatBusPressure(const CSensorRecord& s, double v, bool eng, const CReadingContext& ctx)
{
    // Bus pressure has no linked channel here: the calibration gets a fixed 25.0 as temperature.
    // The same holds for Modbus values.
    if (eng) {
        return EngineeringText(s, CCalibration::CalibrateVW(s.m_Calibration, v, 25.0, ctx.customFactor), ctx);
    }
    return Text(L"%.1f Psi", v);
}

CString FormatModbus(const CSensorRecord& s, double v, bool eng, const CReadingContext& ctx)
{
    if (eng) {
        return EngineeringText(s, CCalibration::CalibrateVW(s.m_Calibration, v, 25.0, ctx.customFactor), ctx);
    }
    return Text(L"%.6f U", v);
}

CString FormatNodeTemperature(double v, const CReadingContext& ctx)
{
    if (OutOfRange(v, -80.0, 150.0)) {
        return CString(L"NAN");
    }
    return TemperatureText(v, ctx);
}

} // namespace

double CReadingFormat::ReadingValue(const CString& readingText)
{
    return wcstod_c(readingText);
}

CString CReadingFormat::FormatReading(const CString& readingText, const CSensorRecord* sensor,
                                      const CReadingContext& ctx)
{
    if (!sensor) {
        return CString(L"MEM ERROR");
    }
    // Tested before the sensor kind, so a channel without a reading shows "--" even if it is not
    // initialised or has a fixed value.
    if (readingText == L"--") {
        return CString(L"--");
    }
    const CSensorRecord& s = *sensor;
    const CCalibrationRecord& cal = s.m_Calibration;
    // Engineering output needs both the display switch and a calibration that allows it. Several
    // rules below treat units on without EnableEng as a case of its own.
    const bool eng = s.m_MonitorUnitsOn && cal.EnableEng;

    int kind = s.SensorType;
    // Filters the kinds before the text is parsed. Kinds that go on break out; a new kind must be
    // added both here and in the last switch, or it shows an empty text.
    switch (kind) {
    case SENSOR_NOT_INITIALISED:
        return CString(L"INIT ERROR");
    case SENSOR_FIXED_VALUE:
        return Text(L"%.1f", static_cast<double>(s.DefaultValue));
    case SENSOR_VW:
    case SENSOR_THERMISTOR:
    case SENSOR_CURRENT_LOOP:
    case SENSOR_TILT:
    case SENSOR_LP_ZELK:
    case SENSOR_LP_VQ3930:
    case SENSOR_BUS_TILT_A:
    case SENSOR_BUS_TILT_B:
    case SENSOR_BUS_TILT_TEMP:
    case SENSOR_STRAIN:
    case SENSOR_BUS_THERM_ARRAY:
    case SENSOR_BUS_PRESSURE:
    case SENSOR_BUS_CUSTOM:
    case SENSOR_MODBUS:
    case SENSOR_COUNT:
        break;
    default:
        return CString();
    }

    const double v = ReadingValue(readingText);
    // A reply that reads as infinity or not-a-number passes no range test: it is an error reading.
    if (!std::isfinite(v)) {
        return CString(L"NAN");
    }

    // A custom sensor is resolved before the main switch, which has no case for it. A Modbus
    // parent takes precedence over CustomSensorType.
    if (kind == SENSOR_BUS_CUSTOM) {
        if (s.CustomSensorParentType == SENSOR_MODBUS) {
            return FormatModbus(s, v, eng, ctx);
        }
        switch (s.CustomSensorType) {
        case 1:
            return FormatBusPressure(s, v, eng, ctx);
        case 2:
            return FormatNodeTemperature(v, ctx);
        case 3:
            return Text(L"%.1f Volts", v);
        default:
            return Text(L"%.1f XX", v);
        }
    }

    switch (kind) {
    case SENSOR_VW:
        return FormatVW(s, v, eng, ctx);
    case SENSOR_THERMISTOR:
        return FormatThermistor(s, v, ctx);
    case SENSOR_CURRENT_LOOP:
        if (OutOfRange(v, 0.0, 30.0)) {
            return CString(L"NAN");
        }
        if (eng) {
            // Unlike the vibrating-wire rule, sensorMode plays no part here; EnableTemp alone
            // decides on the lookup.
            const double t =
                LinkedTemperature(s, cal.EnableTemp != 0, LoggerModel(ctx.deviceType).loopLinkedOhmsOnRow, ctx);
            return EngineeringText(s, CCalibration::CalibrateLinearTemp(cal, v, t, ctx.customFactor), ctx);
        }
        return Text(L"%.2f mA", v);
    case SENSOR_TILT:
        // Without a valid tilt calibration the value is still a voltage, so it gets the wider
        // limits and engineering units are ignored.
        if (!s.TiltCalValid) {
            if (OutOfRange(v, -10.0, 10.0)) {
                return CString(L"NAN");
            }
            return Text(L"%.6f V", v);
        }
        return FormatCalibratedTilt(s, v, eng, readingText, ctx);
    case SENSOR_BUS_TILT_A:
    case SENSOR_BUS_TILT_B:
        return FormatCalibratedTilt(s, v, eng, readingText, ctx);
    case SENSOR_LP_ZELK:
        // The limits depend on the display state: with units on they are -10 to 200, with units
        // off -3 to 3. A reading of 5 without engineering output is thus "5.00 V" with units on
        // and "NAN" with units off.
        if (eng) {
            if (OutOfRange(v, -10.0, 200.0)) {
                return CString(L"NAN");
            }
            return EngineeringText(s, CCalibration::CalibrateLinear(cal, v, ctx.customFactor), ctx);
        }
        if (s.m_MonitorUnitsOn) {
            if (OutOfRange(v, -10.0, 200.0)) {
                return CString(L"NAN");
            }
        } else if (OutOfRange(v, -3.0, 3.0)) {
            return CString(L"NAN");
        }
        return Text(L"%.2f V", v);
    case SENSOR_LP_VQ3930:
        if (OutOfRange(v, 0.0, 110.0)) {
            return CString(L"NAN");
        }
        if (eng) {
            return EngineeringText(s, CCalibration::CalibrateLinear(cal, v, ctx.customFactor), ctx);
        }
        return Text(L"%.2f %%", v);
    case SENSOR_BUS_TILT_TEMP:
    case SENSOR_BUS_THERM_ARRAY:
        return FormatNodeTemperature(v, ctx);
    case SENSOR_STRAIN:
        if (OutOfRange(v, -10.0, 10.0)) {
            return CString(L"NAN");
        }
        if (eng) {
            return EngineeringText(s, CCalibration::CalibrateLinear(cal, v, ctx.customFactor), ctx);
        }
        return Text(L"%.6f mV/V", v);
    case SENSOR_BUS_PRESSURE:
        return FormatBusPressure(s, v, eng, ctx);
    case SENSOR_MODBUS:
        return FormatModbus(s, v, eng, ctx);
    case SENSOR_COUNT: {
        // The upper limit lies below the largest int, so the cast cannot overflow. It cuts off
        // decimals: 12.9 shows as 12.
        if (OutOfRange(v, 0.0, 999999999.0)) {
            return CString(L"NAN");
        }
        CString out;
        out.Format(L"%d RDC", static_cast<int>(v));
        return out;
    }
    default:
        return CString();
    }
}

double CReadingFormat::FormatReadingParts(const CString& readingText, const CSensorRecord* sensor, CString* unitText,
                                          BOOL engineering, const CReadingContext& ctx)
{
    if (!sensor) {
        if (unitText) {
            *unitText = L"MEM ERROR";
        }
        return 0.0;
    }
    // Leaves *unitText as it was, so the caller should set it beforehand if it reads the unit
    // afterwards.
    if (readingText == L"--" || sensor->SensorType != SENSOR_VW) {
        return 0.0;
    }
    const CSensorRecord& s = *sensor;
    const CCalibrationRecord& cal = s.m_Calibration;
    const double v = ReadingValue(readingText);
    // The caller's flag takes the place of the sensor's display switch. A value below 100 is
    // calibrated like any other here, where the display text would say "--" or "NAN". The
    // load-cell column decides whether the linked reading is in ohms.
    if (engineering && cal.EnableEng) {
        const double t = LinkedTemperature(s, cal.EnableTemp || ctx.sensorMode == 0,
                                           LoggerModel(ctx.deviceType).vwLinkedOhmsOnLoadCell, ctx);
        if (unitText) {
            *unitText = L"EU";
            if (cal.EnableUnits) {
                CString quantity, input;
                CUnitNames::SensorUnitNames(cal, ctx.customLabel, quantity, input, *unitText);
            }
        }
        return ctx.sensorMode == 0 ? CCalibration::CalibrateVWFrequency(cal, v, t, ctx.customFactor)
                                   : CCalibration::CalibrateVW(cal, v, t, ctx.customFactor);
    }
    if (ctx.sensorMode == 0) {
        if (unitText) {
            *unitText = L" Hz";
        }
        return RawFrequency(v);
    }
    if (unitText) {
        *unitText = L" B";
    }
    return v;
}

double CReadingFormat::FormatTemperatureParts(const CString& readingText, const CSensorRecord* sensor,
                                              CString* unitText, BOOL engineering, const CReadingContext& ctx)
{
    if (!sensor) {
        if (unitText) {
            *unitText = L"MEM ERROR";
        }
        return 0.0;
    }
    if (readingText == L"--" || sensor->SensorType != SENSOR_THERMISTOR) {
        return 0.0;
    }
    const double v = ReadingValue(readingText);
    if (!engineering) {
        if (unitText) {
            *unitText = L"Ohms";
        }
        return v;
    }
    // No range check follows, so a temperature that FormatReading shows as "NAN" is returned as a
    // number.
    double t = v;
    if (LoggerModel(ctx.deviceType).thermistorOhmsOnLoadCell) {
        t = OhmsToCelsius(sensor->ThermType, v);
    }
    if (ctx.fahrenheit) {
        if (unitText) {
            *unitText = L"\u00B0F";
        }
        return 1.8 * t + 32.0;
    }
    if (unitText) {
        *unitText = L"\u00B0C";
    }
    return t;
}
