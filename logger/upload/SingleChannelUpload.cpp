// The settings write of the single-channel VW logger (its sensor lives in EEPROM bytes, a few settings go by
// command) and the custom-sweep block both families share.

#include "logger/upload/UploadRun.h"

using namespace upload;

namespace {

// The custom-sweep block at 115-127 of record.m_Sweep; single-channel: one byte a command with retries.
int WriteSweepBlock(CLogger& L, const CLoggerRecord& record, bool singleChannel)
{
    // The half cycles take one byte at 115 and the six words follow two bytes apart up to 127.
    // PackWord16 puts the low byte first: a vwFreq1 of 2800 (0x0AF0) goes out as F0 at 116 and 0A
    // at 117.
    const CSweepRecord& w = record.m_Sweep;
    if (!L.WriteEEByte(115, static_cast<BYTE>(w.HalfCycles & 0xFF)))
        return 0;
    const int words[6][2] = {{116, w.vwFreq1}, {118, w.vwFreq2}, {120, w.Decrement},
                             {122, w.Delay},   {124, w.TimeOut}, {126, w.MaxCount}};
    for (const auto& word : words) {
        BYTE b[2];
        PackWord16(word[1], b);
        // The first refused word ends the block, but the words before it are already in the
        // logger. A return of 0 therefore does not mean that the old block is still whole.
        if (!(singleChannel ? L.WriteEE(word[0], b, 2) : L.WriteEEMulti(word[0], b, 2)))
            return 0;
    }
    return 1;
}

} // namespace

int CLogger::WriteCustomSweep(const CLoggerRecord& record)
{
    return WriteSweepBlock(*this, record, false);
}

int CLogger::WriteCustomSweepSingleChannel(const CLoggerRecord& record)
{
    return WriteSweepBlock(*this, record, true);
}

int CLogger::WriteCalibrationBlockSingleChannel()
{
    // The calibration comes from the first desired sensor alone, so an empty list has to fail
    // before it is indexed.
    if (m_DesiredSensors.GetSize() < 1)
        return 0;
    const CCalibrationRecord& c = m_DesiredSensors[0]->m_Calibration;
    // Both helpers turn the write into a bool, so the && and || chains below stop at the first
    // refused field.
    auto f = [&](int address, float v) {
        BYTE b[4];
        PackFloat(v, b);
        return WriteEE(address, b, 4) != 0;
    };
    auto b = [&](int address, int v) {
        const BYTE x = static_cast<BYTE>(v & 0xFF);
        return WriteEE(address, &x, 1) != 0;
    };
    // Just the coefficients of the chosen form are written: 432-443 for the polynomial, 444-451
    // for the linear form. Those of the other form stay in the logger as they were.
    if (c.PolyConversion) {
        if (!f(432, c.PolyA) || !f(436, c.PolyB) || !f(440, c.PolyC))
            return 0;
    } else if (!f(444, c.LinearCal) || !f(448, c.LinearZero)) {
        return 0;
    }
    // A refused write of the form byte fails the block like any other: the logger would otherwise convert with the
    // coefficients of the other form.
    return b(452, c.PolyConversion) && b(453, c.EnableEng) && f(454, c.TempCal) && f(458, c.TempInitial) &&
                   b(462, c.EnableTemp) && b(463, c.UnitsType) && b(464, c.UnitsInput) && b(465, c.UnitsOutput) &&
                   f(466, c.UnitsOffset) && b(470, c.EnableUnits)
               ? 1
               : 0;
}

