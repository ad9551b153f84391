// The fourteen sensor-record decoders: field tables in decode order and one common procedure.

#include "logger/readers/SensorDecoders.h"

#include <cmath>
#include <new>

#include "logger/readers/ByteCursor.h"
#include "logger/readers/ImageDecoders.h"
#include "model/DeviceTypes.h"
#include "model/DisplayFormat.h"

namespace readers {

namespace {

// The object fields a table row can fill.
enum class Field : BYTE {
    PolyA, PolyB, PolyC, PolyD, LinearCal, LinearZero, PolyConversion, EnableEng, TempCal, TempInitial, EnableTemp,
    UnitsType, UnitsInput, UnitsOutput, UnitsOffset, EnableUnits, SensorNumber, DefaultValue, LowerReading,
    UpperReading, LowerEngUnits, UpperEngUnits, SweepType, Freq1, Freq2, Decrement, HalfCycles, Delay, MaxCount,
    TimeOut, ThermType, LinkedChannel, LCtag, ReadingDelay, SensorSerial, NodeSensorNum, NodeSensorConfig,
    LsaDataRequest, LsaReadingScale, CustomParentType, CustomParentIndex, CustomType, CustomEncoding, CustomDataIndex,
    ModBusBaud, ModBusAddress, ModBusFunctionCode, ModBusOffset, ModBusDataType, ModBusConfigBlocksNum, ModBusTries,
    ModBusTimeout, SensorPosition, EngUnitsOutput,
};

// How a row's value arrives: a float, an unsigned integer of 1 or 2 bytes, a Modbus time code, or no byte at all
// (the row sets its replacement value).
enum class Wire : BYTE { F32, U8, U16, TimeCode, Set };

// The limit test of a row. Values equal to a limit pass.
enum class Test : BYTE {
    None,
    Abs,          // |x| > 1e7 (double precision) or not finite -> value
    Above,        // x > limit -> value
    Channel,      // x > limit -> the number of sensors already read
    ChannelNodes, // x > limit -> the number of nodes already read
    MaxChannel,   // x > MaxChannelNum -> the number of sensors already read
    MaxChannelNodes, // x > MaxChannelNum -> the number of nodes already read
    Position,     // above 1000.0 or below 0.0 (single precision), or not finite -> -1.0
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
constexpr Row F(Field f, BYTE off) { return {f, off, Wire::F32, Test::None, 0, 0}; }
constexpr Row FAbs(Field f, BYTE off, float repl) { return {f, off, Wire::F32, Test::Abs, 0, repl}; }
constexpr Row B(Field f, BYTE off) { return {f, off, Wire::U8, Test::None, 0, 0}; }
constexpr Row BAbove(Field f, BYTE off, float limit, float repl) { return {f, off, Wire::U8, Test::Above, limit, repl}; }
constexpr Row W(Field f, BYTE off) { return {f, off, Wire::U16, Test::None, 0, 0}; }
constexpr Row Set(Field f, float v) { return {f, 0, Wire::Set, Test::None, 0, v}; }
constexpr Row Chan(float limit) { return {Field::SensorNumber, 39, Wire::U8, Test::Channel, limit, 0}; }
constexpr Row ChanNodes(float limit) { return {Field::SensorNumber, 39, Wire::U8, Test::ChannelNodes, limit, 0}; }
constexpr Row ChanMax() { return {Field::SensorNumber, 39, Wire::U8, Test::MaxChannel, 0, 0}; }
constexpr Row ChanMaxNodes() { return {Field::SensorNumber, 39, Wire::U8, Test::MaxChannelNodes, 0, 0}; }
constexpr Row Linked() { return BAbove(Field::LinkedChannel, 63, 45, -1); } // 255 (none) and above 45 give -1

// ---- Field tables, in decode order ----------------------------------------------------------------------------

// VW record, kinds other than the linear potentiometer.
const Row kVWRows[] = {
    FAbs(Field::PolyA, 0, 0.0f), FAbs(Field::PolyB, 4, -1.0f), FAbs(Field::PolyC, 8, 0.0f), FAbs(Field::PolyD, 44, 0.0f),
    FAbs(Field::LinearCal, 12, -1.0f), FAbs(Field::LinearZero, 16, 0.0f), BAbove(Field::PolyConversion, 20, 1, 0),
    BAbove(Field::EnableEng, 21, 1, 0), FAbs(Field::TempCal, 22, 0.0f), FAbs(Field::TempInitial, 26, 0.0f),
    BAbove(Field::EnableTemp, 30, 1, 0), BAbove(Field::UnitsType, 31, 9, 0), BAbove(Field::UnitsInput, 32, 9, 0),
    BAbove(Field::UnitsOutput, 33, 9, 0), FAbs(Field::UnitsOffset, 34, 0.0f), BAbove(Field::EnableUnits, 38, 1, 0),
    Chan(45), FAbs(Field::DefaultValue, 40, 0.0f), BAbove(Field::SweepType, 48, 6, 1), W(Field::Freq1, 49),
    W(Field::Freq2, 51), W(Field::Decrement, 53), B(Field::HalfCycles, 55), W(Field::Delay, 56),
    W(Field::MaxCount, 58), W(Field::TimeOut, 60), BAbove(Field::ThermType, 62, 10, 0), Linked(),
    BAbove(Field::LCtag, 82, 3, 0),
};
// The linear range of a VQ3930 linear potentiometer (hardware variants 1 and 2).
const Row kVWLinearRangeRows[] = {
    FAbs(Field::LowerReading, 0, 0.0f), FAbs(Field::UpperReading, 4, -1.0f), FAbs(Field::LowerEngUnits, 8, 0.0f),
    FAbs(Field::UpperEngUnits, 44, 0.0f),
};
// The rest of a linear-potentiometer record in the VW decoder.
const Row kVWLinearRows[] = {
    FAbs(Field::LinearCal, 12, 1.0f), FAbs(Field::LinearZero, 16, 0.0f), BAbove(Field::PolyConversion, 48, 2, 2),
    Set(Field::EnableEng, 1), F(Field::TempCal, 22), F(Field::TempInitial, 26), B(Field::EnableTemp, 30),
    BAbove(Field::UnitsType, 31, 9, 1), BAbove(Field::UnitsInput, 32, 9, 0), BAbove(Field::UnitsOutput, 33, 9, 0),
    FAbs(Field::UnitsOffset, 34, 0.0f), Set(Field::EnableUnits, 1), Chan(45), FAbs(Field::DefaultValue, 40, 0.0f),
    Set(Field::SweepType, 1), Set(Field::ThermType, 0), Set(Field::LinkedChannel, -1), BAbove(Field::LCtag, 82, 3, 0),
};
// VQ3930, linear potentiometer.
const Row kVQ3930LinearRows[] = {
    FAbs(Field::LowerReading, 0, 0.0f), FAbs(Field::UpperReading, 4, 100.0f), FAbs(Field::LowerEngUnits, 8, 0.0f),
    FAbs(Field::UpperEngUnits, 44, 100.0f), FAbs(Field::LinearCal, 12, 1.0f), FAbs(Field::LinearZero, 16, 0.0f),
    BAbove(Field::PolyConversion, 48, 2, 2), Set(Field::EnableEng, 1), F(Field::TempCal, 22),
    F(Field::TempInitial, 26), B(Field::EnableTemp, 30), BAbove(Field::UnitsType, 31, 9, 1),
    BAbove(Field::UnitsInput, 32, 9, 0), BAbove(Field::UnitsOutput, 33, 9, 0), FAbs(Field::UnitsOffset, 34, 0.0f),
    Set(Field::EnableUnits, 1), Chan(18), FAbs(Field::DefaultValue, 40, 0.0f), Set(Field::EngUnitsOutput, 1),
};
// VQ3930, other kinds (dropped or counted, but decoded all the same).
const Row kVQ3930OtherRows[] = {
    F(Field::PolyA, 0), F(Field::PolyB, 4), F(Field::PolyC, 8), F(Field::PolyD, 44),
    FAbs(Field::LinearCal, 12, 1.0f), FAbs(Field::LinearZero, 16, 0.0f), BAbove(Field::PolyConversion, 20, 1, 0),
    BAbove(Field::EnableEng, 21, 1, 0), F(Field::TempCal, 22), F(Field::TempInitial, 26), B(Field::EnableTemp, 30),
    BAbove(Field::UnitsType, 31, 9, 0), BAbove(Field::UnitsInput, 32, 9, 0), BAbove(Field::UnitsOutput, 33, 9, 0),
    FAbs(Field::UnitsOffset, 34, 0.0f), BAbove(Field::EnableUnits, 38, 1, 0), Chan(18),
    FAbs(Field::DefaultValue, 40, 0.0f), Set(Field::EngUnitsOutput, 1),
};
// VQ3460: the VW rows with group tags 0-9.
const Row kVQ3460Rows[] = {
    FAbs(Field::PolyA, 0, 0.0f), FAbs(Field::PolyB, 4, -1.0f), FAbs(Field::PolyC, 8, 0.0f), FAbs(Field::PolyD, 44, 0.0f),
    FAbs(Field::LinearCal, 12, -1.0f), FAbs(Field::LinearZero, 16, 0.0f), BAbove(Field::PolyConversion, 20, 1, 0),
    BAbove(Field::EnableEng, 21, 1, 0), FAbs(Field::TempCal, 22, 0.0f), FAbs(Field::TempInitial, 26, 0.0f),
    BAbove(Field::EnableTemp, 30, 1, 0), BAbove(Field::UnitsType, 31, 9, 0), BAbove(Field::UnitsInput, 32, 9, 0),
    BAbove(Field::UnitsOutput, 33, 9, 0), FAbs(Field::UnitsOffset, 34, 0.0f), BAbove(Field::EnableUnits, 38, 1, 0),
    Chan(45), FAbs(Field::DefaultValue, 40, 0.0f), BAbove(Field::SweepType, 48, 6, 1), W(Field::Freq1, 49),
    W(Field::Freq2, 51), W(Field::Decrement, 53), B(Field::HalfCycles, 55), W(Field::Delay, 56),
    W(Field::MaxCount, 58), W(Field::TimeOut, 60), BAbove(Field::ThermType, 62, 10, 0), Linked(),
    BAbove(Field::LCtag, 82, 9, 0),
};
const Row kTiltRows[] = {
    FAbs(Field::LinearCal, 12, -1.0f), FAbs(Field::LinearZero, 16, 0.0f), BAbove(Field::EnableEng, 21, 1, 0),
    B(Field::UnitsType, 31), Set(Field::UnitsInput, 2), BAbove(Field::UnitsOutput, 33, 9, 0),
    FAbs(Field::UnitsOffset, 34, 0.0f), BAbove(Field::EnableUnits, 38, 1, 0), Chan(2),
};
// ZELK linear potentiometers; the strain channels read the same fields with the same limits.
const Row kZELKRows[] = {
    FAbs(Field::LowerReading, 0, 0.0f), FAbs(Field::UpperReading, 4, 1.0f), FAbs(Field::LowerEngUnits, 8, 0.0f),
    FAbs(Field::UpperEngUnits, 44, 150.0f), FAbs(Field::LinearCal, 12, -50.0f), FAbs(Field::LinearZero, 16, 75.0f),
    BAbove(Field::PolyConversion, 48, 2, 2), BAbove(Field::EnableEng, 21, 1, 0), BAbove(Field::UnitsType, 31, 6, 1),
    BAbove(Field::UnitsInput, 32, 9, 0), BAbove(Field::UnitsOutput, 33, 9, 0), FAbs(Field::UnitsOffset, 34, 0.0f),
    BAbove(Field::EnableUnits, 38, 1, 0), Chan(2),
};
const Row k420Rows[] = {
    FAbs(Field::LowerReading, 0, 4.0f), FAbs(Field::UpperReading, 4, 20.0f), FAbs(Field::LowerEngUnits, 8, 0.0f),
    FAbs(Field::UpperEngUnits, 44, 1.0f), FAbs(Field::LinearCal, 12, 1.0f), FAbs(Field::LinearZero, 16, 0.0f),
    F(Field::PolyD, 44), BAbove(Field::PolyConversion, 48, 2, 2), BAbove(Field::EnableEng, 21, 1, 0),
    F(Field::TempCal, 22), F(Field::TempInitial, 26), B(Field::EnableTemp, 30), BAbove(Field::UnitsType, 31, 9, 0),
    BAbove(Field::UnitsInput, 32, 9, 0), BAbove(Field::UnitsOutput, 33, 9, 0), FAbs(Field::UnitsOffset, 34, 0.0f),
    BAbove(Field::EnableUnits, 38, 1, 0), Chan(45), FAbs(Field::DefaultValue, 40, 0.0f),
    BAbove(Field::ThermType, 62, 10, 0), Linked(), BAbove(Field::LCtag, 82, 3, 0), B(Field::ReadingDelay, 80),
};
const Row kAcousticRows[] = {Chan(2)};
// Digital-bus tilt nodes (the VQ3810 form differs in the channel limit and in NodeSensorNum, see the decoders).
const Row kTiltNodeHeadRows[] = {
    FAbs(Field::LowerReading, 0, 4.0f), FAbs(Field::UpperReading, 4, 20.0f), FAbs(Field::LowerEngUnits, 8, 0.0f),
    FAbs(Field::UpperEngUnits, 44, 1.0f), FAbs(Field::LinearCal, 12, 1.0f), FAbs(Field::LinearZero, 16, 0.0f),
    F(Field::PolyD, 44), BAbove(Field::PolyConversion, 20, 2, 2), BAbove(Field::EnableEng, 21, 1, 0),
    F(Field::TempCal, 22), F(Field::TempInitial, 26), B(Field::EnableTemp, 30), BAbove(Field::UnitsType, 31, 9, 0),
    BAbove(Field::UnitsInput, 32, 9, 0), BAbove(Field::UnitsOutput, 33, 9, 0), FAbs(Field::UnitsOffset, 34, 0.0f),
    BAbove(Field::EnableUnits, 38, 1, 0),
};
const Row kTiltNodeTailRows[] = {
    FAbs(Field::DefaultValue, 40, 0.0f), W(Field::SensorSerial, 53), B(Field::NodeSensorNum, 55),
    W(Field::NodeSensorConfig, 56), BAbove(Field::ThermType, 62, 10, 0), Linked(), B(Field::ReadingDelay, 80),
};
const Row kThermarrayRows[] = {
    ChanMax(), FAbs(Field::DefaultValue, 40, 0.0f), W(Field::SensorSerial, 49), Set(Field::NodeSensorNum, 1),
    Set(Field::EngUnitsOutput, 1), B(Field::ReadingDelay, 80),
    {Field::SensorPosition, 86, Wire::F32, Test::Position, 0, -1.0f},
};
const Row kPressureRows[] = {
    BAbove(Field::EnableEng, 21, 1, 0), BAbove(Field::UnitsType, 31, 9, 0), Set(Field::UnitsInput, 1),
    BAbove(Field::UnitsOutput, 33, 9, 0), FAbs(Field::UnitsOffset, 34, 0.0f), BAbove(Field::EnableUnits, 38, 1, 0),
    ChanMaxNodes(), FAbs(Field::DefaultValue, 40, 0.0f), B(Field::SensorSerial, 49), B(Field::NodeSensorNum, 51),
    W(Field::LsaDataRequest, 52), B(Field::LsaReadingScale, 54), Linked(), Set(Field::EngUnitsOutput, 1),
    B(Field::ReadingDelay, 80),
};
const Row kCustomRows[] = {
    BAbove(Field::EnableUnits, 38, 1, 0), ChanMax(), FAbs(Field::DefaultValue, 40, 0.0f),
    B(Field::CustomParentType, 49), B(Field::CustomParentIndex, 50), B(Field::CustomType, 51),
    B(Field::CustomEncoding, 52), B(Field::CustomDataIndex, 53), Set(Field::EngUnitsOutput, 1),
};
const Row kModBusRows[] = {
    FAbs(Field::LowerReading, 0, 0.0f), FAbs(Field::UpperReading, 4, 1.0f), FAbs(Field::LowerEngUnits, 8, 0.0f),
    FAbs(Field::UpperEngUnits, 44, 150.0f), FAbs(Field::LinearCal, 12, -50.0f), FAbs(Field::LinearZero, 16, 75.0f),
    BAbove(Field::PolyConversion, 48, 2, 2), BAbove(Field::EnableEng, 21, 1, 0), BAbove(Field::UnitsType, 31, 6, 1),
    BAbove(Field::UnitsInput, 32, 9, 0), BAbove(Field::UnitsOutput, 33, 9, 0), FAbs(Field::UnitsOffset, 34, 0.0f),
    BAbove(Field::EnableUnits, 38, 1, 0), ChanMax(), FAbs(Field::DefaultValue, 40, 0.0f), B(Field::ModBusBaud, 48),
    B(Field::ModBusAddress, 49), B(Field::ModBusFunctionCode, 50), W(Field::ModBusOffset, 51),
    B(Field::NodeSensorNum, 53), B(Field::ModBusDataType, 54), B(Field::ModBusConfigBlocksNum, 55),
    B(Field::ModBusTries, 56), {Field::ModBusTimeout, 57, Wire::TimeCode, Test::None, 0, 0}, Linked(),
    Set(Field::EngUnitsOutput, 1), B(Field::ReadingDelay, 80),
};

struct RowSpan {
    const Row* p;
    size_t n;
    template <size_t N> RowSpan(const Row (&t)[N]) : p(t), n(N) {}
};

// ---- The common procedure -------------------------------------------------------------------------------------

void Store(CSensorRecord& s, Field f, double v)
{
    CCalibrationRecord& c = s.m_Calibration;
    CSweepRecord& w = s.m_CurrentSweep;
    const float fv = static_cast<float>(v);
    const int iv = static_cast<int>(v);
    switch (f) {
    case Field::PolyA: c.PolyA = fv; break;
    case Field::PolyB: c.PolyB = fv; break;
    case Field::PolyC: c.PolyC = fv; break;
    case Field::PolyD: c.PolyD = fv; break;
    case Field::LinearCal: c.LinearCal = fv; break;
    case Field::LinearZero: c.LinearZero = fv; break;
    case Field::PolyConversion: c.PolyConversion = static_cast<BYTE>(iv); break;
    case Field::EnableEng: c.EnableEng = iv; break;
    case Field::TempCal: c.TempCal = fv; break;
    case Field::TempInitial: c.TempInitial = fv; break;
    case Field::EnableTemp: c.EnableTemp = iv; break;
    case Field::UnitsType: c.UnitsType = iv; break;
    case Field::UnitsInput: c.UnitsInput = iv; break;
    case Field::UnitsOutput: c.UnitsOutput = iv; break;
    case Field::UnitsOffset: c.UnitsOffset = fv; break;
    case Field::EnableUnits: c.EnableUnits = iv; break;
    case Field::SensorNumber: s.SensorNumber = iv; break;
    case Field::DefaultValue: s.DefaultValue = fv; break;
    case Field::LowerReading: c.LowerReading = fv; break;
    case Field::UpperReading: c.UpperReading = fv; break;
    case Field::LowerEngUnits: c.LowerEngUnits = fv; break;
    case Field::UpperEngUnits: c.UpperEngUnits = fv; break;
    case Field::SweepType: s.SweepType = static_cast<BYTE>(iv); break;
    case Field::Freq1: w.vwFreq1 = iv; break;
    case Field::Freq2: w.vwFreq2 = iv; break;
    case Field::Decrement: w.Decrement = iv; break;
    case Field::HalfCycles: w.HalfCycles = iv; break;
    case Field::Delay: w.Delay = iv; break;
    case Field::MaxCount: w.MaxCount = iv; break;
    case Field::TimeOut: w.TimeOut = iv; break;
    case Field::ThermType: s.ThermType = iv; break;
    case Field::LinkedChannel: s.LinkedChannel = iv; break;
    case Field::LCtag: s.LCtag = static_cast<BYTE>(iv); break;
    case Field::ReadingDelay: s.ReadingDelay = static_cast<BYTE>(iv); break;
    case Field::SensorSerial: s.SensorSerial = iv; break;
    case Field::NodeSensorNum: s.NodeSensorNum = iv; break;
    case Field::NodeSensorConfig: s.NodeSensorConfig = iv; break;
    case Field::LsaDataRequest: s.LsaDataRequest = iv; break;
    case Field::LsaReadingScale: s.LsaReadingScale = static_cast<BYTE>(iv); break;
    case Field::CustomParentType: s.CustomSensorParentType = static_cast<BYTE>(iv); break;
    case Field::CustomParentIndex: s.CustomSensorParentIndex = static_cast<BYTE>(iv); break;
    case Field::CustomType: s.CustomSensorType = static_cast<BYTE>(iv); break;
    case Field::CustomEncoding: s.CustomSensorEncoding = static_cast<BYTE>(iv); break;
    case Field::CustomDataIndex: s.CustomSensorDataIndex = static_cast<BYTE>(iv); break;
    case Field::ModBusBaud: s.ModBusBaud = static_cast<BYTE>(iv); break;
    case Field::ModBusAddress: s.ModBusAddress = static_cast<BYTE>(iv); break;
    case Field::ModBusFunctionCode: s.ModBusFunctionCode = static_cast<BYTE>(iv); break;
    case Field::ModBusOffset: s.ModBusOffset = static_cast<WORD>(iv); break;
    case Field::ModBusDataType: s.ModBusDataType = static_cast<BYTE>(iv); break;
    case Field::ModBusConfigBlocksNum: s.ModBusConfigBlocksNum = static_cast<BYTE>(iv); break;
    case Field::ModBusTries: s.ModBusTries = static_cast<BYTE>(iv); break;
    case Field::ModBusTimeout: s.ModBusTimeout = fv; break;
    case Field::SensorPosition: s.SensorPosition = fv; break;
    case Field::EngUnitsOutput: s.EngUnitsOutput = iv; break;
    }
}

double Limited(const CReaderContext& ctx, const Row& r, double v)
{
    const int sensors = ctx.pSensorsRead->GetSize();
    const int nodes = ctx.pBusRead->GetSize();
    switch (r.test) {
    case Test::None: return v;
    case Test::Abs: return (!std::isfinite(v) || v > kRangeLimit || v < -kRangeLimit) ? r.value : v;
    case Test::Above: return v > r.limit ? r.value : v;
    case Test::Channel: return v > r.limit ? sensors : v;
    case Test::ChannelNodes: return v > r.limit ? nodes : v;
    case Test::MaxChannel: return v > ctx.Rec().MaxChannelNum ? sensors : v;
    case Test::MaxChannelNodes: return v > ctx.Rec().MaxChannelNum ? nodes : v;
    case Test::Position: {
        const float f = static_cast<float>(v);
        return (!std::isfinite(f) || f > 1000.0f || f < 0.0f) ? r.value : v;
    }
    }
    return v;
}

void ApplyRows(const CReaderContext& ctx, CByteCursor& c, CSensorRecord& s, RowSpan rows)
{
    for (size_t i = 0; i < rows.n; ++i) {
        const Row& r = rows.p[i];
        double v = r.value;
        switch (r.wire) {
        case Wire::F32: v = c.F32At(r.offset); break;
        case Wire::U8: v = c.U8At(r.offset); break;
        case Wire::U16: v = c.U16At(r.offset); break;
        case Wire::TimeCode: v = DecodeTimeCode(c.U8At(r.offset)); break;
        case Wire::Set: break;
        }
        Store(s, r.field, r.wire == Wire::Set ? v : Limited(ctx, r, v));
    }
}

bool Printable(BYTE b) { return b >= 32 && b <= 126; }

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
    ApplyRows(ctx, c, s, kTiltNodeHeadRows);
    const Row chan3810[] = {Chan(80)};
    const Row chan3690[] = {ChanMaxNodes()};
    if (vq3810)
        ApplyRows(ctx, c, s, chan3810);
    else
        ApplyRows(ctx, c, s, chan3690);
    ApplyRows(ctx, c, s, kTiltNodeTailRows);
    if (!vq3810 && s.NodeSensorNum == 0) {
        switch (s.NodeSensorConfig) {
        case SENSOR_BUS_TILT_A: s.NodeSensorNum = 1; break;
        case SENSOR_BUS_TILT_B: s.NodeSensorNum = 2; break;
        case SENSOR_BUS_TILT_TEMP:
        case SENSOR_BUS_TILT_EXTRA: s.NodeSensorNum = 3; break;
        default: break;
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
int DecodePlainNode(const CReaderContext& ctx, const BYTE* p, size_t n, RowSpan rows, bool configOptions,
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

// The VW record's kinds that the VW decoder takes, counts or drops.
Fate VWFate(int kind)
{
    if (kind == SENSOR_VW || kind == SENSOR_THERMISTOR || kind == SENSOR_LP_VQ3930)
        return Fate::Take;
    return kind == SENSOR_NULL_CONFIG ? Fate::NullConfig : Fate::Drop;
}

// A sensor whose kind byte is corrected to ownKind unless it is ownKind or a null configuration; EngUnitsOutput
// follows EnableEng when engFromEnable.
int DecodeOwnKindSensor(const CReaderContext& ctx, const BYTE* p, size_t n, RowSpan rows, int ownKind,
                        bool engFromEnable)
{
    CByteCursor c(p, n);
    Decoded d = Begin(c);
    if (!d.s)
        return 0;
    CSensorRecord& s = *d.s;
    ApplyRows(ctx, c, s, rows);
    if (s.SensorType != ownKind && s.SensorType != SENSOR_NULL_CONFIG)
        s.SensorType = ownKind;
    LabelAndFormat(ctx, c, s, false);
    if (s.SensorType == SENSOR_NULL_CONFIG)
        return Finish(ctx, d.s, Fate::NullConfig);
    if (engFromEnable && s.m_Calibration.EnableEng)
        s.EngUnitsOutput = 1;
    return Finish(ctx, d.s, Fate::Take);
}

} // namespace

// ---- The decoders ---------------------------------------------------------------------------------------------

int DecodeVWSensor(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    CByteCursor c(p, n);
    Decoded d = Begin(c);
    if (!d.s)
        return 0;
    CSensorRecord& s = *d.s;
    if (d.rawKind == SENSOR_LP_VQ3930) {
        const int variant = ctx.Rec().m_Variant;
        if (variant == 1 || variant == 2)
            ApplyRows(ctx, c, s, kVWLinearRangeRows);
        ApplyRows(ctx, c, s, kVWLinearRows);
    } else {
        ApplyRows(ctx, c, s, kVWRows);
        SweepSquares(s);
    }
    if (s.SensorType < SENSOR_VW || s.SensorType > SENSOR_LP_VQ3930 || s.SensorType == SENSOR_TILT)
        s.SensorType = SENSOR_VW;
    LabelAndFormat(ctx, c, s, false);
    if (s.SensorType == SENSOR_THERMISTOR)
        s.EngUnitsOutput = 1;
    else if (s.SensorType == SENSOR_VW || s.SensorType == SENSOR_FIXED_VALUE || s.SensorType == SENSOR_LP_VQ3930)
        s.EngUnitsOutput = s.m_Calibration.EnableEng ? 1 : 0;
    return Finish(ctx, d.s, VWFate(s.SensorType));
}

int DecodeVQ3930Sensor(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    CByteCursor c(p, n);
    Decoded d = Begin(c);
    if (!d.s)
        return 0;
    CSensorRecord& s = *d.s;
    if (d.rawKind == SENSOR_LP_VQ3930)
        ApplyRows(ctx, c, s, kVQ3930LinearRows);
    else
        ApplyRows(ctx, c, s, kVQ3930OtherRows);
    if (s.SensorType < SENSOR_VW || s.SensorType > SENSOR_LP_VQ3930)
        s.SensorType = SENSOR_LP_VQ3930;
    LabelAndFormat(ctx, c, s, false);
    s.LCtag = 0;
    const Fate fate = s.SensorType == SENSOR_LP_VQ3930      ? Fate::Take
                      : s.SensorType == SENSOR_NULL_CONFIG ? Fate::NullConfig
                                                           : Fate::Drop;
    return Finish(ctx, d.s, fate);
}

int DecodeVQ3460Sensor(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    CByteCursor c(p, n);
    Decoded d = Begin(c);
    if (!d.s)
        return 0;
    CSensorRecord& s = *d.s;
    ApplyRows(ctx, c, s, kVQ3460Rows);
    SweepSquares(s);
    if (s.SensorType < SENSOR_VW || s.SensorType > SENSOR_NULL_CONFIG || s.SensorType == SENSOR_TILT)
        s.SensorType = SENSOR_VW;
    LabelAndFormat(ctx, c, s, false);
    if (s.SensorType == SENSOR_THERMISTOR)
        s.EngUnitsOutput = 1;
    else if (s.SensorType == SENSOR_VW || s.SensorType == SENSOR_FIXED_VALUE)
        s.EngUnitsOutput = s.m_Calibration.EnableEng ? 1 : 0;
    const Fate fate = (s.SensorType == SENSOR_VW || s.SensorType == SENSOR_THERMISTOR) ? Fate::Take
                      : s.SensorType == SENSOR_NULL_CONFIG                              ? Fate::NullConfig
                                                                                         : Fate::Drop;
    return Finish(ctx, d.s, fate);
}

int DecodeTiltSensor(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    CByteCursor c(p, n);
    Decoded d = Begin(c);
    if (!d.s)
        return 0;
    CSensorRecord& s = *d.s;
    ApplyRows(ctx, c, s, kTiltRows);
    if (s.SensorType < SENSOR_TILT || s.SensorType > SENSOR_NULL_CONFIG_TILT)
        s.SensorType = SENSOR_TILT;
    LabelAndFormat(ctx, c, s, false);
    return Finish(ctx, d.s, s.SensorType == SENSOR_TILT ? Fate::Take : Fate::NullConfig);
}

int DecodeZELKSensor(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodeOwnKindSensor(ctx, p, n, kZELKRows, SENSOR_LP_ZELK, true);
}

int DecodeStrainSensor(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodeOwnKindSensor(ctx, p, n, kZELKRows, SENSOR_STRAIN, true);
}

int DecodeAcousticSensor(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodeOwnKindSensor(ctx, p, n, kAcousticRows, SENSOR_ACOUSTIC, false);
}

int Decode420Sensor(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    CByteCursor c(p, n);
    Decoded d = Begin(c);
    if (!d.s)
        return 0;
    CSensorRecord& s = *d.s;
    ApplyRows(ctx, c, s, k420Rows);
    // Kind 8 is a null configuration here as on every other logger: a record that holds no sensor never becomes one.
    if (s.SensorType != SENSOR_THERMISTOR && s.SensorType != SENSOR_CURRENT_LOOP && s.SensorType != SENSOR_NULL_CONFIG)
        s.SensorType = SENSOR_CURRENT_LOOP;
    LabelAndFormat(ctx, c, s, false);
    if (s.SensorType == SENSOR_NULL_CONFIG)
        return Finish(ctx, d.s, Fate::NullConfig);
    s.EngUnitsOutput = (s.SensorType == SENSOR_THERMISTOR || s.m_Calibration.EnableEng) ? 1 : 0;
    return Finish(ctx, d.s, Fate::Take);
}

int DecodeTiltNode(const CReaderContext& ctx, const BYTE* p, size_t n) { return DecodeTiltNodeOf(ctx, p, n, false); }

int DecodeTiltNodeVQ3810(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodeTiltNodeOf(ctx, p, n, true);
}

int DecodeThermarrayNode(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodePlainNode(ctx, p, n, kThermarrayRows, true, Registration::Bus, false);
}

int DecodePressureNode(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodePlainNode(ctx, p, n, kPressureRows, true, Registration::Bus, false);
}

int DecodeCustomNode(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    // Encoding byte 0: the record describes no channel.
    if (CByteCursor(p, n).U8At(52) == 0)
        return 0;
    return DecodePlainNode(ctx, p, n, kCustomRows, false, Registration::None, false);
}

int DecodeModBusNode(const CReaderContext& ctx, const BYTE* p, size_t n)
{
    return DecodePlainNode(ctx, p, n, kModBusRows, true, Registration::ModBus, true);
}

} // namespace readers
