// The settings write of the page-based loggers (request 0x400): wake-up, one step per mask bit in a fixed order,
// then the closing steps (settings stamp; when a step stopped logging, the memory erase and restart, or the restart
// alone after a failed step; sleep). Also the helpers every step uses, the memory clear with restart and the restart
// command.

#include <cstring>

#include "logger/readers/RadioQueries.h"
#include "logger/upload/UploadRun.h"
#include "model/Seconds2000.h"
#include "persist/AppSettings.h"

namespace upload {

void PackFloat(float value, BYTE* dest)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, 4);
    PackDword(bits, dest);
}

void PackWord16(int value, BYTE* dest)
{
    dest[0] = static_cast<BYTE>(value & 0xFF);
    dest[1] = static_cast<BYTE>((value >> 8) & 0xFF);
}

void PackDword(DWORD value, BYTE* dest)
{
    for (int i = 0; i < 4; ++i)
        dest[i] = static_cast<BYTE>((value >> (8 * i)) & 0xFF);
}

DWORD StampNow()
{
    const CTime t = CTime::GetCurrentTime();
    return DateTimeToSeconds2000(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond());
}

bool CUploadRun::Cmd(const CString& text, bool bStep)
{
    CString reply;
    return Cmd(text, &reply, bStep);
}

bool CUploadRun::Cmd(const CString& text, CString* reply, bool bStep)
{
    const bool ok = L.m_Serial.CmdSend(text, reply, kCmdMs) != 0;
    if (!ok && bStep)
        stepFailed = true;
    return ok;
}

void CUploadRun::Line(const CString& text)
{
    L.m_Serial.SendCmdStr(text, 1, 0);
}

void CUploadRun::Result(int code, bool counts)
{
    if (stepFailed) {
        Post(code, STEP_FAILED);
        if (counts)
            failed = true;
    } else {
        Post(code, STEP_DONE);
    }
}

bool CUploadRun::StopLogging(DWORD pauseMs, bool bMustAccept)
{
    if (loggingStopped)
        return true;
    const bool ok = Cmd(CString(L"STPL"), false);
    if (!ok && bMustAccept)
        return false;
    Pause(pauseMs);
    loggingStopped = true;
    return ok;
}

void CUploadRun::RestartLogging(CLoggerRecord& restart)
{
    // After a failed step the settings are not the new ones the user agreed to erase the memory for: logging goes on
    // over the records it had.
    const bool afterFailedStep = failed;
    const bool ok = afterFailedStep ? Cmd(restart.m_strRestartCmd, false) : L.ClearMemory(&restart, 1) != 0;
    if (ok)
        return;
    failed = true;
    const CString refused = afterFailedStep ? restart.m_strRestartCmd : L.m_strClearFailedCommand;
    // The erase follows the restart: a refused "CLEAN" leaves logging running over the records it had.
    if (!afterFailedStep && refused == _T("CLEAN"))
        return;
    ReportNotRestarted(refused, afterFailedStep);
}

void CUploadRun::ReportNotRestarted(const CString& command, bool partial)
{
    CString text;
    text.Format(_T("Logging did not restart: the logger refused \"%s\".\n%s Its records were not erased. Logging ")
                _T("stays stopped until the settings are applied again."),
                (LPCTSTR)command,
                partial ? _T("It holds the settings written before the step that failed.")
                        : _T("It holds the new settings."));
    L.SetResultReason(text);
    Post(STATUS_RESULT, RESULT_RESTART);
}

bool CUploadRun::AccessCode()
{
    // The code goes only to the logger: never into a log, a status line or the terminal.
    const bool ok = Cmd(CString(L"PSW ") + CLogger::LoggerAccessCode());
    Pause(100);
    return ok;
}

bool CUploadRun::WriteByte(int address, int value)
{
    const bool ok = L.WriteEEByte(address, static_cast<BYTE>(value & 0xFF)) != 0;
    if (!ok)
        stepFailed = true;
    return ok;
}

bool CUploadRun::WriteBytes(int address, const BYTE* data, int count)
{
    const bool ok = L.WriteEEMulti(address, data, count) != 0;
    if (!ok)
        stepFailed = true;
    return ok;
}

bool CUploadRun::WriteFloat(int address, float value)
{
    BYTE b[4];
    PackFloat(value, b);
    return WriteBytes(address, b, 4);
}

bool CUploadRun::WriteWord(int address, int value)
{
    BYTE b[2];
    PackWord16(value, b);
    return WriteBytes(address, b, 2);
}

bool CUploadRun::WriteDword(int address, DWORD value)
{
    BYTE b[4];
    PackDword(value, b);
    return WriteBytes(address, b, 4);
}

