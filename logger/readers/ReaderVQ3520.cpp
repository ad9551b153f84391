// The VQ3520 family (VQ3520, VQ3520B and the VQ3930 built on the same board): its image map and its profile.

#include "logger/readers/SettingsReader.h"
#include "model/DeviceTypes.h"

namespace readers {

namespace {

using F = ImageField;
using R = ImageRule;
using W = ImageWire;

// Decode order of the image; a check that fails ends the read with its detail.
const CImageRow kMapVQ3520[] = {
    {F::SerialNumber, 16, W::Text, R::Derived, 0, 0, 0, 0, 0},
    {F::Firmware, 52, W::F32, R::FailOutside, 0.0, 10.0, 0, 5, 0},
    {F::HardwareVariant, 38, W::S8, R::VariantPrefix, 0, 0, 0, 0, 0},
    {F::BoardRev, 56, W::U8, R::Replace, 255, 1, 0, 0, 0},
    {F::SCommandType, 0, W::None, R::CommandType, 2.1, 0, 0, 0, 0},
    {F::BoardRev, 0, W::None, R::FailAbove, 10, 0, 0, 6, 0},
    {F::BoardRevStr, 0, W::None, R::Derived, 0, 0, 0, 0, 0},
    {F::SensorInfoSize, 44, W::U8, R::FailAbove, 104, 0, 0, 7, 0},
    {F::SensorsPerPage, 45, W::U8, R::FailAbove, 5, 0, 0, 8, 0},
    {F::SensorInfoPageNum, 46, W::U8, R::PagesByVariant, 4, 3, 0, 9, 10},
    {F::FlashPageNum, 48, W::U16, R::FailAbove, 8192, 0, 0, 11, 0},
    {F::SensorHeaderSize, 47, W::U8, R::FailAbove, 8, 0, 0, 12, 0},
    {F::SensorNum, 59, W::U8, R::FailAbove, 170, 0, 0, 13, 0},
    {F::MaxChannelNum, 57, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::MaxSensorNum, 58, W::U8, R::FailAbove, 170, 0, 0, 14, 0},
    {F::SensorCounts, 0, W::None, R::Derived, 0, 0, 0, 0, 0},
    {F::CountTexts, 0, W::None, R::Derived, 0, 0, 0, 0, 0},
    {F::ErrorCode, 61, W::U32, R::AsRead, 0, 0, 0, 0, 0},
    {F::ErrorCode2, 106, W::U32, R::AllFFZero, 0, 0, 0, 0, 0},
    {F::RecordLength, 70, W::U16, R::AsRead, 0, 0, 0, 0, 0},
    {F::RecordsPerPage, 72, W::U16, R::AsRead, 0, 0, 0, 0, 0},
    {F::SensorUpdateNum, 76, W::U32, R::AsRead, 0, 0, 0, 0, 0},
    {F::ResetPDI, 75, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::ResetWD, 87, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::ResetEXT, 88, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::ResetBO, 89, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::ResetPO, 90, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::ResetSW, 91, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::BatteryType, 110, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::LoadCellOn, 105, W::U8, R::KeepRange, 1, 3, 0, 0, 0},
    {F::LoadCellOn, 0, W::None, R::ZeroIfVariant, 0, 0, 0, 0, 0},
    {F::DelayBeforeScan, 191, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::OpenCircuitResistance, 240, W::F32, R::OpenCircuit, 1000000.0, 10000000.0, 1937320.0, 0, 0},
    {F::ShortCircuitResistance, 244, W::F32, R::ReplaceOutside, 0.0, 100.0, 1.5, 0, 0},
    {F::ScalingResistance, 248, W::F32, R::AllFFOne, 0.1, 10.0, 1.0, 0, 0},
    {F::ThermistorReadingDelay, 644, W::U8, R::ReplaceOutside, 75, 200, 75, 0, 0},
    {F::StopOnMemFull, 268, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::LoggerStopped, 269, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::MemFillsStr, 270, W::U16, R::AsRead, 0, 0, 0, 0, 0},
    {F::CustomUnits, 274, W::None, R::Derived, 0, 0, 0, 0, 0},
    {F::TestForVWbeforeReading, 283, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::RecHeaderByte8, 301, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::xBeeAutoUpdateBaseAddr, 458, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::KAVEX_capable, 449, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::KAVEX_status, 438, W::U8, R::IfCapable, 0, 0, 0, 0, 0},
    {F::xBeeCapable, 464, W::U8, R::AsRead, 0, 0, 0, 0, 0},
    {F::RadioChangeFlag, 0, W::None, R::Derived, 0, 0, 0, 0, 0},
    {F::xBeeModuleOption, 454, W::U8, R::AsRead, 0, 0, 0, 0, 0},
};

const CPrefixRow kPrefixesVQ3520[] = {{DEVICE_VQ3520, L"VQ3520_"}, {DEVICE_VQ3520B, L"VQ3520B_"}};

const CScanTimeRow kScanTimesVQ3520[] = {
    {SENSOR_THERMISTOR, 300, 750, false},
    {SENSOR_VW, kVWReadingTime, 1000, true},
    {SENSOR_LP_VQ3930, 1000, 750, false},
};

template <typename T, size_t N> constexpr size_t Count(const T (&)[N])
{
    return N;
}

const CReaderProfile kProfileVQ3520 = {
    47,    // success code
    true,  // posts (10, detail)
    false, // success after "# 0"
    kPrefixesVQ3520,
    Count(kPrefixesVQ3520),
    nullptr,
    nullptr, // nothing after "# 20"
    nullptr,
    1024, // whole image 16-1024
    13,   // chunks at offsets 0 ... 960
    kMapVQ3520,
    Count(kMapVQ3520),
    kScanTimesVQ3520,
    Count(kScanTimesVQ3520),
    192, // label 192-223
    nullptr,
    nullptr,
};

} // namespace

const CReaderProfile& ProfileVQ3520()
{
    return kProfileVQ3520;
}

} // namespace readers
