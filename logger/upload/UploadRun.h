#pragma once
// One settings write in progress: the flags that live for one upload (logging stopped, anything written, upload
// failure, step failure) and the small operations every step uses. Worker thread only.

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"

namespace upload {

constexpr int kCmdMs = 1200; ///< every text command of the write

/// Little-endian packing of the values written into the logger.
void PackFloat(float value, BYTE* dest);
void PackWord16(int value, BYTE* dest);
void PackDword(DWORD value, BYTE* dest);

/// Seconds since 2000-01-01 of the handheld's local time now (the settings and change stamps).
DWORD StampNow();

class CUploadRun {
public:
    CUploadRun(CLogger& logger, CLoggerRecord& desired, DWORD updateMask)
        : L(logger), want(desired), cur(logger.m_CurrentRecord), mask(updateMask)
    {
    }

    CLogger& L;
    CLoggerRecord& want; ///< the desired record
    CLoggerRecord& cur;  ///< the current record
    DWORD mask;

    bool loggingStopped = false; ///< "STPL" accepted or sent during this upload
    bool written = false;        ///< anything written
    bool failed = false;         ///< upload failure; the closing steps then restart logging without erasing
    bool stepFailed = false;     ///< failure inside the step being run

    bool Has(DWORD bit) const { return (mask & bit) != 0; }
    /// A text command with its echo (1200 ms); a refusal sets the step failure when bStep.
    bool Cmd(const CString& text, bool bStep = true);
    bool Cmd(const CString& text, CString* reply, bool bStep = true);
    /// A line without reading a reply (carriage return only).
    void Line(const CString& text);
    void Pause(DWORD ms) { L.PauseUnlessStopped(ms); }
    void Post(int code, int detail) { L.NotifyMain(WM_LOGGER_STATUS, static_cast<WPARAM>(code), detail); }
    void Progress(int percent) { Post(STATUS_PROGRESS_STEP, percent); }
    /// Posts the step's result code with 1 (no step failure) or 0 (and the upload failure when counts).
    void Result(int code, bool counts);
    /// "STPL" unless logging was stopped in this upload already; returns whether it was accepted (true when no
    /// command had to be sent). The stop counts as done either way unless bMustAccept.
    bool StopLogging(DWORD pauseMs, bool bMustAccept = false);
    /// The closing restart of logging that this upload stopped: the memory cleared and logging restarted with the
    /// record's command, or after a failed step the restart alone (nothing erased). A failure is an upload failure.
    void RestartLogging(CLoggerRecord& restart);
    /// The logger refused `command` and stays stopped: the result notice (RESULT_RESTART) with the refused command and
    /// what the logger holds (partial: only what was written before a failed step; the new settings otherwise).
    void ReportNotRestarted(const CString& command, bool partial);
    /// "PSW " and the access code; a refusal is a step failure.
    bool AccessCode();
    /// EEPROM writes; a refusal sets the step failure.
    bool WriteByte(int address, int value);
    bool WriteBytes(int address, const BYTE* data, int count);
    bool WriteFloat(int address, float value);
    bool WriteWord(int address, int value);
    bool WriteDword(int address, DWORD value);
    /// Texts as one byte per character (the low eight bits), at most width, and a 0 byte when shorter.
    static int TextBytes(const CString& text, int width, BYTE* dest);
    void SkipReread(int value) { cur.m_bSkipPageSetup = value; }
};

// The steps (UploadSteps.cpp, UploadRadio.cpp).
void StepMisc(CUploadRun& u);
void StepBatteryCal(CUploadRun& u);
void Step420Cal(CUploadRun& u);
void StepLoadCells(CUploadRun& u);
void StepLoggerInit(CUploadRun& u);
void StepCustomUnits(CUploadRun& u);
void StepZelkChannel(CUploadRun& u);
void StepZelkGroup(CUploadRun& u);
void StepZelkAlarms(CUploadRun& u);
void StepClock(CUploadRun& u);
/// false: the upload ends at once (refused "STPL").
bool StepSensorPages(CUploadRun& u);
void StepCustomSweep(CUploadRun& u);
bool StepIntervals(CUploadRun& u);
void StepStopOnFull(CUploadRun& u);
void StepMemoryReset(CUploadRun& u);
void StepKavex(CUploadRun& u);
void StepRadioOperation(CUploadRun& u);
/// The radio network parameter operations (1, 2, 7, 10, 13); false for a code they do not handle.
bool RunRadioNetworkOperation(CUploadRun& u, int code);

} // namespace upload
