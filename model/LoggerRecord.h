#pragma once
// The in-memory image of one logger's settings and of what the program learned about it at the last read.

#include <atomic>
#include <mutex>

#include "model/RadioRecords.h"
#include "model/SensorRecord.h"
#include "platform/Collections.h"
#include "platform/String.h"
#include "platform/Time.h"
#include "platform/WinTypes.h"

/// A word that the user-interface thread and the worker both write while the other reads it (the remote-logger
/// status words): an atomic that a record copy copies by value, so the record stays a plain copyable holder. Loads
/// acquire and stores release, so a dialog's write (a Disconnect's failure value) is never torn or lost against the
/// worker's next status.
template <typename T> class CSharedWord {
public:
    CSharedWord(T v = T()) : m_v(v) {}
    CSharedWord(const CSharedWord& o) : m_v(o.load()) {}
    CSharedWord& operator=(const CSharedWord& o)
    {
        store(o.load());
        return *this;
    }
    CSharedWord& operator=(T v)
    {
        store(v);
        return *this;
    }
    CSharedWord& operator++()
    {
        m_v.fetch_add(1, std::memory_order_acq_rel);
        return *this;
    }
    operator T() const { return load(); }
    T load() const { return m_v.load(std::memory_order_acquire); }
    void store(T v) { m_v.store(v, std::memory_order_release); }

private:
    std::atomic<T> m_v;
};

/// A text one thread writes while another reads it (the worker's handshake reply shown by a dialog's timer): every
/// read takes a whole copy of the text last written, never a text in the middle of its change.
class CSharedText {
public:
    CSharedText() = default;
    CSharedText(const CSharedText& o) : m_text(o.Get()) {}
    CSharedText& operator=(const CSharedText& o)
    {
        Set(o.Get());
        return *this;
    }
    CSharedText& operator=(const CString& text)
    {
        Set(text);
        return *this;
    }
    CString Get() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_text;
    }
    void Set(const CString& text)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_text = text;
    }

private:
    mutable std::mutex m_lock;
    CString m_text;
};

/// The user-defined engineering unit.
class CCustomUnitsRecord : public CObject {
public:
    CCustomUnitsRecord() = default;
    CCustomUnitsRecord(const CCustomUnitsRecord& src) : CObject(), m_Factor(src.m_Factor), m_Label(src.m_Label) {}
    ~CCustomUnitsRecord() override = default;
    /// Copies the factor and the label.
    CCustomUnitsRecord& operator=(const CCustomUnitsRecord& src);

    float m_Factor = 1.0f; ///< base unit to custom unit (keys CustomUnitsConversion, CustomUnitsConv)
    CString m_Label;       ///< key CustomUnitsLabel; "unsup" marks a logger without custom units
};

/// Tunnel-convergence (ZELK) alarm and graph settings, named by the keys of their configuration file.
struct CZELKSettingsFields {
    BOOL AlarmEnableZELK = FALSE;
    BYTE AlarmType = 0;
    float UpperLimitZELK = 200.0f;
    float BaselineZELK = 50.0f;
    float LowerLimitZELK = 0.0f;
    int TrackingNumZELK = 3;
    BYTE BaseAvgNumZELK = 1;
    float RateZELK = 10.0f;
    DWORD m_Extra1 = 0;
    DWORD m_Extra2 = 0; ///< 16-bit value of the logger's tunnel-convergence settings
    DWORD m_Extra3 = 0; ///< 32-bit value of the same settings
    float m_Extra4 = 0.0f;
    float AlarmLimitIncZELK = 1.0f; ///< step by which an alarm limit is raised
    DWORD m_Extra5 = 0;             ///< cleared by the settings upload
    DWORD m_Extra6 = 0;             ///< cleared by the settings upload
    char m_Chars[3] = {0, 0, 0};    ///< kept by the assignment
    DWORD m_Extra7 = 0;             ///< 16-bit value; kept by the assignment
    float GraphYAxisAbsMaxZELK = 200.0f;
    float GraphYAxisAbsMinZELK = 0.0f;
    float GraphYAxisMaxZELK = 200.0f;
    float GraphYAxisMinZELK = 0.0f;
    int GraphSpanTimeZELK = 43200; ///< seconds
    int LEDPulseOnTimeZELK = 50;
    int LEDPeriodZELK = 60;
    DWORD m_Extra8 = 0;
    int m_nWriteSelect = 0; ///< group a settings write with mask 0x800 writes: 0 graph display, 1 display options,
                            ///< other the sensor configuration
    // What the settings write of the tunnel-convergence loggers takes (the pages set them before they post).
    BOOL m_bClearAlarms = 0;    ///< clear the alarm time, status and value
    BOOL m_bAlarmClearCmd = 0;  ///< send the alarm-clear command
    BYTE m_nBacklight = 0;      ///< 0/1
    BYTE m_nPowerDownSel = 0;   ///< selection index
    BYTE m_nBacklightOnSel = 0; ///< selection index
    BYTE m_nGraphFlags = 0;     ///< bit 7 stays in the handheld
    DWORD m_nAlarmTime = 0;     ///< seconds since 2000-01-01; 0 no alarm
    WORD m_nAlarmStatus = 0;
    float m_fAlarmValue = 0.0f;
};

