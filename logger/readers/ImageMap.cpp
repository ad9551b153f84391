// The decode step: a model's image map walked row by row.

#include "logger/readers/ImageMap.h"

#include <cmath>

#include "model/DisplayFormat.h"

namespace readers {

namespace {

// Turns a logger's raw settings image into fields of the current record by walking a table of
// rows. DecodeImageSpans passes each run of rows to DecodeImageMap, which reads a value with
// ReadValue, applies the row's rule and hands the result to Store, or to DeriveField for text and
// for values taken from other fields. The record is also the working memory: rules test the
// variant, firmware, board revision and capability that earlier rows stored, so the order of rows
// matters. A failed check stops the walk and leaves the fields stored so far in place.
bool IsZero(BYTE b)
{
    return b == 0;
}
// Matches NUL, line feed or carriage return. StoreCustomUnits passes it to image.Text for the
// label, while the serial number uses IsZero, which matches NUL only.
bool IsLineEnd(BYTE b)
{
    return b == 0 || b == 10 || b == 13;
}

// Widens each numeric wire type to double, which holds 8, 16 and 32-bit integers and floats
// exactly, so the rules compare in one type. None and Text rows read no image bytes here and give
// 0.0.
double ReadValue(const CImageView& image, const CImageRow& r)
{
    switch (r.wire) {
    case ImageWire::U8:
        return image.U8(r.address);
    case ImageWire::S8:
        // The cast makes the byte signed: 0xFF reads as -1, not 255.
        return static_cast<signed char>(image.U8(r.address));
    case ImageWire::U16:
        return image.U16(r.address);
    case ImageWire::U32:
        return image.U32(r.address);
    case ImageWire::F32:
        return image.F32(r.address);
    case ImageWire::None:
    case ImageWire::Text:
        break;
    }
    return 0.0;
}

// The custom units at address (factor) and address + 4 (label of 5 characters): an erased factor means the logger
// has none ("unsup") and leaves the factor as it was.
void StoreCustomUnits(const CImageView& image, int address, CLoggerRecord& rec)
{
    CCustomUnitsRecord& u = rec.m_CustomUnits;
    // The test comes before the read because four 0xFF bytes form a NaN as a float, which would
    // otherwise land in the factor.
    if (image.AllFF(address, 4)) {
        u.m_Label = L"unsup";
        return;
    }
    u.m_Factor = image.F32(address);
    // The label starts right behind the 4-byte factor: for a row at 274 the factor takes 274 to
    // 277 and the label 278 to 282.
    u.m_Label = image.Text(address + 4, 5, IsLineEnd);
}

// Converts v to the type of the row's field and writes it without any check; ranges and
// substitutions are settled in DecodeImageMap. The switch has no default, so a new ImageField
// needs a case here, or one in DeriveField, to be written at all.
void Store(const CReaderContext& ctx, const CImageRow& r, double v)
{
    CLoggerRecord& rec = ctx.Rec();
    CRadioNetworkRecord& x = rec.m_Radio;
    switch (r.field) {
    case ImageField::Firmware:
        rec.Firmware = static_cast<float>(v);
        break;
    case ImageField::HardwareVariant:
        rec.m_Variant = static_cast<signed char>(FieldInt(v));
        break;
    case ImageField::BoardRev:
        rec.BoardRev = FieldInt(v);
        break;
    case ImageField::SCommandType:
        rec.SCommandType = FieldInt(v);
        break;
    case ImageField::SensorInfoSize:
        rec.SensorInfoSize = FieldInt(v);
        break;
    case ImageField::SensorsPerPage:
        rec.SensorsPerPage = FieldInt(v);
        break;
    case ImageField::SensorInfoPageNum:
        rec.SensorInfoPageNum = FieldInt(v);
        break;
    case ImageField::FlashPageNum:
        rec.FlashPageNum = FieldInt(v);
        break;
    case ImageField::SensorHeaderSize:
        rec.SensorHeaderSize = FieldInt(v);
        break;
    case ImageField::SensorNum:
        // This is the count as read. The working count SensorNum takes it over only when a
        // SensorCounts or BusCounts row follows.
        rec.m_SensorNumRead = FieldInt(v);
        break;
    case ImageField::MaxChannelNum:
        rec.MaxChannelNum = FieldInt(v);
        break;
    case ImageField::MaxSensorNum:
        rec.MaxSensorNum = FieldInt(v);
        break;
    case ImageField::ErrorCode:
        rec.ErrorCode = static_cast<DWORD>(FieldInt(v));
        break;
    case ImageField::ErrorCode2:
        rec.ErrorCode2 = static_cast<DWORD>(FieldInt(v));
        break;
    case ImageField::RecordLength:
        rec.RecordLength = FieldInt(v);
        break;
    case ImageField::RecordsPerPage:
        rec.RecordsPerPage = FieldInt(v);
        break;
    case ImageField::SensorUpdateNum:
        rec.SensorUpdateNum = FieldInt(v);
        break;
    case ImageField::ResetPDI:
        rec.ResetPDI = FieldByte(v);
        break;
    case ImageField::ResetWD:
        rec.ResetWD = FieldByte(v);
        break;
    case ImageField::ResetEXT:
        rec.ResetEXT = FieldByte(v);
        break;
    case ImageField::ResetBO:
        rec.ResetBO = FieldByte(v);
        break;
    case ImageField::ResetPO:
        rec.ResetPO = FieldByte(v);
        break;
    case ImageField::ResetSW:
        rec.ResetSW = FieldByte(v);
        break;
    case ImageField::BatteryType:
        rec.BatteryType = FieldByte(v);
        break;
    case ImageField::LoadCellOn:
        rec.LoadCellOn = FieldByte(v);
        break;
    case ImageField::DelayBeforeScan:
        rec.DelayBeforeScan = FieldByte(v);
        break;
    case ImageField::OpenCircuitResistance:
        rec.OpenCircuitResistance = v;
        break;
    case ImageField::ShortCircuitResistance:
        rec.ShortCircuitResistance = v;
        break;
    case ImageField::ScalingResistance:
        rec.ScalingResistance = v;
        break;
    case ImageField::ThermistorReadingDelay:
        rec.ThermistorReadingDelay = FieldByte(v);
        break;
    case ImageField::StopOnMemFull:
        rec.StopOnMemFull = FieldInt(v);
        break;
    case ImageField::LoggerStopped:
        rec.LoggerStopped = FieldInt(v);
        break;
    case ImageField::MemFillsStr:
        rec.MemFillsStr.Format(L"%d", FieldInt(v));
        break;
    case ImageField::TestForVWbeforeReading:
        rec.TestForVWbeforeReading = FieldByte(v);
        break;
    case ImageField::RecHeaderByte8:
        rec.RecHeaderByte8 = FieldByte(v);
        break;
    case ImageField::xBeeAutoUpdateBaseAddr:
        x.xBeeAutoUpdateBaseAddr = FieldByte(v);
        break;
    case ImageField::KAVEX_capable:
        rec.KAVEX_capable = FieldByte(v);
        break;
    case ImageField::KAVEX_status:
        rec.KAVEX_status = FieldByte(v);
        break;
    case ImageField::xBeeCapable:
        x.xBeeCapable = FieldByte(v);
        break;
    case ImageField::RadioChangeFlag:
        // Reached by a row that carries a number; a Derived row for the same field goes to
        // DeriveField, which sets it to 0.
        x.RadioChangeFlag = static_cast<DWORD>(FieldInt(v));
        break;
    case ImageField::xBeeModuleOption:
        x.xBeeModuleOption = FieldByte(v);
        break;
    case ImageField::CompressData:
        rec.m_bCompressData = FieldInt(v);
        break;
    case ImageField::MaxVWTHSensorNum:
        rec.MaxVWTHSensorNum = FieldInt(v);
        break;
    case ImageField::ScanRetryOptions:
        rec.ScanRetryOptions = FieldByte(v);
        break;
    case ImageField::ScanRetryChanMax:
        rec.ScanRetryChanMax = FieldByte(v);
        break;
    case ImageField::ScanRetryPowerOff:
        rec.ScanRetryPowerOff = FieldByte(v);
        break;
    case ImageField::rs485UniaxialSrDelay:
        rec.rs485UniaxialSrDelay = FieldInt(v);
        break;
    case ImageField::rs485BiaxialSrDelay:
        rec.rs485BiaxialSrDelay = FieldInt(v);
        break;
    case ImageField::VQBusNodeNumMax:
        rec.VQBusNodeNumMax = FieldByte(v);
        break;
    case ImageField::HeadLength:
        rec.HeadLength = static_cast<float>(v);
        break;
    case ImageField::SysCal420mAmult:
        rec.SysCal420mAmult = static_cast<float>(v);
        break;
    case ImageField::SysCal420mAoffset:
        rec.SysCal420mAoffset = static_cast<float>(v);
        break;
    case ImageField::SGtype:
        rec.SGtype = FieldByte(v);
        break;
    case ImageField::SGgain:
        rec.SGgain = FieldByte(v);
        break;
    case ImageField::JEXMask:
        rec.JEXMask = static_cast<DWORD>(FieldInt(v));
        break;
    case ImageField::SerialNumber:
    case ImageField::BusCounts:
    case ImageField::BoardRevStr:
    case ImageField::SensorCounts:
    case ImageField::CountTexts:
    case ImageField::CustomUnits:
        break; // stored by DeriveField
    }
}

// The value of a field decoded earlier (for checks that come after other rows).
double Stored(const CLoggerRecord& rec, ImageField f)
{
    // Serves the FailAbove rows with wire None. A field not listed here gives 0.0, which passes
    // any limit of zero or more, so a later check on another field needs its own case.
    switch (f) {
    case ImageField::BoardRev:
        return rec.BoardRev;
    case ImageField::SensorInfoPageNum:
        return rec.SensorInfoPageNum;
    case ImageField::SensorNum:
        return rec.m_SensorNumRead;
    case ImageField::MaxSensorNum:
        return rec.MaxSensorNum;
    case ImageField::LoadCellOn:
        return rec.LoadCellOn;
    default:
        return 0.0;
    }
}

// Rows whose value is derived from fields decoded before them.
void DeriveField(const CReaderContext& ctx, const CImageView& image, const CImageRow& r)
{
    CLoggerRecord& rec = ctx.Rec();
    switch (r.field) {
    case ImageField::SerialNumber:
        rec.SerialNumber = image.Text(r.address, 16, IsZero);
        break;
    case ImageField::BoardRevStr:
        // Has to follow the BoardRev row and its replacement: an image byte of 255 has become 1 by
        // then, and the text is "1".
        rec.BoardRevStr.Format(L"%d", rec.BoardRev);
        break;
    case ImageField::SensorCounts:
        // The working count and the record counts start at the image's sensor count.
        rec.SensorNum = rec.m_SensorNumRead;
        rec.SensorNumInclDebug = rec.m_SensorNumRead;
        rec.SensorNUMInclNullConf = rec.m_SensorNumRead;
        break;
    case ImageField::CountTexts:
        rec.m_SensorNumText.Format(L"%d", rec.m_SensorNumRead);
        rec.m_MaxSensorNumText.Format(L"%d", rec.MaxSensorNum);
        break;
    case ImageField::CustomUnits:
        StoreCustomUnits(image, r.address, rec);
        break;
    case ImageField::RadioChangeFlag:
        rec.m_Radio.RadioChangeFlag = 0;
        break;
    case ImageField::BusCounts:
        // The bus logger counts nodes: the working counts start at the image's count (the page reader recounts).
        rec.SensorNum = rec.m_SensorNumRead;
        // Unlike SensorCounts, this row also fills the two IPI counts and leaves
        // SensorNUMInclNullConf as it was.
        rec.SensorNumIPI = rec.m_SensorNumRead;
        rec.m_SensorNumIPIRead = rec.m_SensorNumRead;
        rec.SensorNumInclDebug = rec.m_SensorNumRead;
        break;
    default:
        break;
    }
}

} // namespace

int DecodeImageSpans(const CReaderContext& ctx, const CImageView& image, const CImageSpan* spans, size_t n)
{
    // The spans act as one long map: the record carries state from run to run, so a rule may rely
    // on a field stored by an earlier span.
    for (size_t i = 0; i < n; ++i)
        if (const int detail = DecodeImageMap(ctx, image, spans[i].rows, spans[i].n))
            return detail;
    return 0;
}

// Each rule leaves the switch in one of two ways: break goes on to the common Store at the end of
// the loop, while continue means that the rule has done its own storing or leaves the field alone.
int DecodeImageMap(const CReaderContext& ctx, const CImageView& image, const CImageRow* rows, size_t n)
{
    CLoggerRecord& rec = ctx.Rec();
    for (size_t i = 0; i < n; ++i) {
        const CImageRow& r = rows[i];
        // The value is read before the rule is looked at, even where the rule then drops it, so a
        // row without an image value needs wire None or Text.
        double v = ReadValue(image, r);
        switch (r.rule) {
        case ImageRule::AsRead:
            break;
        case ImageRule::FailOutside:
            Store(ctx, r, v);
            // The negated in-range test also rejects a NaN, which fails both comparisons. With
            // firmware limits 0 to 10, 10.0 passes, while 10.5 returns detail 5 and stays in the
            // record.
            if (!(v >= r.a && v <= r.b))
                return r.detail;
            continue;
        case ImageRule::FailAbove:
            if (r.wire == ImageWire::None) { // a check of a field decoded earlier
                // Lets a check run after other rows: a board revision of 11 is stored, the
                // SCommandType row is applied, and only then does the limit of 10 return detail 6.
                if (Stored(rec, r.field) > r.a)
                    return r.detail;
                continue;
            }
            Store(ctx, r, v);
            if (v > r.a)
                return r.detail;
            continue;
        case ImageRule::Replace:
            if (v == r.a)
                v = r.b;
            break;
        case ImageRule::ReplaceOutside:
            // A NaN is replaced too. With limits 0 to 100 and c = 1.5, 250 becomes 1.5 and 100
            // stays.
            if (!(v >= r.a && v <= r.b))
                v = r.c;
            break;
        case ImageRule::KeepRange:
            if (!(v >= r.a && v <= r.b))
                v = 0;
            break;
        case ImageRule::ZeroIfVariant:
            // Needs the HardwareVariant row before it. For other variants the field keeps what it
            // held, even from an earlier read.
            if (MeasuresLinearPots(rec.m_Variant))
                Store(ctx, r, 0);
            continue;
        case ImageRule::VariantPrefix:
            // Stored first because the next test looks at the record's variant, not at v.
            Store(ctx, r, v);
            if (rec.m_Variant == VARIANT_VQ3930)
                rec.m_FilePrefix = L"VQ3930_";
            continue;
        case ImageRule::CommandType:
            // The limit is narrowed to float because Firmware is stored as one; otherwise firmware
            // 2.1 and a limit of 2.1 would be two different numbers.
            Store(ctx, r, FirmwareAbove(rec.Firmware, static_cast<float>(r.a)) ? 2 : 1);
            continue;
        case ImageRule::PagesByVariant: {
            Store(ctx, r, v);
            const bool variant2 = rec.m_Variant == VARIANT_VQ3930;
            // The variant picks limit and detail together: a with detail for VARIANT_VQ3930, b
            // with detail2 for the rest.
            if (v > (variant2 ? r.a : r.b))
                return variant2 ? r.detail : r.detail2;
            continue;
        }
        case ImageRule::AllFFZero:
            // Tests the raw bytes; without this an erased word would be stored as 4294967295.
            if (image.AllFF(r.address, 4))
                v = 0;
            break;
        case ImageRule::AllFFOne:
            // An erased float is a NaN, so it becomes 1.0 first and then passes through the range
            // test like any other value; with 0.1 to 10 it stays 1.0.
            if (image.AllFF(r.address, 4))
                v = 1.0;
            if (!(v >= r.a && v <= r.b))
                v = r.c;
            break;
        case ImageRule::OpenCircuit:
            // The exact value -1.0 is let through although it lies below a. With the range 1000000
            // to 10000000, 500000 becomes 1937320 and -1.0 stays.
            if (!((v >= r.a && v <= r.b) || v == -1.0))
                v = r.c;
            break;
        case ImageRule::IfCapable:
            // Relies on row order, not address order: the KAVEX_capable row at 449 stands before
            // the KAVEX_status row at 438.
            if (rec.KAVEX_capable != 1)
                v = 0;
            break;
        case ImageRule::Derived:
            DeriveField(ctx, image, r);
            continue;
        case ImageRule::Set:
            v = r.a;
            break;
        case ImageRule::ClearBelow:
            if (FirmwareBelow(rec.Firmware, static_cast<float>(r.a)))
                Store(ctx, r, 0);
            continue;
        case ImageRule::ReadAbove:
            if (!FirmwareAbove(rec.Firmware, static_cast<float>(r.a)))
                v = r.b;
            break;
        case ImageRule::SensorCountAt: {
            // Here b is an address and c the limit for both counts. Older firmware has one count,
            // which fills both fields; from firmware a on, the second count is read from b. The
            // rule writes the record itself, so the row's field plays no part.
            if (FirmwareBelow(rec.Firmware, static_cast<float>(r.a))) {
                rec.m_SensorNumRead = FieldInt(v);
                rec.SensorNUMInclNullConf = rec.m_SensorNumRead;
                if (v > r.c)
                    return r.detail;
                continue;
            }
            rec.SensorNUMInclNullConf = FieldInt(v);
            rec.m_SensorNumRead = image.U8(static_cast<int>(r.b));
            if (rec.SensorNUMInclNullConf > r.c || rec.m_SensorNumRead > r.c)
                return r.detail;
            continue;
        }
        case ImageRule::ScanRetry:
            // Taken from the original value, before 255 becomes 99, because 99 has bit 2 clear.
            // The result is 1 for 255 and otherwise 4 or 0: 6 gives 4 and 3 gives 0, so test it
            // for nonzero.
            rec.ScanRetryPending = v == 255 ? 1 : (FieldInt(v) & 4);
            if (v == 255)
                v = 99;
            break;
        case ImageRule::NodeMax:
            // Needs BoardRev to be decoded already. A value other than a or b becomes a on board
            // revision 1 and b on revision 2.
            if (v != r.a && v != r.b)
                v = rec.BoardRev >= 2 ? r.b : r.a;
            break;
        }
        Store(ctx, r, v);
    }
    return 0;
}

} // namespace readers
