// The tunnel-convergence loggers (ZELK G, type 13, and ZELK C, type 16): one image map, a wake that waits for no
// echo, the option bytes and the alarm and graph block of their own, a fixed minimum scan time.

#include "logger/readers/ImageRows.h"
#include "logger/readers/SettingsReader.h"

namespace readers {

namespace {

using namespace rows;

// The command set changes above firmware 1.02; the details from the page count on are this model's own.
const CImageRow kHeadZELK[] = {
    {F::BoardRev, 56, W::U8, R::Replace, 255, 1, 0, 0, 0},
    {F::SCommandType, 0, W::None, R::CommandType, 1.02, 0, 0, 0, 0},
    {F::BoardRev, 0, W::None, R::FailAbove, 10, 0, 0, 6, 0},
    {F::BoardRevStr, 0, W::None, R::Derived, 0, 0, 0, 0, 0},
};
const CImageRow kPagesZELK[] = {
    {F::SensorInfoPageNum, 46, W::U8, R::FailAbove, 1, 0, 0, 9, 0},
    {F::FlashPageNum, 48, W::U16, R::FailAbove, 8192, 0, 0, 10, 0},
    {F::SensorHeaderSize, 47, W::U8, R::FailAbove, 8, 0, 0, 11, 0},
    {F::MaxChannelNum, 57, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::SensorNum, 59, W::U8, R::FailAbove, 170, 0, 0, 12, 0},
    {F::MaxSensorNum, 58, W::U8, R::AsRead, 0, 0, 0, 0, 0},
};

const CImageSpan kMapZELK[] = {
    Span(kRowsSerialAndFirmware), Span(kHeadZELK),     Span(kRowsGeometry),   Span(kPagesZELK),
    Span(kRowsCountsText),        Span(kRowsCounters), Span(kRowsNoLoadCell), Span(kRowsResistances),
    Span(kRowsRadioTail),
};

constexpr int kLastChoice = 4;       // the option bytes offer five choices each
constexpr int kErasedEntrySize = 32; // an erased alarm-log entry size: the logger's entries are 32 bytes
constexpr int kTiltBitsToVoltsAddress = 1028;

BYTE Choice(BYTE b)
{
    return b > kLastChoice ? 0 : b;
}
BYTE ErasedTo(BYTE b, BYTE erased)
{
    return b == 0xFF ? erased : b;
}

// The display options: backlight on/off, the power-down time and backlight-on time choices.
int DecodeOptionBytes(const CReaderContext& ctx)
{
    const CImageView image = SettingsImageOf(ctx);
    CZELKSettingsRecord& z = ctx.Rec().m_ZelkSettings;
    z.m_nBacklight = image.U8(112);
    z.m_nPowerDownSel = Choice(image.U8(113));
    z.m_nBacklightOnSel = Choice(image.U8(114));
    return 0;
}

// The alarm, alarm-log and graph settings at 557-636. The record keeps the alarm count, time and reading of the
// last alarm in m_Extra2 to m_Extra4 (and under the settings write's names m_nAlarmStatus, m_nAlarmTime and
// m_fAlarmValue), the alarm log's entry count, spare byte and entry size in m_Chars and its RAM
// address in m_Extra7.
int DecodeAlarmBlock(const CReaderContext& ctx)
{
    const CImageView image = SettingsImageOf(ctx);
    CZELKSettingsRecord& z = ctx.Rec().m_ZelkSettings;
    const BYTE type = image.U8(610);
    z.AlarmType = type > 1 ? 0 : type;
    z.AlarmEnableZELK = image.U8(576);
    z.LEDPulseOnTimeZELK = image.U16(580);
    z.LEDPeriodZELK = image.U16(582);
    z.UpperLimitZELK = image.F32(584);
    z.BaselineZELK = image.F32(588);
    z.LowerLimitZELK = image.F32(592);
    z.TrackingNumZELK = image.U16(557);
    z.BaseAvgNumZELK = image.U8(559);
    z.RateZELK = image.F32(560);
    z.m_Extra4 = z.m_fAlarmValue = image.F32(606);
    z.GraphYAxisAbsMaxZELK = image.F32(616);
    z.m_Extra2 = z.m_nAlarmStatus = image.U16(596);
    z.AlarmLimitIncZELK = image.F32(598);
    z.m_Extra3 = z.m_nAlarmTime = image.U32(602);
    z.m_Chars[0] = static_cast<char>(ErasedTo(image.U8(611), 0));
    z.m_Chars[1] = static_cast<char>(ErasedTo(image.U8(612), 0));
    z.m_Chars[2] = static_cast<char>(ErasedTo(image.U8(613), kErasedEntrySize));
    z.m_Extra7 = image.U16(614);
    z.GraphYAxisAbsMinZELK = image.F32(620);
    z.GraphYAxisMaxZELK = image.F32(624);
    z.GraphYAxisMinZELK = image.F32(628);
    z.GraphSpanTimeZELK = static_cast<int>(image.U32(632));
    z.m_nGraphFlags = image.U8(636);
    return 0;
}

// The analogue converter's factor, which scales every downloaded reading of these loggers.
int DecodeBitsToVolts(const CReaderContext& ctx)
{
    ctx.Rec().TiltBitsToVolts = SettingsImageOf(ctx).F32(kTiltBitsToVoltsAddress);
    return 0;
}

const CReaderProfile kProfileZELK = {
    .successCode = STATUS_PAGES_ZELK,
    .postsDetails = true,
    .successBeforeSleep = false,
    .familyPrefix = false,
    .anyTypePrefix = L"ZELK_", // both types, and no type fails here
    .afterWake = nullptr,
    .afterWakeRadio = nullptr,
    .imageLast = 1056, // as far as the chunks reach: the converter factor at 1028-1031 is in both reads
    .chunkCount = 13,
    .map = kMapZELK,
    .nMap = std::size(kMapZELK),
    .scanTimes = nullptr,
    .nScanTimes = 0,
    .labelAddress = 192,
    .afterDecode = DecodeOptionBytes,
    .afterSensors = DecodeAlarmBlock,
    .chunkFailEndsRead = true,
    .pagesPause = false,
    .monitorFormatLimit = -1,
    .sweepStep = false,
    .sensorModeAlways = true,
    .scanTimeFixed = 10000,
    .afterSchedule = DecodeBitsToVolts,
    .wakeWithoutReply = true,
    .chunkFailDetail = 0,
    .pagesFailDetail = 13,
    .statusFailDetail = 14,
    .countFailDetail = 15,
};

} // namespace

const CReaderProfile& ProfileZELK()
{
    return kProfileZELK;
}

} // namespace readers
