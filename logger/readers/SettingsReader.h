#pragma once
// The settings readers' engine: one procedure, driven by a per-model profile, that wakes a page-based logger, reads
// its settings image (whole, or in chunks after repeated failures), decodes the image by the model's map, reads the
// sensor-configuration pages, the EEPROM words, the sweep, the schedule and the status, works out the scan-time
// figures and ends the exchange. The shared reads it is built from (status, memory pointers, EEPROM words, the radio
// block and the sensor pages) are declared here too.
//
// Record fields as named in this code (the current CLoggerRecord): the image's sensor count is m_SensorNumRead and
// its working copy SensorNum; the per-kind counts as read are m_SensorNum<Kind>Read and their working copies
// SensorNum<Kind>; the registered bus devices are counted in m_BusNodeCount and m_ModbusNodeCount (read and working
// count); the load-cell tag tables are m_ChannelFlagsA (VW sensors) and m_ChannelFlagsB (thermistors); the cache prefix
// is m_FilePrefix; the hardware variant m_Variant; the multi-interval flag m_MultiInterval.
//
// Threads: worker thread only (see ReaderContext.h).

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "logger/readers/ImageMap.h"
#include "logger/LoggerCodes.h"
#include "logger/readers/ReaderContext.h"
#include "model/DeviceTypes.h"
#include "model/SensorRecord.h"
#include "platform/WinTypes.h"

namespace readers {

/// Details of STATUS_ERROR (the settings read failed) and of STATUS_PAGES_READ_FAILED (the page reader's failures).
enum ReaderFailure {
    FAIL_DEVICE_TYPE = 1,
    FAIL_NO_WAKE = 2,
    FAIL_IMAGE_READ = 3,
    // 5-14: the image map's range checks (ImageMap.h)
    FAIL_PAGE0_ECHO = 15,
    FAIL_PAGE0_FRAGMENT = 16,
    FAIL_LATER_PAGE = 17,
    FAIL_STATUS = 17,
    FAIL_SENSOR_COUNT = 18,
};

/// One row of the scan-time table: what a sensor of that kind adds to the two sums, ms.
struct CScanTimeRow {
    int kind;
    int minimumMs;          ///< added to ScanTimeMin; kVWReadingTime: the VW reading time of the sensor's sweep
    int warningMs;          ///< added to ScanTimeWarning
    bool vw;                ///< a VW sensor: ScanTimeMin is at least kScanTimeVWFloor
    int readingDelayMs = 0; ///< added to both sums per second of the sensor's ReadingDelay when it lies in 1..240
};
constexpr int kVWReadingTime = -1;

/// The bus loggers' tilt nodes: axis A takes 1500 ms of a scan, axis B 500 ms.
inline constexpr CScanTimeRow kScanTimesBusTilt[] = {
    {SENSOR_BUS_TILT_A, 1500, 1500, false},
    {SENSOR_BUS_TILT_B, 500, 500, false},
};

/// Which list's first two entries take the tilt units the tilt monitor page last used.
enum class TiltUnits : BYTE { None, Analog, Bus };
/// What the finishing step compares the sensor count with.
enum class CountCheck : BYTE {
    Analog, ///< SensorNum against the analog sensors read
    Bus,    ///< SensorNumIPI against the bus nodes read
    None,
};

/// Everything by which the model readers differ in the common procedure. The model readers are rows of data;
/// what no field can say goes into the hooks (each may be null).
struct CReaderProfile {
    int successCode;         ///< page set posted (detail 0) after a successful connect-time read
    bool postsDetails;       ///< the connect-time reader posts (10, detail) on its failures
    bool successBeforeSleep; ///< the success code goes before "# 0" (else after it)
    /// The read type's prefix is its family's (CLoggerFamily::filePrefix) when its family reads with this profile.
    bool familyPrefix;
    /// Prefix for any other device type (every type when familyPrefix is false); null: such a type fails.
    const wchar_t* anyTypePrefix;
    const char* afterWake;      ///< command sent after "# 20" (with a 100 ms pause), or null
    const char* afterWakeRadio; ///< the same on the radio link; null: afterWake there too
    int imageLast;              ///< last logger address of the whole-image read (first is 16)
    int chunkCount;             ///< chunks of 81 bytes at offsets 0, 80, ... of the chunked read
    const CImageSpan* map;      ///< the decode step: runs of rows in decode order
    size_t nMap;
    const CScanTimeRow* scanTimes;
    size_t nScanTimes;
    int labelAddress; ///< 32 characters of the logger label; 0: none
    /// After the decode step (extra blocks of the image); return a failure detail, or 0.
    int (*afterDecode)(const CReaderContext& ctx) = nullptr;
    /// After the sensor step (blocks that belong to the sensors); return a failure detail, or 0.
    int (*afterSensors)(const CReaderContext& ctx) = nullptr;

