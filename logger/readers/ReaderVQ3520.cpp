// The VQ3520 family (VQ3520, VQ3520B and the VQ3930 built on the same board): its image map and its profile.

#include "logger/readers/ImageRows.h"
#include "logger/readers/SettingsReader.h"
#include "model/DeviceTypes.h"

namespace readers {

namespace {

using F = ImageField;
using R = ImageRule;
using W = ImageWire;

// Decode order of the image; a check that fails ends the read with its detail.
const CImageRow kHeadVQ3520[] = {
    {F::HardwareVariant, 38, W::S8, R::VariantPrefix, 0, 0, 0, 0, 0},
};
const CImageRow kPagesVQ3520[] = {
    {F::SensorInfoPageNum, 46, W::U8, R::PagesByVariant, 4, 3, 0, 9, 10},
};
const CImageRow kLoadCellVQ3520[] = {
    {F::LoadCellOn, 105, W::U8, R::KeepRange, 1, 3, 0, 0, 0},
    {F::LoadCellOn, 0, W::None, R::ZeroIfVariant, 0, 0, 0, 0, 0},
    {F::DelayBeforeScan, 191, W::U8, R::AsRead, 0, 0, 0, 0, 0},
};

const CImageSpan kMapVQ3520[] = {
    Span(kRowsSerialAndFirmware), Span(kHeadVQ3520),     Span(kRowsBoardRevFirmware21), Span(kRowsGeometry),
    Span(kPagesVQ3520),           Span(kRowsPagesEnd),   Span(kRowsCounts170),          Span(kRowsCountsText),
    Span(kRowsCounters),          Span(kLoadCellVQ3520), Span(kRowsResistances),        Span(kRowsThermistorDelay),
    Span(kRowsRadioTail),
};

const CScanTimeRow kScanTimesVQ3520[] = {
    {SENSOR_THERMISTOR, 300, 750, false},
    {SENSOR_VW, kVWReadingTime, 1000, true},
    {SENSOR_LP_VQ3930, 1000, 750, false},
};

const CReaderProfile kProfileVQ3520 = {
    .successCode = STATUS_PAGES_VQ3520,
    .postsDetails = true,
    .successBeforeSleep = false,
    .familyPrefix = true,
    .anyTypePrefix = nullptr,
    .afterWake = nullptr,
    .afterWakeRadio = nullptr,
    .imageLast = 1024,
    .chunkCount = 13, // offsets 0 ... 960
    .map = kMapVQ3520,
    .nMap = std::size(kMapVQ3520),
    .scanTimes = kScanTimesVQ3520,
    .nScanTimes = std::size(kScanTimesVQ3520),
    .labelAddress = 192,
    .afterDecode = nullptr,
    .afterSensors = nullptr,
};

} // namespace

const CReaderProfile& ProfileVQ3520()
{
    return kProfileVQ3520;
}

} // namespace readers