class CZELKSettingsRecord : public CObject, public CZELKSettingsFields {
public:
    CZELKSettingsRecord() = default;
    CZELKSettingsRecord(const CZELKSettingsRecord& src) : CObject(), CZELKSettingsFields(src) {}
    ~CZELKSettingsRecord() override = default;
    /// Copies every member but m_Chars and m_Extra7, which keep the target's values.
    CZELKSettingsRecord& operator=(const CZELKSettingsRecord& src);
};

/// The members of a logger record in declaration order. Members without the m_ prefix bear the name of their key in
/// the settings cache file. Scalars start at 0 (the holder fills what it uses; CLogger presets its current copy).
struct CLoggerRecordFields {
    CTime m_LoggerTime; ///< the logger's clock as last read
    CTime m_ReadTime;   ///< the handheld's clock when the settings were last read or taken from the cache
    CTime TimeStart;    ///< start of logging as the logger holds it
    DWORD m_Aux1 = 0, m_Aux2 = 0;
    DWORD m_MultiInterval = 0; ///< 1 when the schedule is a multi-interval one
    BOOL StopOnMemFull = 0;
    BOOL LoggerStopped = 0;
    /// 1 once this connection's settings were read (logger or cache). The worker sets and clears it; the pages clear
    /// it (a new read is due) and the Status tab's timer reads it: an atomic.
    CSharedWord<DWORD> m_SettingsValid = 0;
    DWORD m_MonitorRangeError = 0;
    DWORD m_Aux3 = 0, m_Aux4 = 0;
    BYTE ResetWD = 0, ResetPO = 0, ResetEXT = 0, ResetBO = 0, ResetSW = 0, ResetPDI = 0; ///< kept by the assignment
    int SCommandType = 0; ///< form of the "S" command: 2 for firmware above 2.1, else 1
    CString SerialNumber;
    CString LoggerLabel;
    CString LoggerModel;
    CString m_Text1;
    CString m_MonitorText1, m_MonitorText2; ///< last live reading texts ("----", "--.-" when none, "RANGE_ERR")
    CString m_BatteryText1, m_BatteryText2, m_BatteryText3;
    CString m_IntervalCommand; ///< command text of a single-interval upload
    CString m_Text2, m_Text3;
    double m_BatteryValues[4] = {0.0, 0.0, 0.0, 0.0}; ///< the third: the lower reported value, 99.0 when none
    double m_LTValue = 0.0;
    CString m_Text4;
    DWORD m_Aux5 = 0;
    double m_MonitorMin = 0.0, m_MonitorMax = 0.0;
    int IntervalNum = 0;
    int IntervalNumMulti = 0;
    DWORD m_Aux6 = 0;
    DWORD m_MemoryFull = 0;
    DWORD m_Aux7 = 0;
    int m_CurrentInterval = 0;
    float Firmware = 0.0f;         ///< e.g. 3.12; compared with thresholds after widening to double
    DWORD m_Aux8 = 0;              ///< kept by the assignment
    CString m_Text5;               ///< kept by the assignment
    DWORD m_Aux9 = 0, m_Aux10 = 0; ///< kept by the assignment
    signed char m_Variant = 0;     ///< hardware variant (BoardVariant)
    int BoardRev = 0;
    CString BoardRevStr;
    DWORD m_ZelkOption1 = 0, m_ZelkOption2 = 0, m_ZelkOption3 = 0;
    BYTE m_ZelkOption4 = 0;
    CCalibrationRecord m_Calibration; ///< single-channel logger's own reading
    CSweepRecord m_Sweep;             ///< single-channel logger's sweep (the logger's custom sweep)
    BYTE m_Block[72] = {};
    DWORD ErrorCode = 0;
    DWORD ErrorCode2 = 0;
    CString m_SensorNumText;
    CString m_MaxSensorNumText;
    int MaxChannelNum = 0;
    int MaxSensorNum = 0;
    int MaxVWTHSensorNum = 0;
    int SensorNumInclDebug = 0;
    int SensorNum = 0;
    int m_SensorNumAll = 0;
    int SensorNumIPI = 0, m_SensorNumIPIRead = 0;
    int SensorNumVWT = 0, m_SensorNumVWTRead = 0;
    int SensorNumLP = 0, m_SensorNumLPRead = 0;
    int SensorNumTilt = 0, m_SensorNumTiltRead = 0;
    int SensorNum420 = 0, m_SensorNum420Read = 0;
    int SensorNumStrain = 0, m_SensorNumStrainRead = 0;
    int SensorNumJEX = 0, m_SensorNumJEXRead = 0;
    int m_SensorNumRead = 0;
    int SensorsPerPage = 0;
    int SensorInfoPageNum = 0;
    int FlashPageNum = 0;
    int SensorInfoSize = 0;   ///< bytes
    int SensorHeaderSize = 0; ///< bytes
    int RecordLength = 0;     ///< bytes
    int RecordsPerPage = 0;
    int m_RecordCount = 0; ///< records in the logger's memory (above 1000000 stored as 0)
    CString m_RecordCountText;
    DWORD m_Aux11 = 0;
    DWORD m_StatusWord2 = 0; ///< kept by the assignment
    DWORD m_StatusWord = 0;
    int SensorUpdateNum = 0;
    DWORD m_Aux12 = 0, m_Aux13 = 0;
    CString m_Text6, m_Text7;
    CString m_Text8; ///< kept by the assignment
    float SysCal420mAmult = 0.0f;
    float SysCal420mAoffset = 0.0f;
    BYTE SGtype = 0;
    BYTE SGgain = 0;
    DWORD JEXMask = 0;
    CString m_Text9;
    CString MemFillsStr;
    CString m_Text10;
    DWORD m_Aux14 = 0;
    double ShortCircuitResistance = 0.0; ///< ohms subtracted from a measured thermistor resistance
    double OpenCircuitResistance = 0.0;  ///< ohms in parallel with the thermistor
    double ScalingResistance = 0.0;      ///< factor applied last to a thermistor resistance
    DWORD ScanTimeMin = 0;               ///< ms
    DWORD ScanTimeWarning = 0;           ///< ms
    DWORD m_LockTabs = 0;
    DWORD m_HasCalibrationIni = 0;
    DWORD m_Aux15 = 0;
    DWORD m_HasSkinnyIni = 0;
    DWORD m_Aux16 = 0;
    DWORD m_Aux17 = 0; ///< kept by the assignment
    DWORD m_Aux18 = 0;
    DWORD m_UploadRunning = 0;
    DWORD m_Aux19 = 0, m_Aux20 = 0, m_Aux21 = 0, m_Aux22 = 0;
    BYTE LoadCellOn = 0;        ///< number of load cells, 0 no load-cell mode
    BYTE m_LoadCellPending = 0; ///< kept by the assignment
    BYTE m_LoadCellSwap = 0;
    int m_ChannelFlagsA[10] = {};
    int m_ChannelFlagsB[10] = {};
    BYTE KAVEX_capable = 0;
    BYTE KAVEX_status = 0;
    BYTE RecHeaderByte8 = 0;
    BYTE TestForVWbeforeReading = 0;
    int m_DebugChannelCount = 0;
    float TiltBitsToVolts = 0.0f;
    int TiltSensorTypeA = 0;
    int TiltSensorTypeB = 0;
    DWORD m_Aux23 = 0, m_Aux24 = 0;
    float TiltCoeffA[8] = {};
    float TiltCoeffB[8] = {};
    DWORD m_Aux25 = 0;
    BYTE m_Bytes[40] = {}; ///< copied one by one (the monitor pick list, 0xFF ends it)
    DWORD m_Aux26 = 0;
    CCustomUnitsRecord m_CustomUnits;
    CZELKSettingsRecord m_ZelkSettings;
    CString m_FilePrefix;        ///< model name and "_", e.g. "VQ3460_"
    DWORD LastUpdateDate = 0;    ///< settings-update stamp at logger address 838, seconds since 2000-01-01
    DWORD m_LastUpdateDate2 = 0; ///< the stamp at address 833
    BYTE CalConfigAdvanced = 0;
    signed char SensorMode = 0; ///< 0 vibrating wire shown as frequency, nonzero in B units
    BYTE BatteryType = 0;
    BYTE DelayBeforeScan = 0;
    DWORD m_Aux27 = 0, m_Aux28 = 0, m_Aux29 = 0;
    DWORD m_SensorErrors = 0;
    DWORD m_MiscChangeMask = 0;
    CRadioNetworkRecord m_Radio;
    CString m_RemotePrefix; ///< kept by the assignment
    DWORD m_Aux30 = 0;
    int m_RadioOpValues[9] = {}; ///< kept by the assignment
    int m_BusNodeCount = 0;
    int m_ModbusNodeCount = 0;
    BYTE VQBusNodeNumMax = 0;
    int m_NodeCursor = 0;   ///< kept by the assignment
    int m_NodeArgument = 0; ///< kept by the assignment
    DWORD m_Aux31 = 0;
    int VQBusCurrHighestAddress = 0;
    int ModBusCurrHighestAddress = 0; ///< kept by the assignment
    DWORD m_Aux32 = 0, m_Aux33 = 0;   ///< kept by the assignment
    int rs485UniaxialSrDelay = 0;
    int rs485BiaxialSrDelay = 0;
    DWORD m_Aux34 = 0, m_Aux35 = 0, m_Aux36 = 0, m_Aux37 = 0;
    BYTE ScanRetryOptions = 0;
    BYTE ScanRetryChanMax = 0;
    BYTE ScanRetryPowerOff = 0;
    BOOL m_UseCacheOverRadio = 0;
    BOOL m_UseCacheForVQ3690 = 0;
    int m_CacheResult = 0; ///< 2 loading a found file, 4 taken from the cache, 3 failed, 1 read from the logger
    CString m_CacheFileName;
    CString m_CacheStampText; ///< kept by the assignment
    int m_Aux38 = 0;          ///< kept by the assignment
    CString m_TerminalText;   ///< kept by the assignment
    // m_TerminalLines (kept by the assignment) is a member of CLoggerRecord itself.
    CString m_Text11;      ///< kept by the assignment
    DWORD m_Aux39 = 0;     ///< kept by the assignment
    BOOL m_CacheStale = 0; ///< set by an upload: the next connection reads from the logger
    float HeadLength = 0.0f;
    BOOL ModBusNodesPresent = 0; ///< kept by the assignment
    DWORD m_BusListRead = 0;
    BYTE ThermistorReadingDelay = 0;

