#pragma once
// CLogger: the connected-logger object, one instance inside the main dialog, shared by the user-interface thread and
// the communication worker. This part holds the logger's records, sensor lists, reading texts and the conversions,
// texts and reading formats that the pages and the worker call.
//
// Threads: the records and lists are written by the worker while it reads settings and by the pages on the
// user-interface thread between requests; the mailbox is the hand-over (see PostRequest). The reading texts are
// written by the worker while monitoring and read by the pages' timers: both go through the reading lock.

#include <atomic>
#include <memory>
#include <mutex>

#include "comm/Serial.h"
#include "logger/download/ChannelTable.h"        // memory download and data export
#include "logger/download/DataRows.h"            // memory download and data export
#include "logger/download/PackedRecordDecoder.h" // memory download and data export
#include "model/Calibration.h"
#include "model/CodeTexts.h"
#include "model/DataConverter.h"
#include "model/DeviceTypes.h"
#include "model/DisplayPrecision.h"
#include "model/LoggerMemberRecords.h"
#include "model/LoggerRecord.h"
#include "model/RadioRecords.h"
#include "model/ReadingFormat.h"
#include "model/SensorRecord.h"
#include "model/Thermistor.h"
#include "model/UnitNames.h"
#include "platform/Collections.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

/// Lists of sensor records and of remote nodes, by pointer.
typedef CTypedPtrArray<CPtrArray, CSensorRecord*> CSensorRecordList;
typedef CTypedPtrArray<CPtrArray, CRemoteNodeRecord*> CRemoteNodeList;
typedef CTypedPtrArray<CPtrArray, CSensorDetectRecord*> CSensorDetectList;

/// Entries of the bus node index (one per bus node of the bus list).
constexpr int BUS_NODE_INDEX_SIZE = 256;
/// Reading texts kept: one per channel.
constexpr int READING_TEXT_COUNT = 170;

class CLogger {
public:
    CLogger();
    virtual ~CLogger();
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

    // ---- Mailbox ---------------------------------------------------------------------------------------------

    /// Puts a request code into the mailbox: stores the code, then sets pending, and returns 1, only while the worker
    /// runs and no request is pending; otherwise returns 0 and stores nothing. User-interface thread.
    int PostRequest(DWORD code);
    /// A settings write (request 0x400) of a page's record under a SettingsUploadMask. While the worker runs and no
    /// request is pending it keeps a pointer to the record (which must outlive the request) and the mask, then posts;
    /// otherwise it stores nothing and returns 0.
    int PostCustomRequest(CLoggerRecord* pRecord, DWORD uploadMask);

    // ---- Units and calibration -------------------------------------------------------------------------------

    double UnitConversionFactor(int quantity, int from, int to) const;
    /// Names of the calibration's quantity and units; Custom takes the current record's custom label.
    void SensorUnitNames(const CCalibrationRecord& cal, CString& quantity, CString& inputName,
                         CString& outputName) const;
    CString UnitName(int family, int unit) const;
    CString QuantityName(int family) const;

    double CalibrateVW(const CCalibrationRecord& cal, double reading, double temperature) const;
    double CalibrateVWFrequency(const CCalibrationRecord& cal, double reading, double temperature) const;
    double CalibrateZeroBased(const CCalibrationRecord& cal, double reading) const;
    double CalibrateLinear(const CCalibrationRecord& cal, double reading) const;
    double CalibrateLinearTemp(const CCalibrationRecord& cal, double reading, double temperature) const;
    double CalibrateLoggerReading(double reading, double temperature, CString& unitName) const;

    // ---- Code texts and the node identification ------------------------------------------------------------

    CString DeviceTypeName(int type) const { return CCodeTexts::DeviceTypeName(type); }
    CString LoggerErrorText(DWORD errorWord, int code) const { return CCodeTexts::LoggerErrorText(errorWord, code); }
    CString ConfigErrorText(int code) const { return CCodeTexts::ConfigErrorText(code); }
    CString RadioModuleName(int code) const { return CCodeTexts::RadioModuleName(code); }
    CString RadioModuleNameIndex(int code, int& index, BOOL shortName) const
    {
        return CCodeTexts::RadioModuleNameIndex(code, index, shortName);
    }
    void DurationText(int seconds, int& unitIndex, CString& number, CString& word) const
    {
        CCodeTexts::DurationText(seconds, unitIndex, number, word);
    }
    CString ThousandsText(int n) const { return CCodeTexts::ThousandsText(n); }
    void DurationAmountText(signed char hours, signed char minutes, signed char seconds, DWORD count, float rate,
                            CString& duration, CString& amount, CString& amountUnit) const
    {
        CCodeTexts::DurationAmountText(hours, minutes, seconds, count, rate, duration, amount, amountUnit);
    }
    /// Fills node from a discovery reply; 1 when complete enough to list, else 0 (see CCodeTexts::ParseNodeIdent).
    int ParseNodeIdent(CRemoteNodeRecord* node, CString reply, int serialOverride) const;

