#pragma once
// One configured sensor channel and the two small records it embeds: a vibrating-wire sweep and a calibration.

#include "platform/Collections.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

/// The parameters of one vibrating-wire frequency sweep. Construction sets nothing but the object; the owner fills it.
struct CSweepFields {
    char m_Letter = 'B'; ///< 'B', 'C', 'F', or 'U' (custom)
    int vwFreq1 = 0;     ///< start frequency, Hz
    int vwFreq2 = 0;     ///< end frequency, Hz
    int Decrement = 0;   ///< periods of the logger's 7.3728 MHz clock by which the half-period shortens per step
    int HalfCycles = 0;  ///< half cycles sent at each step
    int Delay = 0;       ///< delay after the sweep, ms
    int MaxCount = 0;    ///< receive pulse count
    int TimeOut = 0;     ///< time-out of the reading (the logger's unit)
};

class CSweepRecord : public CObject, public CSweepFields {
public:
    CSweepRecord() = default;
    CSweepRecord(const CSweepRecord& src) : CObject(), CSweepFields(src) {}
    CSweepRecord(char letter, int freq1, int freq2, int decrement, int halfCycles, int delay, int maxCount,
                 int timeOut);
    ~CSweepRecord() override = default;
    /// Copies the letter and the seven numbers.
    CSweepRecord& operator=(const CSweepRecord& src);
};

/// Conversion of a raw reading into engineering units. Every member is copied by the assignment.
struct CCalibrationFields {
    float PolyA = -1.0f;
    float PolyB = 0.0f;
    float PolyC = 0.0f;
    float LinearCal = -1.0f; ///< gauge factor
    float LinearZero = 0.0f; ///< zero reading
    float PolyD = 0.0f;
    BYTE PolyConversion = 0;  ///< 0 linear (LinearCal, LinearZero), nonzero polynomial
    BOOL EnableEng = 0;       ///< conversion to engineering units on
    float TempCal = 1.0f;     ///< temperature correction factor
    float TempInitial = 0.0f; ///< temperature at the zero reading, degrees C
    BOOL EnableTemp = 0;
    BOOL EnableUnits = 0;
    int UnitsType = 0;        ///< UnitFamily
    int UnitsInput = 0;       ///< unit index in the family's input order
    int UnitsOutput = 0;      ///< unit index in the family's output order
    float UnitsOffset = 0.0f; ///< added after the unit conversion, output units
    float LowerReading = 0.0f;
    float UpperReading = 1.0f;
    float LowerEngUnits = 0.0f;
    float UpperEngUnits = 1.0f;
};

class CCalibrationRecord : public CObject, public CCalibrationFields {
public:
    CCalibrationRecord() = default;
    CCalibrationRecord(const CCalibrationRecord& src) : CObject(), CCalibrationFields(src) {}
    ~CCalibrationRecord() override = default;
    /// Copies every member.
    CCalibrationRecord& operator=(const CCalibrationRecord& src);
};

/// Number of preset sweeps each sensor carries ('B', 'C', 'F').
constexpr int SWEEP_PRESET_COUNT = 3;

