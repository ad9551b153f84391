// CLogger::ClearMemory: the memory reset that follows an Overwrite answer after a download (and ends a settings
// upload that stopped logging).

#include "logger/Logger.h"

#include "platform/Clock.h"

namespace {

constexpr int kCommandMs = 1200;       ///< ms each command may take to be echoed
constexpr int kStartTimeAddress = 256; ///< EEPROM: the logging start time, year - 2000 .. second
constexpr int kStartTimeBytes = 7;

// The page loggers (and the acoustic array logger) end the exchange with "# 0" when the caller closes it.
bool IsPageFamily(int type)
{
    return IsPageLoggerType(type) || type == DEVICE_JEX5930;
}

} // namespace

int CLogger::ClearMemory(CLoggerRecord* pRecord, BOOL bClosing)
{
    CSerial::PortLock lock(m_Serial);
    const CString restart = pRecord ? pRecord->m_strRestartCmd : m_CurrentRecord.m_strRestartCmd;
    NotifyMain(WM_LOGGER_STATUS, 32, 25);
    if (!m_Serial.CmdSend(_T("STPL"), m_replyBuffer, kCommandMs))
        return 0;
    Sleep(200);
    NotifyMain(WM_LOGGER_STATUS, 32, 50);
    if (!m_Serial.CmdSend(restart, m_replyBuffer, kCommandMs))
        return 0;
    Sleep(500);
    if (!m_Serial.CmdSend(_T("CLEAN"), m_replyBuffer, kCommandMs))
        return 0;
    Sleep(500);

    // The logger restarted logging now: its new start time. Fields out of their range are brought back into it.
    BYTE* t = m_pImage.get();
    m_Serial.CmdReadBinary(kStartTimeAddress, kStartTimeAddress + kStartTimeBytes - 1, t, IMAGE_BUFFER_SIZE);
    const int month = (t[1] == 0 || t[1] > 12) ? 1 : t[1];
    const int day = (t[2] == 0 || t[2] > 31) ? 1 : t[2];
    const int hour = t[3] > 23 ? 0 : t[3];
    const int minute = t[4] > 59 ? 0 : t[4];
    const int second = t[5] > 59 ? 0 : t[5];
    m_CurrentRecord.TimeStart = CTime(2000 + t[0], month, day, hour, minute, second);

    Sleep(200);
    NotifyMain(WM_LOGGER_STATUS, 33, 0);
    if (bClosing && IsPageFamily(GetDeviceType())) {
        m_Serial.SendCmdStr(_T("# 0"), 1, 0);
        Sleep(500);
    }
    return 1;
}
