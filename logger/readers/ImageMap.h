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
    CompressData,
    MaxVWTHSensorNum,
    BusCounts,
    ScanRetryOptions,
    ScanRetryChanMax,
    ScanRetryPowerOff,
    rs485UniaxialSrDelay,
    rs485BiaxialSrDelay,
    VQBusNodeNumMax,
    HeadLength,
    SysCal420mAmult,
    SysCal420mAoffset,
    SGtype,
    SGgain,
    JEXMask,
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
    Set,            ///< no byte read: the field becomes a
    ClearBelow,     ///< no byte read: the field becomes 0 when Firmware is below a (single precision), else unchanged
    ReadAbove,      ///< read when Firmware is above a (single precision), else b
    SensorCountAt,  ///< from firmware a on: SensorNUMInclNullConf from the address and the sensor count from address b;
                    ///< below it both from the address. Both stored before either fails above c
    ScanRetry,      ///< 255 becomes 99 with bit 2 pending; any other value stays and its bit 2 is pending
    NodeMax,        ///< a and b stay; anything else becomes b from board revision 2 on, else a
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

/// A run of rows; a model's map is its own runs and the shared ones below, in decode order.
struct CImageSpan {
    const CImageRow* rows;
    size_t n;
};
template <size_t N> constexpr CImageSpan Span(const CImageRow (&rows)[N])
{
    return {rows, N};
}
/// Walks the spans in order; the first failed check ends the walk with its detail.
int DecodeImageSpans(const CReaderContext& ctx, const CImageView& image, const CImageSpan* spans, size_t n);

} // namespace readers
