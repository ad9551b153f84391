#pragma once
// A model's settings-image map as data: one row per decoded address, in decode order, with its width, destination,
// transformation and range check. The decode step walks the rows; the first failed check ends it with the row's
// detail, the failing field keeping the value that failed and every field before it its new value.

#include <cstddef>

#include "logger/readers/ImageDecoders.h"
#include "logger/readers/ReaderContext.h"
#include "platform/WinTypes.h"

namespace readers {

/// Destinations of image rows (fields of the current record and its radio and custom-units parts).
enum class ImageField : BYTE {
    SerialNumber,
    Firmware,
    HardwareVariant,
    BoardRev,
    SCommandType,
    BoardRevStr,
    SensorInfoSize,
    SensorsPerPage,
    SensorInfoPageNum,
    FlashPageNum,
    SensorHeaderSize,
    SensorNum,
    MaxChannelNum,
    MaxSensorNum,
    SensorCounts,
    CountTexts,
    ErrorCode,
    ErrorCode2,
    RecordLength,
    RecordsPerPage,
    SensorUpdateNum,
    ResetPDI,
    ResetWD,
    ResetEXT,
    ResetBO,
    ResetPO,
    ResetSW,
    BatteryType,
    LoadCellOn,
    DelayBeforeScan,
    OpenCircuitResistance,
    ShortCircuitResistance,
    ScalingResistance,
    ThermistorReadingDelay,
    StopOnMemFull,
    LoggerStopped,
    MemFillsStr,
    CustomUnits,
    TestForVWbeforeReading,
    RecHeaderByte8,
    xBeeAutoUpdateBaseAddr,
    KAVEX_capable,
    KAVEX_status,
    xBeeCapable,
    RadioChangeFlag,
    xBeeModuleOption,
};

/// How a row's value is read and what is done with it.
enum class ImageRule : BYTE {
    AsRead,         ///< the value as read
    FailOutside,    ///< fail with the row's detail below a or above b
    FailAbove,      ///< fail with the row's detail above a
    Replace,        ///< a becomes b
    ReplaceOutside, ///< below a or above b becomes c
    KeepRange,      ///< a to b kept, anything else becomes 0
    ZeroIfVariant,  ///< the field (no byte read) becomes 0 when the hardware variant is 1 or 2
    VariantPrefix,  ///< the hardware variant; variant 2 sets the cache prefix "VQ3930_"
    CommandType,    ///< SCommandType (no byte read): 2 when Firmware is above a (single precision), else 1
    PagesByVariant, ///< SensorInfoPageNum: variant 2 fails above a with the detail, others above b with detail 2
    AllFFZero,      ///< a 32-bit word that is 0 when its four bytes are 0xFF
    AllFFOne,       ///< a float that is 1.0 when its four bytes are 0xFF, then as ReplaceOutside
    OpenCircuit,    ///< kept from a to b inclusive or exactly -1.0, anything else becomes c
    IfCapable,      ///< read only when KAVEX_capable is 1, else 0
    Derived,        ///< no byte read: the field is derived from earlier ones (counts, texts, flags)
};

/// Widths of image rows.
enum class ImageWire : BYTE { None, U8, S8, U16, U32, F32, Text };

struct CImageRow {
    ImageField field;
    WORD address; ///< logger address
    ImageWire wire;
    ImageRule rule;
    double a, b, c;
    BYTE detail; ///< failure detail of a check (5 to 14 on the VQ3520), detail2 for PagesByVariant's other case
    BYTE detail2;
};

/// Walks the rows. 0 when every check passed, else the failing row's detail.
int DecodeImageMap(const CReaderContext& ctx, const CImageView& image, const CImageRow* rows, size_t n);

} // namespace readers
