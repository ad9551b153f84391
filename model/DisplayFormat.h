#pragma once
// The display-format byte of a sensor (decimals in bits 0-2, display mode in bits 6-7; the mode sat in bits 5-7 before
// firmware 3.03) and the firmware comparisons that choose between the two layouts. The same layout is kept in the
// logger's sensor records, the monitor bytes of its settings image and the sensor configuration files. Pure functions;
// any thread.

#include "model/Firmware.h"
#include "model/SensorRecord.h"
#include "platform/WinTypes.h"

/// First firmware whose sensor records keep the display mode in bits 6-7. A logger that reports 3.03 is below it
/// (FirmwareBelow) and keeps the older layout.
constexpr double kDisplayFormatNewFirmware = 3.03;

/// (m_LoggerDisplayDigits | m_LoggerDisplayMode << 6) & 0xFF: the byte for firmware 3.03 and later. The decimals are
/// not masked: 0-7 keep bits 3-5 clear.
BYTE PackDisplayFormat(const CSensorRecord& rec);
/// Firmware below 3.03: mode := bits 5-7 (0 when above 3), decimals := bits 0-2.
void UnpackDisplayFormatOld(BYTE b, CSensorRecord& rec);
/// Firmware 3.03 and later: mode := bits 6-7, decimals := bits 0-2.
void UnpackDisplayFormat(BYTE b, CSensorRecord& rec);
/// The monitor byte of the settings image (layout of UnpackDisplayFormat) into m_MonitorDigits and
/// m_MonitorPrecisionMode.
void UnpackMonitorFormat(BYTE b, CSensorRecord& rec);
/// The byte written for a record: below firmware 3.03 (digits & 0xFF) | ((mode << 5) & 0xFF), else PackDisplayFormat.
BYTE DisplayFormatForFirmware(float fFirmware, const CSensorRecord& rec);
/// Unpacks with the layout of the firmware (UnpackDisplayFormatOld below 3.03).
void UnpackDisplayFormatForFirmware(float fFirmware, BYTE b, CSensorRecord& rec);
