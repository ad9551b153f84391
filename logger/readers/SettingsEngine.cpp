// The common procedure of the settings-image readers, step by step, driven by a model's profile.

#include "logger/readers/SettingsReader.h"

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
// The chunked image read: 81 bytes a chunk, each chunk one byte into the next.
constexpr int kChunkStride = 80;
constexpr int kChunkBytes = 81;
constexpr int kChunkPauseMs = 100;
constexpr int kMaxChunkFailures = 2;
constexpr int kPagesPauseMs = 500;
constexpr int kSleepPauseMs = 500;
// The custom sweep of the logger and the EEPROM words of the last settings update.
constexpr int kSweepAddress = 115;
constexpr int kLastUpdateFirstWord = 838;
constexpr int kLastUpdateSecondWord = 833;
constexpr int kCalConfigAdvancedAddress = 837;
constexpr int kRadioCapableSums[3] = {0, 120000, 20000}; // ms added for radio module kinds 1 and 2
constexpr int kScanTimeTail = 15;
constexpr int kScanTimeVWFloor = 2000;

CImageView ImageOf(const CReaderContext& ctx)
{
    return {ctx.pImage, static_cast<size_t>(kSettingsImageSize), kSettingsImageBase};
}

// Fails a step: posts (10, detail) when the model's connect-time reader reports details.
int Fail(const CReaderContext& ctx, const CReaderProfile& p, int detail)
{
    if (p.postsDetails && detail > 0)
        ctx.Post(STATUS_SETTINGS_FAILED, detail);
    return 0;
}

bool PrefixStep(const CReaderContext& ctx, const CReaderProfile& p)
{
    if (p.anyTypePrefix) {
        ctx.Rec().m_FilePrefix = p.anyTypePrefix;
        return true;
    }
    for (size_t i = 0; i < p.nPrefixes; ++i)
        if (p.prefixes[i].deviceType == ctx.DeviceType()) {
            ctx.Rec().m_FilePrefix = p.prefixes[i].prefix;
            return true;
        }
    return false;
}

bool WakeStep(const CReaderContext& ctx, const CReaderProfile& p)
{
    CSerial& serial = *ctx.pSerial;
    bool awake = false;
    for (int i = 0; i < kWakeCalls && !awake; ++i) {
        CString reply;
        awake = serial.CmdSendNoCRback(L"#", &reply, kWakeReplyMs) != 0;
    }
    if (!awake)
        return false;
    ctx.Pause(kWakePauseMs);
    serial.SendCmdStr(L"# 20", 1, 0);
    ctx.Pause(kWakePauseMs);
    const char* after = (serial.m_bRadioLink && p.afterWakeRadio) ? p.afterWakeRadio : p.afterWake;
    if (after) {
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
    if (st.m_nImageReadFailures < 2) {
        const int got =
            serial.CmdReadBinaryXBEE(kSettingsImageBase, p.imageLast, ctx.pImage, false, kSettingsImageSize);
        if (got > 0)
            return 1;
        ++st.m_nImageReadFailures;
        ctx.pHost->NotifyMain(STATUS_IMAGE_READ_FAILED, st.m_nImageReadFailures);
        return Fail(ctx, p, FAIL_IMAGE_READ);
    }
    for (int chunk = 0; chunk < p.chunkCount;) {
        const int offset = chunk * kChunkStride;
        const int got =
            serial.CmdReadBinaryXBEE(kSettingsImageBase + offset, kSettingsImageBase + offset + kChunkBytes - 1,
                                     ctx.pImage + offset, false, kSettingsImageSize - offset);
        if (got > 0) {
            st.m_nImageChunkFailures = 0;
            ++chunk;
        } else if (++st.m_nImageChunkFailures > kMaxChunkFailures) {
            return 0;
        }
        if (chunk < p.chunkCount)
            ctx.Pause(kChunkPauseMs);
    }
    return 1;
}

void ApplyResistances(const CReaderContext& ctx)
{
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
    if (ctx.pSerial->m_bRadioLink)
        x.xBeeModuleDetected = 2;
    else if (x.xBeeCapable == 1)
        DecodeRadioBlock(ctx, kSettingsImageBase);
}

bool IsZero(BYTE b)
{
    return b == 0;
}

// Empties the four lists and everything registered with the bus nodes, so nothing of an earlier logger survives.
void ClearSensorsAndNodes(const CReaderContext& ctx)
{
    CLoggerRecord& rec = ctx.Rec();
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
    rec.NullConfigNum = 0;
}

bool SensorStep(const CReaderContext& ctx)
{
    ClearSensorsAndNodes(ctx);
    if (!ctx.bQuiet)
        ctx.Pause(kPagesPauseMs);
    if (ReadSensorPages(ctx) < 0)
        return false;
    const CImageView image = ImageOf(ctx);
    const int n = ctx.pSensorsRead->GetSize() < kMonitorFormatCount ? ctx.pSensorsRead->GetSize() : kMonitorFormatCount;
    for (int i = 0; i < n; ++i) {
        CSensorRecord* s = ctx.pSensorsRead->GetAt(i);
        UnpackMonitorFormat(image.U8(kMonitorFormatAddress + i), *s);
        if (i < ctx.pSensorsWork->GetSize()) {
            CSensorRecord* w = ctx.pSensorsWork->GetAt(i);
            w->m_MonitorDigits = s->m_MonitorDigits;
            w->m_MonitorPrecisionMode = s->m_MonitorPrecisionMode;
        }
    }
    return true;
}

void EepromWordStep(const CReaderContext& ctx)
{
    CLoggerRecord& rec = ctx.Rec();
    rec.LastUpdateDate = ReadEEWord(ctx, kLastUpdateFirstWord);
    rec.m_LastUpdateDate2 = ReadEEWord(ctx, kLastUpdateSecondWord);
    rec.CalConfigAdvanced = ImageOf(ctx).U8(kCalConfigAdvancedAddress);
    rec.SensorMode = rec.LoadCellOn != 0 ? 1 : static_cast<signed char>(rec.CalConfigAdvanced & 1);
}

void SweepStep(const CReaderContext& ctx)
{
    CByteCursor c = ImageOf(ctx).Cursor();
    CSweepRecord& w = ctx.Rec().m_Sweep;
    c.Seek(kSweepAddress - kSettingsImageBase);
    w.HalfCycles = c.U8();
    w.vwFreq1 = c.U16();
    w.vwFreq2 = c.U16();
    w.Decrement = c.U16();
    w.Delay = c.U16();
    w.TimeOut = c.U16();
    w.MaxCount = c.U16();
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
        return UsableSweep(s.m_CurrentSweep) ? s.m_CurrentSweep : *ctx.pSweepPresetB;
    default:
        return *ctx.pSweepPresetB;
    }
}

