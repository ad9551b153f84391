#pragma once
// CConfigFile: the reader and writer of the program's configuration files, on CIniFile:
// - sensor configuration files (".cfg", header section "QOR Morvane Configuration File", "Sensor Info %d" sections),
//   the two-group variant and the ZELK variant;
// - the settings cache file ("EEPROM" section, "Sensor Info" header and numbered sensor sections);
// - the radio settings file ([RADIO_MODULE], [RADIO_SETTINGS]);
// - the remote-logger list "remote.ini" ([REMOTE_NODE_NUMBER], [REMOTE_NODE_%d]).
//
// The owner sets the path and the logger, calls one operation and lets the object go; each operation opens the file,
// works on it and closes it (every close waits 1000 ms). Writers replace the whole file atomically and return FALSE
// when it could not be written. One object is used by one thread at a time: the worker has its own for the cache, each
// page its own for the other files.

#include <atomic>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <type_traits>

#include "model/LoggerMemberRecords.h"
#include "model/LoggerRecord.h"
#include "model/RadioRecords.h"
#include "model/SensorRecord.h"
#include "persist/IniFile.h"
#include "platform/Collections.h"
#include "platform/String.h"

class CLogger;

// A borrowed list of record pointers of any of the framework's pointer-array types (count, element, append, empty).
// The list owns its records: Clear deletes them. A default-constructed reference (or one made from a null pointer) is
// "no list".
template <class T> class CPtrListRef {
public:
    CPtrListRef() = default;
    template <class L, typename = std::enable_if_t<!std::is_same_v<std::remove_cv_t<L>, CPtrListRef>>>
    CPtrListRef(L& list) : m_pList(&list), m_size(&SizeOf<L>), m_at(&AtOf<L>), m_add(&AddOf<L>), m_clear(&ClearOf<L>)
    {
    }
    template <class L> CPtrListRef(L* pList) : CPtrListRef()
    {
        if (pList)
            *this = CPtrListRef(*pList);
    }
    CPtrListRef(std::nullptr_t) {}

    bool IsNull() const { return m_pList == nullptr; }
    int GetSize() const { return m_pList ? m_size(m_pList) : 0; }
    T* GetAt(int i) const { return (m_pList && i >= 0 && i < GetSize()) ? m_at(m_pList, i) : nullptr; }
    // Appends a record; the list takes it over.
    void Add(T* p) const
    {
        if (m_pList)
            m_add(m_pList, p);
    }
    // Deletes every record and empties the list.
    void Clear() const
    {
        if (m_pList)
            m_clear(m_pList);
    }

private:
    template <class L> static int SizeOf(void* p) { return static_cast<int>(static_cast<L*>(p)->GetSize()); }
    template <class L> static T* AtOf(void* p, int i) { return static_cast<T*>(static_cast<L*>(p)->GetAt(i)); }
    template <class L> static void AddOf(void* p, T* rec) { static_cast<L*>(p)->Add(rec); }
    template <class L> static void ClearOf(void* p)
    {
        L* list = static_cast<L*>(p);
        for (INT_PTR i = 0; i < list->GetSize(); ++i)
            delete static_cast<T*>(list->GetAt(i));
        list->RemoveAll();
    }

    void* m_pList = nullptr;
    int (*m_size)(void*) = nullptr;
    T* (*m_at)(void*, int) = nullptr;
    void (*m_add)(void*, T*) = nullptr;
    void (*m_clear)(void*) = nullptr;
};

typedef CPtrListRef<CSensorRecord> CSensorListRef;
typedef CPtrListRef<CRemoteNodeRecord> CRemoteNodeListRef;

// What the file operations read and change of the connected logger. SetLogger fills it from a CLogger; an owner
// without a CLogger (tests, tools) fills it itself. Nothing here is owned.
struct CConfigLoggerView {
    CLoggerRecord* pCurrentRecord = nullptr; ///< the settings as last read (CLogger::m_CurrentRecord)
    std::function<int()> getDeviceType;      ///< CSerial::m_nDeviceType of the connection
    std::function<int()> getCompPageLen;     ///< CSerial::m_nCompPageLen (bytes)
    std::function<void(int)> setCompPageLen;
    CSensorListRef currentSensors;                ///< analog sensors as read
    CSensorListRef desiredSensors;                ///< their working copy
    CSensorListRef currentBusSensors;             ///< bus sensors as read
    CSensorListRef desiredBusSensors;             ///< their working copy
    CIntervalEntry* pReadIntervals = nullptr;     ///< the read schedule table
    int nReadIntervals = 0;                       ///< its capacity (16)
    int* pBusNodeIndex = nullptr;                 ///< positions of the bus nodes in the bus list as read
    int nBusNodeIndex = 0;                        ///< its capacity
    CStringArray* pBusNodeSerials = nullptr;      ///< decimal serial numbers of the VQBus nodes
    CStringArray* pModbusNodeAddresses = nullptr; ///< decimal addresses of the Modbus nodes
};

