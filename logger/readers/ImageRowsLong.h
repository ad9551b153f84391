#pragma once
// The decode map that the loggers with the long settings image (addresses 16-1536: the strain logger VQ3740 and the
// acoustic array logger JEX5930) share row for row: no hardware variant, no thermistor delay, the load-cell option
// after the scan delay, then the 4-20 mA system calibration and the strain-gauge bytes. The models' own rows follow
// these in their maps.

#include "logger/readers/ImageRows.h"

namespace readers {

inline constexpr CImageRow kRowsHeadLong[] = {
    {rows::F::BoardRev, 56, rows::W::U8, rows::R::Replace, 255, 1, 0, 0, 0},
    {rows::F::SCommandType, 0, rows::W::None, rows::R::CommandType, 2.1, 0, 0, 0, 0},
    {rows::F::BoardRev, 0, rows::W::None, rows::R::FailAbove, 10, 0, 0, 6, 0},
    {rows::F::BoardRevStr, 0, rows::W::None, rows::R::Derived, 0, 0, 0, 0, 0},
};
inline constexpr CImageRow kRowsPagesLong[] = {
    {rows::F::SensorInfoPageNum, 46, rows::W::U8, rows::R::FailAbove, 3, 0, 0, 9, 0},
};
inline constexpr CImageRow kRowsCountsLong[] = {
    {rows::F::SensorNum, 59, rows::W::U8, rows::R::FailAbove, 170, 0, 0, 13, 0},
    {rows::F::MaxChannelNum, 57, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::MaxSensorNum, 58, rows::W::U8, rows::R::FailAbove, 170, 0, 0, 14, 0},
};
inline constexpr CImageRow kRowsLoadCellLong[] = {
    {rows::F::DelayBeforeScan, 191, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::LoadCellOn, 105, rows::W::U8, rows::R::KeepRange, 1, 3, 0, 0, 0},
};
// The 4-20 mA system calibration (multiplier and offset) and the strain-gauge type and gain, taken as they are.
inline constexpr CImageRow kRowsCalibrationLong[] = {
    {rows::F::SysCal420mAmult, 1136, rows::W::F32, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::SysCal420mAoffset, 1140, rows::W::F32, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::SGtype, 637, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
    {rows::F::SGgain, 639, rows::W::U8, rows::R::AsRead, 0, 0, 0, 0, 0},
};

/// Last logger address of the long image's whole read, and its chunks of 81 bytes at offsets 0, 80 ... 1520.
constexpr int kLongImageLast = 1536;
constexpr int kLongImageChunks = 20;

} // namespace readers
