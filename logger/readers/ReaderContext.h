#pragma once
// What the settings readers work on: the connection, the services of the connected-logger object they call, and the
// records, lists and buffers they fill. A CLogger builds one of these over its own members for each read; tests build
// one over a bare CSerial and small lists, so every reader runs without the worker.
//
// Threads: the readers run on the communication worker thread only, with the port open and the logger identified.
// They write the record, the lists and the buffers without locks; the user-interface thread reads them after the
// reader's success code has arrived (or, for a quiet read, after the download's own notifications).

#include "comm/Serial.h"
#include "model/LoggerMemberRecords.h"
#include "model/LoggerRecord.h"
#include "model/SensorRecord.h"
#include "model/Thermistor.h"
#include "platform/Collections.h"
#include "platform/String.h"
#include "platform/Time.h"
#include "platform/WinTypes.h"

/// Lists of sensor records, by pointer; the list that a record is appended to owns it.
typedef CTypedPtrArray<CPtrArray, CSensorRecord*> CSensorRecordList;

namespace readers {

struct CReaderProfile; // SettingsReader.h

constexpr int kSettingsImageSize = 2000; ///< bytes of the settings image buffer; byte i holds logger address 16 + i
constexpr int kSettingsImageBase = 16;   ///< logger address of the image buffer's first byte
constexpr int kSensorPageSize = 528;     ///< bytes of one sensor-configuration page
constexpr int kStatusBufferSize = 300;   ///< bytes of the combined-status reply buffer (length byte, 255 data, sum)
constexpr int kBusDeviceIndexSize = 200; ///< registered bus devices the index table holds

/// The decoded type-1 combined-status record ("LS 1 3 3").
struct CCombinedStatus {
    DWORD m_nStatusWord = 0;          ///< data bytes 0-3
    DWORD m_nRecordCount = 0;         ///< data bytes 4-7
    WORD m_nLastPage = 0;             ///< data bytes 8-9
    signed char m_nIntervalIndex = 0; ///< data byte 10
    float m_fLTValue = 0.0f;          ///< data bytes 11-14
    DWORD m_nClockSeconds = 0;        ///< data bytes 15-18: seconds since 2000-01-01 00:00:00
    BYTE m_Tail[4] = {0, 0, 0, 0};    ///< data bytes 19-22
};

/// The decoded type-2 combined-status record ("LS 2 20").
struct CMemoryStatus {
    int MemFirstPage = 0;           ///< data bytes 0-1; -1 when the pointers were invalid
    int MemLastPage = 0;            ///< data bytes 2-3; -1 when the pointers were invalid
    signed char MemPageRecords = 0; ///< data byte 4
    DWORD MemRecordCount = 0;       ///< data bytes 5-8
    signed char MemStatusByte = 0;  ///< data byte 9
};

/// The buffers and counters the readers keep between reads (members of the connected-logger object).
struct CReaderState {
    BYTE m_statusBuffer[kStatusBufferSize] = {}; ///< combined-status replies (never the settings image)
    int m_nImageReadFailures = 0;                ///< failed whole-image reads since the worker last cleared it
    int m_nImageChunkFailures = 0;               ///< consecutive failed chunks of the chunked image read
    int m_nSensorPageFailures = 0; ///< failed whole reads of page 0; at 2 or more pages are read in fragments
    int m_nSensorRecordOffset = 0; ///< bytes: offset in m_pageBuffer of the record being decoded
    CCombinedStatus m_combinedStatus;
    CMemoryStatus m_memoryStatus;
};

/// The services of the connected-logger object that the readers call: its notifications and the command primitives
/// of the connection. Every call runs on the worker thread and blocks; results are as the connected-logger object's
/// methods of the same names give them.
class IReaderHost {
public:
    virtual ~IReaderHost() = default;
    /// Posts (code, detail) with WM_LOGGER_STATUS to the main dialog and pauses 50 ms; nothing without a window.
    virtual void NotifyMain(int code, int detail) = 0;
    /// n EEPROM bytes from address by "RE"; 1 when all were read, else 0.
    virtual int ReadEE(int address, BYTE* pBuffer, int n) = 0;
    /// n CPU-RAM bytes from address by "RCR"; 1 or 0.
    virtual int ReadCPURam(int address, BYTE* pBuffer, int n) = 0;
    virtual int ReadModelName() = 0;            ///< "ML" into LoggerModel; 1 or 0
    virtual int ReadBatteryStatus() = 0;        ///< "B 3"; 1 or 0
    virtual int ReadCurrentIntervalIndex() = 0; ///< CPU-RAM 16 into the current interval; 1 or 0
    virtual int ReadLTValue() = 0;              ///< "LT" into the LT value; 1 or 0
    virtual int ReadClock(CTime& time) = 0;     ///< "RT"; 1 with time set, 0 leaves it
    /// The memory pointers from CPU RAM: 1 read and valid, -1 out of range (both pages -1), 0 a read failed.
    virtual int ReadMemoryPointersFromRam(int& firstPage, int& lastPage, BYTE& pageByte) = 0;
    // The logger's radio module, through the logger ("AT", "XBEE 2", "XINIT -2").
    virtual int SetRadioCommandMode(int on) = 0;        ///< 1 answered, 0 not
    virtual int ReadRadioPresent() = 0;                 ///< 1 module answers, 2 none, 0 no reply
    virtual int ReadRadioEncryptionType1() = 0;         ///< 1 on, 0 off, 2 not determined
    virtual int ReadRadioEncryptionType2() = 0;         ///< as above
    virtual int ReadRadioPowerLevelType1() = 0;         ///< 0-4, -1 not determined
    virtual int ReadRadioPowerLevelType2() = 0;         ///< as above
    virtual int ReadRadioRetries() = 0;                 ///< 0-9, -1 not determined
    virtual int ReadRadioModuleInfo(CString& text) = 0; ///< module number (text filled) or -1
};

/// Everything one read works on. Pointers are borrowed from the owner for the length of the read and never null.
struct CReaderContext {
    CSerial* pSerial = nullptr;
    IReaderHost* pHost = nullptr;
    CReaderState* pState = nullptr;
    BYTE* pImage = nullptr; ///< kSettingsImageSize bytes; bytes that a read does not reach keep earlier contents
    BYTE* pPage = nullptr;  ///< at least kSensorPageSize bytes: one sensor-configuration page
    CLoggerRecord* pRecord = nullptr;            ///< the current record, filled in place
    CSensorRecordList* pSensorsRead = nullptr;   ///< sensors as read; owns what is appended
    CSensorRecordList* pSensorsWork = nullptr;   ///< their working copies; owns what is appended
    CSensorRecordList* pBusRead = nullptr;       ///< bus nodes as read
    CSensorRecordList* pBusWork = nullptr;       ///< their working copies
    int* pBusDeviceIndex = nullptr;              ///< kBusDeviceIndexSize entries: node index of each registered device
    CStringArray* pBusAddressTexts = nullptr;    ///< "%d" bus address of each registered device
    CStringArray* pModBusAddressTexts = nullptr; ///< "%d" slave address of each Modbus node
    CIntervalEntry* pScheduleRead = nullptr;     ///< INTERVAL_TABLE_SIZE entries
    CIntervalEntry* pScheduleEdit = nullptr;     ///< INTERVAL_TABLE_SIZE entries
    const CSweepRecord* pSweepPresetB = nullptr;
    const CSweepRecord* pSweepPresetC = nullptr;
    const CSweepRecord* pSweepPresetF = nullptr;
    /// Thermistor conversions that take the image's three resistances (the download's decoders); may be empty.
    CThermistor* pThermistors[3] = {nullptr, nullptr, nullptr};

    /// The tilt units the tilt monitor page last used for the first and the second sensor (application settings).
    int tiltUnitsA = 0;
    int tiltUnitsB = 0;

    /// A quiet read (the remote download's refresh) posts nothing but the whole-image failure count.
    bool bQuiet = false;

    int DeviceType() const { return pSerial->m_nDeviceType; }
    /// Posts (code, detail) unless the read is quiet.
    void Post(int code, int detail) const
    {
        if (!bQuiet)
            pHost->NotifyMain(code, detail);
    }
    CLoggerRecord& Rec() const { return *pRecord; }
    CReaderState& State() const { return *pState; }
    /// A pause of the worker thread, ms on the platform clock; ends early once the connection's stop flag is set.
    void Pause(int ms) const;
};

/// Deletes every record of a list and empties it.
void ClearSensorList(CSensorRecordList& list);

} // namespace readers