    // ---- Where a model departs from the common steps (the defaults are the VQ3520's way) ----------------------
    const char* beforeWakeRadio = nullptr; ///< sent on the radio link before the wake, then a 200 ms pause always
    bool afterWakeQuietToo = true;         ///< the quiet read sends afterWake too
    bool chunkFailEndsRead = false;        ///< the first failed chunk ends the chunked read (with FAIL_IMAGE_READ)
    bool pagesPause = true;                ///< 500 ms before the sensor pages (connect-time read only)
    int monitorFormatLimit = kMonitorFormatCount; ///< analog sensors that take the byte at 768 + i; -1: every one
    int busMonitorByte = 0;                ///< address of the one display byte of every bus node; 0: the nodes get none
    TiltUnits tiltUnits = TiltUnits::None; ///< which list's first two entries take the remembered tilt units
    bool sweepStep = true;                 ///< the record's custom sweep at 115-127
    bool sensorModeAlways = false;         ///< SensorMode is 1 whatever the calibration byte says
    CountCheck countCheck = CountCheck::Analog;
    bool analogScanOverVWT = false; ///< the analog scan-time sums run over SensorNumVWT sensors (else SensorNum)
    int scanTimeTail = 15;          ///< ms added to both sums
    int scanTimePerSensor = 0;      ///< when not 0: ScanTimeMin is this times SensorNum (the rows are unused)
    int scanTimeFixed = 0;          ///< when not 0: ScanTimeMin is this, ScanTimeWarning 0 (the rows are unused)
    const CScanTimeRow* busScanTimes = nullptr; ///< rows over the bus nodes (SensorNumIPI of them)
    size_t nBusScanTimes = 0;
    int queriesPauseMs = 0; ///< pause before "ML" and before "B 3"
    /// After the schedule step (the blocks at the image's end); return a failure detail, or 0.
    int (*afterSchedule)(const CReaderContext& ctx) = nullptr;
    bool wakeWithoutReply = false;           ///< "#" and "# 20" without a reply test: the wake never fails
    int chunkFailDetail = FAIL_IMAGE_READ;   ///< posted when a chunk ends the read (chunkFailEndsRead); 0: none
    int pagesFailDetail = 0;                 ///< posted when the sensor pages fail; 0: none
    int statusFailDetail = FAIL_STATUS;      ///< posted when the status read fails
    int countFailDetail = FAIL_SENSOR_COUNT; ///< posted when fewer sensors were read than the image counts
};

/// The whole procedure. bQuiet: the remote download's refresh (posts only (18, n), no 500 ms pause before the
/// pages, no "# 0", no success code). 1 on success, 0 on any failure (the record is then partly refreshed).
int RunSettingsRead(CReaderContext& ctx, const CReaderProfile& profile, bool bQuiet);

/// The VQ3520 family's profile (VQ3520, VQ3520B and the VQ3930 variant).
const CReaderProfile& ProfileVQ3520();
const CReaderProfile& ProfileVQ3460();
const CReaderProfile& ProfileTilt(); ///< the two tilt loggers (types 11 and 19)
const CReaderProfile& ProfileVQ3690();
const CReaderProfile& ProfileVQ3810();
const CReaderProfile& ProfileVQ3170B();
const CReaderProfile& ProfileVQ3740();
const CReaderProfile& ProfileJEX5930();
/// The JEX5930's hysteresis from its resistance R (ohms): (1.65 (R + 2000) / R - (1.65 - 6600 / (2000 + R)) /
/// (1 - 2000 / (2000 + R))) x 1000 in double precision, truncated; 6600000 / R in exact arithmetic. R of 0 (never
/// set) and of -2000 (the divisors would be 0) count as 100000.
int HysteresisFromResistance(int32_t r);
const CReaderProfile& ProfileZELK(); ///< the two tunnel-convergence loggers (types 13 and 16)
const CReaderProfile& ProfileVQ5280();

/// The settings image of a read as a view by logger address.
inline CImageView SettingsImageOf(const CReaderContext& ctx)
{
    return {ctx.pImage, static_cast<size_t>(kSettingsImageSize), kSettingsImageBase};
}

/// The tilt block at the image's end (1028-1119): converter factor, sensor types and coefficients. With pMarks, its
/// first two entries (in both lists) take TiltCalValid: 1 when the single-precision sum of that sensor's first six
/// coefficients differs from 1.0.
void DecodeTiltBlock(const CReaderContext& ctx, CSensorRecordList* pMarks, CSensorRecordList* pMarksWork);
/// The two tables of eight coefficients alone (1040-1071 and 1088-1119), stored as they are. Returns 0, so that a
/// profile can take it as its hook.
int DecodeTiltCoefficients(const CReaderContext& ctx);
/// The record's custom sweep from the image at 115-127: half cycles, then six little-endian words (start and end
/// frequency, decrement, delay, time-out, receive count).
void DecodeCustomSweep(const CReaderContext& ctx);
/// Empties the four sensor lists, the address texts and the bus-node counts, so nothing of an earlier logger
/// survives a read; NullConfigNum becomes 0.
void ClearSensorsAndNodes(const CReaderContext& ctx);

// ---- Shared reads --------------------------------------------------------------------------------------------

/// Record count, last page, interval, clock and LT value: the combined status above firmware 3.09, CPU RAM and
/// commands otherwise. 1 read, 0 failed (fields stored before the failure keep their values).
int ReadStatus(const CReaderContext& ctx);
/// Memory pointers: 1 read, 0 after four failed tries.
int ReadMemoryPointers(const CReaderContext& ctx);
/// Four EEPROM bytes as a little-endian word; 0 when the read fails or all four bytes are 0xFF.
DWORD ReadEEWord(const CReaderContext& ctx, int address);
/// The sensor-configuration pages: every record to the decoder of the device type (and kind), progress posts, the
/// recount, the compressed page length and the record ring's first page (`m_nMemoryStartPage`: the page after the
/// sensor pages the records fill, at least 1). Returns the number of records the decoders handled (0 for a logger whose
/// pages hold no sensor records), or -1 when a page read failed, the device type has no walk, the page geometry does
/// not fit a page, or records were there and no decoder took any.
int ReadSensorPages(const CReaderContext& ctx);
/// From this firmware on the VQ3690 counts its filler records apart from its sensor records (SensorNUMInclNullConf).
constexpr double kVQ3690FillerCountFirmware = 3.5;
/// The records the sensor-page walk of a device type takes: SensorNUMInclNullConf on the VQ3690 (its filler records
/// hold places on the pages), SensorNumInclDebug on the others; 0 for a negative count.
int WalkedSensorRecords(const CLoggerRecord& rec, int deviceType);
/// The record ring's first page: the page after the sensor pages that `records` records, `perPage` a page, fill;
/// at least 1, since page 0 is always a sensor page. A perPage below 1 counts as 1.
int FirstDataPage(int records, int perPage);
/// The radio block of the image and the module's answers (encryption, power level, retries, module code).
void DecodeRadioBlock(const CReaderContext& ctx, int imageBase);

// ---- Vibrating-wire reading time (the scan-time sums) -----------------------------------------------------------

/// Sweep time of a sweep, ms. 0 for a sweep whose words cannot describe a sweep (a frequency of 0, a decrement of 0,
/// an end frequency below the start frequency's period count): see UsableSweep.
int VWSweepTime(const CSweepRecord& sweep);
int VWSettleTime(const CSweepRecord& sweep);
/// Reading time of one VW reading, ms: sweep + Delay + (settle ? settle time : (int)(MaxCount x 1000 / f)).
int VWReadingTime(const CSweepRecord& sweep, double reading, BOOL settle);
/// True when a sweep's words give a finite sweep (frequencies and decrement not 0, start frequency not above the
/// end frequency's period count).
bool UsableSweep(const CSweepRecord& sweep);

} // namespace readers