// Why a sensor configuration load refused a file that it could open. A file truncated by a full card or written by
// hand loads whole or not at all.
struct CConfigLoadRefusal {
    enum Reason {
        None,           ///< nothing refused (also after a file that could not be opened)
        MissingSection, ///< the header counts more sensors than the file holds: `sensor` is the first one missing
        KindNotTaken,   ///< sensor `sensor` is of kind `kind`, which the caller does not take
        OutOfRange,     ///< sensor `sensor`'s value `key` (`text`) is beyond single precision
    };
    Reason reason = None;
    int sensor = -1; ///< 0-based section number; -1 for a value of the header
    int count = 0;   ///< the header's SensorNumber
    int kind = 0;
    CString key, text;
};

class CConfigFile : public CIniFile {
public:
    /// The sensor kinds (SensorType) a page takes from a file; an empty filter takes every kind.
    using KindFilter = std::function<bool(int kind)>;

    CConfigFile();
    ~CConfigFile() override;

    // The file the next operation works on.
    void SetPath(const CString& strPath) { m_strPath = strPath; }
    const CString& GetPath() const { return m_strPath; }
    // The logger whose data the operations read and write; not owned. Null detaches. Defined in the logger library
    // (logger/ConfigFileLogger.cpp), which sits above this one: callers link logger.
    void SetLogger(CLogger* pLogger);
    CLogger* GetLogger() const { return m_pLogger; }
    // Binds the operations to the given parts directly (an owner without a CLogger).
    void SetLoggerView(const CConfigLoggerView& view) { m_View = view; }
    const CConfigLoggerView& GetLoggerView() const { return m_View; }

    // ---- Sensor configuration files (user-interface thread) -------------------------------------------------------

    // Reads DeviceID, SensorNumber and the first sensor's SensorType. Returns the DeviceID (0 when missing), -1 when
    // SensorNumber or that SensorType is missing, -2 when the file cannot be opened. *pCount gets SensorNumber (0 when
    // missing), *pFirstType the first kind (-1 when missing).
    int ProbeSensorConfig(int* pCount, int* pFirstType);
    // Writes the header and one section per record. The DisplayFormat byte of every record is recomputed for the
    // logger's firmware and stored into the record. FALSE when there is no list or no logger, or the file cannot be
    // opened or written.
    BOOL SaveSensorConfig(CSensorListRef list, CCustomUnitsRecord& customUnits);
    // Two lists in one file (VQ3810): the first list's sections, then the second's numbered on.
    BOOL SaveSensorConfigTwoGroups(CSensorListRef list1, CSensorListRef list2, CCustomUnitsRecord& customUnits);
    // Replaces the list's records by the file's, fills the header fields of the current record and the custom unit
    // (unless the logger's custom-unit label is "unsup"). FALSE when the file cannot be opened, there is no list or no
    // logger, or SensorNumber is missing or outside 1..2000; FALSE also, with GetLoadRefusal telling why, when a
    // sensor section is missing, a sensor's kind is not one `takesKind` takes, or a value does not fit a float. After
    // FALSE the list, the record and the custom unit are untouched.
    BOOL LoadSensorConfig(CSensorListRef list, CCustomUnitsRecord& customUnits, const KindFilter& takesKind = {});
    // Why the last load of a sensor configuration file refused it (reason None after a success).
    const CConfigLoadRefusal& GetLoadRefusal() const { return m_LoadRefusal; }
    // Both lists from one file: kinds 1 and 2 to list1, kinds 12, 13 and 14 to list2, other kinds dropped.
    BOOL LoadSensorConfigTwoGroups(CSensorListRef list1, CSensorListRef list2, CCustomUnitsRecord& customUnits);
    // The ZELK (and VQ3930) variant: a smaller sensor key set and, in the header, the sixteen alarm and graph keys.
    // The writer puts those only for ZELK loggers (device types 13 and 16); the reader reads them always, a missing
    // key giving its default. Results as for the two above.
    BOOL SaveSensorConfigZELK(CSensorListRef list, CCustomUnitsRecord& customUnits, CZELKSettingsRecord& zelk);
    BOOL LoadSensorConfigZELK(CSensorListRef list, CCustomUnitsRecord& customUnits, CZELKSettingsRecord& zelk);

    // ---- Settings cache (worker thread) ---------------------------------------------------------------------------

    // Writes the whole cache file for the record (the logger's current record). FALSE when no record is given, the
    // file cannot be opened or written, or the record's schedule count exceeds the 16-entry table.
    BOOL SaveSettingsCache(CLoggerRecord* pRecord);
    // Reads a cache file back into the record, the schedule table, the sensor lists and the compressed page length.
    // FALSE when the file cannot be opened, a required key is missing or a value is out of its range (the record may
    // then hold part of the file; the caller reads the settings from the logger instead). A file without the
    // SensorNUMInclNullConf line (written before the filler count was kept) loads and leaves that member unchanged.
    BOOL LoadSettingsCache(CLoggerRecord* pRecord);
    // The "Sensor Info" header and sensor sections of the open cache file (used by the two above). FALSE when no
    // logger is bound, a key cannot be set, or (load) a sensor count of the header is below 0 or the counts add up to
    // more than 2000.
    BOOL SaveCacheSensors();
    BOOL LoadCacheSensors();

