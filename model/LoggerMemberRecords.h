#pragma once
// The small records that the communication worker and the pages hand to each other through CLogger, and the header
// summary of a downloaded data file.

#include <atomic>

#include "platform/Collections.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

/// The worker's one-slot request mailbox. The user-interface thread writes the code, then sets the pending flag
/// (release); the worker reads the flag (acquire), then the code, and clears the flag after dispatching.
class CLoggerRequest : public CObject {
public:
    CLoggerRequest() = default;
    ~CLoggerRequest() override = default;
    CLoggerRequest(const CLoggerRequest&) = delete;
    CLoggerRequest& operator=(const CLoggerRequest&) = delete;

    std::atomic<BOOL> m_bRequestPending{0}; ///< 1 while a request waits for the worker
    std::atomic<DWORD> m_nRequestCode{0};   ///< the waiting LoggerRequestCode
};

/// The combined status block of the logger (kind 1), decoded. Byte numbers count from the first data byte.
class CLoggerStatusRecord : public CObject {
public:
    CLoggerStatusRecord() = default;
    ~CLoggerStatusRecord() override = default;

    DWORD m_nRecordCount = 0;           ///< bytes 4-7: records in the logger's memory
    DWORD m_nStatusWord = 0;            ///< bytes 8-9 (16-bit value)
    signed char m_nCurrentInterval = 0; ///< byte 10: schedule entry in use
    float m_fLTValue = 0.0f;            ///< bytes 11-14: the "LT" value
    DWORD m_nClock = 0;                 ///< bytes 15-18: logger clock, seconds since 2000-01-01 00:00:00
    BYTE m_StatusBytes[4] = {};         ///< bytes 19-22; in the third, bit 0 or bit 1 marks an accepted radio module

    /// True when the third status byte marks a radio module that the hub link accepts.
    bool RadioModuleAccepted() const { return (m_StatusBytes[2] & 0x03) != 0; }
};
/// The name under which the worker's code knows the decoded status record.
typedef CLoggerStatusRecord CLogIntervalRecord;

/// One entry of a multi-interval logging schedule. 0:0:0 stands for 24 hours.
class CIntervalEntry : public CObject {
public:
    CIntervalEntry() = default;
    CIntervalEntry(const CIntervalEntry& src)
        : CObject(), IntervalStructH(src.IntervalStructH), IntervalStructM(src.IntervalStructM),
          IntervalStructS(src.IntervalStructS), IntervalStructIter(src.IntervalStructIter)
    {
    }
    CIntervalEntry& operator=(const CIntervalEntry& src);
    ~CIntervalEntry() override = default;

    /// The interval's length in seconds; 0:0:0 counts as one day.
    int LengthSeconds() const;

    signed char IntervalStructH = 0; ///< hours
    signed char IntervalStructM = 0; ///< minutes
    signed char IntervalStructS = 0; ///< seconds
    DWORD IntervalStructIter = 0;    ///< repeat count (16-bit as the logger stores it); 0 marks the last entry
};

/// Number of entries of each schedule table of CLogger.
constexpr int INTERVAL_TABLE_SIZE = 16;

/// Result of the sensor detection for one channel.
class CSensorDetectRecord : public CObject {
public:
    CSensorDetectRecord() = default;
    ~CSensorDetectRecord() override = default;
    CSensorDetectRecord(const CSensorDetectRecord&) = delete;
    CSensorDetectRecord& operator=(const CSensorDetectRecord&) = delete;

    /// Match status := 0, fresh := 0.
    void Reset();
    /// Stores expected and found type and the text, sets the match status from the two types and marks it fresh.
    void Fill(int expected, int found, wchar_t flag, const CString& text);
    /// 1 when expected equals found; 2 when nothing was expected (0) and an open circuit (5) was found; else 0.
    static int MatchStatus(int expected, int found);

    int m_nExpected = 0;  ///< type configured: 0 "None", 1 "VW", 2 "Therm", 4 "420", 5 "Open C.", 6 "Short C."
    int m_nFound = 0;     ///< type detected
    wchar_t m_chFlag = 0; ///< first character of the reply's fourth field (not used)
    CString m_strText;    ///< the reply's last field
    int m_nMatch = 0;     ///< see MatchStatus
    std::atomic<int> m_bUpdated{0}; ///< 1 when a result arrived that the dialog has not shown; both threads write it
};
/// The name under which the worker's code knows the detection result.
typedef CSensorDetectRecord CReadingRecord;

/// Number of detection records (channels 0-169).
constexpr int SENSOR_DETECT_CHANNELS = 170;

/// Reply of the radio ping.
class CPingReplyRecord : public CObject {
public:
    CPingReplyRecord() = default;
    ~CPingReplyRecord() override = default;
    CPingReplyRecord(const CPingReplyRecord&) = delete;
    CPingReplyRecord& operator=(const CPingReplyRecord&) = delete;

    int m_nPingOk = 0;                  ///< field 2: nonzero shows both RSSI values on white
    CString m_strPingText;              ///< the reply after its first comma
    int m_nPingRssiLogger = 0;          ///< field 7
    int m_nPingRssiRtu = 0;             ///< field 8
    std::atomic<int> m_bPingRunning{0}; ///< written by the Sync tab and by the worker
};

/// Summary of a downloaded data file's header block.
class CDownloadInfoRecord : public CObject {
public:
    CDownloadInfoRecord() = default;
    ~CDownloadInfoRecord() override = default;
    CDownloadInfoRecord(const CDownloadInfoRecord&) = delete;
    CDownloadInfoRecord& operator=(const CDownloadInfoRecord&) = delete;

    int m_nDeviceType = 0; ///< LoggerDeviceType of the model line (0 until a header is read)
    int m_nLoadCells = 0;  ///< 0-3 for types 6 and 15, 0-10 for type 7, else 0
    int m_nChannels = 0;   ///< 1-170; 2 for type 8
    CString m_strChannels;
    int m_nRecordCount = 0; ///< never below 0
    CString m_strRecordCount;
    CString m_strModel;
    CString m_strName;
    CString m_strSerialNumber;
    CString m_strFirmware; ///< cut before its first comma
    CString m_strSamplingStatus;
    CString m_strSamplingRate;
    CString m_strCurrentInterval;
    CString m_strLogStart;
    CString m_strCurrentTime;
    CString m_strBattery1; ///< type 8: battery voltage
    CString m_strBattery2; ///< type 8: battery remaining life
    CStringArray m_units;  ///< one unit text per channel
    CStringArray m_loadCellUnits;
};
