/*
 * Packs and unpacks a sensor's decimals and display mode in one byte, with the firmware version
 * choosing the bit layout, so the writing and reading sides must be given the same version.
 */
#include "model/DisplayFormat.h"

BYTE PackDisplayFormat(const CSensorRecord& rec)
{
    return static_cast<BYTE>((rec.m_LoggerDisplayDigits | (rec.m_LoggerDisplayMode << 6)) & 0xFF);
}

void UnpackDisplayFormatOld(BYTE b, CSensorRecord& rec)
{
    const int mode = (b >> 5) & 0x07;
    // Three bits can hold 4-7, but only modes 0-3 are kept: 0xA3 reads as mode 5, stored as 0,
    // with 3 decimals.
    rec.m_LoggerDisplayMode = mode > 3 ? 0 : mode;
    rec.m_LoggerDisplayDigits = b & 0x07;
}

void UnpackDisplayFormat(BYTE b, CSensorRecord& rec)
{
    rec.m_LoggerDisplayMode = (b >> 6) & 0x03;
    rec.m_LoggerDisplayDigits = b & 0x07;
}

void UnpackMonitorFormat(BYTE b, CSensorRecord& rec)
{
    rec.m_MonitorPrecisionMode = (b >> 6) & 0x03;
    rec.m_MonitorDigits = b & 0x07;
}

BYTE DisplayFormatForFirmware(float fFirmware, const CSensorRecord& rec)
{
    // Mode 2 with 3 decimals gives 0x43 in this older layout and 0x83 in the newer one.
    if (FirmwareBelow(fFirmware, kDisplayFormatNewFirmware))
        return static_cast<BYTE>((rec.m_LoggerDisplayDigits & 0xFF) | ((rec.m_LoggerDisplayMode << 5) & 0xFF));
    return PackDisplayFormat(rec);
}

void UnpackDisplayFormatForFirmware(float fFirmware, BYTE b, CSensorRecord& rec)
{
    if (FirmwareBelow(fFirmware, kDisplayFormatNewFirmware))
        UnpackDisplayFormatOld(b, rec);
    else
        UnpackDisplayFormat(b, rec);
}
