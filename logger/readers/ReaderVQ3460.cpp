// The 40-sensor logger VQ3460: its image map, its monitor pick list and its profile.

#include "logger/readers/ImageRows.h"
#include "logger/readers/SettingsReader.h"

namespace readers {

namespace {

using namespace rows;

// Supplies the data and the one decoding step needed to read a VQ3460. The map lists the image
// rows in decode order, starting with the shared serial and firmware rows, and the profile joins
// it to the scan times and read sizes. DecodePickList is hooked in through afterSchedule and
// copies the pick list from the same image into the settings record.
const CImageRow kHeadVQ3460[] = {
    {F::CompressData, 0, W::None, R::ClearBelow, 3.26, 0, 0, 0, 0},
    {F::BoardRev, 56, W::U8, R::Replace, 255, 1, 0, 0, 0},
    {F::SCommandType, 0, W::None, R::Set, 2, 0, 0, 0, 0},
    {F::BoardRev, 0, W::None, R::FailAbove, 10, 0, 0, 6, 0},
    {F::BoardRevStr, 0, W::None, R::Derived, 0, 0, 0, 0, 0},
};
const CImageRow kPagesVQ3460[] = {
    {F::SensorInfoPageNum, 46, W::U8, R::FailAbove, 9, 0, 0, 9, 0},
};
const CImageRow kCountsVQ3460[] = {
    {F::MaxChannelNum, 57, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::SensorNum, 59, W::U8, R::FailAbove, 170, 0, 0, 13, 0},
    {F::MaxSensorNum, 58, W::U8, R::AsRead, 0, 0, 0, 0, 0},
};
// LoadCellOn accepts 1 to 10 here, against 1 to 3 on the VQ3520.
const CImageRow kLoadCellVQ3460[] = {
    {F::LoadCellOn, 105, W::U8, R::KeepRange, 1, 10, 0, 0, 0},
    {F::DelayBeforeScan, 191, W::U8, R::AsRead, 0, 0, 0, 0, 0},
};

const CImageSpan kMapVQ3460[] = {
    Span(kRowsSerialAndFirmware), Span(kHeadVQ3460),      Span(kRowsGeometry),        Span(kPagesVQ3460),
    Span(kRowsPagesEnd),          Span(kCountsVQ3460),    Span(kRowsCountsText),      Span(kRowsCounters),
    Span(kLoadCellVQ3460),        Span(kRowsResistances), Span(kRowsThermistorDelay), Span(kRowsRadioTail),
};

// These are the two kinds that kVQ3460Spec adds to the sensor lists; a thermistor counts 300 ms.
const CScanTimeRow kScanTimesVQ3460[] = {
    {SENSOR_THERMISTOR, 300, 750, false},
    {SENSOR_VW, kVWReadingTime, 1000, true},
};

// The sensor numbers the pick monitor page shows, in order, up to and including the first 0xFF; the bytes after it
// keep what the page stored there.
constexpr int kPickListAddress = 512;
// Upper bound of the copy, so m_Bytes must have room for 40 bytes.
constexpr int kPickListSize = 40;

int DecodePickList(const CReaderContext& ctx)
{
    BYTE* list = ctx.Rec().m_Bytes;
    for (int i = 0; i < kPickListSize; ++i) {
        // Addresses count from the logger's memory, while pImage starts at kSettingsImageBase, so
        // the base is subtracted.
        list[i] = ctx.pImage[kPickListAddress - kSettingsImageBase + i];
        // Tested after the store so that the end mark is copied too: 3, 7, 0xFF writes three
        // bytes. Without a 0xFF all 40 are written and the list has no end mark.
        if (list[i] == 0xFF)
            break;
    }
    return 0;
}

const CReaderProfile kProfileVQ3460 = {
    .successCode = STATUS_PAGES_VQ3460,
    .postsDetails = false,
    .successBeforeSleep = false,
    .familyPrefix = false,
    .anyTypePrefix = L"VQ3460_",
    .afterWake = "PDT 40",
    .afterWakeRadio = nullptr,
    .imageLast = 1024,
    .chunkCount = 13,
    .map = kMapVQ3460,
    .nMap = std::size(kMapVQ3460),
    .scanTimes = kScanTimesVQ3460,
    .nScanTimes = std::size(kScanTimesVQ3460),
    .labelAddress = 192,
    .afterWakeQuietToo = false,
    .pagesPause = false,
    .afterSchedule = DecodePickList,
};

} // namespace

const CReaderProfile& ProfileVQ3460()
{
    return kProfileVQ3460;
}

} // namespace readers
