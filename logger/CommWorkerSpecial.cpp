// Sensor detection, bus strings, special modes (factory reset, reboot) and the terminal exchange.
//
// Not built yet: the commands send nothing and report failure (0); the states write the failure result their
// dialogs poll and go back to idle.

#include "logger/CommWorker.h"

namespace {

constexpr int kCommandFailed = 2;    // m_nCommandResult: failed
constexpr int kTerminalNoAnswer = 3; // terminal status: no answer

} // namespace

void CCommWorker::DetectStep()
{
    m_nNextState = STATE_IDLE;
}

void CCommWorker::BusStringStep()
{
    m_pLogger->m_nCommandResult = kCommandFailed;
    m_nNextState = STATE_IDLE;
}

void CCommWorker::TerminalStep()
{
    m_pLogger->m_CurrentRecord.m_nTerminalStatus = kTerminalNoAnswer;
    m_nNextState = STATE_IDLE;
}

void CCommWorker::TadpStep()
{
    m_pLogger->m_nCommandResult = kCommandFailed;
    m_nNextState = STATE_IDLE;
}

int CLogger::FactoryReset()
{
    return 0;
}

int CLogger::FactoryResetOld()
{
    return 0;
}

int CLogger::RebootLogger()
{
    return 0;
}

int CLogger::StartSensorScan()
{
    return 0;
}

int CLogger::SendIpida()
{
    return 0;
}

void CLogger::SendIpia(int, int, int) {}

int CLogger::SendTerminalCommand()
{
    return 0;
}
