// The single-channel VW logger's settings read (SingleChannelReader.h): its EEPROM map, its two sensors and the
// scan time of one VW gauge and its thermistor.

#include "logger/readers/SingleChannelReader.h"

#include <cmath>
#include <memory>
#include <new>

#include "logger/readers/ImageDecoders.h"
#include "logger/readers/SensorDecoders.h"
#include "logger/readers/SettingsReader.h"
#include "model/DeviceTypes.h"

namespace readers {

namespace {

// EEPROM map of the logger.
constexpr int kThermTypeAddress = 69;
constexpr int kCustomSweepFirst = 115; // the custom sweep (115-127) and the gauge's sweep letter (142)
constexpr int kCustomSweepLast = 142;
constexpr int kSweepLetterAddress = 142;
constexpr int kFrequenciesAddress = 128; // the gauge's lower and upper frequency, Hz
constexpr int kRadioStatusAddress = 150;
constexpr int kStartTimeBytes = 6;
constexpr int kScheduleLast = 431; // count byte at 303, 25 entries of 5 bytes
constexpr int kCalibrationFirst = 432;
constexpr int kCalibrationLast = 479;
// CPU RAM: the two memory pointers (0-3, 4-7) and the counters at 8 and 27 that the download uses.
constexpr int kRamBytes = 31;
constexpr int kRamCounter8 = 8;
constexpr int kRamCounter27 = 27;
constexpr DWORD kMaxMemoryAddress = 131071; // the record memory is 128 KB
constexpr int kGroupPauseMs = 100;
constexpr int kUnitsPauseMs = 200;
constexpr int kCommandReplyMs = 1200;
constexpr int kChannels = 2;
// The thermistor conversion of this logger is fixed.
constexpr double kOpenCircuitResistance = 1937320.0;
constexpr double kShortCircuitResistance = 1.5;
constexpr double kScalingResistance = 1.0;
constexpr int kScanTimeTail = 15;
constexpr int kThermistorScanMs = 300, kThermistorWarningMs = 750, kVWWarningMs = 1000;

CImageView ImageOf(const CReaderContext& ctx)
{
    return {ctx.pImage, static_cast<size_t>(kSettingsImageSize), kSettingsImageBase};
}

// The image buffer at a logger address, with the room left after it.
BYTE* ImageAt(const CReaderContext& ctx, int address)
{
    return ctx.pImage + (address - kSettingsImageBase);
}
int RoomAt(int address)
{
    return kSettingsImageSize - (address - kSettingsImageBase);
}

// Block read into the image at the block's own addresses; true when every byte and the sum arrived.
bool ReadBlock(const CReaderContext& ctx, int first, int last)
{
    return ctx.pSerial->CmdReadBinary(first, last, ImageAt(ctx, first), false, RoomAt(first)) == last - first + 1;
}

double Squared(int frequency)
{
    return std::pow(static_cast<double>(frequency), 2.0) / 1000.0;
}

// The sweep letter: an erased byte is worked out from the gauge's two frequencies, a sweep code becomes its letter.
char SweepLetter(BYTE stored, const CSweepRecord& gauge)
{
    if (stored == 0xFF) {
        if (gauge.vwFreq1 == 1200 && gauge.vwFreq2 == 3550)
            return 'B';
        if (gauge.vwFreq1 == 450 && gauge.vwFreq2 == 1200)
            return 'C';
        if (gauge.vwFreq1 == 2500 && gauge.vwFreq2 == 6000)
            return 'F';
        return 'U';
    }
    switch (stored) {
    case 1:
        return 'B';
    case 2:
        return 'C';
    case 5:
        return 'F';
    case 6:
        return 'U';
    default:
        return static_cast<char>(stored);
    }
}

// The sweep a letter names; null for a letter that names none.
const CSweepRecord* SweepOfLetter(const CReaderContext& ctx, char letter)
{
    switch (letter) {
    case 'B':
        return ctx.pSweepPresetB;
    case 'C':
        return ctx.pSweepPresetC;
    case 'F':
        return ctx.pSweepPresetF;
    case 'U':
        return &ctx.Rec().m_Sweep;
    default:
        return nullptr;
    }
}

// Appends s to the read list and a copy made by assignment to the working list; false when the copy cannot be made.
bool AppendWithCopy(const CReaderContext& ctx, std::unique_ptr<CSensorRecord> s)
{
    CSensorRecord* read = s.release();
    ctx.pSensorsRead->Add(read);
    CSensorRecord* copy = new (std::nothrow) CSensorRecord();
    if (!copy)
        return false;
    *copy = *read;
    ctx.pSensorsWork->Add(copy);
    return true;
}

// The VW gauge: calibration block, frequencies, the custom sweep and the sweep letter with the sweep it names.
bool ReadGauge(const CReaderContext& ctx, ISingleChannelQueries& q, CSensorRecord& vw)
{
    CLoggerRecord& rec = ctx.Rec();
    // A calibration block that does not arrive whole leaves the constructor's calibration, never bytes of an
    // earlier logger.
    if (ReadBlock(ctx, kCalibrationFirst, kCalibrationLast))
        DecodeCalibrationBlock(ctx, ImageAt(ctx, kCalibrationFirst), kCalibrationLast - kCalibrationFirst + 1, vw);
    vw.EngUnitsOutput = vw.m_Calibration.EnableEng ? 1 : 0;

    BYTE f[4];
    if (!ctx.pHost->ReadEE(kFrequenciesAddress, f, 4))
        return false;
    CSweepRecord& sweep = vw.m_CurrentSweep;
    sweep.vwFreq1 = f[0] | (f[1] << 8);
    sweep.vwFreq2 = f[2] | (f[3] << 8);
    vw.vwFreq1Sq = Squared(sweep.vwFreq1);
    vw.vwFreq2Sq = Squared(sweep.vwFreq2);
    rec.m_MonitorMin = vw.vwFreq1Sq;
    rec.m_MonitorMax = vw.vwFreq2Sq;

    ctx.Pause(kGroupPauseMs);
    if (!ReadBlock(ctx, kCustomSweepFirst, kCustomSweepLast))
        return false;
    DecodeCustomSweep(ctx);
    vw.m_SweepLetter = SweepLetter(ImageOf(ctx).U8(kSweepLetterAddress), sweep);
    if (const CSweepRecord* named = SweepOfLetter(ctx, vw.m_SweepLetter))
        sweep = *named;
    else
        q.NotifyStatus(NOTICE_INVALID_VW_TYPE, 0);
    return true;
}

// Reading time of the gauge by its letter (a letter that names no sweep, or a custom sweep that cannot sweep, reads
// with preset B) plus the thermistor, then the tail; ms.
void ScanTimes(const CReaderContext& ctx)
{
    CLoggerRecord& rec = ctx.Rec();
    long long minimum = 0, warning = 0;
    const int n = rec.SensorNum < ctx.pSensorsRead->GetSize() ? rec.SensorNum : ctx.pSensorsRead->GetSize();
    for (int i = 0; i < n; ++i) {
        const CSensorRecord& s = *ctx.pSensorsRead->GetAt(i);
        if (s.SensorType == SENSOR_THERMISTOR) {
            minimum += kThermistorScanMs;
            warning += kThermistorWarningMs;
        } else if (s.SensorType == SENSOR_VW) {
            const CSweepRecord* sweep =
                s.m_SweepLetter == 'U' ? &s.m_CurrentSweep : SweepOfLetter(ctx, s.m_SweepLetter);
            if (!sweep || !UsableSweep(*sweep))
                sweep = ctx.pSweepPresetB;
            minimum += VWReadingTime(*sweep, 0.0, TRUE);
            warning += kVWWarningMs;
        }
    }
    rec.ScanTimeMin = static_cast<DWORD>(minimum + kScanTimeTail);
    rec.ScanTimeWarning = static_cast<DWORD>(warning + kScanTimeTail);
}

} // namespace

int ReadSettingsSingleChannel(const CReaderContext& ctx, ISingleChannelQueries& q)
{
    CLoggerRecord& rec = ctx.Rec();
    IReaderHost& host = *ctx.pHost;
    rec.m_FilePrefix = L"VQ3170_";
    // The three load-cell bytes: this logger has no load cells, whatever an earlier logger had.
    rec.LoadCellOn = 0;
    rec.m_LoadCellPending = 0;
    rec.m_LoadCellSwap = 0;
    ClearSensorsAndNodes(ctx);

    std::unique_ptr<CSensorRecord> vw(new (std::nothrow) CSensorRecord());
    if (!vw)
        return 0;
    vw->SensorType = SENSOR_VW;
    vw->LinkedChannel = 1;
    int result = 1;
    if (!ReadGauge(ctx, q, *vw) || !AppendWithCopy(ctx, std::move(vw)))
        return 0;

    std::unique_ptr<CSensorRecord> th(new (std::nothrow) CSensorRecord());
    if (!th)
        return 0;
    th->SensorType = SENSOR_THERMISTOR;
    th->LinkedChannel = 0;
    th->m_Calibration.EnableEng = 0;
    th->EngUnitsOutput = 1;
    ctx.Pause(kGroupPauseMs);
    BYTE thermType = 0;
    if (!q.ReadEEByte(kThermTypeAddress, thermType))
        return 0;
    th->ThermType = thermType;
    if (!AppendWithCopy(ctx, std::move(th)))
        return 0;

    if (!ReadBlock(ctx, kScheduleCountAddress, kScheduleLast))
        return 0;
    const CImageView image = ImageOf(ctx);
    DecodeSchedule(image, rec, ctx.pScheduleRead, ctx.pScheduleEdit);

    ctx.Pause(kGroupPauseMs);
    BYTE radioStatus = 0;
    if (!q.ReadEEByte(kRadioStatusAddress, radioStatus))
        return 0;
    rec.KAVEX_status = radioStatus;
    rec.m_Radio.xBeeCapable = 0;
    rec.SensorMode = 1;

    ctx.Pause(kGroupPauseMs);
    if (!host.ReadEE(kStartTimeAddress, ImageAt(ctx, kStartTimeAddress), kStartTimeBytes))
        return 0;
    DecodeStartTime(image, rec);

    ctx.Pause(kGroupPauseMs);
    BYTE ram[kRamBytes];
    if (!host.ReadCPURam(0, ram, kRamBytes))
        return 0;
    CByteCursor words(ram, sizeof ram);
    if (words.U32At(0) > kMaxMemoryAddress || words.U32At(4) > kMaxMemoryAddress)
        result = 2;
    rec.m_Aux6 = words.U32At(kRamCounter27);
    rec.m_MemoryFull = words.U32At(kRamCounter8);

    // The logger's units: the replies are not needed.
    char reply[8192];
    ctx.Pause(kGroupPauseMs);
    ctx.pSerial->CmdSend(CString(L"TU 3"), reply, kCommandReplyMs);
    ctx.Pause(kUnitsPauseMs);
    ctx.pSerial->CmdSend(CString(L"VWU 3"), reply, kCommandReplyMs);

    rec.m_SensorNumRead = kChannels;
    rec.MaxSensorNum = kChannels;
    rec.MaxChannelNum = kChannels;
    rec.SensorNum = kChannels;
    rec.m_SensorNumText.Format(L"%d", rec.m_SensorNumRead);
    rec.m_MaxSensorNumText.Format(L"%d", rec.MaxSensorNum);
    rec.OpenCircuitResistance = kOpenCircuitResistance;
    rec.ShortCircuitResistance = kShortCircuitResistance;
    rec.ScalingResistance = kScalingResistance;

    // What the logger answers here is shown as it comes; a query without an answer leaves its field.
    q.ReadLoggingOptionsEE();
    host.ReadCurrentIntervalIndex();
    q.ReadLabel();
    q.ReadSerialNumber();
    host.ReadModelName();
    q.ReadBattery();
    q.ReadFirmwareVersion();
    host.ReadClock(rec.m_LoggerTime);
    rec.m_ReadTime = CTime::GetCurrentTime();
    q.ReadMonitorValue();

    ScanTimes(ctx);
    // Success is posted only for a success: a logger whose memory pointers are corrupted is reported by the caller.
    if (result == 1)
        ctx.pHost->NotifyMain(STATUS_SINGLE_CHANNEL_READ, 0);
    return result;
}

} // namespace readers
