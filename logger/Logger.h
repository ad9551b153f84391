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
#include "logger/download/SingleChannelMemory.h"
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

    // ---- The single-channel logger's download (logger/download/SingleChannel*.cpp); worker thread -----------

    /// Memory pointers from CPU RAM: start (oldest byte) and end (newest byte). 1 data; 0 empty (both -1) or a read
    /// failed (start 0, or only the start set); 2 a pointer outside 0x00000-0x1FFFF.
    signed char ReadMemoryPointersSingleChannel(int& start, int& end);
    /// Resets m_MemoryDownload and fills it from the current record, the schedule and EEPROM. Returns 1.
    int PrepareDownloadSingleChannel();
    /// The legacy CSV file of the decoded readings: creates it, writes it, closes it. 1 when written; 0 when it could
    /// not be created ("Open Failed" was shown) or a write failed.
    int WriteLegacyCsvSingleChannel(int recordCount);
    /// Engineering values of every reading for the legacy layout.
    void CalibrateReadingsSingleChannel(const CCalibrationRecord& cal);
    /// Creates the legacy CSV file; on failure shows "Open Failed" and returns 0.
    int OpenLegacyCsvSingleChannel();
    /// Closes the legacy CSV file (what is buffered is written out); nonzero.
    int CloseLegacyCsvSingleChannel();
    /// The older header block into whatever file m_MemoryDownload has open; no flow of the program writes it.
    void WriteLegacyCsvHeaderSingleChannel();
    /// The readings as rows of the download's CSV (TOA5) file in the common layout, then the file is closed. 1 when
    /// written; 0 when the file was not open or a write failed.
    int WriteCsvRecordsSingleChannel();
    int WriteToa5RecordsSingleChannel();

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
    CMemoryDownload m_MemoryDownload; ///< the single-channel logger's memory, readings and legacy file (worker)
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

private:
    class CSensorListSource;
    CReadingContext MakeReadingContext(const IReadingSource& source) const;

    mutable std::mutex m_ReadingLock; ///< guards m_ReadingTexts
    CStringArray m_ReadingTexts;      ///< latest reading text of each channel, indexed like the sensor list in use
};
