#pragma once
// The data files of the single-channel logger: its legacy CSV layout (a key,value header block, a blank line, a
// column line and one row per reading) and its rows in the common CSV and TOA5 layout.
//
// These are the writers without the CLogger around them: they take the records they read as arguments, so a test
// can write a file from a record, a schedule and a list of readings it built itself. CLogger's methods of the same
// purpose (WriteLegacyCsvSingleChannel, WriteCsvRecordsSingleChannel, WriteToa5RecordsSingleChannel) call them.
// Worker thread (or a test's thread); no locks.

#include "logger/download/SingleChannelMemory.h"
#include "model/LoggerMemberRecords.h"
#include "model/LoggerRecord.h"
#include "model/SensorRecord.h"
#include "model/Thermistor.h"
#include "persist/DataFile.h"
#include "platform/Time.h"

namespace singlechannel {

/// The program version written into the legacy header.
extern const wchar_t kSoftwareVersion[]; // "2.67"

/// Engineering values of every reading (m_dEngValue) for the legacy layout: the value itself, then the linear or
/// polynomial form, the temperature correction and the unit step, each when its switch is on. customFactor is the
/// logger record's custom-unit factor. A result that is not a finite number becomes CMemoryDownload::kErrorValue.
void CalibrateReadings(CArray<CVWReadingRecord>& readings, const CCalibrationRecord& cal, float customFactor);

/// What the legacy writer reads besides the readings.
struct CLegacyCsvSource {
    const CLoggerRecord* pRecord = nullptr;       ///< the current logger record; required
    const CIntervalEntry* pIntervals = nullptr;   ///< the schedule as read (INTERVAL_TABLE_SIZE entries), or null
    const CSensorRecord* pFirstChannel = nullptr; ///< the vibrating-wire channel, or null (then no conversion)
    int nRecordCount = 0;                         ///< shown as "Number Of Records"
    CTime now;                                    ///< the handheld's time for the status and "Current Time,"
};

/// Writes the legacy layout's lines into the open file of md (md.WriteLine): header block, blank line, column line
/// and one row per reading, then flushes. Computes the engineering values first when the first channel's
/// calibration asks for the converted columns. Nothing is written when md's file is not open.
void WriteLegacyCsv(CMemoryDownload& md, const CLegacyCsvSource& source);

/// The older header block (numeric times, the record's own calibration, no sensor label, temperature before the B
/// value), without rows and without a flush.
void WriteLegacyCsvHeaderOld(CMemoryDownload& md, const CLoggerRecord& record, const CIntervalEntry* pIntervals,
                             CTime now);

/// What the common-layout row writers read and change.
struct CRowSource {
    const CArray<CVWReadingRecord>* pReadings = nullptr;
    const CLoggerRecord* pRecord = nullptr;
    const CSensorRecord* const* pSensors = nullptr; ///< channel j is pSensors[j]
    int nSensors = 0;                               ///< entries of pSensors
    BOOL bFahrenheit = FALSE;                       ///< thermistor cells in degrees F
    CThermistor* pThermistor = nullptr;             ///< the logger's converter: takes the record's corrections
};

/// Writes one row per reading into file in the common layout's column order (TOA5: the time stamp in double
/// quotes), adding 1 to recordNumber before each row, then closes the file. Returns 1, 0 when the file is not open
/// (nothing written, nothing closed) or a write failed.
int WriteRows(CDataFile& file, BOOL bToa5, const CRowSource& source, int& recordNumber);

} // namespace singlechannel
