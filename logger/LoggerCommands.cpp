// placeholder
#include "logger/Logger.h"

int CLogger::ReadBatteryStatus()
{
    return 0;
}

int CLogger::ReadBattery()
{
    return 0;
}

int CLogger::ReadLTValue()
{
    return 0;
}

int CLogger::ReadFirmwareVersion(float* )
{
    return 0;
}

int CLogger::ReadClock(CTime* )
{
    return 0;
}

int CLogger::WriteClock(CTime )
{
    return 0;
}

int CLogger::ReadEEByte(int , BYTE* )
{
    return 0;
}

int CLogger::ReadEE(int , BYTE* , int )
{
    return 0;
}

int CLogger::ReadEEBytes(int , BYTE* , int )
{
    return 0;
}

int CLogger::ReadCPURamByte(int , BYTE* )
{
    return 0;
}

int CLogger::ReadCPURam(int , BYTE* , int )
{
    return 0;
}

int CLogger::WriteEEByte(int , BYTE )
{
    return 0;
}

int CLogger::WriteEE(int , const BYTE* , int )
{
    return 0;
}

int CLogger::WriteEEMulti(int , const BYTE* , int )
{
    return 0;
}

int CLogger::ReadSerialNumber()
{
    return 0;
}

int CLogger::CompareSerialNumber(int* )
{
    return 0;
}

int CLogger::ReadModelName()
{
    return 0;
}

int CLogger::ReadLabel()
{
    return 0;
}

int CLogger::ReadRecordNumbers()
{
    return 0;
}

int CLogger::ReadRecordNumber()
{
    return 0;
}

int CLogger::ReadStatusLine(int* )
{
    return 0;
}

int CLogger::ReadCurrentIntervalIndex()
{
    return 0;
}

int CLogger::ReadLoggingOptionsEE()
{
    return 0;
}

int CLogger::ReadCalibrationEE()
{
    return 0;
}

int CLogger::TestPortState()
{
    return 0;
}
