// The steps of the settings write: one miscellaneous setting, calibrations and modes, custom units, the ZELK and
// VQ3930 groups, clock, sensor pages, custom sweep, logging intervals, stop on memory full and memory reset.
// Every failed write counts against the step that made it, and the current record takes only values that were
// written.

#include "logger/upload/UploadRun.h"
#include "model/LoggerModels.h"

namespace upload {

namespace {

/// The hardware variant of a VQ3520 or VQ3520B board built as the VQ3930.

// ---- One miscellaneous setting ----------------------------------------------------------------------------------

void MiscLabel(CUploadRun& u)
{
    // A label shorter than 32 characters is followed by a 0 byte, so 5 characters are stored as 5
    // bytes and a 0. A full 32-character label has no terminator, and whoever reads the field must
    // stop at its width.
    BYTE b[33];
    const int n = CUploadRun::TextBytes(u.want.LoggerLabel, 32, b); // clamped to the 32-byte field
    u.WriteBytes(192, b, n);
    u.Result(STATUS_LABEL_WRITTEN, true);
    // Cut to the same 32 characters as the bytes sent, so the record matches the field in the
    // logger even when the desired label is longer.
    if (!u.stepFailed)
        u.cur.LoggerLabel = u.want.LoggerLabel.Left(32);
    u.Pause(100);
}

void MiscTestForVW(CUploadRun& u)
{
    // Only the value 1 switches the option on; anything else is written as 0. StepMemoryReset
    // clears this same address.
    u.WriteByte(283, u.want.TestForVWbeforeReading == 1 ? 1 : 0);
    u.Result(STATUS_TEST_FOR_VW_WRITTEN, true);
    if (!u.stepFailed)
        u.cur.TestForVWbeforeReading = u.want.TestForVWbeforeReading;
    u.SkipReread(1);
    u.Pause(100);
}

void MiscSerial(CUploadRun& u)
{
    u.Progress(PROGRESS_STEP_START);
    // A refused access code does not stop the "SN" command from being sent, but the step failure
    // it sets remains for Result, which reports both commands as one outcome.
    u.AccessCode();
    u.Cmd(CString(L"SN ") + u.want.SerialNumber);
    u.Result(STATUS_UPDATE, true);
    u.Progress(PROGRESS_TASK_DONE);
    u.SkipReread(1);
    u.Pause(200);
}

// Replaces bit 0 of the current configuration byte and keeps the other seven bits. With 0x06 and
// sensor mode 1 the result is 0x07; with 0x07 and mode 0 it is 0x06.
BYTE SensorModeByte(const CUploadRun& u)
{
    return static_cast<BYTE>((u.cur.CalConfigAdvanced & ~1) | (u.want.SensorMode == 1 ? 1 : 0));
}

void MiscSensorMode(CUploadRun& u)
{
    u.WriteByte(837, SensorModeByte(u));
    u.Result(STATUS_SENSOR_MODE_WRITTEN, true);
    if (!u.stepFailed) {
        // The byte is worked out again from a configuration that has not changed since the write,
        // so the record gets exactly what was sent.
        u.cur.CalConfigAdvanced = SensorModeByte(u);
        u.cur.SensorMode = u.want.SensorMode;
    }
    u.SkipReread(1);
    u.Pause(100);
}

void MiscBatteryInit(CUploadRun& u)
{
    u.Progress(PROGRESS_STEP_START);
    // The type is sent only when it differs, and the record takes it only when the write was
    // accepted. It goes out before "BI 2", so a changed type is already in place when that command
    // runs.
    if (u.want.BatteryType != u.cur.BatteryType && u.WriteByte(110, u.want.BatteryType))
        u.cur.BatteryType = u.want.BatteryType;
    u.Pause(100);
    u.AccessCode();
    u.Cmd(CString(L"BI 2"));
    u.Result(STATUS_UPDATE, true);
    u.Progress(PROGRESS_TASK_DONE);
    u.SkipReread(1);
    u.Pause(200);
}

// Returns whether the setting ran (an unchanged battery type does not).
bool MiscBatteryType(CUploadRun& u)
{
    bool ran = false;
    if (u.want.BatteryType != u.cur.BatteryType) {
        if (u.WriteByte(110, u.want.BatteryType))
            u.cur.BatteryType = u.want.BatteryType;
        u.Result(STATUS_UPDATE, true);
        u.SkipReread(1);
        // True for a refused write as well: it means that a write was tried, not that it
        // succeeded.
        ran = true;
    }
    u.Pause(100);
    return ran;
}

bool MiscScanSettings(CUploadRun& u)
{
    CLoggerRecord& w = u.want;
    CLoggerRecord& c = u.cur;
    // With all six values equal nothing is sent and no result is posted, and the false return
    // keeps StepMisc from marking the upload as written on this account.
    if (w.rs485UniaxialSrDelay == c.rs485UniaxialSrDelay && w.rs485BiaxialSrDelay == c.rs485BiaxialSrDelay &&
        w.DelayBeforeScan == c.DelayBeforeScan && w.ScanRetryChanMax == c.ScanRetryChanMax &&
        w.ScanRetryPowerOff == c.ScanRetryPowerOff && w.ScanRetryOptions == c.ScanRetryOptions) {
        u.Pause(100);
        return false;
    }
    if (w.rs485UniaxialSrDelay != c.rs485UniaxialSrDelay) {
        u.WriteWord(552, w.rs485UniaxialSrDelay);
        u.Pause(500);
    }
    if (w.rs485BiaxialSrDelay != c.rs485BiaxialSrDelay)
        u.WriteWord(554, w.rs485BiaxialSrDelay);
    if (w.DelayBeforeScan != c.DelayBeforeScan)
        u.WriteByte(191, w.DelayBeforeScan);
    if (w.ScanRetryOptions != c.ScanRetryOptions)
        u.WriteByte(187, w.ScanRetryOptions);
    if (w.ScanRetryChanMax != c.ScanRetryChanMax)
        u.WriteByte(189, w.ScanRetryChanMax);
    if (w.ScanRetryPowerOff != c.ScanRetryPowerOff)
        u.WriteByte(190, w.ScanRetryPowerOff);
    u.Result(STATUS_UPDATE, true);
    // The six values are copied as a group. If one of several writes is refused, the record keeps
    // all its old values, so those that differ still show as different and would be sent again by
    // another attempt.
    if (!u.stepFailed) {
        c.rs485UniaxialSrDelay = w.rs485UniaxialSrDelay;
        c.rs485BiaxialSrDelay = w.rs485BiaxialSrDelay;
        c.DelayBeforeScan = w.DelayBeforeScan;
        c.ScanRetryOptions = w.ScanRetryOptions;
        c.ScanRetryChanMax = w.ScanRetryChanMax;
        c.ScanRetryPowerOff = w.ScanRetryPowerOff;
    }
    u.Progress(PROGRESS_TASK_DONE);
    u.SkipReread(1);
    u.Pause(100);
    return true;
}

void MiscThermDelay(CUploadRun& u)
{
    // An unchanged delay sends nothing, yet the step still posts its result and StepMisc counts it
    // as run, unlike an unchanged battery type.
    if (u.want.ThermistorReadingDelay != u.cur.ThermistorReadingDelay)
        u.WriteByte(644, u.want.ThermistorReadingDelay);
    u.Result(STATUS_UPDATE, true);
    if (!u.stepFailed)
        u.cur.ThermistorReadingDelay = u.want.ThermistorReadingDelay;
    u.Progress(PROGRESS_TASK_DONE);
    u.SkipReread(1);
    u.Pause(100);
}

void MiscVQLinkRetry(CUploadRun& u)
{
    u.Progress(PROGRESS_STEP_START);
    u.Pause(100);
    CString cmd;
    // The cast keeps the low eight bits, so the number has at most two hexadecimal digits. %2X
    // pads with a space, not a zero: 16 is sent as "10" and 10 as " A".
    cmd.Format(L"AT RR %2X", static_cast<unsigned>(static_cast<BYTE>(u.want.m_Radio.xBeeRetryRetry)));
    u.Cmd(cmd);
    u.Pause(100);
    // "AT WR" follows only an accepted "AT RR", and the record takes the new count only when both
    // commands were accepted.
    if (!u.stepFailed && u.Cmd(CString(L"AT WR")))
        u.cur.m_Radio.xBeeRetryRetry = u.want.m_Radio.xBeeRetryRetry;
    u.Result(STATUS_UPDATE, true);
    u.Progress(80);
    u.SkipReread(1);
    u.Pause(200);
}

} // namespace

// Works through the bits of the desired record's own change mask, which is separate from the
// upload's mask. The helpers rely on the step failure being cleared here before each call, because
// they read it after their writes to decide whether to update the current record.
void StepMisc(CUploadRun& u)
{
    // Every setting whose bit is set is written, in this fixed order; a refused one fails the write and the ones
    // after it are not tried.
    const DWORD m = u.want.m_MiscChangeMask;
    // A new setting needs both an entry here and a case below; without its own case it would fall
    // into the default branch and run the link retry setting. Battery init precedes battery type:
    // when both bits are set, init writes the changed type and updates the record, so the type
    // setting then finds no difference and does nothing.
    const DWORD order[] = {MISC_LABEL,        MISC_TEST_FOR_VW,   MISC_SERIAL,      MISC_SENSOR_MODE, MISC_BATTERY_INIT,
                           MISC_BATTERY_TYPE, MISC_SCAN_SETTINGS, MISC_THERM_DELAY, MISC_VQLINK_RETRY};
    bool any = false;
    for (const DWORD bit : order) {
        if (!(m & bit))
            continue;
        any = true;
        u.stepFailed = false;
        bool ran = true;
        switch (bit) {
        case MISC_LABEL:
            MiscLabel(u);
            break;
        case MISC_TEST_FOR_VW:
            MiscTestForVW(u);
            break;
        case MISC_SERIAL:
            MiscSerial(u);
            break;
        case MISC_SENSOR_MODE:
            MiscSensorMode(u);
            break;
        case MISC_BATTERY_INIT:
            MiscBatteryInit(u);
            break;
        case MISC_BATTERY_TYPE:
            ran = MiscBatteryType(u);
            break;
        case MISC_SCAN_SETTINGS:
            ran = MiscScanSettings(u);
            break;
        case MISC_THERM_DELAY:
            MiscThermDelay(u);
            break;
        default:
            MiscVQLinkRetry(u);
            ran = false; // a radio-module setting: no settings stamp on its account
            break;
        }
        // Set before the failure check, so a setting that was refused partway still counts, as
        // some of its bytes may already be in the logger.
        if (ran)
            u.written = true;
        if (u.stepFailed) {
            u.failed = true;
            break;
        }
    }
    if (!any)
        u.Pause(100);
}

// ---- Calibration, modes and custom units --------------------------------------------------------------------------

void StepBatteryCal(CUploadRun& u)
{
    // Drops a failure left by an earlier step, so that Result judges this step alone. The upload
    // failure is not cleared and carries on to the closing steps.
    u.stepFailed = false;
    u.Progress(PROGRESS_STEP_START);
    u.AccessCode();
    u.Cmd(CString(L"BI 5"));
    u.Result(STATUS_UPDATE, true);
    u.Progress(PROGRESS_TASK_DONE);
    u.SkipReread(1);
    u.Pause(200);
    u.written = true;
}

void Step420Cal(CUploadRun& u)
{
    u.stepFailed = false;
    u.Progress(PROGRESS_STEP_START);
    // Multiplier and offset are recorded one by one: if only the offset is refused, the record
    // still shows the new multiplier that the logger now holds.
    if (u.WriteFloat(1136, u.want.SysCal420mAmult))
        u.cur.SysCal420mAmult = u.want.SysCal420mAmult;
    if (u.WriteFloat(1140, u.want.SysCal420mAoffset))
        u.cur.SysCal420mAoffset = u.want.SysCal420mAoffset;
    u.Result(STATUS_UPDATE, true);
    u.Progress(PROGRESS_TASK_DONE);
    u.SkipReread(1);
    u.Pause(100);
    u.written = true;
}

void StepLoadCells(CUploadRun& u)
{
    u.stepFailed = false;
    // A desired value of 0 means that the configuration kept in the current record is written
    // instead: with 0 desired and 3 kept, 3 is sent.
    const BYTE value = u.want.LoadCellOn != 0 ? u.want.LoadCellOn : u.cur.m_nLoadCellsCfg;
    if (u.WriteByte(105, value)) {
        u.cur.LoadCellOn = value;
        // The kept configuration has now moved into LoadCellOn, so it is cleared.
        u.cur.m_nLoadCellsCfg = 0;
        u.Post(STATUS_LOAD_CELL, STEP_DONE);
    } else {
        u.failed = true;
    }
    u.SkipReread(1);
    u.Pause(100);
    u.written = true;
}

void StepLoggerInit(CUploadRun& u)
{
    u.stepFailed = false;
    u.Progress(PROGRESS_STEP_START);
    u.Cmd(CString(L"PSW ") + CLogger::LoggerAccessCode());
    u.Cmd(CString(L"I 2"));
    u.Result(STATUS_UPDATE, true);
    u.Progress(PROGRESS_TASK_DONE);
    u.SkipReread(1);
    // Seven seconds pass after "I 2" before another step talks to the logger, unless the pause is
    // cut short by a stop.
    u.Pause(7000);
    u.written = true;
}

void StepCustomUnits(CUploadRun& u)
{
    u.stepFailed = false;
    // Without bMustAccept a refusal is not checked here, and the stop counts as done, so later
    // steps of this upload do not send "STPL" again.
    u.StopLogging(200);
    u.Progress(PROGRESS_STEP_START);
    BYTE b[6];
    // The width must stay 5: the label occupies addresses 278 to 282, between the four-byte factor
    // at 274 and the test-for-VW byte at 283.
    const int n = CUploadRun::TextBytes(u.want.m_CustomUnits.m_Label, 5, b);
    u.WriteBytes(278, b, n);
    u.Pause(500);
    u.WriteFloat(274, u.want.m_CustomUnits.m_Factor);
    u.Result(STATUS_UPDATE, true);
    // Label and factor are copied together, so the record never pairs a new label with an old
    // factor after a refused write.
    if (!u.stepFailed)
        u.cur.m_CustomUnits = u.want.m_CustomUnits;
    u.Progress(PROGRESS_TASK_DONE);
    u.Pause(500);
    u.written = true;
}

// ---- ZELK and VQ3930 ------------------------------------------------------------------------------------------

void StepZelkChannel(CUploadRun& u)
{
    u.stepFailed = false;
    u.StopLogging(200);
    u.Progress(PROGRESS_STEP_START);
    // The record keeps only the low eight bits, which is all that one EEPROM byte can hold: 258
    // would be kept as 2.
    if (u.WriteByte(59, u.want.SensorNum))
        u.cur.SensorNum = u.want.SensorNum & 0xFF;
    u.Result(STATUS_ZELK_CHANNEL_WRITTEN, true);
    u.Progress(PROGRESS_TASK_DONE);
    // 0 where the neighbouring steps pass 1: after a change of channel the page setup must not be
    // skipped.
    u.SkipReread(0);
    u.Pause(100);
    u.written = true;
}

void StepZelkGroup(CUploadRun& u)
{
    u.stepFailed = false;
    u.Progress(PROGRESS_STEP_START);
    const CZELKSettingsRecord& z = u.want.m_ZelkSettings;
    CZELKSettingsRecord& zc = u.cur.m_ZelkSettings;
    // Selects one group per upload: 0 writes the graph axes, span and flags, 1 the backlight and
    // power-down choices, and any other value the sensor page with the absolute axis limits.
    const int select = z.m_nWriteSelect;
    if (select == 0) {
        u.WriteFloat(624, z.GraphYAxisMaxZELK);
        u.Pause(500);
        u.WriteFloat(628, z.GraphYAxisMinZELK);
        u.Pause(500);
        u.Progress(60);
        u.WriteDword(632, static_cast<DWORD>(z.GraphSpanTimeZELK));
        u.Pause(500);
        // Bit 7 is not sent: flags of 0x85 go out as 0x05.
        u.WriteByte(636, z.m_nGraphFlags & 0x7F);
        u.Pause(500);
    } else if (select == 1) {
        u.WriteByte(112, z.m_nBacklight);
        u.Pause(500);
        u.WriteByte(113, z.m_nPowerDownSel);
        u.Progress(60);
        u.Pause(500);
        u.WriteByte(114, z.m_nBacklightOnSel);
        u.Pause(500);
    } else {
        // The page number is state shared through the logger object, so it is put back to 0 before
        // the page writer is called.
        u.L.m_nSensorPage = 0;
        // The page writer reports through its return value and not through the run's flags, so its
        // failure has to be carried over by hand for Result to see it.
        if (!u.L.WriteSensorPageVW(u.L.m_DesiredSensors))
            u.stepFailed = true;
        u.Pause(500);
        const bool vq3930 = u.cur.m_Variant == VARIANT_VQ3930;
        // The VQ3930 variant gets the sensor page only; the absolute limits and the axis
        // corrections are left out.
        if (!vq3930) {
            u.WriteFloat(616, z.GraphYAxisAbsMaxZELK);
            u.Pause(500);
            // Keeps the graph axis inside the absolute limit just written: with an axis maximum of
            // 120 and a limit of 100, address 624 receives 100.
            if (z.GraphYAxisMaxZELK > z.GraphYAxisAbsMaxZELK) {
                u.WriteFloat(624, z.GraphYAxisAbsMaxZELK);
                u.Pause(500);
            }
        }
        u.Progress(60);
        u.Pause(500);
        if (!vq3930) {
            u.WriteFloat(620, z.GraphYAxisAbsMinZELK);
            u.Pause(500);
            // The mirror case for the lower end: an axis minimum of -50 with a limit of -20 is
            // raised to -20 at address 628.
            if (z.GraphYAxisMinZELK < z.GraphYAxisAbsMinZELK) {
                u.WriteFloat(628, z.GraphYAxisAbsMinZELK);
                u.Pause(500);
            }
        }
    }
    if (!u.stepFailed) {
        // Only the group that was written is copied. The sensor page case copies nothing and
        // leaves the skip flag as it was.
        if (select == 0) {
            zc.GraphYAxisMaxZELK = z.GraphYAxisMaxZELK;
            zc.GraphYAxisMinZELK = z.GraphYAxisMinZELK;
            zc.GraphSpanTimeZELK = z.GraphSpanTimeZELK;
            zc.m_nGraphFlags = z.m_nGraphFlags;
            u.SkipReread(1);
        } else if (select == 1) {
            zc.m_nBacklight = z.m_nBacklight;
            zc.m_nPowerDownSel = z.m_nPowerDownSel;
            zc.m_nBacklightOnSel = z.m_nBacklightOnSel;
            u.SkipReread(1);
        }
    } else {
        u.Pause(100);
    }
    u.Result(STATUS_SENSORS_WRITTEN, true);
    u.Progress(PROGRESS_TASK_DONE);
    u.Pause(100);
    u.written = true;
}

void StepZelkAlarms(CUploadRun& u)
{
    u.stepFailed = false;
    u.Progress(PROGRESS_STEP_START);
    const CZELKSettingsRecord& z = u.want.m_ZelkSettings;
    CZELKSettingsRecord& zc = u.cur.m_ZelkSettings;
    // The three branches exclude each other, in this order: clearing the stored alarm, then the
    // "ACLR" command, then the alarm settings. If both request flags are set, only the first is
    // carried out.
    if (z.m_bClearAlarms) {
        // The last alarm is kept twice in the record: as read (m_Extra2..4, what the status tab shows and the
        // settings cache keeps) and under the settings write's names; both are cleared with the logger's bytes.
        if (u.WriteDword(602, 0))
            zc.m_nAlarmTime = zc.m_Extra3 = 0;
        u.Pause(500);
        if (u.WriteWord(596, 0)) {
            zc.m_nAlarmStatus = 0;
            zc.m_Extra2 = 0;
        }
        u.Pause(500);
        u.Progress(60);
        if (u.WriteFloat(606, 0.0f))
            zc.m_fAlarmValue = zc.m_Extra4 = 0.0f;
        u.Pause(500);
        // The three clearing writes update the record one by one, but the request flag is reset
        // only when all of them were accepted.
        if (!u.stepFailed)
            zc.m_bClearAlarms = 0;
    } else if (z.m_bAlarmClearCmd) {
        // The false argument keeps a refusal from becoming a step failure, so this branch never
        // fails the upload.
        u.Cmd(CString(L"ACLR"), false);
        u.Pause(200);
        zc.m_bAlarmClearCmd = 0;
    } else {
        u.WriteByte(576, z.AlarmEnableZELK);
        u.Pause(500);
        u.WriteByte(610, z.AlarmType);
        u.Pause(500);
        u.Progress(40);
        // Type 1 uses the rate values at 557 to 563; any other type uses the three limits at 584
        // to 595. The values of the type not chosen stay untouched in the logger and in the
        // current record.
        const bool rate = z.AlarmType == 1;
        if (!rate) {
            u.WriteFloat(584, z.UpperLimitZELK);
            u.Pause(500);
            u.WriteFloat(588, z.BaselineZELK);
            u.Pause(500);
            u.Progress(60);
            u.WriteFloat(592, z.LowerLimitZELK);
            u.Pause(500);
        } else {
            u.WriteWord(557, z.TrackingNumZELK);
            u.Pause(500);
            u.WriteByte(559, z.BaseAvgNumZELK);
            u.WriteFloat(560, z.RateZELK);
            u.Pause(500);
            u.Progress(60);
        }
        u.WriteWord(580, z.LEDPulseOnTimeZELK);
        u.Pause(500);
        u.WriteWord(582, z.LEDPeriodZELK);
        u.Pause(500);
        u.Progress(80);
        // Comes after all the alarm values are written. If it is refused, the record keeps its old
        // settings even though the new bytes were accepted.
        u.Cmd(CString(L"I"));
        u.Pause(500);
        if (!u.stepFailed) {
            zc.AlarmEnableZELK = z.AlarmEnableZELK;
            zc.AlarmType = z.AlarmType;
            if (!rate) {
                zc.UpperLimitZELK = z.UpperLimitZELK;
                zc.BaselineZELK = z.BaselineZELK;
                zc.LowerLimitZELK = z.LowerLimitZELK;
            } else {
                zc.TrackingNumZELK = z.TrackingNumZELK;
                zc.BaseAvgNumZELK = z.BaseAvgNumZELK;
                zc.RateZELK = z.RateZELK;
            }
            zc.LEDPulseOnTimeZELK = z.LEDPulseOnTimeZELK;
            zc.LEDPeriodZELK = z.LEDPeriodZELK;
        }
    }
    u.Result(STATUS_UPDATE, true);
    u.Progress(PROGRESS_TASK_DONE);
    u.SkipReread(1);
    u.Pause(100);
    u.written = true;
}

// ---- Clock, sensor pages, sweep, intervals, memory ------------------------------------------------------------------

void StepClock(CUploadRun& u)
{
    u.stepFailed = false;
    u.Progress(PROGRESS_STEP_START);
    u.StopLogging(200);
    // WriteClock returns its outcome without touching the run's flags, so the failure is set here
    // for Result.
    if (!u.L.WriteClock(u.want.m_tClockToSet))
        u.stepFailed = true;
    u.Result(STATUS_UPDATE, true);
    u.Progress(PROGRESS_TASK_DONE);
    u.Pause(2000);
    u.written = true;
}

bool StepSensorPages(CUploadRun& u)
{
    u.stepFailed = false;
    u.Progress(PROGRESS_STEP_START);
    // "STPL" is needed only when logging is to be restarted and no earlier step has stopped it.
    // Its acceptance is required here: after a refusal the step returns false before a single page
    // is changed, which ends the upload.
    if (u.L.m_bRestartLogging.load() && !u.loggingStopped) {
        if (!u.StopLogging(200, true)) {
            u.Progress(PROGRESS_TASK_DONE);
            u.Post(STATUS_SENSORS_WRITTEN, UPLOAD_ABORT_STPL);
            return false;
        }
    }
    CLogger& L = u.L;
    L.m_nSensorPage = 0;
    // Starts as a failure, so a model whose page writer matches none of the cases is reported as
    // failed and not as done.
    int ok = 0;
    bool postDone = true;
    switch (LoggerModel(L.GetDeviceType()).sensorPageWriter) {
    case CLoggerModel::PAGES_BUS:
        ok = L.WriteSensorPage(L.m_DesiredBusSensors);
        break;
    case CLoggerModel::PAGES_TWO_GROUPS:
        ok = L.WriteSensorPageTwoGroups();
        // The done notice is posted from here only when the list is empty. A failure is posted
        // either way.
        postDone = L.m_DesiredBusSensors.GetSize() == 0;
        break;
    case CLoggerModel::PAGES_ACOUSTIC:
        ok = L.WriteSensorPageJEX(L.m_DesiredSensors);
        postDone = L.m_DesiredSensors.GetSize() == 0;
        break;
    case CLoggerModel::PAGES_ANALOG:
        ok = L.WriteSensorPageVW(L.m_DesiredSensors);
        break;
    }
    if (ok) {
        if (postDone)
            u.Post(STATUS_SENSORS_WRITTEN, STEP_DONE);
        u.written = true;
    } else {
        // Not written as asked: no stamp on its account, and logging restarts without erasing the memory.
        u.Post(STATUS_SENSORS_WRITTEN, STEP_FAILED);
        u.failed = true;
    }
    u.Progress(PROGRESS_TASK_DONE);
    u.Pause(200);
    return true;
}

void StepCustomSweep(CUploadRun& u)
{
    u.stepFailed = false;
    u.Progress(PROGRESS_STEP_START);
    // The sweep is copied to the current record only after the writer has succeeded.
    if (u.L.WriteCustomSweep(u.want))
        u.cur.m_Sweep = u.want.m_Sweep;
    else
        u.stepFailed = true;
    u.Result(STATUS_SWEEP_WRITTEN, true);
    u.Progress(PROGRESS_TASK_DONE);
    u.SkipReread(1);
    u.Pause(200);
    u.written = true;
}

bool StepIntervals(CUploadRun& u)
{
    u.stepFailed = false;
    // Changing the interval stops logging, and the closing steps then erase the memory: only with the user's
    // agreement (an "append" upload must not lose the logger's records).
    if (!u.loggingStopped && !u.Has(UPLOAD_ERASE_RESTART) && !u.L.m_bRestartLogging.load()) {
        // Reached only when logging is still running and neither the erase bit nor the restart
        // flag allows it to be stopped. Nothing is sent, and true is returned so that the upload
        // goes on, unlike after a refused "STPL".
        u.Post(STATUS_INTERVAL_WRITTEN, STEP_FAILED);
        u.Progress(PROGRESS_TASK_DONE);
        u.failed = true;
        return true;
    }
    if (u.Has(UPLOAD_SINGLE_INTERVAL)) {
        // Passes at once when an earlier step has already stopped logging; otherwise the command
        // must be accepted before the interval is touched.
        if (!u.StopLogging(200, true)) {
            u.Progress(PROGRESS_TASK_DONE);
            u.Post(STATUS_INTERVAL_WRITTEN, UPLOAD_ABORT_STPL);
            return false;
        }
        u.Progress(PROGRESS_STEP_START);
        u.Pause(1000);
        if (u.Cmd(u.want.m_IntervalCommand))
            u.cur.m_IntervalCommand = u.want.m_IntervalCommand;
        u.Result(STATUS_INTERVAL_WRITTEN, true);
        u.Progress(PROGRESS_TASK_DONE);
        u.Pause(200);
    } else {
        // Unlike the single interval, the table is written even when "STPL" is refused.
        u.StopLogging(200);
        // The count is held between 0 and the table size because it bounds the index into the
        // desired intervals. A count of -3 becomes 0, and then only "INTW 0" is sent.
        int n = u.want.IntervalNumMulti;
        if (n < 0)
            n = 0;
        if (n > INTERVAL_TABLE_SIZE)
            n = INTERVAL_TABLE_SIZE;
        for (int i = 0; i < n; ++i) {
            const CIntervalEntry& e = u.L.m_DesiredIntervals[i];
            CString cmd;
            // Entries are numbered from 1 in the command. The first entry with 0 h, 5 min, 0 s and
            // 10 iterations becomes "INTW 1 0:5:0 10".
            cmd.Format(L"INTW %d %d:%d:%d %d", i + 1, e.IntervalStructH, e.IntervalStructM, e.IntervalStructS,
                       static_cast<int>(e.IntervalStructIter));
            // A refused entry does not end the loop, but the step failure stays set, so the record
            // keeps its old count even if the remaining entries are accepted.
            u.Cmd(cmd);
            u.Pause(50);
        }
        CString count;
        // The form with a single number follows the entries and gives how many there are: "INTW 3"
        // after three of them.
        count.Format(L"INTW %d", n);
        u.Cmd(count);
        if (!u.stepFailed)
            u.cur.IntervalNumMulti = n;
        u.Result(STATUS_INTERVAL_WRITTEN, true);
        u.Progress(PROGRESS_TASK_DONE);
        u.Pause(100);
    }
    u.written = true;
    return true;
}

void StepStopOnFull(CUploadRun& u)
{
    u.stepFailed = false;
    u.Progress(PROGRESS_STEP_START);
    CString cmd;
    cmd.Format(L"WE 10C %d", u.want.StopOnMemFull);
    // Sent as a text command and not through WriteByte; the record follows only when it is
    // accepted.
    if (u.Cmd(cmd))
        u.cur.StopOnMemFull = u.want.StopOnMemFull;
    u.Result(STATUS_UPDATE, true);
    u.Progress(PROGRESS_TASK_DONE);
    u.Pause(100);
    u.written = true;
}

// Order matters: logging is stopped and the option switched off before "I 1", and the memory mode
// is set only after that command was accepted. No result code is posted; a refusal of "I 1" or
// "RL" goes straight into the upload failure.
void StepMemoryReset(CUploadRun& u)
{
    u.stepFailed = false;
    u.StopLogging(500);
    u.Pause(1000);
    u.L.WriteEEByte(283, 0); // the test-for-VW option is switched off; the result does not matter
    u.Pause(1000);
    if (!u.Cmd(CString(L"I 1"))) {
        u.failed = true;
    } else {
        u.Pause(2000);
        const CRadioNetworkRecord& r = u.cur.m_Radio;
        const bool radio = r.xBeeCapable == 1 && r.xBeeModuleDetected == 1 && r.xBeeEnabled == 1;
        // Sent directly because StopLogging would send nothing: the stop at the top of this step
        // already counts as done. A refusal is ignored.
        u.Cmd(CString(L"STPL"), false);
        u.Pause(500);
        // "RL 0" is chosen only when the radio is supported, detected and enabled, each flag being
        // exactly 1; if one of them differs, "RL 6" is sent.
        if (!u.Cmd(CString(radio ? L"RL 0" : L"RL 6")))
            u.failed = true;
        else
            u.Pause(500);
    }
    u.written = true;
}

} // namespace upload
