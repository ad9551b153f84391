// The digital-bus logger VQ3690: its image map (the sensor count moves at firmware 3.5, the bus settings, the head
// length and the tilt block), its bus-node sensor step and its profile.

#include "logger/readers/ImageRows.h"
#include "logger/readers/SettingsReader.h"
#include "model/DeviceTypes.h"

namespace readers {

namespace {

using namespace rows;

// Supplies the map and profile for reading a VQ3690, whose sensors are nodes on a digital bus. The
// map runs from the shared serial and firmware rows to the bus settings, and its sensor count row
// picks the source byte by firmware. After the schedule, DecodeTiltNodes passes the node lists to
// the shared tilt block decoder.
const CImageRow kPagesVQ3690[] = {
    {F::SensorInfoPageNum, 46, W::U8, R::FailAbove, 34, 0, 0, 9, 0},
};
// From firmware 3.5 on, 59 counts the null configurations too and 188 holds the sensor records.
const CImageRow kCountsVQ3690[] = {
    {F::MaxChannelNum, 57, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::MaxSensorNum, 58, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::SensorNum, 59, W::U8, R::SensorCountAt, kVQ3690FillerCountFirmware, 188, 170, 13, 0},
    {F::BusCounts, 0, W::None, R::Derived, 0, 0, 0, 0, 0},
    {F::CountTexts, 0, W::None, R::Derived, 0, 0, 0, 0, 0},
};
const CImageRow kScanRetryVQ3690[] = {
    {F::ScanRetryOptions, 187, W::U8, R::ScanRetry, 0, 0, 0, 0, 0},
    {F::ScanRetryChanMax, 189, W::U8, R::Replace, 255, 0, 0, 0, 0},
    {F::ScanRetryPowerOff, 190, W::U8, R::AsRead, 0, 0, 0, 0, 0},
};
// A head length outside 0 to 1000 is stored as 0, so 1200 becomes 0.
const CImageRow kBusVQ3690[] = {
    {F::VQBusNodeNumMax, 564, W::U8, R::NodeMax, 30, 170, 0, 0, 0},
    {F::HeadLength, 574, W::F32, R::ReplaceOutside, 0.0, 1000.0, 0.0, 0, 0},
};

// kRowsCountsText is absent because kCountsVQ3690 ends with its own CountTexts row, placed after
// the sensor and bus counts.
const CImageSpan kMapVQ3690[] = {
    Span(kRowsSerialAndFirmware), Span(kRowsBoardRevFirmware1), Span(kRowsGeometry),    Span(kPagesVQ3690),
    Span(kRowsPagesEnd),          Span(kCountsVQ3690),          Span(kRowsCounters),    Span(kRowsNoLoadCell),
    Span(kScanRetryVQ3690),       Span(kRowsRadioTail),         Span(kRowsRs485Delays), Span(kBusVQ3690),
};

// Works on the bus lists, not the analog ones: FinishNode adds each node to pBusRead and a
// separate copy to pBusWork, and both must be filled before this runs.
int DecodeTiltNodes(const CReaderContext& ctx)
{
    DecodeTiltBlock(ctx, ctx.pBusRead, ctx.pBusWork);
    return 0;
}

// Scan times come from the bus table, so the analog table is null with a count of 0. The 15 chunks
// start 80 bytes apart, the last at 1120.
const CReaderProfile kProfileVQ3690 = {
    .successCode = STATUS_PAGES_VQ3690,
    .postsDetails = false,
    .successBeforeSleep = true,
    .familyPrefix = true,
    .anyTypePrefix = L"MRXXXX_",
    .afterWake = nullptr,
    .afterWakeRadio = nullptr,
    .imageLast = 1136,
    .chunkCount = 15,
    .map = kMapVQ3690,
    .nMap = std::size(kMapVQ3690),
    .scanTimes = nullptr,
    .nScanTimes = 0,
    .labelAddress = 192,
    .pagesPause = false,
    .monitorFormatLimit = 0,
    .busMonitorByte = 808,
    .tiltUnits = TiltUnits::Bus,
    .sweepStep = false,
    .sensorModeAlways = true,
    .countCheck = CountCheck::Bus,
    .scanTimeTail = 0,
    .busScanTimes = kScanTimesBusTilt,
    .nBusScanTimes = std::size(kScanTimesBusTilt),
    .afterSchedule = DecodeTiltNodes,
};

} // namespace

const CReaderProfile& ProfileVQ3690()
{
    return kProfileVQ3690;
}

} // namespace readers
