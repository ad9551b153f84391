#pragma once
// The first-generation single-channel vibrating-wire logger (VQ3170) keeps its readings in a 128 KB circular byte
// memory of 4-byte slots: data slots (one vibrating-wire sample and one thermistor count) mixed with control records
// that mark start, end, clock, schedule and other events. CMemoryDownload turns an image of that memory into
// time-stamped readings, with the logger's conversion constants, its interval schedule and the thermistor conversion.
// It also owns the one file through which the legacy CSV file (and the memory dumps) are written.
//
// Times: the logger's clock knows nothing of daylight saving, so the decoder works on a time line without time zone
// (CClockTime). Adding an interval to it never meets a daylight-saving jump, and a reading stamped 02:30 on the night
// clocks go forward keeps that stamp.
//
// Threads: the communication worker only, between the preparation and the end of the file writing. No locks.

#include <cstdint>

#include "model/Thermistor.h"
#include "persist/DataFile.h"
#include "platform/Collections.h"
#include "platform/String.h"
#include "platform/Time.h"
#include "platform/WinTypes.h"

/// A calendar time of the logger's clock: whole seconds since 1970-01-01 00:00:00 with no time zone and no daylight
/// saving. Negative values lie before 1970. Plain value, copied freely.
class CClockTime {
public:
    CClockTime() = default;
    explicit CClockTime(int64_t seconds) : m_nSeconds(seconds) {}
    /// The proleptic Gregorian date and time; fields out of range are carried over (month 13 is January of the next
    /// year, second 60 the next minute).
    static CClockTime FromFields(int year, int month, int day, int hour, int minute, int second);
    /// The local calendar fields of a framework time (what the handheld's clock showed at that moment).
    static CClockTime FromLocal(const CTime& time);

    int64_t GetSeconds() const { return m_nSeconds; }
    void GetFields(int& year, int& month, int& day, int& hour, int& minute, int& second) const;
    /// "%.4d/%.2d/%.2d %.2d:%.2d:%.2d" (year, month, day, hour, minute, second): the time stamps of the data files.
    CString FormatStamp() const;

    CClockTime operator+(int64_t seconds) const { return CClockTime(m_nSeconds + seconds); }
    CClockTime operator-(int64_t seconds) const { return CClockTime(m_nSeconds - seconds); }
    int64_t operator-(CClockTime other) const { return m_nSeconds - other.m_nSeconds; }
    bool operator==(CClockTime o) const { return m_nSeconds == o.m_nSeconds; }
    bool operator!=(CClockTime o) const { return m_nSeconds != o.m_nSeconds; }
    bool operator<(CClockTime o) const { return m_nSeconds < o.m_nSeconds; }
    bool operator<=(CClockTime o) const { return m_nSeconds <= o.m_nSeconds; }
    bool operator>(CClockTime o) const { return m_nSeconds > o.m_nSeconds; }
    bool operator>=(CClockTime o) const { return m_nSeconds >= o.m_nSeconds; }

private:
    int64_t m_nSeconds = 0;
};

/// One entry of the logging-interval schedule.
struct CScheduleEntry {
    signed char m_nHours = 0;
    signed char m_nMinutes = 0;
    signed char m_nSeconds = 0;
    int m_nCount = 0; ///< readings taken at this interval before the next entry applies; 0 or less: without end

    /// The interval in seconds; 0 (and, from a damaged schedule, a negative sum) counts as one day.
    int64_t SpanSeconds() const;
};

/// One data slot or control record of the memory image, in memory order.
struct CMemorySlotRecord {
    int m_nReadingCount = 0;  ///< data slot bytes 0-1: the vibrating-wire sample
    int m_nThermCount = 0;    ///< data slot bytes 2-3: the thermistor count
    CClockTime m_timeClock;   ///< time of a clock record
    CClockTime m_timeRestart; ///< time at which logging restarts (restart records)
    int m_bRestart = 0;       ///< a restart: a start record after an end record, or an N record
    int m_bSchedule = 0;      ///< an R record
    int m_bClock = 0;         ///< a valid clock record
    int m_bEnd = 0;           ///< a valid end record
    int m_nHours = 0, m_nMinutes = 0, m_nSeconds = 0, m_nIndex = 0, m_nCount = 0; ///< an R record's values
    int m_bControl = 0; ///< 1 for a control record, 0 for a data slot
    int m_nAddress = 0; ///< memory address of the slot (of the first slot of a two-slot record)
};