int CLogger::SendCustomSweepCommands(const CLoggerRecord& record)
{
    // Two sensors are needed: the first gives the sweep command and letter, the second the
    // thermistor type.
    if (m_DesiredSensors.GetSize() < 2)
        return 0;
    const CSensorRecord& vw = *m_DesiredSensors[0];
    const CSensorRecord& th = *m_DesiredSensors[1];
    const CString sweep = vw.m_SweepCommand;
    const bool user = sweep == L"VW U";
    // The custom block goes in before "VW U" is sent, so a refused write returns with the sweep
    // selection untouched.
    if (user && !WriteCustomSweepSingleChannel(record))
        return 0;
    CString reply;
    PauseUnlessStopped(1000);
    if (!m_Serial.CmdSend(sweep, &reply, kCmdMs))
        return 0;
    PauseUnlessStopped(1000);
    CString cmd;
    cmd.Format(L"WE 45 %d", th.ThermType);
    if (!m_Serial.CmdSend(cmd, &reply, kCmdMs))
        return 0;
    if (!WriteEEByte(142, static_cast<BYTE>(vw.m_SweepLetter)))
        return 0;
    if (!m_Serial.CmdSend(CString(L"I"), &reply, kCmdMs))
        return 0;
    if (!user) {
        // The time-out follows the sweep, low byte first: "VW A" gives 700 (0x02BC), so BC at 111
        // and 02 at 112; "VW B" would give 500. A user sweep skips this, as its own time-out is
        // already in the block at 124.
        const int timeOut = (sweep == L"VW A" || sweep == L"VW C" || sweep == L"VW D") ? 700 : 500;
        BYTE b[2];
        PackWord16(timeOut, b);
        if (!WriteEE(111, b, 2))
            return 0;
    }
    return 1;
}