    // ---- Reading formats (user-interface thread) -----------------------------------------------------------

    /// Display text of a reading; the linked temperatures come from m_CurrentSensors and the reading texts.
    CString FormatReading(CString readingText, const CSensorRecord* sensor) const;
    double FormatReadingParts(CString readingText, const CSensorRecord* sensor, CString* unitText,
                              BOOL engineering) const;
    double FormatTemperatureParts(CString readingText, const CSensorRecord* sensor, CString* unitText,
                                  BOOL engineering) const;

    // ---- Reading texts (both threads, under the reading lock) ---------------------------------------------

    /// A copy of reading text i; empty outside 0..count-1.
    CString GetReadingText(int index) const;
    /// Sets reading text i, growing the array to hold it; a negative index does nothing.
    void SetReadingText(int index, const CString& text);
    /// Sets every reading text to text (a page starting to monitor sets "--").
    void SetAllReadingTexts(const CString& text);
    int GetReadingTextCount() const;

    /// The connected logger's LoggerDeviceType.
    int GetDeviceType() const { return m_Serial.m_nDeviceType; }

    // ---- Members -----------------------------------------------------------------------------------------------

    CSerial m_Serial; ///< the connection: port, state block (device type, flags), exchanges; held by value

    CLoggerRecord m_CurrentRecord; ///< settings as last read from the logger or the cache file
    CLoggerRecord m_DesiredRecord; ///< settings a page wants written

    CSensorRecordList m_CurrentSensors;           ///< analog sensors as read (kinds 1, 2, 4, 7, 10, 11, 15, 24)
    CSensorRecordList m_DesiredSensors;           ///< working copy; owns its records
    CSensorRecordList m_CurrentBusSensors;        ///< bus and Modbus sensors as read (kinds 12-14, 17-20)
    CSensorRecordList m_DesiredBusSensors;        ///< working copy; owns its records
    int m_BusNodeIndex[BUS_NODE_INDEX_SIZE] = {}; ///< position in m_CurrentBusSensors of the k-th bus node
    CStringArray m_BusNodeSerials;                ///< decimal serial number of each VQBus node, in list order
    CStringArray m_ModbusNodeAddresses;           ///< decimal Modbus address of each Modbus node, in list order

    std::unique_ptr<CIntervalEntry[]> m_ReadIntervals;    ///< 16 entries: the schedule as the logger holds it
    std::unique_ptr<CIntervalEntry[]> m_DesiredIntervals; ///< 16 entries: the working copy

    CDataConverter m_DataConverter;
    CThermistor m_Thermistor; ///< corrections set from the record after a settings cache load
    // The download object (with the thermistor converter of its decoder) goes here.
    CDisplayPrecision m_DisplayPrecision;

    CLoggerRequest m_Request;
    std::atomic<BOOL> m_bWorkerRunning{0};    ///< set once the worker thread runs; the mailbox refuses requests before
    CLoggerRecord* m_pUploadRecord = nullptr; ///< record of a pending request 0x400 (borrowed from the page)
    DWORD m_nUploadMask = 0;                  ///< SettingsUploadMask of a pending request 0x400
    CLoggerStatusRecord m_StatusRecord;
    CSensorDetectList m_SensorDetect; ///< 170 records (channels 0-169), owned
    CPingReplyRecord m_PingReply;
    CRemoteNodeList m_RemoteNodes; ///< remote loggers behind the hub, owned

    /// Show temperatures in degrees F: the application copies its Fahrenheit setting here.
    std::atomic<BOOL> m_bFahrenheit{0};

    // ==== Memory download and data export (logger/download/) =====================================================
    // Worker thread only, one download at a time: the decoder with its record list and output files, the compressed
    // reply buffer, the RECORD counters and the download's last error text belong to the running download.