    // Further members that the worker, the readers, the export and the pages keep in the record (all copied).
    CString m_strRestartCmd;         ///< restart-logging command sent after the memory is cleared
    CSharedText m_strHandshakeReply; ///< written by the worker during a remote connect, shown by the dialog
    CString m_strStatusExtra;
    CString m_strWord270;
    CString m_strRNFirst;
    CString m_strTerminalLine;
    int SensorNUMInclNullConf = 0; ///< stored entry count including filler records
    int NullConfigNum = 0;
    int m_nRecordsLogged = 0;
    int m_nMemoryStartPage = 0;
    int m_nGroup2Channels = 0;
    int m_nChannelCount = 0;
    int m_nRamCounter = 0;
    int m_nRam23Counter = 0;
    double m_dCal1 = 0.0, m_dCal2 = 0.0, m_dCal3 = 0.0;
    int m_bPickChanged = 0;
    int m_bLoggerReady = 0;
    int m_bSkipPageSetup = 0;
    int m_nBitReadDelay = 0;
    int m_bCompressData = 0;
    int m_bCampbellFile = 0;
    BYTE m_nLoadCellMode = 0;
    int m_bLoadCellShown = 0;
    CSharedWord<int> m_bFreshConnect = 0; ///< the Status tab clears it while the worker may copy the record
    int m_nRemoteNodeCount = 0;
    int m_nCurrentNode = 0;
    int m_bNodeListChanged = 0;
    int m_nLastSelNode = 0;
    // The remote-logger status words: the remote-logger dialog sets the start values (and Disconnect's failure
    // value), the worker reports progress in them (RemoteLinkStatus, RemotePingStatus, DiscoveryStatus,
    // RemoteDownloadStatus of logger/LoggerCodes.h).
    CSharedWord<int> m_nRemoteLinkStatus = 0;
    CSharedWord<int> m_bPingReply = 0; ///< 1 when a ping reply arrived; the dialog clears it on each tick
    CSharedWord<int> m_nDiscoveryStatus = 0;
    CSharedWord<int> m_nDiscoveredCount = 0; ///< nodes the worker has appended to the discovered list
    CSharedWord<int> m_nRemoteDownloadStatus = 0;
    int m_nMonitorNode = 0;
    int m_nMonitorItem = 0;
    int m_nMonitorItemKind = 0;
    int m_nIpiaNode = 0;
    int m_nIpiaSerial = 0;
    int m_nIpiaConfig = 0;
    CSharedWord<int> m_nTerminalStatus = 0; ///< written by the worker, polled by the terminal window
    /// The main dialog has set the pages up for the connected logger (the main dialog writes it while the worker may
    /// copy the record).
    CSharedWord<int> m_bPagesActive = 0;
    int m_bSensorEditsPending = 0; ///< a sensor page got the focus and has not applied yet
    int m_bSensorPageVisited = 0;  ///< a sensor page got the focus since the last connect
    int m_bCheckSensorChanges = 0;
    int m_bEngDisplay = 0; ///< set by the sensor pages to the stored sensor's EnableEng
    int ScanRetryPending = 0;
    int LastMemoryPage = 0;
    float m_calBridgeA[2] = {0.0f, 0.0f}; ///< offset, gain
    float m_calBridgeB[2] = {0.0f, 0.0f}; ///< offset, gain
    int m_nGraphChannel = 0;              ///< sensor index the graph window shows
    int m_nGraphPoints = 0;               ///< graph span in points of 2 s
    BOOL m_bGraphAutoMin = 0;
    BOOL m_bGraphAutoMax = 0;
    double m_dGraphMin = 0.0;
    double m_dGraphMax = 0.0;
    BOOL m_bReadingError = 0;  ///< an error text is shown for the live reading
    int m_nMonitorBusMode = 0; ///< 1 when the live readings are those of the bus sensors