int CLogger::UploadSettingsSingleChannel(CLoggerRecord* pRecord, int nMask)
{
    if (!pRecord)
        return 0;
    CUploadRun u(*this, *pRecord, static_cast<DWORD>(nMask));
    CLoggerRecord& want = *pRecord;
    CLoggerRecord& cur = m_CurrentRecord;
    // Reports a step and records a failure without leaving the method, so the later steps still
    // run and the return value tells whether one of them failed.
    auto ok = [&](bool good, int code, bool progress) {
        u.Post(code, good ? STEP_DONE : STEP_FAILED);
        if (good && progress)
            u.Progress(PROGRESS_TASK_DONE);
        if (!good)
            u.failed = true;
    };

    if (u.Has(UPLOAD_MISC)) {
        const DWORD m = want.m_MiscChangeMask;
        // The branches exclude each other: a mask with both the label and the serial bit writes
        // the label alone.
        if (m & MISC_LABEL) {
            // Once logging is stopped, later StopLogging calls return at once; the flag they leave
            // brings the restart at the end.
            u.StopLogging(200);
            BYTE b[33];
            // A shorter text gets a closing zero, a full one does not: "ABC" gives 4 bytes, 32
            // characters or more give 32.
            const int n = CUploadRun::TextBytes(want.LoggerLabel, 32, b); // clamped to the 32-byte field
            const bool good = WriteEE(192, b, n) != 0;
            if (good)
                cur.LoggerLabel = want.LoggerLabel.Left(32);
            ok(good, STATUS_LABEL_WRITTEN, false);
            u.Pause(100);
        } else if (m & MISC_SERIAL) {
            u.StopLogging(200);
            // The flag gathers refusals from the access code and the serial number command, so it
            // must start clear.
            u.stepFailed = false;
            u.AccessCode();
            u.Cmd(CString(L"SN ") + want.SerialNumber);
            ok(!u.stepFailed, STATUS_UPDATE, true);
            u.SkipReread(1);
        } else if (!(m & MISC_TEST_FOR_VW) && (m & MISC_SENSOR_MODE)) {
            // Bit 0 alone carries the mode and the other bits come from the current record: 0x06
            // becomes 0x07 for mode 1 and stays 0x06 otherwise.
            const BYTE v = static_cast<BYTE>((cur.CalConfigAdvanced & ~1) | (want.SensorMode == 1 ? 1 : 0));
            const bool good = WriteEEByte(837, v) != 0;
            if (good) {
                cur.CalConfigAdvanced = v;
                cur.SensorMode = want.SensorMode;
            }
            ok(good, STATUS_SENSOR_MODE_WRITTEN, false);
            u.SkipReread(1);
            u.Pause(100);
        }
    }
    if (u.Has(UPLOAD_CLOCK)) {
        u.StopLogging(200);
        ok(WriteClock(want.m_tClockToSet) != 0, STATUS_UPDATE, true);
        u.Pause(200);
    }
    if (u.Has(UPLOAD_SINGLE_INTERVAL)) {
        u.StopLogging(200);
        ok(u.Cmd(want.m_IntervalCommand, false), STATUS_INTERVAL_WRITTEN, true);
        u.Pause(200);
    } else if (u.Has(UPLOAD_MULTI_INTERVAL)) {
        u.StopLogging(200);
        u.stepFailed = false;
        int n = want.IntervalNumMulti;
        // The clamp keeps the index within the interval table; a negative count becomes 0 and
        // sends just "INTW 0".
        n = n < 0 ? 0 : (n > INTERVAL_TABLE_SIZE ? INTERVAL_TABLE_SIZE : n);
        for (int i = 0; i < n; ++i) {
            const CIntervalEntry& e = m_DesiredIntervals[i];
            CString cmd;
            // The logger numbers entries from 1: entry 0 with 0:0:30 and 10 iterations becomes
            // "INTW 1 0:0:30 10". The count follows after the last entry.
            cmd.Format(L"INTW %d %d:%d:%d %d", i + 1, e.IntervalStructH, e.IntervalStructM, e.IntervalStructS,
                       static_cast<int>(e.IntervalStructIter));
            u.Cmd(cmd);
            u.Pause(50);
        }
        CString count;
        count.Format(L"INTW %d", n);
        u.Cmd(count);
        ok(!u.stepFailed, STATUS_INTERVAL_WRITTEN, true);
        u.Pause(100);
    }
    if (u.Has(UPLOAD_STOP_ON_FULL)) {
        u.StopLogging(200);
        CString cmd;
        cmd.Format(L"WE 10C %d", want.StopOnMemFull);
        ok(u.Cmd(cmd, false), STATUS_UPDATE, true);
        u.Pause(100);
    }
    if (u.Has(UPLOAD_SENSOR_PAGES)) {
        u.StopLogging(200);
        // Both parts run even when the first fails; the status is good only if both are.
        const bool cal = WriteCalibrationBlockSingleChannel() != 0;
        const bool sweep = SendCustomSweepCommands(want) != 0;
        ok(cal && sweep, STATUS_SENSORS_WRITTEN, false);
    }
    if (u.Has(UPLOAD_CUSTOM_SWEEP)) {
        u.StopLogging(200);
        const bool good = WriteCustomSweepSingleChannel(want) != 0;
        if (good)
            cur.m_Sweep = want.m_Sweep;
        ok(good, STATUS_SWEEP_WRITTEN, true);
        u.SkipReread(1);
        u.Pause(200);
    }
    if (u.Has(UPLOAD_RADIO)) {
        // This byte is written while logging may be running, and a refusal marks the upload failed
        // without posting a status.
        if (want.m_Radio.RadioOperationCode == 0 && !WriteEEByte(150, want.KAVEX_status))
            u.failed = true;
        u.Pause(100);
    }
    if (u.Has(UPLOAD_MEMORY_RESET)) {
        u.StopLogging(200);
        u.Pause(1000);
        if (!u.Cmd(CString(L"I 1"), false)) {
            u.failed = true;
        } else {
            u.Pause(1000);
            const CRadioNetworkRecord& r = cur.m_Radio;
            const bool radio = r.xBeeCapable == 1 && r.xBeeModuleDetected == 1 && r.xBeeEnabled == 1;
            if (u.Cmd(CString(radio ? L"RL 0" : L"RL 6"), false))
                u.Pause(100);
            else
                u.failed = true;
        }
    }
    if (u.loggingStopped) {
        // RestartLogging looks at u.failed: after a failed step it sends the plain restart
        // command, otherwise it clears the memory as well. It can set the flag itself, so the test
        // below has to come after it.
        u.RestartLogging(pRecord->m_strRestartCmd.IsEmpty() ? cur : *pRecord);
        if (u.failed) { // the memory clear that sends the logger to sleep did not run or did not end
            u.Pause(500);
            u.Line(CString(L"# 0"));
        }
    }
    return u.failed ? 0 : 1;
}
