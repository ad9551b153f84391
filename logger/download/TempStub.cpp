#include "logger/Logger.h"
#include "platform/Clock.h"
// TEMP until the command primitives land: one "RCR" per byte.
int CLogger::ReadCPURam(int address, BYTE* pBuffer, int count)
{
    for (int i = 0; i < count; ++i) {
        CString cmd;
        cmd.Format(L"RCR %X", address + i);
        char reply[64] = {};
        m_Serial.SendCmdStr(cmd, 1, 0);
        (void)reply;
        return 0;
    }
    return 1;
}