    /// Reads the memory pointers from CPU RAM after waking the logger ("#", "#", "# 20"): first page (RAM 0-1), last
    /// page (2-3), a status byte (4), the record count (8-11, above 1000000 stored as 0) and the counter at 23
    /// (negative or above 2000000000 stored as 0) into the current record. 1 valid; -1 read but a page lies outside
    /// 0..8192 or the count is negative (both pages -1); 0 a read failed (outputs read before it keep their values).
    int ReadMemoryPointersFromRam(int* pFirst, int* pLast, int* pStatus);
    /// The same reads without the wake-up commands.
    int ReadMemoryPointersQuiet(int* pFirst, int* pLast, int* pStatus);
    /// The start pointer (RAM 0-3) and the end pointer (4-7) minus 1; both 0 first. 1 read, 0 a read failed.
    int ReadRecordPointers(long* pFirst, long* pLast);
    /// The 4 bytes at CPU RAM 27 as a little-endian number into the current record's m_nRamCounter; 1 read, 0 failed.
    int ReadRamWord27();

    /// Checks the record layout of the current record against a memory page before a download: record length,
    /// records per page and channel counts. 1 when a page's records fit; 0 with the reason in m_strDownloadError.
    int CheckDownloadGeometry();
    /// Reads a run of pages plainly ("RPM"/"RPB"; a partly filled last page from the page buffer, "RBB 1"), decodes
    /// each page's records and writes their rows, page by page. lastPageRecords 0: every page of the run is full.
    /// 1 when every page was read, decoded and its CSV rows written; 0 otherwise (rows already written stay).
    int DownloadPages(int firstPage, int pageCount, int lastPageRecords);
    /// The same with compressed reads ("RPRC") of the full pages; a partly filled last page is read plainly.
    int DownloadPagesCompressed(int firstPage, int pageCount, int lastPageRecords);
    /// Empties the record list and decodes recordCount records (below 1: records per page) of one 528-byte page,
    /// from byte 3 (byte 0 with recordsAtStart). Returns the number decoded (0 when the layout does not fit a page).
    int ParseMemoryPage(const BYTE* pPage, int recordCount, int recordsAtStart);
    /// Expands a compressed stream into whole records of 3m + 8 bytes; never writes past destCapacity (a stream that
    /// would is cut there) and never reads past srcLength. Returns the bytes written, *pRecords the records.
    int ExpandCompressedRecords(const BYTE* pSrc, int srcLength, BYTE* pDest, int destCapacity, int* pRecords) const;
    /// Mask bytes of one compressed record for channel count m and channel capacity n.
    int RecordMaskBytes(int m, int n) const;
    /// Decodes one record of length bytes into m_record and appends a copy to the decoder's record list; 1.
    int DecodeRecord(const BYTE* pRecord, int length, int index);

    /// Creates the CSV file (and the TOA5 file when chosen) and writes the metadata block. 1 when the CSV file was
    /// created and its block written; 0 otherwise (m_strDownloadError says why).
    int WriteCsvFileHeader();
    /// The channel table of the VW/TH loggers (types 6, 7, 12, 15 other than variant 2, and 8). 1 written; 0 when
    /// the CSV file is not open or a write failed (counters then unchanged).
    int WriteCsvChannelTableVW();
    /// The channel table engine that every family's writer calls with its table.
    int WriteChannelTable(const CChannelTableSpec& spec);
    /// The rows of the decoder's record list (recordCount below 1: records per page) to the CSV file, flushed after
    /// the last. 1 written; 0 when the file is not open, a record is missing or a write failed.
    int WriteCsvRecords(int recordCount, int page);
    /// The same rows in the TOA5 layout to the TOA5 file.
    int WriteToa5Records(int recordCount, int page);

    /// What the record decoder and the row writers read of the current record and the sensor lists.
    CRecordDecodeSettings MakeDecodeSettings() const;
    CRowContext MakeRowContext();

    CPackedRecordDecoder m_decoder;          ///< value decoders, the page's records, the CSV and TOA5 files
    CMemoryRecord m_record;                  ///< the record being decoded
    std::unique_ptr<BYTE[]> m_compBuffer{new BYTE[COMP_BUFFER_SIZE]()}; ///< compressed page replies
    int m_nCsvRecordNumber = 0;              ///< RECORD of the last CSV row
    int m_nToa5RecordNumber = 0;             ///< RECORD of the last TOA5 row
    CTime m_timeNow;                         ///< the handheld's time as the CSV header read it
    CString m_strDownloadError;              ///< why the last download step failed (for the user)
    // ==== End of memory download and data export ==================================================================

private:
    class CSensorListSource;
    CReadingContext MakeReadingContext(const IReadingSource& source) const;

    mutable std::mutex m_ReadingLock; ///< guards m_ReadingTexts
    CStringArray m_ReadingTexts;      ///< latest reading text of each channel, indexed like the sensor list in use
};
