// The common procedure of the settings-image readers, step by step, driven by a model's profile.

#include "logger/readers/SettingsReader.h"

#include <cstring>

#include "logger/LoggerFamilies.h"
#include "logger/readers/ImageDecoders.h"
#include "model/DisplayFormat.h"
#include "platform/Clock.h"

namespace readers {

namespace {

// The logger echoes "#" when it wakes; a sleeping logger may need a few tries.
constexpr int kWakeCalls = 3;
constexpr int kWakeReplyMs = 500;
constexpr int kWakePauseMs = 200;
constexpr int kAfterWakeCommandPauseMs = 100;
constexpr int kWakeEchoLines = 2; // "#" and "# 20"
constexpr int kWakeEchoLineSize = 64;
// The chunked image read: 81 bytes a chunk, each chunk one byte into the next.
constexpr int kChunkStride = 80;
constexpr int kChunkBytes = 81;
constexpr int kChunkPauseMs = 100;
// Two failures in a row are still retried; the third exceeds this limit and gives the read up.
constexpr int kMaxChunkFailures = 2;
constexpr int kPagesPauseMs = 500;
constexpr int kSleepPauseMs = 500;
// The custom sweep of the logger and the EEPROM words of the last settings update.
constexpr int kSweepAddress = 115;
constexpr int kLastUpdateFirstWord = 838;
constexpr int kLastUpdateSecondWord = 833;
constexpr int kCalConfigAdvancedAddress = 837;
// Indexed by xBeeEnabled. ScanTimeSums lets only 1 and 2 through, so a new module kind needs both
// an entry here and a wider test there.
constexpr int kRadioCapableSums[3] = {0, 120000, 20000}; // ms added for radio module kinds 1 and 2
constexpr int kScanTimeTail = 15;
constexpr int kScanTimeVWFloor = 2000;
constexpr int kMaxBusNodes = 170;
constexpr int kMaxReadingDelay = 240; // s: a longer reading delay is no delay of the scan
// The tilt block: converter factor at 1028, the two sensor types at 1033 and 1034, eight coefficients a sensor.
constexpr int kTiltBlockAddress = 1028;
constexpr int kTiltCoeffAAddress = 1040;
constexpr int kTiltCoeffBAddress = 1088;

CImageView ImageOf(const CReaderContext& ctx)
{
    return SettingsImageOf(ctx);
}

// Fails a step: posts (10, detail) when the model's connect-time reader reports details.
int Fail(const CReaderContext& ctx, const CReaderProfile& p, int detail)
{
    if (p.postsDetails && detail > 0)
        ctx.Post(STATUS_ERROR, detail);
    // Returns the failure value of the int steps, so that a caller can post and give up in one
    // return statement. A detail of 0 fails without a post.
    return 0;
}

bool PrefixStep(const CReaderContext& ctx, const CReaderProfile& p)
{
    const CLoggerFamily& family = LoggerFamily(ctx.DeviceType());
    // The profiles are compared by address, not by content: a profile function has to return the
    // same object at each call, or the family's prefix is never chosen.
    if (p.familyPrefix && family.readerProfile && &family.readerProfile() == &p) {
        ctx.Rec().m_FilePrefix = family.filePrefix;
        return true;
    }
    // A type that is not of this profile's family ends the read here, before anything has been
    // sent to the logger.
    if (!p.anyTypePrefix)
        return false;
    ctx.Rec().m_FilePrefix = p.anyTypePrefix;
    return true;
}

bool WakeStep(const CReaderContext& ctx, const CReaderProfile& p)
{
    CSerial& serial = *ctx.pSerial;
    if (p.wakeWithoutReply) { // a logger that does not echo is read all the same
        serial.SendCmdStr(L"#", 1, 0);
        ctx.Pause(kWakePauseMs);
        serial.SendCmdStr(L"# 20", 1, 0);
        ctx.Pause(kAfterWakeCommandPauseMs);
        // An echo that comes after the pause would stand before the image read's own echo and spoil that read: the
        // lines up to the echo of "# 20" are taken here, each within a short window, and none is required.
        char line[kWakeEchoLineSize];
        // The echo "#" does not match the four characters compared, so the loop goes on to the
        // second line. A window that brings no line, or the echo of "# 20", ends it early.
        for (int i = 0; i < kWakeEchoLines; ++i)
            if (!serial.ReadBackCmd(line, kWakeReplyMs) || std::strncmp(line, "# 20", 4) == 0)
                break;
        return true;
    }
    if (p.beforeWakeRadio) {
        if (serial.m_bRadioLink)
            serial.SendCmdStr(CString(p.beforeWakeRadio), 1, 0);
        ctx.Pause(kWakePauseMs);
    }
    bool awake = false;
    // The text of the reply is not examined: any non-zero result counts as awake and stops the
    // calls, so "#" is sent once to a logger that answers at once and three times at most.
    for (int i = 0; i < kWakeCalls && !awake; ++i) {
        CString reply;
        awake = serial.CmdSendNoCRback(L"#", &reply, kWakeReplyMs) != 0;
    }
    if (!awake)
        return false;
    ctx.Pause(kWakePauseMs);
    serial.SendCmdStr(L"# 20", 1, 0);
    ctx.Pause(kWakePauseMs);
    // The radio command replaces afterWake only when the link is radio and the profile has one. If
    // the command chosen is null, nothing is sent and the pause after it is skipped too.
    const char* after = (serial.m_bRadioLink && p.afterWakeRadio) ? p.afterWakeRadio : p.afterWake;
    if (after && (p.afterWakeQuietToo || !ctx.bQuiet)) {
        serial.SendCmdStr(CString(after), 1, 0);
        ctx.Pause(kAfterWakeCommandPauseMs);
    }
    return true;
}

// The whole read, or after two failed whole reads the chunked read. A failed chunk is read again (its bytes would
// otherwise be decoded as left over from an earlier read) until three chunks in a row have failed.
int ImageReadStep(const CReaderContext& ctx, const CReaderProfile& p)
{
    CSerial& serial = *ctx.pSerial;
    CReaderState& st = ctx.State();
    // A call makes at most one whole read. The failure count lives in the reader state and so
    // outlasts the call: runs one and two fail and return, and it takes a third run by the caller
    // to get to the chunks.
    if (st.m_nImageReadFailures < 2) {
        const int got =
            serial.CmdReadBinaryXBEE(kSettingsImageBase, p.imageLast, ctx.pImage, false, kSettingsImageSize);
        if (got > 0)
            return 1;
        ++st.m_nImageReadFailures;
        // This goes straight to the host whatever the profile's postsDetails says, since the quiet
        // read reports its failed image reads this way as well.
        ctx.pHost->NotifyMain(STATUS_IMAGE_READ_FAILED, st.m_nImageReadFailures);
        return Fail(ctx, p, FAIL_IMAGE_READ);
    }
    // The loop header has no increment: the index moves on only after a chunk was read, which is
    // what makes a failed chunk be read again.
    for (int chunk = 0; chunk < p.chunkCount;) {
        // With the image starting at address 16, chunk 0 covers 16 to 96 and chunk 1, at offset
        // 80, covers 96 to 176. The shared byte is simply stored twice at the same place.
        const int offset = chunk * kChunkStride;
        const int got =
            serial.CmdReadBinaryXBEE(kSettingsImageBase + offset, kSettingsImageBase + offset + kChunkBytes - 1,
                                     ctx.pImage + offset, false, kSettingsImageSize - offset);
        if (got > 0) {
            // Cleared at each good chunk, so that scattered failures over a long read do not add
            // up to the limit.
            st.m_nImageChunkFailures = 0;
            ++chunk;
        } else if (p.chunkFailEndsRead) {
            return Fail(ctx, p, p.chunkFailDetail);
        } else if (++st.m_nImageChunkFailures > kMaxChunkFailures) {
            return 0;
        }
        // The pause also comes before a retry, as the index has not moved then; only the last
        // chunk goes without it.
        if (chunk < p.chunkCount)
            ctx.Pause(kChunkPauseMs);
    }
    return 1;
}

void ApplyResistances(const CReaderContext& ctx)
{
    // These three values come from the record, so this has to run after the image was decoded.
    // Empty places in the thermistor table are skipped.
    const CLoggerRecord& rec = ctx.Rec();
    for (CThermistor* t : ctx.pThermistors)
        if (t) {
            t->m_fSeriesOffset = static_cast<float>(rec.ShortCircuitResistance);
            t->m_fParallelR = static_cast<float>(rec.OpenCircuitResistance);
            t->m_fMultiplier = static_cast<float>(rec.ScalingResistance);
        }
}

void RadioStep(const CReaderContext& ctx)
{
    CRadioNetworkRecord& x = ctx.Rec().m_Radio;
    // On the radio link the module is plainly there, so it is marked as detected and the radio
    // block is not decoded. On any other link the block is decoded only when the record says the
    // logger is radio capable.
    if (ctx.pSerial->m_bRadioLink)
        x.xBeeModuleDetected = 2;
    else if (x.xBeeCapable == 1)
        DecodeRadioBlock(ctx, kSettingsImageBase);
}

bool IsZero(BYTE b)
{
    return b == 0;
}

// Entry i of the read list unpacks its display byte; its working copy takes the same two fields.
void UnpackInBoth(CSensorRecordList& read, CSensorRecordList& work, int i, BYTE format)
{
    CSensorRecord* s = read.GetAt(i);
    UnpackMonitorFormat(format, *s);
    // The working list may be shorter than the read list, so its index is tested here. The read
    // list's is not: callers must keep i below its size.
    if (i < work.GetSize()) {
        CSensorRecord* w = work.GetAt(i);
        w->m_MonitorDigits = s->m_MonitorDigits;
        w->m_MonitorPrecisionMode = s->m_MonitorPrecisionMode;
    }
}

void SetTiltUnits(CSensorRecordList& list, int i, int units)
{
    if (i < list.GetSize())
        list.GetAt(i)->MonitorUserTiltUnits = units;
}

int Smaller(int a, int b)
{
    return a < b ? a : b;
}

bool SensorStep(const CReaderContext& ctx, const CReaderProfile& p)
{
    // The order counts: the lists are emptied before the pages are read, and the display bytes and
    // tilt units are laid over the entries only once the pages are in.
    ClearSensorsAndNodes(ctx);
    if (!ctx.bQuiet && p.pagesPause)
        ctx.Pause(kPagesPauseMs);
    // Only a negative result is a failure; 0 is a valid answer from a logger whose pages hold no
    // sensor records.
    if (ReadSensorPages(ctx) < 0)
        return false;
    const CImageView image = ImageOf(ctx);
    const int nRead = ctx.pSensorsRead->GetSize();
    const int n = p.monitorFormatLimit < 0 ? nRead : Smaller(nRead, p.monitorFormatLimit);
    for (int i = 0; i < n; ++i)
        UnpackInBoth(*ctx.pSensorsRead, *ctx.pSensorsWork, i, image.U8(kMonitorFormatAddress + i));
    if (p.busMonitorByte) {
        const int nodes = Smaller(ctx.pBusRead->GetSize(), kMaxBusNodes);
        for (int i = 0; i < nodes; ++i) {
            // Every node takes the same byte. The tilt units are set to 0 in this loop, so the
            // remembered units have to be applied after it or they would be lost.
            UnpackInBoth(*ctx.pBusRead, *ctx.pBusWork, i, image.U8(p.busMonitorByte));
            SetTiltUnits(*ctx.pBusRead, i, 0);
            SetTiltUnits(*ctx.pBusWork, i, 0);
        }
    }
    if (p.tiltUnits != TiltUnits::None) {
        const bool bus = p.tiltUnits == TiltUnits::Bus;
        for (CSensorRecordList* list : {bus ? ctx.pBusRead : ctx.pSensorsRead, bus ? ctx.pBusWork : ctx.pSensorsWork}) {
            SetTiltUnits(*list, 0, ctx.tiltUnitsA);
            SetTiltUnits(*list, 1, ctx.tiltUnitsB);
        }
    }
    return true;
}

void EepromWordStep(const CReaderContext& ctx, const CReaderProfile& p)
{
    CLoggerRecord& rec = ctx.Rec();
    rec.LastUpdateDate = ReadEEWord(ctx, kLastUpdateFirstWord);
    rec.m_LastUpdateDate2 = ReadEEWord(ctx, kLastUpdateSecondWord);
    rec.CalConfigAdvanced = ImageOf(ctx).U8(kCalConfigAdvancedAddress);
    // Needs LoadCellOn from the decoded record. Without a load cell or the profile's override,
    // only the lowest bit counts: a byte of 6 gives mode 0, a byte of 7 gives mode 1.
    rec.SensorMode =
        (p.sensorModeAlways || rec.LoadCellOn != 0) ? 1 : static_cast<signed char>(rec.CalConfigAdvanced & 1);
}

// The sweep a VW sensor reads with: its sweep type's preset, or its own sweep for type 6 when that sweep is usable.
const CSweepRecord& SweepOf(const CReaderContext& ctx, const CSensorRecord& s)
{
    switch (s.SweepType) {
    case 2:
        return *ctx.pSweepPresetC;
    case 5:
        return *ctx.pSweepPresetF;
    case 6:
        // A sweep with, say, a decrement of 0 would contribute no sweep time and make the scan
        // look too short, so the preset that also serves the unlisted types stands in for it.
        return UsableSweep(s.m_CurrentSweep) ? s.m_CurrentSweep : *ctx.pSweepPresetB;
    default:
        return *ctx.pSweepPresetB;
    }
}

// Adds the rows' terms for the first n entries of a list; true when a VW sensor was met.
bool AddScanTimes(const CReaderContext& ctx, const CSensorRecordList& list, int n, const CScanTimeRow* rows,
                  size_t nRows, long long& minimum, long long& warning)
{
    bool vwMet = false;
    // The count comes from the record and may exceed what was read, so it is cut to the list's
    // size.
    n = Smaller(n, list.GetSize());
    for (int i = 0; i < n; ++i) {
        const CSensorRecord& s = *list.GetAt(i);
        // The first row of the sensor's kind is the one used; a kind without a row adds nothing.
        // For one tilt node of each axis the bus rows add 1500 + 500 = 2000 ms to both sums.
        for (size_t k = 0; k < nRows; ++k) {
            const CScanTimeRow& row = rows[k];
            if (row.kind != s.SensorType)
                continue;
            // kVWReadingTime is a marker and must not be added as a number. With TRUE the settle
            // time is used, so the reading of 0.0 never serves as a divisor. The warning sum takes
            // the row's figure even here.
            minimum += row.minimumMs == kVWReadingTime ? VWReadingTime(SweepOf(ctx, s), 0.0, TRUE) : row.minimumMs;
            warning += row.warningMs;
            // A delay outside 1 to 240 is ignored, not clamped. With 1000 ms a second in the row,
            // a delay of 5 adds 5000 to both sums and one of 241 adds nothing.
            if (row.readingDelayMs && s.ReadingDelay >= 1 && s.ReadingDelay <= kMaxReadingDelay) {
                minimum += static_cast<long long>(row.readingDelayMs) * s.ReadingDelay;
                warning += static_cast<long long>(row.readingDelayMs) * s.ReadingDelay;
            }
            vwMet = vwMet || row.vw;
            break;
        }
    }
    return vwMet;
}

void ScanTimeSums(const CReaderContext& ctx, const CReaderProfile& p)
{
    CLoggerRecord& rec = ctx.Rec();
    long long minimum = 0, warning = 0;
    bool vwMet = false;
    // The fixed figure wins over the per-sensor one, and both over the rows. In the first two
    // cases the warning sum stays 0 and neither the tail nor the VW floor applies, but the radio
    // time below is still added to both sums.
    if (p.scanTimeFixed) {
        minimum = p.scanTimeFixed;
    } else if (p.scanTimePerSensor) {
        minimum = static_cast<long long>(p.scanTimePerSensor) * rec.SensorNum;
    } else {
        // The result is dropped on purpose of the floor: only a VW row met among the analog
        // sensors can raise the minimum.
        AddScanTimes(ctx, *ctx.pBusRead, rec.SensorNumIPI, p.busScanTimes, p.nBusScanTimes, minimum, warning);
        const int n = p.analogScanOverVWT ? rec.SensorNumVWT : rec.SensorNum;
        vwMet = AddScanTimes(ctx, *ctx.pSensorsRead, n, p.scanTimes, p.nScanTimes, minimum, warning);
        minimum += p.scanTimeTail;
        warning += p.scanTimeTail;
    }
    // The floor comes after the tail and before the radio time. A VW sum of 700 + 15 = 715 becomes
    // 2000, and module kind 2 then makes it 22000. The warning sum has no floor.
    if (vwMet && minimum < kScanTimeVWFloor)
        minimum = kScanTimeVWFloor;
    const CRadioNetworkRecord& x = rec.m_Radio;
    if (x.xBeeCapable == 1 && (x.xBeeEnabled == 1 || x.xBeeEnabled == 2)) {
        minimum += kRadioCapableSums[x.xBeeEnabled];
        warning += kRadioCapableSums[x.xBeeEnabled];
    }
    rec.ScanTimeMin = static_cast<DWORD>(minimum);
    rec.ScanTimeWarning = static_cast<DWORD>(warning);
}

int FinishingStep(const CReaderContext& ctx, const CReaderProfile& p)
{
    CLoggerRecord& rec = ctx.Rec();
    ctx.Pause(p.queriesPauseMs);
    ctx.pHost->ReadModelName();
    ctx.Pause(p.queriesPauseMs);
    ctx.pHost->ReadBatteryStatus();
    rec.m_ReadTime = CTime::GetCurrentTime();
    // Cleared before the count check, so that a read failing there does not leave the scan times
    // of an earlier one in the record.
    rec.ScanTimeMin = 0;
    rec.ScanTimeWarning = 0;
    // Only too few sensors fail the read; a list longer than the count passes.
    if ((p.countCheck == CountCheck::Analog && rec.SensorNum > ctx.pSensorsRead->GetSize()) ||
        (p.countCheck == CountCheck::Bus && rec.SensorNumIPI > ctx.pBusRead->GetSize()))
        return Fail(ctx, p, p.countFailDetail);
    ScanTimeSums(ctx, p);
    ctx.Pause(kSleepPauseMs);
    if (ctx.bQuiet) {
        ctx.Pause(kSleepPauseMs); // the logger stays awake for the download that follows
        return 1;
    }
    if (p.successBeforeSleep)
        ctx.Post(p.successCode, 0);
    ctx.pSerial->SendCmdStr(L"# 0", 1, 0);
    ctx.Pause(kSleepPauseMs);
    if (!p.successBeforeSleep)
        ctx.Post(p.successCode, 0);
    return 1;
}

// Sets TiltCalValid of entry i in both lists from the first six coefficients, summed in single precision.
void MarkTiltCalibration(CSensorRecordList* read, CSensorRecordList* work, int i, const float* coeff)
{
    // The sum must stay a float: coefficients that add up to 1.0 after single-precision rounding
    // could miss it in double and flip the mark. Coefficients 1, 0, 0, 0, 0, 0 give mark 0; six
    // zeros give mark 1.
    float sum = 0.0f;
    for (int k = 0; k < 6; ++k)
        sum += coeff[k];
    const int mark = static_cast<double>(sum) != 1.0 ? 1 : 0;
    for (CSensorRecordList* list : {read, work})
        if (list && i < list->GetSize())
            list->GetAt(i)->TiltCalValid = mark;
}

} // namespace

void DecodeCustomSweep(const CReaderContext& ctx)
{
    CByteCursor c = ImageOf(ctx).Cursor();
    CSweepRecord& w = ctx.Rec().m_Sweep;
    // The cursor counts from the start of the image, not in logger addresses: 115 - 16 = 99. The
    // reads below follow the byte layout, 1 + 6 x 2 = 13 bytes, so their order must not change.
    c.Seek(kSweepAddress - kSettingsImageBase);
    w.HalfCycles = c.U8();
    w.vwFreq1 = c.U16();
    w.vwFreq2 = c.U16();
    w.Decrement = c.U16();
    w.Delay = c.U16();
    w.TimeOut = c.U16();
    w.MaxCount = c.U16();
}

void ClearSensorsAndNodes(const CReaderContext& ctx)
{
    CLoggerRecord& rec = ctx.Rec();
    // Each list deletes its own records, so a read list and its working list must never hold the
    // same object, and pointers taken from them before this call are no longer valid.
    ClearSensorList(*ctx.pSensorsRead);
    ClearSensorList(*ctx.pSensorsWork);
    ClearSensorList(*ctx.pBusRead);
    ClearSensorList(*ctx.pBusWork);
    ctx.pBusAddressTexts->RemoveAll();
    ctx.pModBusAddressTexts->RemoveAll();
    rec.m_BusNodeCount = 0;
    rec.m_ModbusNodeCount = 0;
    rec.VQBusCurrHighestAddress = 0;
    rec.ModBusCurrHighestAddress = 0;
    rec.ModBusNodesPresent = 0;
    rec.NullConfigNum = 0;
}

void DecodeTiltBlock(const CReaderContext& ctx, CSensorRecordList* pMarks, CSensorRecordList* pMarksWork)
{
    const CImageView image = ImageOf(ctx);
    CLoggerRecord& rec = ctx.Rec();
    rec.TiltBitsToVolts = image.F32(kTiltBlockAddress);
    rec.TiltSensorTypeA = image.U8(kTiltBlockAddress + 5);
    rec.TiltSensorTypeB = image.U8(kTiltBlockAddress + 6);
    // The coefficients have to be in the record before the marks below are worked out from them. A
    // null pMarks leaves the marks untouched.
    DecodeTiltCoefficients(ctx);
    if (pMarks) {
        MarkTiltCalibration(pMarks, pMarksWork, 0, rec.TiltCoeffA);
        MarkTiltCalibration(pMarks, pMarksWork, 1, rec.TiltCoeffB);
    }
}

int DecodeTiltCoefficients(const CReaderContext& ctx)
{
    const CImageView image = ImageOf(ctx);
    CLoggerRecord& rec = ctx.Rec();
    for (int k = 0; k < 8; ++k) {
        rec.TiltCoeffA[k] = image.F32(kTiltCoeffAAddress + 4 * k);
        rec.TiltCoeffB[k] = image.F32(kTiltCoeffBAddress + 4 * k);
    }
    return 0;
}

void CReaderContext::Pause(int ms) const
{
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms. Sleeping at most 10 ms at a time lets a stop request end the pause early; the
    // caller is not told which of the two ended it.
    const DWORD start = GetTickCount();
    while (!pSerial->m_bStop) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= static_cast<DWORD>(ms))
            return;
        const DWORD left = static_cast<DWORD>(ms) - elapsed;
        Sleep(left < 10 ? left : 10);
    }
}

