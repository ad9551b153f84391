#pragma once
// CPackedRecordDecoder: the calendar of the logger time base (seconds since 2000-01-01 00:00:00, a leap year every
// fourth year from 2000), the decoders of the packed codes in a memory record (3-byte channel values, battery, logger
// temperature, radio quality), the record decoder, and the owner of one download's record list and output files.
//
// One instance lives in the CLogger. The value decoders and the record decoder run on the worker thread; the calendar
// operations keep no state and may be called from any thread.

#include <vector>

#include "logger/download/MemoryRecord.h"
#include "model/Thermistor.h"
#include "persist/DataFile.h"
#include "platform/String.h"
#include "platform/Time.h"
#include "platform/WinTypes.h"

/// What the record decoder needs to know of the connected logger; filled once per page from the current record.
struct CRecordDecodeSettings {
    int deviceType = 0;                ///< LoggerDeviceType
    int channels = 0;                  ///< channels per record (values beyond MEMORY_RECORD_CHANNELS are not decoded)
    float firmware = 0.0f;             ///< firmware version
    int batteryType = 0;               ///< 0-6
    int radioMode = 0;                 ///< 2: bytes 6 and 7 carry the signal strength and the radio status
    float valueGain = 1.0f;            ///< gain of gauge values (type 0x8F)
    float valueOffset = 0.0f;          ///< offset of gauge values
    BYTE adcGain = 1;                  ///< divisor of bridge values (type 0x90)
    const float* calBridgeA = nullptr; ///< offset, gain of bridge values on even channels
    const float* calBridgeB = nullptr; ///< offset, gain on odd channels
    float channelScale = 1.0f;         ///< factor of the ZELK loggers' channel values
    CSensorSpan sensors;               ///< the analog sensor list as read
    CSensorSpan busSensors;            ///< the bus sensor list as read
};

class CPackedRecordDecoder {
public:
    CPackedRecordDecoder();
    virtual ~CPackedRecordDecoder();
    CPackedRecordDecoder(const CPackedRecordDecoder&) = delete;
    CPackedRecordDecoder& operator=(const CPackedRecordDecoder&) = delete;

    // ---- Calendar (a null date means m_dtStored) ----------------------------------------------------------------

    /// The logger time of the date, seconds since 2000-01-01 00:00:00. Day 0 counts as day 1, month 0 as month 1.
    DWORD DateTimeToSeconds(const LoggerDateTime* p) const;
    /// The calendar form of a logger time of 0 or more (a negative count gives 2000-01-01 00:00:00).
    void SecondsToDateTime(int seconds, LoggerDateTime* out) const;
    /// Style 1: "20yy/mm/dd hh:mm:ss"; style 8: the same with a comma between date and time; any other style or a
    /// null date: "2000/01/01 0:0:0". Returns out.
    CString& FormatDateTime(CString& out, int style, const LoggerDateTime* p) const;
    /// Seconds from January 1st 00:00:00 of the date's year to the date.
    int SecondsInYear(const LoggerDateTime* p) const;
    /// 1 Sunday .. 7 Saturday (2000-01-01 was a Saturday).
    int DayOfWeek(const LoggerDateTime* p) const;
    /// The unsigned little-endian number in p[0..3].
    static DWORD ReadLE32(const BYTE* p);
    /// The framework time of the date (local time, the platform decides on daylight saving).
    CTime ToCTime(const LoggerDateTime* p) const;
    /// The program's build date and time as six LoggerDateTime bytes, then its day of the week.
    void BuildDateTime(BYTE out[7]) const;

    // ---- Value decoders -------------------------------------------------------------------------------------------

    /// The float of one channel value: three bytes b0 b1 b2 (six for a multi-value header, b2 = 0x8A), the kind of
    /// code given by b2. The caller makes sure those bytes are there. Clears, then sets m_bNegative.
    float DecodeValue(const BYTE* p);
    /// The float whose bit pattern is p[3] p[2] p[1] p[0]; sets m_nValueStep to m_nMultiBytes * 3.
    float DecodeMultiValue(const BYTE* p);
    /// Coarse battery code of byte 4: (c + 58) / 20 volts; a code above 14 gives 2.0 only when flag is 0.
    float DecodeBatteryEarly(BYTE byte4, int flag) const;
    /// AA cells: coarse code of byte 4 refined with the fine code of byte 6.
    float DecodeBatteryAA(BYTE byte4, BYTE byte6) const;
    /// Lithium cells: coarse code of byte 4 refined with the fine code of byte 6.
    float DecodeBatteryLithium(BYTE byte4, BYTE byte6) const;
    /// Degrees C of an 11-bit logger temperature code.
    float DecodeLoggerTemp(int code) const;
    /// Signal strength 0-100 of a 4-bit code.
    BYTE DecodeRssi(int code) const;
    /// The radio status byte as shown (the VQ3460 adds 3 to the low bits, the others 1).
    BYTE DecodeRadioStatus(BYTE b) const;

    // ---- Record decoder -------------------------------------------------------------------------------------------

    /// Decodes one memory record of length bytes into out, which starts zeroed: time stamp, battery, logger
    /// temperature, flags, radio quality, then one value per channel (settings.channels of them, at most
    /// MEMORY_RECORD_CHANNELS). Returns 1 when every channel's bytes lay inside the record, 0 when the record was
    /// too short for its header or its values (the channels that did not fit stay 0.0 and invalid).
    int DecodeRecord(const BYTE* p, int length, const CRecordDecodeSettings& settings, CMemoryRecord& out);

    // ---- Members ---------------------------------------------------------------------------------------------------

    std::vector<CMemoryRecord> m_records; ///< decoded records of the current page or compressed block
    CDataFile m_csvFile;                  ///< the CSV data file of the download
    CDataFile m_toa5File;                 ///< the TOA5 data file of the download
    CThermistor m_thermistor;             ///< resistance of thermistor values (type 0xF0)
    LoggerDateTime m_dtStored;            ///< the date the calendar uses for a null pointer; all zero

    float m_fGain = 1.0f;           ///< gain of type 0x8F
    float m_fOffset = 0.0f;         ///< offset of type 0x8F
    float m_fAdcGain = 1.0f;        ///< divisor of type 0x90, a whole number 0-255
    const float* m_pCalA = nullptr; ///< offset, gain of type 0x90 on even channels
    const float* m_pCalB = nullptr; ///< offset, gain of type 0x90 on odd channels
    BYTE m_bOddChannel = 0;         ///< selects m_pCalB when 1
    BYTE m_nScaleCode = 1;          ///< multiplier of type 0x8B
    BYTE m_nBusKind = 3;            ///< conversion of types 0xC0-0xCF
    int m_bNegative = 0;            ///< the last 16-bit value decoded was negative
    int m_nDeviceType = 0;          ///< LoggerDeviceType of the record being decoded
    int m_nMultiCount = 0;          ///< 4-byte values announced by a type 0x8A header
    int m_nMultiBytes = 0;          ///< length byte of the last type 0x8A header minus 2
    int m_nValueStep = 3;           ///< bytes to advance after a channel value
};
