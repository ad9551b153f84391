// Connection and status refresh: opening the port, the connection reset, identification, the settings read and the
// idle refresh, and the serial-number checks before a download, dump or settings write.
//
// Not built yet: each step below reports the failure its operation reports when it cannot be done, and does nothing
// else. The port stays shut, so nothing here talks to a logger.

#include "logger/CommWorker.h"

namespace {

constexpr WPARAM kStatusPortClosed = 1;
constexpr WPARAM kStatusNoLogger = 4;
constexpr WPARAM kStatusUnsupportedDevice = 10;

} // namespace

int CCommWorker::OpenPort()
{
    if (State() == STATE_RECONNECT) {
        m_nNextState = STATE_OPEN_PORT; // the first pass in a state never opens the port
        return 0;
    }
    // The port is not opened: "port closed", as for a port that does not open.
    m_pLogger->m_Serial.m_nDeviceType = 0;
    Post(kStatusPortClosed, 0);
    Notify(kStatusPortClosed, 0);
    IdleStep();
    return 0;
}

void CCommWorker::ResetConnection()
{
    m_nNextState = STATE_CONNECT;
}

int CCommWorker::ConnectLogger()
{
    Post(kStatusNoLogger, 0);
    Notify(kStatusNoLogger, 0);
    IdleStep();
    return 0;
}

int CCommWorker::ReadSettingsImage()
{
    Post(kStatusUnsupportedDevice, 0);
    IdleStep();
    return 0;
}

int CCommWorker::RefreshStatus()
{
    return 0;
}

int CLogger::CheckSerialUnchanged(int* pChanged)
{
    if (pChanged) {
        *pChanged = 0;
    }
    return 0;
}

int CLogger::CheckSerialSingleChannel(int* pChanged)
{
    if (pChanged) {
        *pChanged = 0;
    }
    return 0;
}
