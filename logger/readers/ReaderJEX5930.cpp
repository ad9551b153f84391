// The acoustic array logger JEX5930: the long image with its channel mask, the acoustic settings that the first
// channel carries (gain, enable, three setting words and the hysteresis worked out from a resistance), the two
// coefficient tables and the scan times of its acoustic channels.

#include <cmath>

#include "logger/readers/ImageRowsLong.h"
#include "logger/readers/SettingsReader.h"
#include "model/DeviceTypes.h"

namespace readers {

namespace {

const CImageRow kMaskJEX5930[] = {
    {rows::F::JEXMask, 960, rows::W::U16, rows::R::KeepRange, 0, 10000, 0, 0, 0},
};

const CImageSpan kMapJEX5930[] = {
    Span(kRowsSerialAndFirmware), Span(kRowsHeadLong),    Span(kRowsGeometry),   Span(kRowsPagesLong),
    Span(kRowsPagesEnd),          Span(kRowsCountsLong),  Span(kRowsCountsText), Span(kRowsCounters),
    Span(kRowsLoadCellLong),      Span(kRowsResistances), Span(kRowsRadioTail),  Span(kRowsCalibrationLong),
    Span(kMaskJEX5930),
};

const CScanTimeRow kScanTimesJEX5930[] = {
    {SENSOR_ACOUSTIC, 1000, 750, false},
};

// The acoustic settings in the image.
constexpr int kGainAddress = 944;
constexpr int kEnableAddress = 945;
constexpr int kSettingWordsAddress = 948; // words A, B and C
constexpr int kHysteresisResistanceAddress = 962;
// A resistance of 0 is a logger that never had one set; -2000 ohms would zero the divisors below. Both read as the
// logger's default resistance.
constexpr int kDefaultHysteresisResistance = 100000;
constexpr int kBiasResistance = 2000;

} // namespace

int HysteresisFromResistance(int32_t r)
{
    if (r == 0 || r == -kBiasResistance)
        r = kDefaultHysteresisResistance;
    // The logger's own steps in double precision; in exact arithmetic 6600000 / R, one below it for some R.
    const double x = r;
    const double a = (1.65 * (x + 2000.0)) / x;
    const double b = 1.65 - 6600.0 / (2000.0 + x);
    const double c = 1.0 - 2000.0 / (2000.0 + x);
    return static_cast<int>((a - b / c) * 1000.0);
}

namespace {

// Into the first channel of both lists (the hysteresis into the working one only). A logger whose pages hold no
// channel has nowhere to keep them: they are passed over and the read goes on.
int DecodeAcousticSettings(const CReaderContext& ctx)
{
    if (ctx.pSensorsWork->GetSize() < 1)
        return 0;
    const CImageView image{ctx.pImage, static_cast<size_t>(kSettingsImageSize), kSettingsImageBase};
    CSensorRecord& w = *ctx.pSensorsWork->GetAt(0);
    w.GainJEX = image.U8(kGainAddress);
    w.EnableJEX = image.U8(kEnableAddress);
    w.HysteresisJEX = HysteresisFromResistance(static_cast<int32_t>(image.U32(kHysteresisResistanceAddress)));
    for (int k = 0; k < 3; ++k)
        w.m_JexValues[k] = static_cast<int>(image.U32(kSettingWordsAddress + 4 * k));
    if (ctx.pSensorsRead->GetSize() < 1)
        return 0;
    CSensorRecord& s = *ctx.pSensorsRead->GetAt(0);
    s.GainJEX = w.GainJEX;
    s.EnableJEX = w.EnableJEX;
    for (int k = 0; k < 3; ++k)
        s.m_JexValues[k] = w.m_JexValues[k];
    return 0;
}

const CReaderProfile kProfileJEX5930 = {
    .successCode = STATUS_PAGES_JEX5930,
    .postsDetails = false,
    .successBeforeSleep = true,
    .familyPrefix = true,
    .anyTypePrefix = nullptr,
    .afterWake = nullptr,
    .afterWakeRadio = nullptr,
    .imageLast = kLongImageLast,
    .chunkCount = kLongImageChunks,
    .map = kMapJEX5930,
    .nMap = std::size(kMapJEX5930),
    .scanTimes = kScanTimesJEX5930,
    .nScanTimes = std::size(kScanTimesJEX5930),
    .labelAddress = 192,
    .afterSensors = DecodeAcousticSettings,
    .pagesPause = false,
    .sweepStep = false,
    .sensorModeAlways = true,
    .afterSchedule = DecodeTiltCoefficients,
};

} // namespace

const CReaderProfile& ProfileJEX5930()
{
    return kProfileJEX5930;
}

} // namespace readers