/// One decoded reading.
struct CVWReadingRecord {
    double m_dValue = 0.0;       ///< in the unit of m_nReadingUnit (B units: frequency squared / 1000)
    double m_dTemperature = 0.0; ///< degrees C
    double m_dEngValue = 0.0;    ///< engineering value; computed by the legacy CSV writer
    CClockTime m_time;           ///< time stamp on the logger's clock
};

class CMemoryDownload {
public:
    /// Memory size and the address mask of the circular memory.
    static constexpr int kMemorySize = 0x20000;
    /// Schedule entries the decoder keeps.
    static constexpr int kScheduleSize = 32;
    /// The value a reading takes when it cannot be computed (an error sample, a zero period or frequency).
    static constexpr double kErrorValue = 99999.0;
    /// Samples from this value up are error codes of the logger.
    static constexpr int kFirstErrorSample = 65528;

    CMemoryDownload();
    virtual ~CMemoryDownload();
    CMemoryDownload(const CMemoryDownload&) = delete;
    CMemoryDownload& operator=(const CMemoryDownload&) = delete;

    /// Empties the slot and reading lists, sets the reading unit to 3 (B units) and clears the carry flag.
    void Reset();

    /// Decodes length bytes of image (the memory from the start pointer on, in address order, a wrapped memory as one
    /// buffer) into m_slots and, with bConvert, into m_readings. startAddress is the memory address of image[0].
    /// Only whole slots are read: a two-slot record or a slot cut by the end of the image is not read and sets
    /// m_bCarrySlot. Returns the number of readings. A null image or a length of 0 or less decodes nothing.
    int DecodeMemory(const BYTE* image, int length, int bConvert, int bWrapped, int startAddress);

    /// An older decoding that no flow of the program uses: every slot with bytes 0-1 erased is a control record
    /// (rendered, without effect), and the readings run from m_timeStart by the schedule alone, one interval per data
    /// slot. The same carry rule for cut records. Returns the number of readings.
    int DecodeMemoryPlain(const BYTE* image, int length, int bConvert);

    /// The period count that a 16-bit sample stands for (0 for an error sample); *pError set when it cannot be
    /// computed (error sample, a frequency of 0, a result outside 32 bits).
    int SampleToPeriodCount(int sample, bool* pError = nullptr) const;
    /// m_dClockHz / frequency x (m_nCycles + 1); 0 for a frequency of 0.
    double FrequencyToPeriodCount(double frequency) const;
    /// The reading of a period count in a unit: 0 the count itself, 1 Hz, 2 seconds, any other B units. A period
    /// count of 0 (and any result that is not a finite number) gives kErrorValue for the units that divide by it.
    double ConvertPeriodCount(double periodCount, signed char unit) const;
    /// The reading of a sample in m_nReadingUnit; kErrorValue for an error sample or a zero period or frequency.
    double SampleToReading(int sample) const;
    /// 2 for the kinds that occupy two slots (byte 2 of the record, judged by its high nibble), else 1.
    static int ControlRecordSlots(BYTE kindByte);

    /// Renders a control record (8 bytes readable) into text and applies its effects on this object (start time,
    /// clock, event time, conversion constants, the first span); limits an R record's fields in the bytes given.
    /// Returns the kind (byte 2 AND 0xF0), 0 for a dated record with an invalid date or time, and 0 for a data slot
    /// (text unchanged).
    BYTE DescribeControlRecord(BYTE* record, CString& text, int bWrapped);
    /// A shorter rendering without effects and without checks: 1 for a control record, 0 for a data slot (text
    /// unchanged).
    static int ControlRecordText(const BYTE* record, CString& text);

