#pragma once
// Runs of image rows that the page-based models share: the same addresses, widths, rules and details. A model's map
// lists these runs among its own, in decode order.

#include "logger/readers/ImageMap.h"

namespace readers {

namespace rows {
using F = ImageField;
using R = ImageRule;
using W = ImageWire;
} // namespace rows

inline constexpr CImageRow kRowsSerialAndFirmware[] = {
    {rows::F::SerialNumber, 16, rows::W::Text, rows::R::Derived, 0, 0, 0, 0, 0},
    {rows::F::Firmware, 52, rows::W::F32, rows::R::FailOutside, 0.0, 10.0, 0, 5, 0},
};

// The board revision and the command set of the models whose command set changes above firmware 1.0.
inline constexpr CImageRow kRowsBoardRevFirmware1[] = {
    {rows::F::BoardRev, 56, rows::W::U8, rows::R::Replace, 255, 1, 0, 0, 0},
    {rows::F::SCommandType, 0, rows::W::None, rows::R::CommandType, 1.0, 0, 0, 0, 0},
    {rows::F::BoardRev, 0, rows::W::None, rows::R::FailAbove, 10, 0, 0, 6, 0},
    {rows::F::BoardRevStr, 0, rows::W::None, rows::R::Derived, 0, 0, 0, 0, 0},
};

// The board revision and the command set of the models whose command set changes above firmware 2.1.
inline constexpr CImageRow kRowsBoardRevFirmware21[] = {
    {rows::F::BoardRev, 56, rows::W::U8, rows::R::Replace, 255, 1, 0, 0, 0},
    {rows::F::SCommandType, 0, rows::W::None, rows::R::CommandType, 2.1, 0, 0, 0, 0},
    {rows::F::BoardRev, 0, rows::W::None, rows::R::FailAbove, 10, 0, 0, 6, 0},
    {rows::F::BoardRevStr, 0, rows::W::None, rows::R::Derived, 0, 0, 0, 0, 0},
};

// The sensor counts of the models that hold at most 170 sensors and say so in both bytes.
inline constexpr CImageRow kRowsCounts170[] = {
    {rows::F::SensorNum, 59, rows::W::U8, rows::R::FailAbove, 170, 0, 0, 13, 0},
    {rows::F::MaxChannelNum, 57, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::MaxSensorNum, 58, rows::W::U8, rows::R::FailAbove, 170, 0, 0, 14, 0},
};

// The settle delays of the uniaxial and biaxial tilt nodes on the RS-485 bus.
inline constexpr CImageRow kRowsRs485Delays[] = {
    {rows::F::rs485UniaxialSrDelay, 552, rows::W::U16, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::rs485BiaxialSrDelay, 554, rows::W::U16, rows::R::AsRead, 0, 0, 0, 0, 0},
};

inline constexpr CImageRow kRowsGeometry[] = {
    {rows::F::SensorInfoSize, 44, rows::W::U8, rows::R::FailAbove, 104, 0, 0, 7, 0},
    {rows::F::SensorsPerPage, 45, rows::W::U8, rows::R::FailAbove, 5, 0, 0, 8, 0},
};

inline constexpr CImageRow kRowsPagesEnd[] = {
    {rows::F::FlashPageNum, 48, rows::W::U16, rows::R::FailAbove, 8192, 0, 0, 11, 0},
    {rows::F::SensorHeaderSize, 47, rows::W::U8, rows::R::FailAbove, 8, 0, 0, 12, 0},
};

inline constexpr CImageRow kRowsCounters[] = {
    {rows::F::ErrorCode, 61, rows::W::U32, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::ErrorCode2, 106, rows::W::U32, rows::R::AllFFZero, 0, 0, 0, 0, 0},
    {rows::F::RecordLength, 70, rows::W::U16, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::RecordsPerPage, 72, rows::W::U16, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::SensorUpdateNum, 76, rows::W::U32, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::ResetPDI, 75, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::ResetWD, 87, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::ResetEXT, 88, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::ResetBO, 89, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::ResetPO, 90, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::ResetSW, 91, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::BatteryType, 110, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
};

inline constexpr CImageRow kRowsCountsText[] = {
    {rows::F::SensorCounts, 0, rows::W::None, rows::R::Derived, 0, 0, 0, 0, 0},
    {rows::F::CountTexts, 0, rows::W::None, rows::R::Derived, 0, 0, 0, 0, 0},
};

inline constexpr CImageRow kRowsResistances[] = {
    {rows::F::OpenCircuitResistance, 240, rows::W::F32, rows::R::OpenCircuit, 1000000.0, 10000000.0, 1937320.0, 0, 0},
    {rows::F::ShortCircuitResistance, 244, rows::W::F32, rows::R::ReplaceOutside, 0.0, 100.0, 1.5, 0, 0},
    {rows::F::ScalingResistance, 248, rows::W::F32, rows::R::AllFFOne, 0.1, 10.0, 1.0, 0, 0},
};

// The models whose image holds no load-cell option: an earlier logger's must not count towards the sensor mode.
inline constexpr CImageRow kRowsNoLoadCell[] = {
    {rows::F::LoadCellOn, 0, rows::W::None, rows::R::Set, 0, 0, 0, 0, 0},
    {rows::F::DelayBeforeScan, 191, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
};

inline constexpr CImageRow kRowsThermistorDelay[] = {
    {rows::F::ThermistorReadingDelay, 644, rows::W::U8, rows::R::ReplaceOutside, 75, 200, 75, 0, 0},
};

inline constexpr CImageRow kRowsRadioTail[] = {
    {rows::F::StopOnMemFull, 268, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::LoggerStopped, 269, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::MemFillsStr, 270, rows::W::U16, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::CustomUnits, 274, rows::W::None, rows::R::Derived, 0, 0, 0, 0, 0},
    {rows::F::TestForVWbeforeReading, 283, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::RecHeaderByte8, 301, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::xBeeAutoUpdateBaseAddr, 458, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::KAVEX_capable, 449, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::KAVEX_status, 438, rows::W::U8, rows::R::IfCapable, 0, 0, 0, 0, 0},
    {rows::F::xBeeCapable, 464, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::RadioChangeFlag, 0, rows::W::None, rows::R::Derived, 0, 0, 0, 0, 0},
    {rows::F::xBeeModuleOption, 454, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
};

} // namespace readers
