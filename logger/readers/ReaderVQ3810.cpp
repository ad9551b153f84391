// The two-group logger VQ3810: VW and thermistor sensors and a bus of tilt nodes, at most 80 records in all.

#include "logger/readers/ImageRows.h"
#include "logger/readers/SettingsReader.h"

namespace readers {

namespace {

using namespace rows;

const CImageRow kPagesVQ3810[] = {
    {F::SensorInfoPageNum, 46, W::U8, R::FailAbove, 34, 0, 0, 9, 0},
};
// The largest number of VW/TH sensors is in the image above firmware 3.3; older loggers serve 6.
const CImageRow kCountsVQ3810[] = {
    {F::MaxChannelNum, 57, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::MaxSensorNum, 58, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::MaxVWTHSensorNum, 39, W::U8, R::ReadAbove, 3.3, 6, 0, 0, 0},
    {F::SensorNum, 59, W::U8, R::FailAbove, 80, 0, 0, 13, 0},
};

const CImageSpan kMapVQ3810[] = {
    Span(kRowsSerialAndFirmware), Span(kRowsBoardRevFirmware1), Span(kRowsGeometry),    Span(kPagesVQ3810),
    Span(kRowsPagesEnd),          Span(kCountsVQ3810),          Span(kRowsCountsText),  Span(kRowsCounters),
    Span(kRowsNoLoadCell),        Span(kRowsRadioTail),         Span(kRowsRs485Delays),
};

const CScanTimeRow kScanTimesVQ3810[] = {
    {SENSOR_THERMISTOR, 300, 750, false},
    {SENSOR_VW, kVWReadingTime, 1000, true},
};

// The tilt block without calibration marks.
int DecodeTiltFigures(const CReaderContext& ctx)
{
    DecodeTiltBlock(ctx, nullptr, nullptr);
    return 0;
}

const CReaderProfile kProfileVQ3810 = {
    .successCode = STATUS_PAGES_VQ3810,
    .postsDetails = true,
    .successBeforeSleep = true,
    .familyPrefix = true,
    .anyTypePrefix = nullptr,
    .afterWake = nullptr,
    .afterWakeRadio = nullptr,
    .imageLast = 1136,
    .chunkCount = 15,
    .map = kMapVQ3810,
    .nMap = std::size(kMapVQ3810),
    .scanTimes = kScanTimesVQ3810,
    .nScanTimes = std::size(kScanTimesVQ3810),
    .labelAddress = 192,
    .beforeWakeRadio = "PDT 15",
    .chunkFailEndsRead = true,
    .pagesPause = false,
    .busMonitorByte = 808,
    .sweepStep = false,
    .sensorModeAlways = true,
    .countCheck = CountCheck::None,
    .analogScanOverVWT = true,
    .scanTimeTail = 0,
    .busScanTimes = kScanTimesBusTilt,
    .nBusScanTimes = std::size(kScanTimesBusTilt),
    .queriesPauseMs = 50,
    .afterSchedule = DecodeTiltFigures,
};

} // namespace

const CReaderProfile& ProfileVQ3810()
{
    return kProfileVQ3810;
}

} // namespace readers