/// The members of a sensor record, in declaration order; defaults are those of SetDefaults.
struct CSensorFields {
    int SensorType = 0;       ///< SensorKind; not set by SetDefaults
    CString SensorLabel;      ///< not changed by SetDefaults
    int SensorSerial = 0;     ///< serial number (bus address) of the node the record belongs to
    int NodeSensorNum = 1;    ///< records that make up the node
    int NodeSensorConfig = 0; ///< 0 uniaxial, 1 uniaxial + temperature, 2 biaxial, 3 biaxial + temperature
    BYTE ModBusBaud = 0;
    BYTE ModBusAddress = 0;
    BYTE ModBusFunctionCode = 3;
    WORD ModBusOffset = 0;   ///< first register of the value
    BYTE ModBusDataType = 0; ///< 1 integer, 2 floating point
    BYTE ModBusConfigBlocksNum = 0;
    BYTE ModBusTries = 2;
    float ModBusTimeout = 1.0f;     ///< seconds
    int LinkedChannel = -1;         ///< index in the same analog list of the channel giving the temperature; -1 none
    int SensorNumber = 0;           ///< sequential number; not set by SetDefaults
    BOOL m_MonitorUnitsOn = 0;      ///< monitor "Units" toggle: nonzero engineering/converted units, 0 raw
    int m_MonitorDigits = 2;        ///< decimals of the manual and scientific monitor modes
    int m_MonitorPrecisionMode = 0; ///< 0 fixed by units type, 1 by magnitude, 2 manual, 3 scientific
    BYTE CustomSensorParentType = 0;
    BYTE CustomSensorParentIndex = 0;
    BYTE CustomSensorType = 0; ///< 1 pressure, 2 temperature, 3 voltage
    BYTE CustomSensorEncoding = 0;
    BYTE CustomSensorDataIndex = 0;
    int LsaDataRequest = 2;   ///< 6 for a pressure node of two sensors, else 2
    BYTE LsaReadingScale = 1; ///< 1 "0.6 m", 3 "1.2 m", 5 "3.0 m"
    CString m_SweepCommand;   ///< "VW B", "VW C", "VW F" or "VW U"; not changed by SetDefaults
    int ThermType = 0;        ///< thermistor coefficient set (CThermistor)
    char m_SweepLetter = 'B';
    BYTE SweepType = 1;                              ///< 1 'B', 2 'C', 5 'F', 6 'U'
    CSweepRecord m_SweepPresets[SWEEP_PRESET_COUNT]; ///< 'B', 'C', 'F'; kept by the assignment
    CSweepRecord m_CurrentSweep;                     ///< its letter is kept by the assignment
    float DefaultValue = 0.0f;                       ///< the value a fixed-value channel shows
    CCalibrationRecord m_Calibration;
    BOOL TiltCalValid = 0;
    int MonitorUserTiltUnits = 0;  ///< raw tilt shown as 0 sine, 1 degrees
    BYTE DisplayFormat = 2;        ///< packed display-format byte of the logger
    BYTE LCtag = 0;                ///< load cell the channel joins
    int m_LoggerDisplayDigits = 2; ///< decimals 0-7 kept in the logger
    int m_LoggerDisplayMode = 0;   ///< 0 fixed by units type, 2 manual, 3 scientific
    BYTE ReadingDelay = 0;         ///< seconds
    BOOL m_SerialUnconfirmed = 1;  ///< serial typed or defaulted and not read back yet; kept by the assignment
    float SensorPosition = -1.0f;  ///< position on the string; -1.0 unset
    BYTE ConfigOptions = 0;        ///< option bits of a bus node
    int GainJEX = 30;
    BOOL EnableJEX = 1;
    int m_JexValues[3] = {100000, 500000, 1000000};
    int HysteresisJEX = 0; ///< not set by SetDefaults

    // Further members the settings readers, export and pages keep with a sensor (copied by the assignment).
    double vwFreq1Sq = 1000.0; ///< start frequency squared / 1000 (B units)
    double vwFreq2Sq = 1000.0; ///< end frequency squared / 1000 (B units)
    int EngUnitsOutput = 0;    ///< 1 when the logger reports the reading in engineering units
    int EntryIndex = 0;        ///< position of the entry in the bus list
    int m_nChannels = 0;       ///< monitor channels of a bus node
    int m_bCompanion = 0;      ///< the sensor has a companion channel
    int m_nCompanion = 0;      ///< sensor-list index of the companion
    BYTE m_nMultiplier = 0;    ///< multiplier of a bus node's scaled values
    BYTE m_nValueUnits = 0;    ///< units of a Modbus node's multi-value data in a record
};

/// One configured sensor. Lists of them live in CLogger; a list that owns its records deletes them.
class CSensorRecord : public CObject, public CSensorFields {
public:
    /// Builds the record and applies SetDefaults.
    CSensorRecord();
    /// A copy made by construction then assignment (the presets and kept members get their defaults).
    CSensorRecord(const CSensorRecord& src);
    ~CSensorRecord() override = default;

    /// Resets to the defaults; leaves SensorType, SensorNumber, SensorLabel, m_SweepCommand and HysteresisJEX.
    void SetDefaults();

    /// Copies everything except the presets, the current sweep's letter and m_SerialUnconfirmed.
    CSensorRecord& operator=(const CSensorRecord& src);
};
