// The two tilt loggers (MR7713L, type 11, and VQL480B, type 19): one image map with the tilt block at its end.

#include "logger/readers/ImageRows.h"
#include "logger/readers/SettingsReader.h"
#include "model/DeviceTypes.h"

namespace readers {

namespace {

using namespace rows;

// Supplies the data by which a tilt logger's settings image is decoded. The small row tables are
// joined with shared ones into one ordered map, and the profile carries that map together with the
// read sizes, the status code and a hook for the tilt block. ProfileTilt gives the rest of the
// program access to the profile.
const CImageRow kPagesTilt[] = {
    {F::SensorInfoPageNum, 46, W::U8, R::FailAbove, 1, 0, 0, 9, 0},
};
// A sensor count of 170 still passes, while 171 ends the read with detail 13.
const CImageRow kCountsTilt[] = {
    {F::MaxChannelNum, 57, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::MaxSensorNum, 58, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::SensorNum, 59, W::U8, R::FailAbove, 170, 0, 0, 13, 0},
};

const CImageSpan kMapTilt[] = {
    Span(kRowsSerialAndFirmware), Span(kRowsBoardRevFirmware1),
    Span(kRowsGeometry),          Span(kPagesTilt),
    Span(kRowsPagesEnd),          Span(kCountsTilt),
    Span(kRowsCountsText),        Span(kRowsCounters),
    Span(kRowsNoLoadCell),        Span(kRowsRadioTail),
};

// Needs both analog lists filled first, because the tilt block is decoded against the sensors in
// them; hence its place in afterSchedule.
int DecodeTiltSensors(const CReaderContext& ctx)
{
    DecodeTiltBlock(ctx, ctx.pSensorsRead, ctx.pSensorsWork);
    return 0;
}

const CReaderProfile kProfileTilt = {
    .successCode = STATUS_PAGES_TILT,
    .postsDetails = false,
    .successBeforeSleep = false,
    .familyPrefix = true,
    .anyTypePrefix = L"MRXXXX_",
    .afterWake = nullptr,
    .afterWakeRadio = nullptr,
    .imageLast = 1136,
    .chunkCount = 15, // offsets 0 ... 1120: the tilt block is in the chunks too
    .map = kMapTilt,
    .nMap = std::size(kMapTilt),
    .scanTimes = nullptr,
    .nScanTimes = 0,
    .labelAddress = 192,
    .pagesPause = false,
    .monitorFormatLimit = -1,
    .tiltUnits = TiltUnits::Analog,
    .sweepStep = false,
    .scanTimePerSensor = 600,
    .afterSchedule = DecodeTiltSensors,
};

} // namespace

const CReaderProfile& ProfileTilt()
{
    return kProfileTilt;
}

} // namespace readers
