// The strain logger VQ3740: the long image with its system calibration and gauge bytes, the two coefficient tables
// and scan times of its 4-20 mA and thermistor channels only (its strain channels take no scan time of their own).

#include "logger/readers/ImageRowsLong.h"
#include "logger/readers/SettingsReader.h"
#include "model/DeviceTypes.h"

namespace readers {

namespace {

const CImageSpan kMapVQ3740[] = {
    Span(kRowsSerialAndFirmware), Span(kRowsHeadLong),    Span(kRowsGeometry),   Span(kRowsPagesLong),
    Span(kRowsPagesEnd),          Span(kRowsCountsLong),  Span(kRowsCountsText), Span(kRowsCounters),
    Span(kRowsLoadCellLong),      Span(kRowsResistances), Span(kRowsRadioTail),  Span(kRowsCalibrationLong),
};

// A 4-20 mA channel waits its reading delay (seconds, 50 ms a second) before it is read.
const CScanTimeRow kScanTimesVQ3740[] = {
    {SENSOR_THERMISTOR, 300, 750, false},
    {SENSOR_CURRENT_LOOP, 1000, 1000, false, 50},
};

const CReaderProfile kProfileVQ3740 = {
    .successCode = STATUS_PAGES_VQ3740,
    .postsDetails = false,
    .successBeforeSleep = true,
    .familyPrefix = true,
    .anyTypePrefix = nullptr,
    .afterWake = nullptr,
    .afterWakeRadio = nullptr,
    .imageLast = kLongImageLast,
    .chunkCount = kLongImageChunks,
    .map = kMapVQ3740,
    .nMap = std::size(kMapVQ3740),
    .scanTimes = kScanTimesVQ3740,
    .nScanTimes = std::size(kScanTimesVQ3740),
    .labelAddress = 192,
    .chunkFailEndsRead = true,
    .pagesPause = false,
    .sweepStep = false,
    .sensorModeAlways = true,
    .afterSchedule = DecodeTiltCoefficients,
};

} // namespace

const CReaderProfile& ProfileVQ3740()
{
    return kProfileVQ3740;
}

} // namespace readers