    // ---- The file of this object (legacy CSV file, memory dumps); worker thread ----

    /// Creates the legacy CSV file "VQ3170_<serial>_<time>.csv" in the data folder. 1 when open, else 0.
    int CreateCsvFile(const CString& strSerial);
    /// Hands text to the file's buffer (no line end added); with bFlush writes the buffer out instead, ignoring text.
    /// Nothing happens when the file is not open.
    void WriteLine(const CString& text, int bFlush);
    /// Closes the file (what is buffered is written out first); 1.
    int CloseFile();

    // ---- Members ----

    CThermistor m_thermistor;                 ///< thermistor count to degrees C; set by the preparation
    CClockTime m_timeStart;                   ///< time stamp of the first reading
    CClockTime m_timeClock;                   ///< time of the latest clock record; its date is the date of N records
    CClockTime m_timeEvent;                   ///< time of the latest end or N record
    int m_nReadingUnit = 3;                   ///< low byte, signed: 0 period count, 1 Hz, 2 s, other B units
    int m_nFreqStart = 0;                     ///< Hz that sample 0 stands for
    int m_nFreqEnd = 0;                       ///< Hz that sample 65527 stands for
    double m_dClockHz = 0.0;                  ///< the logger's period-counting clock, Hz
    int m_nCycles = 0;                        ///< wire cycles per period count, minus one
    CScheduleEntry m_schedule[kScheduleSize]; ///< the interval schedule; R records overwrite single entries
    CArray<CVWReadingRecord> m_readings;      ///< decoded readings in memory order
    CArray<CMemorySlotRecord> m_slots;        ///< data slots and control records in memory order
    CString m_strFolder;                      ///< folder of the output files, with a trailing backslash
    CString m_strSerial;                      ///< the logger's serial number
    CDataFile m_file;                         ///< the legacy CSV file or a dump, whichever is open
    int m_bCarrySlot = 0;    ///< the last decode stopped at a cut record: the next one starts at offset 4
    int m_bStartSet = 0;     ///< m_timeStart was taken from a record in this decode
    int64_t m_spanFirst = 0; ///< seconds: schedule entry 0's interval at the first R record
    int m_bClockSeen = 0;    ///< the first valid clock record of this decode was seen
    int m_bSpanSet = 0;      ///< m_spanFirst was set in this decode

    /// The placeholder time of a record with an invalid date: 1999-01-01 00:00:00.
    static CClockTime InvalidTime() { return CClockTime::FromFields(1999, 1, 1, 0, 0, 0); }

private:
    /// The second pass: slot records to readings.
    void BuildReadings();

    CClockTime m_timeRecord; ///< date and time of the last valid dated record that DescribeControlRecord rendered
};

/// The reads that fetch the used part of the single-channel memory: from the start pointer through the end pointer
/// (the newest byte), in 1024-byte blocks and one shorter tail per stretch; a wrapped memory (start above end) in two
/// stretches, start..0x1FFFF and 0x00000..end.
struct CSingleChannelReadPlan {
    struct Stretch {
        int from = 0;      ///< first address
        int to = 0;        ///< last address, inclusive
        int blocks = 0;    ///< whole 1024-byte blocks from `from`
        int tailFrom = 0;  ///< first address of the tail read
        int tailBytes = 0; ///< bytes of the tail read (0: none)
    };
    int stretches = 0; ///< 1 or 2
    Stretch stretch[2];
    int wrapped = 0;     ///< the image runs past 0x1FFFF
    int length = 0;      ///< bytes of the image: from the start pointer through the end pointer
    int totalBlocks = 0; ///< whole blocks of all stretches

    static constexpr int kBlockSize = 1024;

    /// The plan for the two pointers; false (plan untouched) when either lies outside 0x00000-0x1FFFF. start = end + 1
    /// is a memory written all round: every byte is read.
    static bool Make(int start, int end, CSingleChannelReadPlan& plan);
};
