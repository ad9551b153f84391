// The second-generation single-channel VW logger VQ3170B: the VQ3520's procedure on one page, without load cell or
// thermistor delay.

#include "logger/readers/ImageRows.h"
#include "logger/readers/SettingsReader.h"

namespace readers {

namespace {

using namespace rows;

// Supplies the image map, scan times and profile for reading a VQ3170B. Decoding follows the order
// of the spans in the map, and rows without a wire type work on values that are already decoded.
// BoardRev shows this: 255 is first replaced by 1 and then tested against 10, so a byte of 255
// gives revision 1, where the reverse order would end the read with detail 6.
const CImageRow kHeadVQ3170B[] = {
    {F::BoardRev, 56, W::U8, R::Replace, 255, 1, 0, 0, 0},
    {F::BoardRev, 0, W::None, R::FailAbove, 10, 0, 0, 6, 0},
    {F::SCommandType, 0, W::None, R::Set, 2, 0, 0, 0, 0},
    {F::BoardRevStr, 0, W::None, R::Derived, 0, 0, 0, 0, 0},
};
const CImageRow kPagesVQ3170B[] = {
    {F::SensorInfoPageNum, 46, W::U8, R::FailAbove, 1, 0, 0, 9, 0},
};
const CImageRow kCountsVQ3170B[] = {
    {F::SensorNum, 59, W::U8, R::FailAbove, 170, 0, 0, 13, 0},
    {F::MaxChannelNum, 57, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::MaxSensorNum, 58, W::U8, R::AsRead, 0, 0, 0, 0, 0},
};

// The count rows must stay ahead of kRowsCountsText, which turns the counts into text.
const CImageSpan kMapVQ3170B[] = {
    Span(kRowsSerialAndFirmware), Span(kHeadVQ3170B),     Span(kRowsGeometry),   Span(kPagesVQ3170B),
    Span(kRowsPagesEnd),          Span(kCountsVQ3170B),   Span(kRowsCountsText), Span(kRowsCounters),
    Span(kRowsNoLoadCell),        Span(kRowsResistances), Span(kRowsRadioTail),
};

const CScanTimeRow kScanTimesVQ3170B[] = {
    {SENSOR_THERMISTOR, 300, 750, false},
    {SENSOR_VW, kVWReadingTime, 1000, true},
};

// Designated initializers must keep the order in which CReaderProfile declares its members, and a
// member left out takes its default.
const CReaderProfile kProfileVQ3170B = {
    .successCode = STATUS_PAGES_VQ3170B,
    .postsDetails = false,
    .successBeforeSleep = false,
    .familyPrefix = false,
    .anyTypePrefix = L"VQ3170B_",
    .afterWake = nullptr,
    .afterWakeRadio = nullptr,
    .imageLast = 1024,
    .chunkCount = 13,
    .map = kMapVQ3170B,
    .nMap = std::size(kMapVQ3170B),
    .scanTimes = kScanTimesVQ3170B,
    .nScanTimes = std::size(kScanTimesVQ3170B),
    .labelAddress = 192,
    .chunkFailEndsRead = true,
    .pagesPause = false,
    .monitorFormatLimit = -1,
};

} // namespace

const CReaderProfile& ProfileVQ3170B()
{
    return kProfileVQ3170B;
}

} // namespace readers