void ScanTimeSums(const CReaderContext& ctx, const CReaderProfile& p)
{
    CLoggerRecord& rec = ctx.Rec();
    long long minimum = 0, warning = 0;
    bool vwMet = false;
    const int n = rec.SensorNum < ctx.pSensorsRead->GetSize() ? rec.SensorNum : ctx.pSensorsRead->GetSize();
    for (int i = 0; i < n; ++i) {
        const CSensorRecord& s = *ctx.pSensorsRead->GetAt(i);
        for (size_t k = 0; k < p.nScanTimes; ++k) {
            const CScanTimeRow& row = p.scanTimes[k];
            if (row.kind != s.SensorType)
                continue;
            minimum += row.minimumMs == kVWReadingTime ? VWReadingTime(SweepOf(ctx, s), 0.0, TRUE) : row.minimumMs;
            warning += row.warningMs;
            vwMet = vwMet || row.vw;
            break;
        }
    }
    minimum += kScanTimeTail;
    warning += kScanTimeTail;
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
    ctx.pHost->ReadModelName();
    ctx.pHost->ReadBatteryStatus();
    rec.m_ReadTime = CTime::GetCurrentTime();
    rec.ScanTimeMin = 0;
    rec.ScanTimeWarning = 0;
    if (rec.SensorNum > ctx.pSensorsRead->GetSize())
        return Fail(ctx, p, FAIL_SENSOR_COUNT);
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

} // namespace

void CReaderContext::Pause(int ms) const
{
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
    list.RemoveAll();
}

int RunSettingsRead(CReaderContext& ctx, const CReaderProfile& p, bool bQuiet)
{
    ctx.bQuiet = bQuiet;
    if (!PrefixStep(ctx, p))
        return Fail(ctx, p, FAIL_DEVICE_TYPE);
    if (!WakeStep(ctx, p))
        return Fail(ctx, p, FAIL_NO_WAKE);
    if (!ImageReadStep(ctx, p))
        return 0;
    const CImageView image = ImageOf(ctx);
    if (const int detail = DecodeImageMap(ctx, image, p.map, p.nMap))
        return Fail(ctx, p, detail);
    ApplyResistances(ctx);
    if (p.afterDecode)
        if (const int detail = p.afterDecode(ctx))
            return Fail(ctx, p, detail);
    RadioStep(ctx);
    if (p.labelAddress)
        ctx.Rec().LoggerLabel = image.Text(p.labelAddress, 32, IsZero);
    if (!SensorStep(ctx))
        return 0;
    if (p.afterSensors)
        if (const int detail = p.afterSensors(ctx))
            return Fail(ctx, p, detail);
    EepromWordStep(ctx);
    SweepStep(ctx);
    DecodeSchedule(image, ctx.Rec(), ctx.pScheduleRead, ctx.pScheduleEdit);
    DecodeStartTime(image, ctx.Rec());
    if (!ReadStatus(ctx))
        return Fail(ctx, p, FAIL_STATUS);
    return FinishingStep(ctx, p);
}

} // namespace readers
