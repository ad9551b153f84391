#pragma once
// One decoded memory record of a page-based logger, the 6-byte calendar form of a logger time, and a small view of a
// sensor list that the decoders and writers index without reading past it.

#include "model/SensorRecord.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

/// A logger time in calendar form: year - 2000, month 1-12, day 1-31, hour, minute, second. Logger local time.
struct LoggerDateTime {
    BYTE year = 0;
    BYTE month = 0;
    BYTE day = 0;
    BYTE hour = 0;
    BYTE minute = 0;
    BYTE second = 0;
};

constexpr int MEMORY_RECORD_VALUES = 200;   ///< value slots of a decoded record
constexpr int MEMORY_RECORD_CHANNELS = 170; ///< channels with a valid flag (the loggers' largest channel count)
constexpr float LOGGER_TEMP_NONE = 9999.0f; ///< logger temperature of a record that carries none

/// One decoded record. Construction zeroes every field (time stamp "2000/01/01 0:0:0"), so a record holds nothing of a
/// previous record or of uninitialised memory.
class CMemoryRecord {
public:
    CMemoryRecord() : m_strTimestamp(L"2000/01/01 0:0:0") {}

    float m_fValues[MEMORY_RECORD_VALUES] = {}; ///< one value per channel, in channel order, as decoded
    CString m_strTimestamp;                     ///< 20yy/mm/dd hh:mm:ss
    float m_fBattery = 0.0f;                    ///< volts
    BYTE m_bReset = 0;                          ///< 1 when the record's reset bit is set
    float m_fLoggerTemp = 0.0f;                 ///< degrees C; LOGGER_TEMP_NONE when the record carries none
    int m_bUsb = 0;                             ///< 1 when the record's USB bit is set
    BYTE m_nStatus = 0;                         ///< ZELK alarm bits or the radio status byte
    BYTE m_nRssi = 0;                           ///< radio signal strength 0-100
    int m_bValid[MEMORY_RECORD_CHANNELS] = {};  ///< 1 when the channel's value is valid
};

/// A read-only view of a sensor list (CLogger's lists hold pointers). At() gives nullptr outside the list and for an
/// empty slot, so no caller reads past it.
struct CSensorSpan {
    CSensorRecord* const* p = nullptr;
    int n = 0;

    template <class LIST> static CSensorSpan Of(const LIST& list)
    {
        return CSensorSpan{list.GetData(), static_cast<int>(list.GetSize())};
    }
    int Size() const { return n; }
    const CSensorRecord* At(int i) const { return (i >= 0 && i < n) ? p[i] : nullptr; }
};

constexpr int MEMORY_PAGE_SIZE = 528;   ///< bytes of one memory page as the logger sends it
constexpr int MEMORY_PAGE_HEADER = 3;   ///< bytes before a page's first record
constexpr int MAX_RUN_PAGES = 10;       ///< pages of one download run
constexpr int COMP_BUFFER_SIZE = 6656;  ///< bytes of the compressed reply buffer (header, data, check byte)
constexpr int EXPANDED_CAPACITY = 8192; ///< bytes a compressed run may expand to
