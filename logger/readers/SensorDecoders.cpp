// The fourteen sensor-record decoders: field tables in decode order and one common procedure.

#include "logger/readers/SensorDecoders.h"

#include <cmath>
#include <initializer_list>
#include <new>

#include "logger/readers/ByteCursor.h"
#include "logger/readers/ImageDecoders.h"
#include "model/DeviceTypes.h"
#include "model/DisplayFormat.h"

namespace readers {

namespace {

// The object fields a table row can fill.
enum class Field : BYTE {
    PolyA,
    PolyB,
    PolyC,
    PolyD,
    LinearCal,
    LinearZero,
    PolyConversion,
    EnableEng,
    TempCal,
    TempInitial,
    EnableTemp,
    UnitsType,
    UnitsInput,
    UnitsOutput,
    UnitsOffset,
    EnableUnits,
    SensorNumber,
    DefaultValue,
    LowerReading,
    UpperReading,
    LowerEngUnits,
    UpperEngUnits,
    SweepType,
    Freq1,
    Freq2,
    Decrement,
    HalfCycles,
    Delay,
    MaxCount,
    TimeOut,
    ThermType,
    LinkedChannel,
    LCtag,
    ReadingDelay,
    SensorSerial,
    NodeSensorNum,
    NodeSensorConfig,
    LsaDataRequest,
    LsaReadingScale,
    CustomParentType,
    CustomParentIndex,
    CustomType,
    CustomEncoding,
    CustomDataIndex,
    ModBusBaud,
    ModBusAddress,
    ModBusFunctionCode,
    ModBusOffset,
    ModBusDataType,
    ModBusConfigBlocksNum,
    ModBusTries,
    ModBusTimeout,
    SensorPosition,
    EngUnitsOutput,
};

// How a row's value arrives: a float, an unsigned integer of 1 or 2 bytes, a Modbus time code, or no byte at all
// (the row sets its replacement value).
enum class Wire : BYTE { F32, U8, U16, TimeCode, Set };

// The limit test of a row. Values equal to a limit pass.
enum class Test : BYTE {
    None,
    Abs,             // |x| > 1e7 (double precision) or not finite -> value
    Above,           // x > limit -> value
    Channel,         // x > limit -> the number of sensors already read
    ChannelNodes,    // x > limit -> the number of nodes already read
    MaxChannel,      // x > MaxChannelNum -> the number of sensors already read
    MaxChannelNodes, // x > MaxChannelNum -> the number of nodes already read
    Position,        // above 1000.0 or below 0.0 (single precision), or not finite -> -1.0
};

struct Row {
    Field field;
    BYTE offset;
    Wire wire;
    Test test;
    float limit;
    float value; // replacement, or the value a Set row stores
};

constexpr double kRangeLimit = 1e7;

// Shorthands that keep the tables one row a line.
constexpr Row F(Field f, BYTE off)
{
    return {f, off, Wire::F32, Test::None, 0, 0};
}
constexpr Row FAbs(Field f, BYTE off, float repl)
{
    return {f, off, Wire::F32, Test::Abs, 0, repl};
}
constexpr Row B(Field f, BYTE off)
{
    return {f, off, Wire::U8, Test::None, 0, 0};
}
constexpr Row BAbove(Field f, BYTE off, float limit, float repl)
{
    return {f, off, Wire::U8, Test::Above, limit, repl};
}
constexpr Row W(Field f, BYTE off)
{
    return {f, off, Wire::U16, Test::None, 0, 0};
}
constexpr Row Set(Field f, float v)
{
    return {f, 0, Wire::Set, Test::None, 0, v};
}
constexpr Row Chan(float limit)
{
    return {Field::SensorNumber, 39, Wire::U8, Test::Channel, limit, 0};
}
constexpr Row ChanMax()
{
    return {Field::SensorNumber, 39, Wire::U8, Test::MaxChannel, 0, 0};
}
constexpr Row ChanMaxNodes()
{
    return {Field::SensorNumber, 39, Wire::U8, Test::MaxChannelNodes, 0, 0};
}
constexpr Row Linked()
{
    return BAbove(Field::LinkedChannel, 63, 45, -1);
} // 255 (none) and above 45 give -1

// ---- Field tables, in decode order (pieces that several record layouts share stand once) --------------------

// The polynomial calibration of a VW record.
const Row kVWPolyRows[] = {
    FAbs(Field::PolyA, 0, 0.0f),
    FAbs(Field::PolyB, 4, -1.0f),
    FAbs(Field::PolyC, 8, 0.0f),
};
const Row kVWPolyDRows[] = {FAbs(Field::PolyD, 44, 0.0f)};
// The linear calibration, the conversion switches and the temperature correction of a VW record.
const Row kVWCalRows[] = {
    FAbs(Field::LinearCal, 12, -1.0f),   FAbs(Field::LinearZero, 16, 0.0f), BAbove(Field::PolyConversion, 20, 1, 0),
    BAbove(Field::EnableEng, 21, 1, 0),  FAbs(Field::TempCal, 22, 0.0f),    FAbs(Field::TempInitial, 26, 0.0f),
    BAbove(Field::EnableTemp, 30, 1, 0),
};
const Row kUnitsType9Rows[] = {BAbove(Field::UnitsType, 31, 9, 0)};
// Input and output units, offset and the units switch.
const Row kUnitsRows[] = {
    BAbove(Field::UnitsInput, 32, 9, 0),
    BAbove(Field::UnitsOutput, 33, 9, 0),
    FAbs(Field::UnitsOffset, 34, 0.0f),
    BAbove(Field::EnableUnits, 38, 1, 0),
};
// Channel, fixed value, the sweep words, thermistor type and linked channel of a VW record.
const Row kVWSweepRows[] = {
    Chan(45),
    FAbs(Field::DefaultValue, 40, 0.0f),
    BAbove(Field::SweepType, 48, 6, 1),
    W(Field::Freq1, 49),
    W(Field::Freq2, 51),
    W(Field::Decrement, 53),
    B(Field::HalfCycles, 55),
    W(Field::Delay, 56),
    W(Field::MaxCount, 58),
    W(Field::TimeOut, 60),
    BAbove(Field::ThermType, 62, 10, 0),
    Linked(),
};
const Row kLCtag3Rows[] = {BAbove(Field::LCtag, 82, 3, 0)};
const Row kLCtag9Rows[] = {BAbove(Field::LCtag, 82, 9, 0)};
// The linear range of a VQ3930 linear potentiometer read by the VW decoder (hardware variants 1 and 2).
const Row kVWLinearRangeRows[] = {
    FAbs(Field::LowerReading, 0, 0.0f),
    FAbs(Field::UpperReading, 4, -1.0f),
    FAbs(Field::LowerEngUnits, 8, 0.0f),
    FAbs(Field::UpperEngUnits, 44, 0.0f),
};
// The temperature correction, read without a test.
const Row kTempRawRows[] = {F(Field::TempCal, 22), F(Field::TempInitial, 26), B(Field::EnableTemp, 30)};
// Units of a linear potentiometer: type above 9 gives 1, the units switch is always on.
const Row kLinearUnitsRows[] = {
    BAbove(Field::UnitsType, 31, 9, 1), BAbove(Field::UnitsInput, 32, 9, 0), BAbove(Field::UnitsOutput, 33, 9, 0),
    FAbs(Field::UnitsOffset, 34, 0.0f), Set(Field::EnableUnits, 1),
};
// The rest of a linear-potentiometer record in the VW decoder.
const Row kVWLinearRows[] = {
    FAbs(Field::LinearCal, 12, 1.0f),
    FAbs(Field::LinearZero, 16, 0.0f),
    BAbove(Field::PolyConversion, 48, 2, 2),
    Set(Field::EnableEng, 1),
};
const Row kVWLinearTailRows[] = {
    Chan(45),
    FAbs(Field::DefaultValue, 40, 0.0f),
    Set(Field::SweepType, 1),
    Set(Field::ThermType, 0),
    Set(Field::LinkedChannel, -1),
};
// VQ3930, linear potentiometer.
const Row kVQ3930LinearRows[] = {
    FAbs(Field::LowerReading, 0, 0.0f),      FAbs(Field::UpperReading, 4, 100.0f),
    FAbs(Field::LowerEngUnits, 8, 0.0f),     FAbs(Field::UpperEngUnits, 44, 100.0f),
    FAbs(Field::LinearCal, 12, 1.0f),        FAbs(Field::LinearZero, 16, 0.0f),
    BAbove(Field::PolyConversion, 48, 2, 2), Set(Field::EnableEng, 1),
};
// VQ3930, other kinds (dropped or counted, but decoded all the same).
const Row kVQ3930OtherRows[] = {
    F(Field::PolyA, 0),
    F(Field::PolyB, 4),
    F(Field::PolyC, 8),
    F(Field::PolyD, 44),
    FAbs(Field::LinearCal, 12, 1.0f),
    FAbs(Field::LinearZero, 16, 0.0f),
    BAbove(Field::PolyConversion, 20, 1, 0),
    BAbove(Field::EnableEng, 21, 1, 0),
};
const Row kVQ3930TailRows[] = {Chan(18), FAbs(Field::DefaultValue, 40, 0.0f), Set(Field::EngUnitsOutput, 1)};
const Row kTiltRows[] = {
    FAbs(Field::LinearCal, 12, -1.0f),
    FAbs(Field::LinearZero, 16, 0.0f),
    BAbove(Field::EnableEng, 21, 1, 0),
    B(Field::UnitsType, 31),
    Set(Field::UnitsInput, 2),
    BAbove(Field::UnitsOutput, 33, 9, 0),
    FAbs(Field::UnitsOffset, 34, 0.0f),
    BAbove(Field::EnableUnits, 38, 1, 0),
    Chan(2),
};
// The reading span of the ZELK, strain and Modbus records, with units types up to 6.
const Row kSpanRows[] = {
    FAbs(Field::LowerReading, 0, 0.0f),      FAbs(Field::UpperReading, 4, 1.0f), FAbs(Field::LowerEngUnits, 8, 0.0f),
    FAbs(Field::UpperEngUnits, 44, 150.0f),  FAbs(Field::LinearCal, 12, -50.0f), FAbs(Field::LinearZero, 16, 75.0f),
    BAbove(Field::PolyConversion, 48, 2, 2), BAbove(Field::EnableEng, 21, 1, 0), BAbove(Field::UnitsType, 31, 6, 1),
};
const Row kChannel2Rows[] = {Chan(2)};
// The 4-20 mA range of the current-loop records and the digital-bus tilt nodes (PolyD holds the same bytes as the
// upper engineering value, untested).
const Row kRange420Rows[] = {
    FAbs(Field::LowerReading, 0, 4.0f),
    FAbs(Field::UpperReading, 4, 20.0f),
    FAbs(Field::LowerEngUnits, 8, 0.0f),
    FAbs(Field::UpperEngUnits, 44, 1.0f),
    FAbs(Field::LinearCal, 12, 1.0f),
    FAbs(Field::LinearZero, 16, 0.0f),
    F(Field::PolyD, 44),
};
const Row k420HeadRows[] = {BAbove(Field::PolyConversion, 48, 2, 2), BAbove(Field::EnableEng, 21, 1, 0)};
const Row k420TailRows[] = {
    Chan(45), FAbs(Field::DefaultValue, 40, 0.0f), BAbove(Field::ThermType, 62, 10, 0),
    Linked(), BAbove(Field::LCtag, 82, 3, 0),      B(Field::ReadingDelay, 80),
};
const Row kTiltNodeHeadRows[] = {BAbove(Field::PolyConversion, 20, 2, 2), BAbove(Field::EnableEng, 21, 1, 0)};
const Row kTiltNodeTailRows[] = {
    FAbs(Field::DefaultValue, 40, 0.0f), W(Field::SensorSerial, 53),          B(Field::NodeSensorNum, 55),
    W(Field::NodeSensorConfig, 56),      BAbove(Field::ThermType, 62, 10, 0), Linked(),
    B(Field::ReadingDelay, 80),
};
const Row kThermarrayRows[] = {
    ChanMax(),
    FAbs(Field::DefaultValue, 40, 0.0f),
    W(Field::SensorSerial, 49),
    Set(Field::NodeSensorNum, 1),
    Set(Field::EngUnitsOutput, 1),
    B(Field::ReadingDelay, 80),
    {Field::SensorPosition, 86, Wire::F32, Test::Position, 0, -1.0f},
};
const Row kPressureRows[] = {
    BAbove(Field::EnableEng, 21, 1, 0),
    BAbove(Field::UnitsType, 31, 9, 0),
    Set(Field::UnitsInput, 1),
    BAbove(Field::UnitsOutput, 33, 9, 0),
    FAbs(Field::UnitsOffset, 34, 0.0f),
    BAbove(Field::EnableUnits, 38, 1, 0),
    ChanMaxNodes(),
    FAbs(Field::DefaultValue, 40, 0.0f),
    B(Field::SensorSerial, 49),
    B(Field::NodeSensorNum, 51),
    W(Field::LsaDataRequest, 52),
    B(Field::LsaReadingScale, 54),
    Linked(),
    Set(Field::EngUnitsOutput, 1),
    B(Field::ReadingDelay, 80),
};
const Row kCustomRows[] = {
    BAbove(Field::EnableUnits, 38, 1, 0), ChanMax(),
    FAbs(Field::DefaultValue, 40, 0.0f),  B(Field::CustomParentType, 49),
    B(Field::CustomParentIndex, 50),      B(Field::CustomType, 51),
    B(Field::CustomEncoding, 52),         B(Field::CustomDataIndex, 53),
    Set(Field::EngUnitsOutput, 1),
};
const Row kModBusTailRows[] = {
    ChanMax(),
    FAbs(Field::DefaultValue, 40, 0.0f),
    B(Field::ModBusBaud, 48),
    B(Field::ModBusAddress, 49),
    B(Field::ModBusFunctionCode, 50),
    W(Field::ModBusOffset, 51),
    B(Field::NodeSensorNum, 53),
    B(Field::ModBusDataType, 54),
    B(Field::ModBusConfigBlocksNum, 55),
    B(Field::ModBusTries, 56),
    {Field::ModBusTimeout, 57, Wire::TimeCode, Test::None, 0, 0},
    Linked(),
    Set(Field::EngUnitsOutput, 1),
    B(Field::ReadingDelay, 80),
};

struct RowSpan {
    const Row* p;
    size_t n;
    template <size_t N> RowSpan(const Row (&t)[N]) : p(t), n(N) {}
};
using Layout = std::initializer_list<RowSpan>;

// ---- The common procedure -------------------------------------------------------------------------------------

// clang-format off
void Store(CSensorRecord& s, Field f, double v)
{
    CCalibrationRecord& c = s.m_Calibration;
    CSweepRecord& w = s.m_CurrentSweep;
    const float fv = static_cast<float>(v);
    switch (f) {
    case Field::PolyA: c.PolyA = fv; break;
    case Field::PolyB: c.PolyB = fv; break;
    case Field::PolyC: c.PolyC = fv; break;
    case Field::PolyD: c.PolyD = fv; break;
    case Field::LinearCal: c.LinearCal = fv; break;
    case Field::LinearZero: c.LinearZero = fv; break;
    case Field::PolyConversion: c.PolyConversion = FieldByte(v); break;
    case Field::EnableEng: c.EnableEng = FieldInt(v); break;
    case Field::TempCal: c.TempCal = fv; break;
    case Field::TempInitial: c.TempInitial = fv; break;
    case Field::EnableTemp: c.EnableTemp = FieldInt(v); break;
    case Field::UnitsType: c.UnitsType = FieldInt(v); break;
    case Field::UnitsInput: c.UnitsInput = FieldInt(v); break;
    case Field::UnitsOutput: c.UnitsOutput = FieldInt(v); break;
    case Field::UnitsOffset: c.UnitsOffset = fv; break;
    case Field::EnableUnits: c.EnableUnits = FieldInt(v); break;
    case Field::SensorNumber: s.SensorNumber = FieldInt(v); break;
    case Field::DefaultValue: s.DefaultValue = fv; break;
    case Field::LowerReading: c.LowerReading = fv; break;
    case Field::UpperReading: c.UpperReading = fv; break;
    case Field::LowerEngUnits: c.LowerEngUnits = fv; break;
    case Field::UpperEngUnits: c.UpperEngUnits = fv; break;
    case Field::SweepType: s.SweepType = FieldByte(v); break;
    case Field::Freq1: w.vwFreq1 = FieldInt(v); break;
    case Field::Freq2: w.vwFreq2 = FieldInt(v); break;
    case Field::Decrement: w.Decrement = FieldInt(v); break;
    case Field::HalfCycles: w.HalfCycles = FieldInt(v); break;
    case Field::Delay: w.Delay = FieldInt(v); break;
    case Field::MaxCount: w.MaxCount = FieldInt(v); break;
    case Field::TimeOut: w.TimeOut = FieldInt(v); break;
    case Field::ThermType: s.ThermType = FieldInt(v); break;
    case Field::LinkedChannel: s.LinkedChannel = FieldInt(v); break;
    case Field::LCtag: s.LCtag = FieldByte(v); break;
    case Field::ReadingDelay: s.ReadingDelay = FieldByte(v); break;
    case Field::SensorSerial: s.SensorSerial = FieldInt(v); break;
    case Field::NodeSensorNum: s.NodeSensorNum = FieldInt(v); break;
    case Field::NodeSensorConfig: s.NodeSensorConfig = FieldInt(v); break;
    case Field::LsaDataRequest: s.LsaDataRequest = FieldInt(v); break;
    case Field::LsaReadingScale: s.LsaReadingScale = FieldByte(v); break;
    case Field::CustomParentType: s.CustomSensorParentType = FieldByte(v); break;
    case Field::CustomParentIndex: s.CustomSensorParentIndex = FieldByte(v); break;
    case Field::CustomType: s.CustomSensorType = FieldByte(v); break;
    case Field::CustomEncoding: s.CustomSensorEncoding = FieldByte(v); break;
    case Field::CustomDataIndex: s.CustomSensorDataIndex = FieldByte(v); break;
    case Field::ModBusBaud: s.ModBusBaud = FieldByte(v); break;
    case Field::ModBusAddress: s.ModBusAddress = FieldByte(v); break;
    case Field::ModBusFunctionCode: s.ModBusFunctionCode = FieldByte(v); break;
    case Field::ModBusOffset: s.ModBusOffset = static_cast<WORD>(FieldInt(v)); break;
    case Field::ModBusDataType: s.ModBusDataType = FieldByte(v); break;
    case Field::ModBusConfigBlocksNum: s.ModBusConfigBlocksNum = FieldByte(v); break;
    case Field::ModBusTries: s.ModBusTries = FieldByte(v); break;
    case Field::ModBusTimeout: s.ModBusTimeout = fv; break;
    case Field::SensorPosition: s.SensorPosition = fv; break;
    case Field::EngUnitsOutput: s.EngUnitsOutput = FieldInt(v); break;
    }
}
// clang-format on

double Limited(const CReaderContext& ctx, const Row& r, double v)
{
    const int sensors = ctx.pSensorsRead->GetSize();
    const int nodes = ctx.pBusRead->GetSize();
    switch (r.test) {
    case Test::None:
        return v;
    case Test::Abs:
        return (!std::isfinite(v) || v > kRangeLimit || v < -kRangeLimit) ? r.value : v;
    case Test::Above:
        return v > r.limit ? r.value : v;
    case Test::Channel:
        return v > r.limit ? sensors : v;
    case Test::ChannelNodes:
        return v > r.limit ? nodes : v;
    case Test::MaxChannel:
        return v > ctx.Rec().MaxChannelNum ? sensors : v;
    case Test::MaxChannelNodes:
        return v > ctx.Rec().MaxChannelNum ? nodes : v;
    case Test::Position: {
        const float f = static_cast<float>(v);
        return (!std::isfinite(f) || f > 1000.0f || f < 0.0f) ? r.value : v;
    }
    }
    return v;
}

void ApplyRows(const CReaderContext& ctx, CByteCursor& c, CSensorRecord& s, Layout layout)
{
    for (const RowSpan& rows : layout)
        for (size_t i = 0; i < rows.n; ++i) {
            const Row& r = rows.p[i];
            double v = r.value;
            switch (r.wire) {
            case Wire::F32:
                v = c.F32At(r.offset);
                break;
            case Wire::U8:
                v = c.U8At(r.offset);
                break;
            case Wire::U16:
                v = c.U16At(r.offset);
                break;
            case Wire::TimeCode:
                v = DecodeTimeCode(c.U8At(r.offset));
                break;
            case Wire::Set:
                break;
            }
            Store(s, r.field, r.wire == Wire::Set ? v : Limited(ctx, r, v));
        }
}

bool Printable(BYTE b)
{
    return b >= 32 && b <= 126;
}

// Label (bytes 64-79, printable characters up to the first other byte) and display format (byte 81).
void LabelAndFormat(const CReaderContext& ctx, CByteCursor& c, CSensorRecord& s, bool alwaysNewLayout)
{
    s.SensorLabel.Empty();
    if (c.Seek(64))
        for (int i = 0; i < 16 && c.Remaining() > 0; ++i) {
            const BYTE b = c.U8();
            if (!Printable(b))
                break;
            s.SensorLabel += static_cast<wchar_t>(b);
        }
    s.DisplayFormat = c.U8At(81);
    if (alwaysNewLayout)
        UnpackDisplayFormat(s.DisplayFormat, s);
    else
        UnpackDisplayFormatForFirmware(ctx.Rec().Firmware, s.DisplayFormat, s);
}

// What becomes of a decoded sensor.
enum class Fate { Take, NullConfig, Drop };

// The sensor count of the image and its working copy, which the decoders lower for records they do not take.
void LowerSensorCounts(CLoggerRecord& rec)
{
    --rec.m_SensorNumRead;
    --rec.SensorNum;
}

// Common steps 5 and 6 of the sensor decoders (analog lists). Takes ownership of s.
int Finish(const CReaderContext& ctx, CSensorRecord* s, Fate fate)
{
    CLoggerRecord& rec = ctx.Rec();
    if (fate == Fate::Take) {
        ctx.pSensorsRead->Add(s);
        CSensorRecord* copy = new (std::nothrow) CSensorRecord();
        if (!copy)
            return 0;
        *copy = *s;
        ctx.pSensorsWork->Add(copy);
    } else {
        delete s;
        if (fate == Fate::NullConfig)
            ++rec.NullConfigNum;
        LowerSensorCounts(rec);
    }
    if (rec.m_SensorNumRead < 0) {
        rec.m_SensorNumRead = 0;
        rec.SensorNum = 0;
        return 0;
    }
    return 1;
}

struct Decoded {
    CSensorRecord* s;
    int rawKind;
};

// Creates the object and reads the kind byte; s is null when memory ran out.
Decoded Begin(CByteCursor& c)
{
    Decoded d{new (std::nothrow) CSensorRecord(), c.U8At(kKindByteOffset)};
    if (d.s)
        d.s->SensorType = d.rawKind;
    return d;
}

void SweepSquares(CSensorRecord& s)
{
    s.vwFreq1Sq = static_cast<double>(s.m_CurrentSweep.vwFreq1) * s.m_CurrentSweep.vwFreq1 / 1000.0;
    s.vwFreq2Sq = static_cast<double>(s.m_CurrentSweep.vwFreq2) * s.m_CurrentSweep.vwFreq2 / 1000.0;
}

// ---- Bus nodes ------------------------------------------------------------------------------------------------

enum class Registration { None, Bus, BusKeepHighest, ModBus };

// Common steps 5 to 8 of the node decoders. Takes ownership of n.
int FinishNode(const CReaderContext& ctx, CByteCursor& c, CSensorRecord* n, bool configOptions, Registration reg,
               bool checkBusCount)
{
    CLoggerRecord& rec = ctx.Rec();
    if (configOptions) {
        n->ConfigOptions = c.U8At(90);
        if (rec.ScanRetryPending)
            n->ConfigOptions &= static_cast<BYTE>(~1u);
    }
    n->m_SerialUnconfirmed = 0;
    ctx.pBusRead->Add(n);
    CSensorRecord* copy = new (std::nothrow) CSensorRecord();
    if (!copy)
        return 0;
    *copy = *n;
    copy->m_SerialUnconfirmed = 0;
    ctx.pBusWork->Add(copy);
    // A device beyond the index table is not registered (its node stays in the lists).
    if (reg != Registration::None && rec.m_BusNodeCount >= 0 && rec.m_BusNodeCount < kBusDeviceIndexSize) {
        ctx.pBusDeviceIndex[rec.m_BusNodeCount] = ctx.pBusRead->GetSize() - 1;
        ++rec.m_BusNodeCount;
        ++rec.m_ModbusNodeCount;
        const bool modBus = reg == Registration::ModBus;
        const int address = modBus ? n->ModBusAddress : n->SensorSerial;
        CString text;
        text.Format(L"%d", address);
        (modBus ? ctx.pModBusAddressTexts : ctx.pBusAddressTexts)->Add(text);
        int& highest = modBus ? rec.ModBusCurrHighestAddress : rec.VQBusCurrHighestAddress;
        if (reg != Registration::BusKeepHighest && address > highest)
            highest = address;
    }
    if (checkBusCount && rec.m_SensorNumIPIRead < 0) {
        rec.m_SensorNumIPIRead = 0;
        rec.SensorNumIPI = 0;
        rec.m_BusNodeCount = 0;
        rec.m_ModbusNodeCount = 0;
        return 0;
    }
    return 1;
}

// The digital-bus tilt node of either logger: VQ3690 (channel limit MaxChannelNum, NodeSensorNum from the node
// configuration when 0) or VQ3810 (limit 80, NodeSensorNum as read, highest address untouched).
int DecodeTiltNodeOf(const CReaderContext& ctx, const BYTE* p, size_t n, bool vq3810)
{
    CByteCursor c(p, n);
    Decoded d = Begin(c);
    if (!d.s)
        return 0;
    CSensorRecord& s = *d.s;
    ApplyRows(ctx, c, s, {kRange420Rows, kTiltNodeHeadRows, kTempRawRows, kUnitsType9Rows, kUnitsRows});
    const Row chan3810[] = {Chan(80)};
    const Row chan3690[] = {ChanMaxNodes()};
    if (vq3810)
        ApplyRows(ctx, c, s, {chan3810});
    else
        ApplyRows(ctx, c, s, {chan3690});
    ApplyRows(ctx, c, s, {kTiltNodeTailRows});
    if (!vq3810 && s.NodeSensorNum == 0) {
        switch (s.NodeSensorConfig) {
        case SENSOR_BUS_TILT_A:
            s.NodeSensorNum = 1;
            break;
        case SENSOR_BUS_TILT_B:
            s.NodeSensorNum = 2;
            break;
        case SENSOR_BUS_TILT_TEMP:
        case SENSOR_BUS_TILT_EXTRA:
            s.NodeSensorNum = 3;
            break;
        default:
            break;
        }
    }
    LabelAndFormat(ctx, c, s, false);
    if (s.SensorType == SENSOR_BUS_TILT_TEMP)
        s.EngUnitsOutput = 1;
    else if (s.SensorType == SENSOR_BUS_TILT_A || s.SensorType == SENSOR_BUS_TILT_B)
        s.EngUnitsOutput = s.m_Calibration.EnableEng ? 1 : 0;
    else
        s.EngUnitsOutput = 0;
    const Registration reg = s.SensorType != SENSOR_BUS_TILT_A ? Registration::None
                             : vq3810                          ? Registration::BusKeepHighest
                                                               : Registration::Bus;
    return FinishNode(ctx, c, d.s, true, reg, true);
}

// A node whose table says everything: rows, label and format, then insertion.
int DecodePlainNode(const CReaderContext& ctx, const BYTE* p, size_t n, Layout rows, bool configOptions,
                    Registration reg, bool modBus)
{
    CByteCursor c(p, n);
    Decoded d = Begin(c);
    if (!d.s)
        return 0;
    ApplyRows(ctx, c, *d.s, rows);
    LabelAndFormat(ctx, c, *d.s, modBus);
    return FinishNode(ctx, c, d.s, configOptions, reg, !modBus);
}

// ---- The analog sensor decoders as data --------------------------------------------------------------------

// A set of kinds, one bit per kind (every kind is below 32).
using KindSet = uint32_t;
constexpr KindSet Kinds(std::initializer_list<int> kinds)
{
    KindSet set = 0;
    for (int k : kinds)
        set |= KindSet(1) << k;
    return set;
}
constexpr bool In(KindSet set, int kind)
{
    return kind >= 0 && kind < 32 && ((set >> kind) & 1) != 0;
}

template <size_t N> constexpr size_t CountOf(const RowSpan (&)[N])
{
    return N;
}

// What sets one analog decoder apart: its layouts, its kind rule, what it takes and when the reading is in
// engineering units.
struct SensorSpec {
    const RowSpan* rows; ///< the layout of every record, or of the records whose kind byte is not linearKind
    size_t nRows;
    const RowSpan* linearRows; ///< the layout of records whose kind byte is linearKind (null: none)
    size_t nLinearRows;
    int linearKind;
    const RowSpan* variantRows; ///< read before linearRows on hardware variants 1 and 2 (null: none)
    size_t nVariantRows;
    KindSet allowed; ///< kinds kept; any other becomes replacement
    int replacement;
    KindSet taken;     ///< kinds appended to the lists
    KindSet nulls;     ///< kinds counted as null configurations (others that are not taken are dropped)
    KindSet engOne;    ///< kinds reported in engineering units
    KindSet engEnable; ///< kinds reported in engineering units when EnableEng is set
    bool sweepSquares; ///< the record carries a sweep: compute the squared frequencies
    bool groupTagZero; ///< LCtag is not in the record
};

const RowSpan kVWLayout[] = {kVWPolyRows, kVWPolyDRows, kVWCalRows, kUnitsType9Rows,
                             kUnitsRows,  kVWSweepRows, kLCtag3Rows};
const RowSpan kVWLinearLayout[] = {kVWLinearRows, kTempRawRows, kLinearUnitsRows, kVWLinearTailRows, kLCtag3Rows};
const RowSpan kVWVariantLayout[] = {kVWLinearRangeRows};
const RowSpan kVQ3930Layout[] = {kVQ3930OtherRows, kTempRawRows, kUnitsType9Rows, kUnitsRows, kVQ3930TailRows};
const RowSpan kVQ3930LinearLayout[] = {kVQ3930LinearRows, kTempRawRows, kLinearUnitsRows, kVQ3930TailRows};
const RowSpan kVQ3460Layout[] = {kVWPolyRows, kVWPolyDRows, kVWCalRows, kUnitsType9Rows,
                                 kUnitsRows,  kVWSweepRows, kLCtag9Rows};
const RowSpan kTiltLayout[] = {kTiltRows};
const RowSpan kSpanLayout[] = {kSpanRows, kUnitsRows, kChannel2Rows};
const RowSpan kAcousticLayout[] = {kChannel2Rows};
const RowSpan k420Layout[] = {kRange420Rows, k420HeadRows, kTempRawRows, kUnitsType9Rows, kUnitsRows, k420TailRows};

constexpr KindSet kVWKinds = Kinds({1, 2, 3, 4, 5, 6, 8, 9, 10, 11}); // kind 7 is no VW record's kind
constexpr KindSet kNull = Kinds({SENSOR_NULL_CONFIG});

const SensorSpec kVWSpec = {
    kVWLayout,
    CountOf(kVWLayout),
    kVWLinearLayout,
    CountOf(kVWLinearLayout),
    SENSOR_LP_VQ3930,
    kVWVariantLayout,
    CountOf(kVWVariantLayout),
    kVWKinds,
    SENSOR_VW,
    Kinds({SENSOR_VW, SENSOR_THERMISTOR, SENSOR_LP_VQ3930}),
    kNull,
    Kinds({SENSOR_THERMISTOR}),
    Kinds({SENSOR_VW, SENSOR_FIXED_VALUE, SENSOR_LP_VQ3930}),
    true,
    false,
};
const SensorSpec kVQ3930Spec = {
    kVQ3930Layout,
    CountOf(kVQ3930Layout),
    kVQ3930LinearLayout,
    CountOf(kVQ3930LinearLayout),
    SENSOR_LP_VQ3930,
    nullptr,
    0,
    kVWKinds | Kinds({SENSOR_TILT}),
    SENSOR_LP_VQ3930,
    Kinds({SENSOR_LP_VQ3930}),
    kNull,
    0,
    0,
    false,
    true,
};
const SensorSpec kVQ3460Spec = {
    kVQ3460Layout,
    CountOf(kVQ3460Layout),
    nullptr,
    0,
    -1,
    nullptr,
    0,
    Kinds({1, 2, 3, 4, 5, 6, 8}),
    SENSOR_VW,
    Kinds({SENSOR_VW, SENSOR_THERMISTOR}),
    kNull,
    Kinds({SENSOR_THERMISTOR}),
    Kinds({SENSOR_VW, SENSOR_FIXED_VALUE}),
    true,
    false,
};
const SensorSpec kTiltSpec = {
    kTiltLayout,
    CountOf(kTiltLayout),
    nullptr,
    0,
    -1,
    nullptr,
    0,
    Kinds({7, 8, 9}),
    SENSOR_TILT,
    Kinds({SENSOR_TILT}),
    Kinds({SENSOR_NULL_CONFIG, SENSOR_NULL_CONFIG_TILT}),
    0,
    0,
    false,
    false,
};
const SensorSpec kZELKSpec = {
    kSpanLayout,
    CountOf(kSpanLayout),
    nullptr,
    0,
    -1,
    nullptr,
    0,
    Kinds({SENSOR_LP_ZELK, SENSOR_NULL_CONFIG}),
    SENSOR_LP_ZELK,
    Kinds({SENSOR_LP_ZELK}),
    kNull,
    0,
    Kinds({SENSOR_LP_ZELK}),
    false,
    false,
};
const SensorSpec kStrainSpec = {
    kSpanLayout,
    CountOf(kSpanLayout),
    nullptr,
    0,
    -1,
    nullptr,
    0,
    Kinds({SENSOR_STRAIN, SENSOR_NULL_CONFIG}),
    SENSOR_STRAIN,
    Kinds({SENSOR_STRAIN}),
    kNull,
    0,
    Kinds({SENSOR_STRAIN}),
    false,
    false,
};
const SensorSpec kAcousticSpec = {
    kAcousticLayout,
    CountOf(kAcousticLayout),
    nullptr,
    0,
    -1,
    nullptr,
    0,
    Kinds({SENSOR_ACOUSTIC, SENSOR_NULL_CONFIG}),
    SENSOR_ACOUSTIC,
    Kinds({SENSOR_ACOUSTIC}),
    kNull,
    0,
    0,
    false,
    false,
};
// Kind 8 is a null configuration here as on every other logger: a record that holds no sensor never becomes one.
const SensorSpec k420Spec = {
    k420Layout,
    CountOf(k420Layout),
    nullptr,
    0,
    -1,
    nullptr,
    0,
    Kinds({SENSOR_THERMISTOR, SENSOR_CURRENT_LOOP, SENSOR_NULL_CONFIG}),
    SENSOR_CURRENT_LOOP,
    Kinds({SENSOR_THERMISTOR, SENSOR_CURRENT_LOOP}),
    kNull,
    Kinds({SENSOR_THERMISTOR}),
    Kinds({SENSOR_CURRENT_LOOP}),
    false,
    false,
};

void ApplyLayout(const CReaderContext& ctx, CByteCursor& c, CSensorRecord& s, const RowSpan* spans, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        ApplyRows(ctx, c, s, {spans[i]});
}

// The common procedure of the analog sensor decoders.
int DecodeSensor(const CReaderContext& ctx, const BYTE* p, size_t n, const SensorSpec& layout)
{
    CByteCursor c(p, n);
    Decoded d = Begin(c);
    if (!d.s)
        return 0;
    CSensorRecord& s = *d.s;
    if (layout.linearRows && d.rawKind == layout.linearKind) {
        const int variant = ctx.Rec().m_Variant;
        if (layout.variantRows && MeasuresLinearPots(variant))
            ApplyLayout(ctx, c, s, layout.variantRows, layout.nVariantRows);
        ApplyLayout(ctx, c, s, layout.linearRows, layout.nLinearRows);
    } else {
        ApplyLayout(ctx, c, s, layout.rows, layout.nRows);
        if (layout.sweepSquares)
            SweepSquares(s);
    }
    if (!In(layout.allowed, s.SensorType))
        s.SensorType = layout.replacement;
    LabelAndFormat(ctx, c, s, false);
    if (layout.groupTagZero)
        s.LCtag = 0;
    if (In(layout.engOne, s.SensorType))
        s.EngUnitsOutput = 1;
    else if (In(layout.engEnable, s.SensorType))
        s.EngUnitsOutput = s.m_Calibration.EnableEng ? 1 : 0;
    const Fate fate = In(layout.taken, s.SensorType)   ? Fate::Take
                      : In(layout.nulls, s.SensorType) ? Fate::NullConfig
                                                       : Fate::Drop;
    return Finish(ctx, d.s, fate);
}

} // namespace

// ---- The decoders ---------------------------------------------------------------------------------------------

int DecodeVWSensor(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodeSensor(ctx, p, n, kVWSpec);
}
int DecodeVQ3930Sensor(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodeSensor(ctx, p, n, kVQ3930Spec);
}
int DecodeVQ3460Sensor(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodeSensor(ctx, p, n, kVQ3460Spec);
}
int DecodeTiltSensor(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodeSensor(ctx, p, n, kTiltSpec);
}
int DecodeZELKSensor(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodeSensor(ctx, p, n, kZELKSpec);
}
void DecodeCalibrationBlock(const CReaderContext& ctx, const BYTE* p, size_t n, CSensorRecord& s)
{
    CByteCursor c(p, n);
    ApplyRows(ctx, c, s, {kVWPolyRows, kVWCalRows, kUnitsType9Rows, kUnitsRows});
    s.EngUnitsOutput = s.m_Calibration.EnableEng ? 1 : 0;
}

int DecodeStrainSensor(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodeSensor(ctx, p, n, kStrainSpec);
}
int DecodeAcousticSensor(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodeSensor(ctx, p, n, kAcousticSpec);
}
int Decode420Sensor(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodeSensor(ctx, p, n, k420Spec);
}

int DecodeTiltNode(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodeTiltNodeOf(ctx, p, n, false);
}

int DecodeTiltNodeVQ3810(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodeTiltNodeOf(ctx, p, n, true);
}

int DecodeThermarrayNode(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodePlainNode(ctx, p, n, {kThermarrayRows}, true, Registration::Bus, false);
}

int DecodePressureNode(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodePlainNode(ctx, p, n, {kPressureRows}, true, Registration::Bus, false);
}

int DecodeCustomNode(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    // Encoding byte 0: the record describes no channel.
    if (CByteCursor(p, n).U8At(52) == 0)
        return 0;
    return DecodePlainNode(ctx, p, n, {kCustomRows}, false, Registration::None, false);
}

int DecodeModBusNode(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodePlainNode(ctx, p, n, {kSpanRows, kUnitsRows, kModBusTailRows}, true, Registration::ModBus, true);
}

} // namespace readers