void ClearSensorList(CSensorRecordList& list)
{
    for (int i = 0; i < list.GetSize(); ++i)
        delete list.GetAt(i);
    // Follows the deletes at once, so that the list does not keep pointers to freed records.
    list.RemoveAll();
}

int RunSettingsRead(CReaderContext& ctx, const CReaderProfile& p, bool bQuiet)
{
    // Set before the first step, since the wake, sensor and finishing steps all choose by it.
    ctx.bQuiet = bQuiet;
    if (!PrefixStep(ctx, p))
        return Fail(ctx, p, FAIL_DEVICE_TYPE);
    if (!WakeStep(ctx, p))
        return Fail(ctx, p, FAIL_NO_WAKE);
    // Returns a plain 0 because the image step has already posted whatever its failure calls for;
    // Fail here would post twice.
    if (!ImageReadStep(ctx, p))
        return 0;
    const CImageView image = ImageOf(ctx);
    // A detail other than 0 ends the read, and the fields decoded up to then stay in the record.
    // The steps from here on take their counts and flags from this decode, so none of them can
    // move above it.
    if (const int detail = DecodeImageSpans(ctx, image, p.map, p.nMap))
        return Fail(ctx, p, detail);
    ApplyResistances(ctx);
    if (p.afterDecode)
        if (const int detail = p.afterDecode(ctx))
            return Fail(ctx, p, detail);
    RadioStep(ctx);
    if (p.labelAddress)
        ctx.Rec().LoggerLabel = image.Text(p.labelAddress, 32, IsZero);
    if (!SensorStep(ctx, p))
        return Fail(ctx, p, p.pagesFailDetail);
    if (p.afterSensors)
        if (const int detail = p.afterSensors(ctx))
            return Fail(ctx, p, detail);
    EepromWordStep(ctx, p);
    if (p.sweepStep)
        DecodeCustomSweep(ctx);
    DecodeSchedule(image, ctx.Rec(), ctx.pScheduleRead, ctx.pScheduleEdit);
    DecodeStartTime(image, ctx.Rec());
    if (p.afterSchedule)
        if (const int detail = p.afterSchedule(ctx))
            return Fail(ctx, p, detail);
    if (!ReadStatus(ctx))
        return Fail(ctx, p, p.statusFailDetail);
    // Comes last because the count check and the scan times need the sensor lists, the radio
    // fields and the working counts in their final state, and because it may put the logger to
    // sleep.
    return FinishingStep(ctx, p);
}

} // namespace readers