    // ---- Radio settings file (user-interface thread) --------------------------------------------------------------

    // The keys written and read depend on the module type of the logger's current radio record (not of pRecord).
    // FALSE when pRecord is null, no logger is bound, or the file cannot be opened or written.
    BOOL SaveRadioSettings(CRadioNetworkRecord* pRecord);
    // Refuses a file of another module family: shows "Module Type mismatch." ("Unknown Module" for a module type the
    // program does not know) and returns FALSE with the record unchanged. Refuses a value outside its setting's range
    // the same way, naming the key ("PowerLevel=9 is out of range (0 - 4)."). FALSE also as for the save.
    BOOL LoadRadioSettings(CRadioNetworkRecord* pRecord);

    // ---- Remote-logger list (user-interface thread) ---------------------------------------------------------------

    // Writes "remote.ini" at strPath from the list. Without bKeepResults every node's connection result is set to 0
    // first (in memory too). 1 when written, 0 otherwise.
    int SaveRemoteNodes(CRemoteNodeListRef list, const CString& strPath, int nLastSel, BOOL bKeepResults);
    // Replaces the list by the file's nodes; LastSel goes to *pLastSel, NetIDlastUsed and NodeNumber to the current
    // record. Without bReadResults every node's connection result is 0. 1 when read, 0 when there is no list, the file
    // cannot be opened, or its NodeNumber is not a number or above 2000 (nothing changes then).
    int LoadRemoteNodes(CRemoteNodeListRef list, const CString& strPath, int* pLastSel, BOOL bReadResults);
    // Appends the nodes of another list file to the caller's list; reads no list-wide value. 1 or 0.
    int ImportRemoteNodes(CRemoteNodeListRef list, const CString& strPath);

private:
    // The keys of one sensor section, numbered 1 to 62 in file order:
    // - KeysTo57: up to TiltCalValid (two-group files, analog sensors of the cache);
    // - KeysTo59: up to ConfigOptions (two-group files, bus sensors of the cache);
    // - KeysAll62: every key, up to the three JEX keys (sensor configuration files);
    // - KeysZelkWrite, KeysZelkRead: the ZELK files, up to ConfigOptions without NodeSensorConfig and PolyD; the
    //   writer also leaves out SensorPosition, the reader reads it when present.
    enum SensorKeySet { KeysTo57, KeysTo59, KeysAll62, KeysZelkWrite, KeysZelkRead };
    static bool SetHasKey(SensorKeySet set, int nKey);
    void WriteSensorSection(const CString& sec, CSensorRecord& rec, int nSection, SensorKeySet set);
    void ReadSensorSection(const CString& sec, CSensorRecord& rec, int nSection, SensorKeySet set);
    // One "Sensor Info %d" section per record of the list, numbered from nFirst.
    void WriteSensorList(CSensorListRef list, int nFirst, SensorKeySet set);
    // A new record with the defaults, then section nSection read into it; the caller owns it. bConfirmSerial clears
    // its m_SerialUnconfirmed mark (the serial number comes from the file).
    CSensorRecord* ReadNewSensor(int nSection, SensorKeySet set, bool bConfirmSerial);
    // Opens the file and, when bArgsOk is false, closes it again without saving. FALSE when not open afterwards.
    BOOL OpenIfArgs(const CString& strPath, BOOL bCreate, BOOL bLoad, bool bArgsOk);
    // Opens a sensor configuration file for reading and reads its SensorNumber. Returns it, or 0 (the file closed)
    // when the file cannot be opened, !bListsOk, there is no current record or the count is not 1..kMaxFileRecords.
    // Then checks every sensor section of `set` (CConfigLoadRefusal): on a refusal the file is closed and 0 returned.
    int OpenSensorConfigForLoad(bool bListsOk, SensorKeySet set, const KindFilter& takesKind = {});
    bool RefuseSensorSections(int n, SensorKeySet set, const KindFilter& takesKind);
    // A header value beyond single precision refuses the file (CConfigLoadRefusal::OutOfRange with sensor -1).
    bool RefuseHeaderReals(std::initializer_list<const wchar_t*> keys);
    BYTE DisplayFormatForWrite(CSensorRecord& rec) const;
    void UnpackAfterRead(CSensorRecord& rec) const;
    BOOL CustomUnitsUnsupported() const;
    int DeviceType() const;
    int CompPageLen() const;
    void SetCompPageLen(int n);
    void ReadRemoteNode(const CString& sec, CRemoteNodeRecord& node);

    CString m_strPath;
    CLogger* m_pLogger = nullptr;
    CConfigLoggerView m_View;
    CConfigLoadRefusal m_LoadRefusal;
};
