/*
 * Copies and resets sensor records while keeping the members that belong to the receiving object.
 * SetDefaults and the sensor assignment share one pattern: save the protected members in locals,
 * overwrite the whole CSensorFields part, then put the saved values back. The sweep and
 * calibration assignments copy only their field structs.
 */
#include "model/SensorRecord.h"

CSweepRecord::CSweepRecord(char letter, int freq1, int freq2, int decrement, int halfCycles, int delay, int maxCount,
                           int timeOut)
{
    m_Letter = letter;
    vwFreq1 = freq1;
    vwFreq2 = freq2;
    Decrement = decrement;
    HalfCycles = halfCycles;
    Delay = delay;
    MaxCount = maxCount;
    TimeOut = timeOut;
}

CSweepRecord& CSweepRecord::operator=(const CSweepRecord& src)
{
    CSweepFields::operator=(src);
    return *this;
}

CCalibrationRecord& CCalibrationRecord::operator=(const CCalibrationRecord& src)
{
    CCalibrationFields::operator=(src);
    return *this;
}

CSensorRecord::CSensorRecord()
{
    SetDefaults();
}

// The assignment keeps the target's presets, so without SetDefaults first the copy would hold
// three all-zero sweeps.
CSensorRecord::CSensorRecord(const CSensorRecord& src) : CObject(), CSensorFields()
{
    SetDefaults();
    *this = src;
}

void CSensorRecord::SetDefaults()
{
    // The members that a creator fills (kind, number, label, sweep command, hysteresis) survive a reset.
    const int kind = SensorType;
    const int number = SensorNumber;
    const int hysteresis = HysteresisJEX;
    CString label = SensorLabel;
    CString sweepCommand = m_SweepCommand;

    // This also zeroes the presets, so they must be filled afterwards.
    static_cast<CSensorFields&>(*this) = CSensorFields();
    m_SweepPresets[0] = CSweepRecord('B', 1200, 3550, 9, 2, 75, 100, 500);
    m_SweepPresets[1] = CSweepRecord('C', 450, 1200, 19, 2, 75, 100, 700);
    m_SweepPresets[2] = CSweepRecord('F', 2500, 6000, 2, 2, 75, 100, 500);
    // Matches the 'B' and 1 that the field defaults give m_SweepLetter and SweepType.
    m_CurrentSweep = m_SweepPresets[0];

    SensorType = kind;
    SensorNumber = number;
    HysteresisJEX = hysteresis;
    SensorLabel = label;
    m_SweepCommand = sweepCommand;
}

CSensorRecord& CSensorRecord::operator=(const CSensorRecord& src)
{
    if (this == &src) {
        return *this;
    }
    // The presets, the current sweep's letter and the confirmation flag belong to the target.
    CSweepRecord presets[SWEEP_PRESET_COUNT];
    for (int i = 0; i < SWEEP_PRESET_COUNT; ++i) {
        presets[i] = m_SweepPresets[i];
    }
    const char letter = m_CurrentSweep.m_Letter;
    const BOOL unconfirmed = m_SerialUnconfirmed;

    CSensorFields::operator=(src);

    for (int i = 0; i < SWEEP_PRESET_COUNT; ++i) {
        m_SweepPresets[i] = presets[i];
    }
    // Only the letter is restored; assigning a 'C' sweep to a 'B' target leaves 'B' with 450 to
    // 1200 Hz.
    m_CurrentSweep.m_Letter = letter;
    m_SerialUnconfirmed = unconfirmed;
    return *this;
}
