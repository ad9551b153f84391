#pragma once
// Thermistor (or 2 kOhm RTD) conversion: the logger's 16-bit divider count to ohms, the measuring circuit's
// corrections, and ohms to degrees Celsius.

class CThermistor {
public:
    CThermistor() = default;
    virtual ~CThermistor() = default;

    /// Degrees Celsius of a raw count: OhmsToCelsius(CountsToOhms(count)).
    double CountsToCelsius(int count) const;
    /// Corrected resistance in ohms of a raw count (a divider with a 5990 ohm reference resistor). A count above
    /// full scale gives a negative measured resistance, which the short-circuit step turns into 0.
    double CountsToOhms(int count) const;
    /// Applies the short-circuit, parallel (open-circuit) and scaling corrections, in single precision.
    float CorrectResistance(float ohms) const;
    /// Degrees Celsius of a resistance for the current type (Steinhart-Hart, or the RTD polynomial for type 2).
    /// Depends on the type only; a non-positive resistance takes ln R as 0.
    double OhmsToCelsius(double ohms) const;

    int m_nType = 0;                 ///< 0 "3k NTC" (and any unknown type), 1 "2252 NTC", 2 "2k RTD", 3 "5k NTC",
                                     ///< 4 "10k NTC"
    float m_fSeriesOffset = 1.5f;    ///< short-circuit resistance, ohms, subtracted from the measured resistance
    float m_fParallelR = 1937320.0f; ///< open-circuit resistance, ohms, in parallel; negative switches it off
    float m_fMultiplier = 1.0f;      ///< scaling factor applied last
};
