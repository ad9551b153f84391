// The ten-channel 4-20 mA logger VQ5280: the VQ3520's map without hardware variant, a longer image that ends with
// the logger's 4-20 mA system calibration, scan times of 4-20 mA sensors and thermistors.

#include "logger/readers/ImageRows.h"
#include "logger/readers/SettingsReader.h"

namespace readers {

namespace {

using namespace rows;

const CImageRow kPagesVQ5280[] = {
    {F::SensorInfoPageNum, 46, W::U8, R::FailAbove, 3, 0, 0, 10, 0},
};
const CImageRow kLoadCellVQ5280[] = {
    {F::DelayBeforeScan, 191, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::LoadCellOn, 105, W::U8, R::KeepRange, 1, 3, 0, 0, 0},
};

const CImageSpan kMapVQ5280[] = {
    Span(kRowsSerialAndFirmware), Span(kRowsBoardRevFirmware21), Span(kRowsGeometry),        Span(kPagesVQ5280),
    Span(kRowsPagesEnd),          Span(kRowsCounts170),          Span(kRowsCountsText),      Span(kRowsCounters),
    Span(kLoadCellVQ5280),        Span(kRowsResistances),        Span(kRowsThermistorDelay), Span(kRowsRadioTail),
};

// A 4-20 mA sensor takes 1000 ms and 50 ms for each second of its reading delay.
const CScanTimeRow kScanTimesVQ5280[] = {
    {SENSOR_THERMISTOR, 300, 750, false},
    {SENSOR_CURRENT_LOOP, 1000, 1000, false, 50},
};

constexpr int kSystemCalibrationAddress = 1136; // multiplier, then offset

int DecodeSystemCalibration(const CReaderContext& ctx)
{
    const CImageView image = SettingsImageOf(ctx);
    ctx.Rec().SysCal420mAmult = image.F32(kSystemCalibrationAddress);
    ctx.Rec().SysCal420mAoffset = image.F32(kSystemCalibrationAddress + 4);
    return 0;
}

const CReaderProfile kProfileVQ5280 = {
    .successCode = STATUS_PAGES_VQ5280,
    .postsDetails = false,
    .successBeforeSleep = false,
    .familyPrefix = true,
    .anyTypePrefix = nullptr,
    .afterWake = nullptr,
    .afterWakeRadio = nullptr,
    .imageLast = 1536,
    .chunkCount = 20, // offsets 0 ... 1520
    .map = kMapVQ5280,
    .nMap = std::size(kMapVQ5280),
    .scanTimes = kScanTimesVQ5280,
    .nScanTimes = std::size(kScanTimesVQ5280),
    .labelAddress = 192,
    .afterDecode = DecodeSystemCalibration,
    .chunkFailEndsRead = true,
    .pagesPause = false,
    .sweepStep = false,
    .sensorModeAlways = true,
};

} // namespace

const CReaderProfile& ProfileVQ5280()
{
    return kProfileVQ5280;
}

} // namespace readers
