#pragma once
// The settings read of the first-generation single-channel VW logger (VQ3170, device type 8): it has no settings
// image and no sensor pages, so its settings are picked out of its EEPROM one byte at a time ("RE") and in three block
// reads (the custom sweep, the schedule and the calibration block), its CPU RAM is read ("RCR") and a few text
// commands are asked. The EEPROM bytes of the blocks go into the settings image buffer at their own addresses, where
// the image decoders (custom sweep, schedule, start time) read them as they read a settings image.
//
// Threads: worker thread only (see ReaderContext.h).

#include "logger/LoggerCodes.h"
#include "logger/readers/ReaderContext.h"

namespace readers {

/// The queries of the connected-logger object that only the single-channel read asks, answered as its methods of
/// the same names answer them. Worker thread; every call blocks.
class ISingleChannelQueries {
public:
    virtual ~ISingleChannelQueries() = default;
    virtual int ReadEEByte(int address, BYTE& value) = 0; ///< "RE"; 1, or 0 with value unchanged
    virtual int ReadLoggingOptionsEE() = 0;               ///< EEPROM 268-271 into the record; 1 or 0
    virtual int ReadLabel() = 0;                          ///< "L" into LoggerLabel; 1 or 0
    virtual int ReadSerialNumber() = 0;                   ///< "SN" into SerialNumber; 1 or 0
    virtual int ReadBattery() = 0;                        ///< "B" into the battery fields; 1 or 0
    virtual int ReadFirmwareVersion() = 0;                ///< "F" into Firmware; 1 or 0
    /// "M 1": one live reading, checked against m_MonitorMin..m_MonitorMax; posts 36 itself. 1 or 0.
    virtual int ReadMonitorValue() = 0;
    /// Posts (code, detail) with WM_LOGGER_NOTIFY to the Status tab.
    virtual void NotifyStatus(int code, int detail) = 0;
};

/// The whole read. 1 success (STATUS_SINGLE_CHANNEL_READ posted); 2 every step done but a memory pointer lies outside
/// 0..131071 (nothing posted: the caller reports the corrupted memory); 0 a step failed (nothing posted; the record and
/// the lists keep what the steps before the failure gave them). Never wakes the logger or ends the exchange.
int ReadSettingsSingleChannel(const CReaderContext& ctx, ISingleChannelQueries& queries);

} // namespace readers
