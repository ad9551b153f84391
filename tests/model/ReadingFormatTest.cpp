/*
 * Checks how CLogger turns the text of a reading into display text, or into a number with a
 * separate unit. The result depends on the sensor's kind and calibration, and also on logger
 * state: SensorMode, the device type, the Fahrenheit flag and, for linked temperatures, the sensor
 * list with its parallel reading texts. Tests set that state before formatting, and a few switch
 * it halfway to show the other path. Replies that cannot be shown become marker texts such as
 * "NAN" or "--".
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "logger/Logger.h"

namespace {

// GoogleTest builds a new fixture for each test, so logger state changed in one test does not
// reach the next.
class ReadingFormatTest : public ::testing::Test {
protected:
    // The list holds raw pointers made by AddSensor, which are freed here. It is emptied
    // afterwards because the logger member is destroyed after this body and must not find dangling
    // pointers.
    ~ReadingFormatTest() override
    {
        for (INT_PTR i = 0; i < logger.m_CurrentSensors.GetSize(); ++i) {
            delete logger.m_CurrentSensors[i];
        }
        logger.m_CurrentSensors.RemoveAll();
    }

    // A sensor of the analog list at the next position, with its reading text.
    CSensorRecord* AddSensor(int kind, const wchar_t* text)
    {
        // The text index is the list size before Add, which is the position the new sensor will
        // take. Adding first would file the text under the following channel. The returned pointer
        // stays valid until the fixture is destroyed.
        auto* s = new CSensorRecord;
        s->SensorType = kind;
        logger.SetReadingText(static_cast<int>(logger.m_CurrentSensors.GetSize()), text);
        logger.m_CurrentSensors.Add(s);
        return s;
    }

    // Builds a sensor outside the list, for tests that need no channel. Units and engineering
    // conversion are separate switches, since several kinds behave differently with units on and
    // conversion off.
    static CSensorRecord Sensor(int kind, BOOL unitsOn = 0, BOOL eng = 0)
    {
        CSensorRecord s;
        s.SensorType = kind;
        s.m_MonitorUnitsOn = unitsOn;
        s.m_Calibration.EnableEng = eng;
        return s;
    }

    // The record may be a temporary: it lives until the end of the full expression that calls
    // Format, so its address is good during the formatting.
    CString Format(const wchar_t* text, const CSensorRecord& s) { return logger.FormatReading(text, &s); }

    CLogger logger;
};

} // namespace

TEST_F(ReadingFormatTest, EntryChecks)
{
    // The null check comes before the "--" check, or this call would return the dashes.
    EXPECT_EQ(logger.FormatReading(L"--", nullptr), L"MEM ERROR");
    EXPECT_EQ(Format(L"--", Sensor(SENSOR_VW)), L"--");
    EXPECT_EQ(Format(L"12", Sensor(SENSOR_NOT_INITIALISED)), L"INIT ERROR");
    // A kind without a formatting rule gives an empty text, not an error marker.
    EXPECT_EQ(Format(L"12", Sensor(9)), L"");
}

// One row per display rule for sensors without an engineering conversion, with limits on the
// plausible range beside the normal values. A new kind needs a row for its format and one for each
// limit.
TEST_F(ReadingFormatTest, RawTexts_Table)
{
    struct Case {
        const char* name;
        CSensorRecord sensor;
        const wchar_t* text;
        const wchar_t* expected;
    };
    // With TiltCalValid set, the reading is taken as a sine: 0.5 becomes asin(0.5) = 30 degrees,
    // and 1.2 cannot be a sine, so it gives "NAN". The copies below differ from this sensor in the
    // unit alone.
    CSensorRecord tiltDeg = Sensor(SENSOR_TILT);
    tiltDeg.TiltCalValid = 1;
    tiltDeg.MonitorUserTiltUnits = 1;
    CSensorRecord tiltSin = tiltDeg;
    tiltSin.MonitorUserTiltUnits = 0;
    CSensorRecord tiltOther = tiltDeg;
    tiltOther.MonitorUserTiltUnits = 2;
    CSensorRecord fixed = Sensor(SENSOR_FIXED_VALUE);
    fixed.DefaultValue = 4.5f;
    CSensorRecord custom4 = Sensor(SENSOR_BUS_CUSTOM);
    custom4.CustomSensorType = 4;
    CSensorRecord custom3 = Sensor(SENSOR_BUS_CUSTOM);
    custom3.CustomSensorType = 3;
    CSensorRecord customModbus = Sensor(SENSOR_BUS_CUSTOM);
    customModbus.CustomSensorParentType = 20;

    // Hz is the square root of the reading times 1000: sqrt(2500 * 1000) = 1581.1, shown as 1581,
    // and a negative reading gives 99999 instead of a root. The sine row uses "0.5000" to show
    // that the text is passed through, as reformatting could drop the zeros. The value 2.25 is
    // exact in binary, so the tie rounds to the even digit, 2.2.
    const Case cases[] = {
        {"VW in Hz", Sensor(SENSOR_VW), L"2500", L"1581 Hz"},
        {"VW negative", Sensor(SENSOR_VW), L"-5", L"99999 Hz"},
        {"thermistor raw", Sensor(SENSOR_THERMISTOR), L"5000", L"5000.0 Ohms"},
        {"fixed value whatever the reply", fixed, L"abc", L"4.5"},
        {"current loop", Sensor(SENSOR_CURRENT_LOOP), L"12.345", L"12.35 mA"},
        {"current loop out of range", Sensor(SENSOR_CURRENT_LOOP), L"30.5", L"NAN"},
        {"tilt without calibration", Sensor(SENSOR_TILT), L"1.5", L"1.500000 V"},
        {"tilt without calibration out of range", Sensor(SENSOR_TILT), L"10.5", L"NAN"},
        {"raw tilt in degrees", tiltDeg, L"0.5", L"30.000 deg"},
        {"raw tilt as sine keeps the text", tiltSin, L"0.5000", L"0.5000 sin"},
        {"raw tilt other units", tiltOther, L"0.5", L"Units?"},
        {"raw tilt out of range", tiltDeg, L"1.2", L"NAN"},
        {"raw tilt sine out of range", tiltSin, L"1.2", L"NAN"},
        {"ZELK potentiometer raw range", Sensor(SENSOR_LP_ZELK), L"3.5", L"NAN"},
        {"ZELK potentiometer units on, eng off", Sensor(SENSOR_LP_ZELK, 1, 0), L"3.5", L"3.50 V"},
        {"VQ3930 potentiometer", Sensor(SENSOR_LP_VQ3930), L"55.5", L"55.50 %"},
        {"bus node temperature", Sensor(SENSOR_BUS_TILT_TEMP), L"21.04", L"21.0 \u00B0C"},
        {"bus node temperature out of range", Sensor(SENSOR_BUS_THERM_ARRAY), L"151", L"NAN"},
        {"strain", Sensor(SENSOR_STRAIN), L"1.5", L"1.500000 mV/V"},
        {"pressure node", Sensor(SENSOR_BUS_PRESSURE), L"12.34", L"12.3 Psi"},
        {"modbus", Sensor(SENSOR_MODBUS), L"1.5", L"1.500000 U"},
        {"custom channel of a modbus node", customModbus, L"1.5", L"1.500000 U"},
        {"custom channel voltage", custom3, L"2.25", L"2.2 Volts"},
        {"custom channel other", custom4, L"1", L"1.0 XX"},
        {"count channel truncates", Sensor(SENSOR_COUNT), L"12.9", L"12 RDC"},
        {"count channel negative", Sensor(SENSOR_COUNT), L"-1", L"NAN"},
        {"bus tilt units on, eng off", Sensor(SENSOR_BUS_TILT_A, 1, 0), L"0.5", L""},
    };
    // A new logger starts with SensorMode 1, which shows vibrating-wire readings in B units, so
    // the Hz rows need this switch.
    logger.m_CurrentRecord.SensorMode = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.text, c.sensor), c.expected) << c.name;
    }
    logger.m_CurrentRecord.SensorMode = 1;
    EXPECT_EQ(Format(L"2500", Sensor(SENSOR_VW)), L"2500.0 B");
}

// The configured value replaces the reply's content, but not the "--" that stands for no reply
// yet.
TEST_F(ReadingFormatTest, FixedValue_ShowsDashesUntilTheFirstReply)
{
    CSensorRecord s = Sensor(SENSOR_FIXED_VALUE);
    s.DefaultValue = 7.5f;
    EXPECT_EQ(Format(L"--", s), L"--");
    EXPECT_EQ(Format(L"999", s), L"7.5");
}

TEST_F(ReadingFormatTest, Thermistor_DegreesAndFahrenheit)
{
    CSensorRecord s = Sensor(SENSOR_THERMISTOR, 1, 0);
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3690; // reports degrees already
    EXPECT_EQ(Format(L"21.04", s), L"21.0 \u00B0C");
    EXPECT_EQ(Format(L"151", s), L"NAN");
    logger.m_bFahrenheit = 1;
    EXPECT_EQ(Format(L"21.04", s), L"69.9 \u00B0F");
    logger.m_bFahrenheit = 0;
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3460; // reports ohms
    EXPECT_EQ(Format(L"3000", s), L"25.0 \u00B0C");
}

// The degree sign must become the single byte 0xB0 in narrow text, where UTF-8 would use two
// bytes.
TEST_F(ReadingFormatTest, ReadingTexts_AreEightBitInFiles)
{
    CSensorRecord s = Sensor(SENSOR_BUS_TILT_TEMP);
    const std::string bytes = Format(L"21.04", s).ToNarrow();
    // The literal is split because a hex escape takes in every hex digit that follows, and C is
    // one: "\xB0C" would be read as a single character.
    EXPECT_EQ(bytes, std::string("21.0 \xB0"
                                 "C"));
}

// Zero and text without a number count as no reading and give "--"; 99.9 is below the accepted
// range, which includes 100. Valid readings go through (LinearZero - reading) * LinearCal, so 7000
// gives (8000 - 7000) * 0.5 = 500 and 100 gives 3950.
TEST_F(ReadingFormatTest, VibratingWireEngineering_MarkersAndCalibration)
{
    CSensorRecord s = Sensor(SENSOR_VW, 1, 1);
    s.m_Calibration.LinearCal = 0.5f;
    s.m_Calibration.LinearZero = 8000.0f;
    s.m_MonitorPrecisionMode = 2;
    s.m_MonitorDigits = 1;
    logger.m_CurrentRecord.SensorMode = 1;
    EXPECT_EQ(Format(L"0", s), L"--");
    EXPECT_EQ(Format(L"no number", s), L"--");
    EXPECT_EQ(Format(L"99.9", s), L"NAN");
    EXPECT_EQ(Format(L"7000", s), L"500.0 EU");
    EXPECT_EQ(Format(L"100", s), L"3950.0 EU");
}

TEST_F(ReadingFormatTest, EngineeringRendering_PrecisionModes)
{
    // A pressure node calibrated to 1234.5 kPa: v * 1.0 through the linear form.
    CSensorRecord s = Sensor(SENSOR_BUS_PRESSURE, 1, 1);
    // PolyA must be cleared because a new calibration starts with -1 there. With PolyB alone at 1
    // the polynomial returns the reading itself, so the checks below see nothing but rendering.
    s.m_Calibration.PolyConversion = 1;
    s.m_Calibration.PolyA = 0.0f;
    s.m_Calibration.PolyB = 1.0f;
    s.m_Calibration.PolyC = 0.0f;
    s.m_Calibration.EnableUnits = 1;
    s.m_Calibration.UnitsType = 0;
    s.m_Calibration.UnitsInput = 0;
    s.m_Calibration.UnitsOutput = 0;
    s.m_MonitorPrecisionMode = 2;
    s.m_MonitorDigits = 2;
    EXPECT_EQ(Format(L"1234.5", s), L"1234.50 kPa");
    // Mode 3 is scientific notation; mode 0 ignores m_MonitorDigits and takes the decimals from
    // the output unit, one for kPa.
    s.m_MonitorPrecisionMode = 3;
    EXPECT_EQ(Format(L"1234.5", s), L"1.23e+03 kPa");
    s.m_MonitorPrecisionMode = 1;
    EXPECT_EQ(Format(L"1234.5", s), L"1234.50 kPa");
    s.m_MonitorPrecisionMode = 0;
    EXPECT_EQ(Format(L"1234.5", s), L"1234.5 kPa");
    // 1234.5 kPa / 101.325 = 12.18357 atm, rounded to four decimals.
    s.m_Calibration.UnitsOutput = 2; // atm: four decimals
    EXPECT_EQ(Format(L"1234.5", s), L"12.1836 atm");
    s.m_MonitorPrecisionMode = 9; // unknown mode: as fixed by units
    // Counts the characters between the decimal point and the space before the unit: "0.0099 atm"
    // has them at positions 1 and 6, so 6 - 1 - 1 = 4.
    EXPECT_EQ(Format(L"1", s).Find(L' ') - Format(L"1", s).Find(L'.') - 1, 4);
}

// The digit count is brought into 0 to 7 before use: -3 acts as 0 and 200 as 7. With no decimals,
// 2.5 is a tie and rounds to the even 2, in fixed and in scientific form.
TEST_F(ReadingFormatTest, EngineeringRendering_DigitsOutsideZeroToSevenAreLimited)
{
    CSensorRecord s = Sensor(SENSOR_MODBUS, 1, 1);
    s.m_Calibration.PolyConversion = 1;
    s.m_Calibration.PolyB = 1.0f;
    s.m_Calibration.PolyA = 0.0f;
    s.m_Calibration.PolyC = 0.0f;
    s.m_MonitorPrecisionMode = 2;
    s.m_MonitorDigits = -3;
    EXPECT_EQ(Format(L"2.5", s), L"2 EU");
    s.m_MonitorDigits = 200;
    EXPECT_EQ(Format(L"2.5", s), L"2.5000000 EU");
    s.m_MonitorPrecisionMode = 3;
    s.m_MonitorDigits = -1;
    EXPECT_EQ(Format(L"2.5", s), L"2e+00 EU");
}

// The texts overflow a double, with either sign and with trailing text. The last has the largest
// signed 64-bit number as exponent, which leaves no room for integer arithmetic on it.
TEST_F(ReadingFormatTest, NonFiniteReadings_AreErrorsNeverNumbers)
{
    for (const wchar_t* text : {L"1e999", L"-1e999", L"1e400 m", L"2.6e9223372036854775807"}) {
        EXPECT_EQ(Format(text, Sensor(SENSOR_BUS_PRESSURE)), L"NAN") << text;
        EXPECT_EQ(Format(text, Sensor(SENSOR_VW)), L"NAN") << text;
        EXPECT_EQ(Format(text, Sensor(SENSOR_THERMISTOR, 1, 0)), L"NAN") << text;
        EXPECT_EQ(Format(text, Sensor(SENSOR_MODBUS, 1, 1)), L"NAN") << text;
        // Counts are cut to a whole number, and converting infinity to an integer is undefined in
        // C++, so the range check has to come before the conversion.
        EXPECT_EQ(Format(text, Sensor(SENSOR_COUNT)), L"NAN") << text;
    }
}

// LinkedChannel is an index into the sensor list and the reading texts alike. The reading gives
// (8000 - 7000) * 0.5 = 500, and the linked 30.0 degrees add (30 - 25) * 2 = 10. With no link, or
// an index past the two sensors, the correction drops out and 500 remains.
TEST_F(ReadingFormatTest, LinkedTemperature_FromTheSensorList)
{
    // Channel 0: the thermistor; channel 1: a vibrating-wire gauge corrected by it.
    CSensorRecord* th = AddSensor(SENSOR_THERMISTOR, L"30.0");
    th->ThermType = 0;
    CSensorRecord* vw = AddSensor(SENSOR_VW, L"7000");
    vw->m_MonitorUnitsOn = 1;
    vw->m_Calibration.EnableEng = 1;
    vw->m_Calibration.LinearCal = 0.5f;
    vw->m_Calibration.LinearZero = 8000.0f;
    vw->m_Calibration.EnableTemp = 1;
    vw->m_Calibration.TempCal = 2.0f;
    vw->m_Calibration.TempInitial = 25.0f;
    vw->m_MonitorPrecisionMode = 2;
    vw->m_MonitorDigits = 1;
    logger.m_CurrentRecord.SensorMode = 1;
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3690; // temperature reported in degrees

    vw->LinkedChannel = 0;
    EXPECT_EQ(logger.FormatReading(logger.GetReadingText(1), vw), L"510.0 EU");
    vw->LinkedChannel = -1;
    EXPECT_EQ(logger.FormatReading(logger.GetReadingText(1), vw), L"500.0 EU");
    vw->LinkedChannel = 2; // beyond the list
    EXPECT_EQ(logger.FormatReading(logger.GetReadingText(1), vw), L"500.0 EU");
}

// In the frequency polynomial the temperature is a term of the formula, so the link is read even
// though EnableTemp is 0. With the other coefficients at zero the result is LinearCal * T = 1 *
// 30.
TEST_F(ReadingFormatTest, LinkedTemperature_FrequencyModeUsesTheLinkWithCorrectionOff)
{
    AddSensor(SENSOR_THERMISTOR, L"30.0");
    CSensorRecord* vw = AddSensor(SENSOR_VW, L"7000");
    vw->m_MonitorUnitsOn = 1;
    vw->LinkedChannel = 0;
    // A reference, so the later change to PolyB reaches the sensor in the list.
    CCalibrationRecord& c = vw->m_Calibration;
    c.EnableEng = 1;
    c.EnableTemp = 0;
    c.PolyConversion = 1; // frequency polynomial reduced to LinearCal * T
    c.PolyA = 0.0f;
    c.PolyB = 0.0f;
    c.PolyC = 0.0f;
    c.PolyD = 0.0f;
    c.LinearZero = 0.0f;
    c.LinearCal = 1.0f;
    vw->m_MonitorPrecisionMode = 2;
    vw->m_MonitorDigits = 1;
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3690;
    logger.m_CurrentRecord.SensorMode = 0;
    EXPECT_EQ(logger.FormatReading(L"7000", vw), L"30.0 EU");
    // In B units the standard form runs, and with the correction off the link is not consulted.
    logger.m_CurrentRecord.SensorMode = 1;
    // Makes the polynomial return the reading; with all coefficients at zero the result would be 0
    // and say little about the temperature.
    c.PolyB = 1.0f;
    EXPECT_EQ(logger.FormatReading(L"7000", vw), L"7000.0 EU");
}

// The sensor's type 4 differs from the 1 in the logger's own converter, and a device reporting
// ohms forces a real conversion. Writing the sensor's type into the shared converter would change
// later conversions made with it.
TEST_F(ReadingFormatTest, Formatting_LeavesEveryConverterOfTheLoggerAlone)
{
    CSensorRecord* th = AddSensor(SENSOR_THERMISTOR, L"3000");
    th->ThermType = 4;
    th->m_MonitorUnitsOn = 1;
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3460;
    logger.m_Thermistor.m_nType = 1;
    logger.FormatReading(L"3000", th);
    CString unit;
    logger.FormatTemperatureParts(L"3000", th, &unit, 1);
    EXPECT_EQ(logger.m_Thermistor.m_nType, 1);
}

// The parts functions return the number unrounded and the unit through the pointer. The text
// "keep" reveals when the unit is left untouched, as for "--" or a sensor of the wrong kind, so a
// caller must not take a 0.0 result with an old unit for a reading.
TEST_F(ReadingFormatTest, Parts_Table)
{
    CString unit = L"keep";
    EXPECT_EQ(logger.FormatReadingParts(L"1", nullptr, &unit, 1), 0.0);
    EXPECT_EQ(unit, L"MEM ERROR");
    const CSensorRecord vwRaw = Sensor(SENSOR_VW);
    const CSensorRecord th = Sensor(SENSOR_THERMISTOR);
    unit = L"keep";
    EXPECT_EQ(logger.FormatReadingParts(L"--", &vwRaw, &unit, 1), 0.0);
    EXPECT_EQ(unit, L"keep");
    EXPECT_EQ(logger.FormatReadingParts(L"5", &th, &unit, 1), 0.0);
    EXPECT_EQ(unit, L"keep");

    logger.m_CurrentRecord.SensorMode = 0;
    EXPECT_DOUBLE_EQ(logger.FormatReadingParts(L"2500", &vwRaw, &unit, 1), std::sqrt(2500000.0));
    // Raw vibrating-wire units come with a leading space, while "EU", "Ohms" and the degree units
    // do not; callers that join number and unit must allow for both.
    EXPECT_EQ(unit, L" Hz");
    EXPECT_DOUBLE_EQ(logger.FormatReadingParts(L"-5", &vwRaw, &unit, 0), 99999.0);
    logger.m_CurrentRecord.SensorMode = 1;
    EXPECT_DOUBLE_EQ(logger.FormatReadingParts(L"2500", &vwRaw, &unit, 1), 2500.0);
    EXPECT_EQ(unit, L" B");

    CSensorRecord vw = Sensor(SENSOR_VW, 0, 1);
    vw.m_Calibration.LinearCal = 0.5f;
    vw.m_Calibration.LinearZero = 8000.0f;
    // (8000 - 0) * 0.5 = 4000, whereas FormatReading shows "--" for the same text. The sensor has
    // m_MonitorUnitsOn at 0, so it is the last argument that asks for converted values.
    EXPECT_DOUBLE_EQ(logger.FormatReadingParts(L"0", &vw, &unit, 1), 4000.0); // no "--" test here
    EXPECT_EQ(unit, L"EU");

    unit = L"keep";
    EXPECT_EQ(logger.FormatTemperatureParts(L"5", &vwRaw, &unit, 1), 0.0);
    EXPECT_EQ(unit, L"keep");
    EXPECT_DOUBLE_EQ(logger.FormatTemperatureParts(L"5000", &th, &unit, 0), 5000.0);
    EXPECT_EQ(unit, L"Ohms");
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3520;
    EXPECT_NEAR(logger.FormatTemperatureParts(L"3000", &th, &unit, 1), 25.0, 0.1);
    EXPECT_EQ(unit, L"\u00B0C");
    logger.m_bFahrenheit = 1;
    // 25 degrees C is 77 degrees F. The tolerance is doubled because an error of 0.1 in Celsius
    // grows to 0.18 in Fahrenheit.
    EXPECT_NEAR(logger.FormatTemperatureParts(L"3000", &th, &unit, 1), 77.0, 0.2);
    EXPECT_EQ(unit, L"\u00B0F");
}