    // Settings write: inputs the pages fill and counters the write keeps.
    CTime m_tClockToSet;      ///< local time the clock step sets
    BYTE m_nLoadCellsCfg = 0; ///< load cells from a loaded sensor configuration file, 0 none
};

/// Hardware variants of a VQ3520-family board as its image gives them (CLoggerRecord::m_Variant): variants 1 and 2
/// measure linear potentiometers, and variant 2 is the VQ3930.
enum BoardVariant { VARIANT_STANDARD = 0, VARIANT_LINEAR_POT = 1, VARIANT_VQ3930 = 2 };
/// True for a variant whose board measures linear potentiometers.
inline bool MeasuresLinearPots(int variant)
{
    return variant == VARIANT_LINEAR_POT || variant == VARIANT_VQ3930;
}

/// The settings record of one logger. Plain holder: it validates nothing. Copied by assignment.
class CLoggerRecord : public CObject, public CLoggerRecordFields {
public:
    CLoggerRecord() = default;
    /// A fresh record assigned from src (the members the assignment keeps get their initial values).
    CLoggerRecord(const CLoggerRecord& src);
    ~CLoggerRecord() override = default;

    /// Copies every member but the reset counters, m_Aux8, m_Text5, m_Aux9, m_Aux10, m_StatusWord2, m_Text8,
    /// m_Aux17, m_LoadCellPending, m_RemotePrefix, m_RadioOpValues, m_NodeCursor, m_NodeArgument,
    /// ModBusCurrHighestAddress, m_Aux32, m_Aux33, m_CacheStampText, m_Aux38, m_TerminalText, m_TerminalLines,
    /// m_Text11, m_Aux39 and ModBusNodesPresent, which keep the target's values. Sub-records use their own
    /// assignments (so the radio status block is never copied either).
    CLoggerRecord& operator=(const CLoggerRecord& src);

    CStringArray m_TerminalLines; ///< lines of the worker's terminal command; kept by the assignment
};
