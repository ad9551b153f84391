#pragma once
// Display texts of live readings on the monitor pages, and the numbers the load-cell page sums.
// The formatter keeps no state and changes none: the ohms-to-degrees conversions use a converter of its own.

#include "platform/String.h"
#include "platform/WinTypes.h"

class CDisplayPrecision;
class CSensorRecord;

/// The analog sensor list and its reading texts, which a linked channel's temperature is taken from.
class IReadingSource {
public:
    virtual ~IReadingSource() = default;
    /// Number of entries of the analog sensor list.
    virtual int SensorCount() const = 0;
    /// Entry i (0 <= i < SensorCount()); may be null.
    virtual const CSensorRecord* Sensor(int i) const = 0;
    /// The reading text of channel i (a copy; empty when there is none).
    virtual CString ReadingText(int i) const = 0;
};

/// What the formatting needs of the logger besides the sensor record.
struct CReadingContext {
    const IReadingSource* source = nullptr;       ///< linked-channel lookups; null: no linked temperatures
    const CDisplayPrecision* precision = nullptr; ///< decimals of modes 0 and 1; null: a stateless default
    int deviceType = 0;                           ///< LoggerDeviceType of the connected logger
    signed char sensorMode = 0; ///< 0: vibrating wire calibrated and shown as frequency; nonzero: in B units
    BOOL fahrenheit = 0;        ///< show temperatures in degrees F
    float customFactor = 1.0f;  ///< custom-unit factor of the current logger record
    CString customLabel;        ///< custom-unit label of the current logger record
};

class CReadingFormat {
public:
    /// Display text of one row: "MEM ERROR" without a record, "--" while the text is "--", "INIT ERROR" for kind 0,
    /// "NAN" for a value outside the row's range or not a finite number, an empty text for a kind without a row.
    static CString FormatReading(const CString& readingText, const CSensorRecord* sensor, const CReadingContext& ctx);
    /// Value of a vibrating-wire reading (calibrated when engineering is nonzero and EnableEng is set) and its unit
    /// in *unitText. 0.0 and the unit unchanged for "--" or another kind; 0.0 and "MEM ERROR" without a record.
    /// The result is NaN when the text holds a non-finite number.
    static double FormatReadingParts(const CString& readingText, const CSensorRecord* sensor, CString* unitText,
                                     BOOL engineering, const CReadingContext& ctx);
    /// Temperature (engineering nonzero) or resistance of a thermistor reading and its unit in *unitText; 0.0 and
    /// the unit unchanged for "--" or another kind; 0.0 and "MEM ERROR" without a record.
    static double FormatTemperatureParts(const CString& readingText, const CSensorRecord* sensor, CString* unitText,
                                         BOOL engineering, const CReadingContext& ctx);

    /// The value of a reading text: its leading number, 0.0 when it does not begin with one.
    static double ReadingValue(const CString& readingText);
};