int CUploadRun::TextBytes(const CString& text, int width, BYTE* dest)
{
    int n = text.GetLength() < width ? text.GetLength() : width;
    for (int i = 0; i < n; ++i)
        dest[i] = static_cast<BYTE>(platform::NarrowChar(text[i]));
    if (n < width)
        dest[n++] = 0;
    return n;
}

namespace {

// The record whose restart command ends the write: the desired one when its page set it, else the current one.
CLoggerRecord* RestartRecord(CUploadRun& u)
{
    if (u.want.m_strRestartCmd.IsEmpty() && u.cur.m_strRestartCmd.IsEmpty())
        u.cur.m_strRestartCmd = u.L.RestartLoggingCommand(u.L.GetDeviceType());
    return u.want.m_strRestartCmd.IsEmpty() ? &u.cur : &u.want;
}

// Leaves the logger as it found it after an abort: logging restarted when this upload stopped it (without erasing
// anything), and the logger sent to sleep.
void RestoreAfterAbort(CUploadRun& u)
{
    if (u.loggingStopped) {
        const CString& command = RestartRecord(u)->m_strRestartCmd;
        if (!u.Cmd(command, false))
            u.ReportNotRestarted(command, true);
    }
    u.Pause(500);
    u.Line(CString(L"# 0"));
    u.Pause(500);
}

} // namespace

} // namespace upload

using namespace upload;

CString CLogger::LoggerAccessCode()
{
    const CAppSettings* settings = persist::GetActiveSettings();
    if (settings && !settings->LoggerAccessCode.IsEmpty())
        return settings->LoggerAccessCode;
    return CString(persist::kDefaultLoggerAccessCode);
}

int CLogger::SetRadioCommandMode(int on)
{
    return readers::SetRadioCommandMode(m_Serial, on);
}

int CLogger::UploadSettings(CLoggerRecord* pRecord, int nMask)
{
    if (!pRecord)
        return 0;
    CUploadRun u(*this, *pRecord, static_cast<DWORD>(nMask));

    // Wake-up: the replies do not matter.
    u.Cmd(CString(L"#"), false);
    u.Pause(500);
    u.Cmd(CString(L"#"), false);
    u.Pause(200);
    u.Line(CString(L"# 20"));
    u.Pause(100);

    if (u.Has(UPLOAD_MISC))
        StepMisc(u);
    if (u.Has(UPLOAD_BATTERY_CAL))
        StepBatteryCal(u);
    if (u.Has(UPLOAD_420_CAL))
        Step420Cal(u);
    if (u.Has(UPLOAD_LOAD_CELLS))
        StepLoadCells(u);
    if (u.Has(UPLOAD_LOGGER_INIT))
        StepLoggerInit(u);
    if (u.Has(UPLOAD_CUSTOM_UNITS))
        StepCustomUnits(u);
    if (u.Has(UPLOAD_ZELK_CHANNEL))
        StepZelkChannel(u);
    if (u.Has(UPLOAD_ZELK_GROUP))
        StepZelkGroup(u);
    if (u.Has(UPLOAD_ZELK_ALARMS))
        StepZelkAlarms(u);
    if (u.Has(UPLOAD_CLOCK))
        StepClock(u);
    if (u.Has(UPLOAD_SENSOR_PAGES) && !StepSensorPages(u)) {
        RestoreAfterAbort(u);
        return 0;
    }
    if (u.Has(UPLOAD_CUSTOM_SWEEP))
        StepCustomSweep(u);
    if (u.Has(UPLOAD_CUSTOM_SWEEP | UPLOAD_KAVEX))
        StepKavex(u);
    if (u.Has(UPLOAD_RADIO))
        StepRadioOperation(u);
    if (u.Has(UPLOAD_SINGLE_INTERVAL | UPLOAD_MULTI_INTERVAL) && !StepIntervals(u)) {
        RestoreAfterAbort(u);
        return 0;
    }
    if (u.Has(UPLOAD_STOP_ON_FULL))
        StepStopOnFull(u);
    if (u.Has(UPLOAD_MEMORY_RESET))
        StepMemoryReset(u);

    // Closing steps.
    if (u.written) {
        BYTE stamp[4];
        PackDword(StampNow(), stamp);
        if (!WriteEE(838, stamp, 4)) {
            u.Post(STATUS_SENSORS_WRITTEN, UPLOAD_ABORT_STAMP);
            RestoreAfterAbort(u);
            return 0;
        }
    }
    if (u.loggingStopped)
        u.RestartLogging(*RestartRecord(u));
    if (u.written)
        m_CurrentRecord.m_CacheStale = 1;
    u.Pause(500);
    u.Line(CString(L"# 0"));
    u.Pause(500);
    return u.failed ? 0 : 1;
}
