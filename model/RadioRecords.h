#pragma once
// The radio side of a logger or hub (CRadioNetworkRecord) and one remote logger behind a hub (CRemoteNodeRecord).

#include "platform/Collections.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

/// Exchange status that the communication worker writes and the radio dialogs poll. The assignment of a radio record
/// leaves this block of the target alone, so the words the worker put into the current record stay where they are.
struct CRadioStatusFields {
    int m_nQueryResult = 0;     ///< radio query: 0 running or retrying, 1 done, 2 failed after the tries, 3 failed
                                ///< after two tries of a step tried only twice
    int m_nQueryState = 0;      ///< what the tabs show: 0 in progress, 1 successful, 2 unsuccessful
    int m_nOperationCount = 0;  ///< steps counted by the radio upload; set to 0 before an upload request
    int m_nOperationResult = 0; ///< radio upload: 1 done, 2 failed; set to 0 before an upload request
    int m_nCodeReadStatus = 0;  ///< module code: 1 received, 2 the worker gave up
    CString m_strDeviceCode;    ///< module code text: the reply after its second comma, at most 16 characters
    // Further status words of the radio network commands.
    int m_bSyncRunning = 0;    ///< a network sync is requested and unanswered
    CString m_strModuleKey;    ///< module hardware key of the last key operation
    int m_bSynced = 0;         ///< last sync reply: synchronised
    int m_nSyncRssiLogger = 0; ///< last sync reply: signal strength at the logger
    int m_nSyncRssiBase = 0;   ///< last sync reply: signal strength at the base
    int m_bSyncBatteryOk = 0;  ///< last sync reply: battery good
    int m_nDefaultsResult = 0; ///< query result of the last reset of the logger radio to defaults
    int m_nKeyResult = 0;      ///< query result of the last key command
};

/// Settings and module state of the radio, copied by the assignment except the region (m_byRadioOption) and the
/// radio operation code. Members are named by their keys in the radio settings and settings cache files.
struct CRadioSettingsFields {
    int xBeeTxSlot = 0;
    int xBeeTxSlotRetry = 0;
    CString xBeeBaseSerialNumHigh; ///< high half of the KAVEX base address, 8 hexadecimal characters
    CString xBeeBaseSerialNumLow;
    CString xBeeVQLinkLogAddrHigh; ///< logger address a VQLink hub uses, high half
    CString xBeeVQLinkLogAddrLow;
    BYTE xBeeSyncBaseSerialNumHigh[4] = {0, 0, 0, 0};
    BYTE xBeeSyncBaseSerialNumLow[4] = {0, 0, 0, 0};
    int xBeeDataID = 0;
    int NetworkID = 32767; ///< 0 to 0x7FFF ("AT ID")
    int NetIDlastUsed = 0; ///< last network ID handed out to a remote node
    BYTE PreambleID = 0;   ///< 0 to 7
    BYTE RetryNum = 2;     ///< 0 to 0x0A
    BYTE PowerLevel = 4;   ///< 0 to 4
    int MultiTransmit = 3; ///< 0 to 3
    int NonRouting = 0;    ///< 0 to 6
    BYTE DelaySlot = 5;    ///< 0 to 5
    BYTE EndDevice = 0;    ///< 0 to 0x0F
    BYTE NetHops = 7;      ///< 0 to 0x20
    BYTE CharTimeOut = 5;
    BYTE APIMode = 1; ///< 0 to 2
    BYTE APIRXInd = 0;
    BYTE TXOptions = 0x28;
    int HP900FreqHigh = -1; ///< 64-bit mask of the frequencies a 900 MHz module offers ("AT AF"), high half
    int HP900FreqLow = -1;
    int HP900MaskHigh = -1; ///< 64-bit channel mask of a 900 MHz module ("AT CM"), high half
    int HP900MaskLow = static_cast<int>(0xFFF7FFFFu);
    BYTE HP900MinChannels = 25;   ///< the module's answer to "AT MF"
    BYTE XBP24Freq = 12;          ///< 2.4 GHz channel; shown as (channel - 11) * 5 + 2405 MHz
    int Mask868 = 0x3FFFFFFF;     ///< channel mask of an 868 MHz module
    BYTE MinChannels868 = 2;      ///< handed to the 868 MHz frequency dialog with the mask
    int xBeeRetries = 0;          ///< the module's answer to "AT RR"
    float xBeeRFfreq = 0.0f;      ///< band in MHz: 2400.0, 868.0 or 900.0
    BYTE ModuleType = 1;          ///< fitted module (CLogger::RadioModuleName)
    BYTE m_byFoundModuleType = 1; ///< the module type the tabs show
    CString xBeeModuleText;       ///< the version text the shown module type may be derived from
    BYTE xBeePowerPulseOn = 0;
    BYTE xBeePacDecodeErrCount = 0;
    BYTE xBeePacketErrCount = 0;
    BYTE xBee2ndSlotRetryCount = 0;
    int xBeeTXRetryCount = 0;
    int xBeeVQLinkAwakeTime = 0;
    BYTE xBeeVQLinkSleepTime = 0;
    int xBeeVQLinkIdleAwakeTime = 0;
    BYTE xBeeVQLinkIdleSleepTime = 0;
    int xBeeVQLinkIdleCycleNum = 0;
    BYTE xBeeVQLinkIdleRXChar = 0;
    BYTE xBeeVQLinkWakeRXChar = 0;
    BYTE xBeeVQLinkValidEncryptionKeyDetected = 0;
    BYTE xBeeVQLinkInvalidKeyReadCount = 0;
    int xBeeVQLinkConnectNum = 0;
    signed char xBeeRetryRetry = -1;
    BYTE xBeeEncryptionEnabled = 0;
    CString m_strEncryptionKey; ///< data-encryption key, at most 16 characters, no blanks
    BYTE xBeeValidEncryptionKeyDetected = 0xFF;
    int xBeeInvalidKeyReadCount = 0;
    BYTE xBeeModuleDetected = 2;
    BYTE xBeeSynced = 0;
    BYTE xBeeSyncedAddressesMatch = 0;
    int xBeeSyncedAddressesTime = 0;
    BYTE xBeeCapable = 0;        ///< set to 1 in the desired settings before a radio upload
    BYTE xBeeEnabled = 0;        ///< radio mode: 0 none, 1 radio network, 2 hub radio
    BYTE m_byRadioOption = 0xFF; ///< region of a 900 MHz module: 2 Australia, 3 Brazil; not copied
    BYTE xBeeAutoUpdateBaseAddr = 0;
    // Further module values kept with the settings (copied).
    BYTE xBeeModuleOption = 0;
    BYTE xBeeModuleCode = 0;
    DWORD xBeeVQLinkExtra1 = 0;
    DWORD xBeeVQLinkExtra2 = 0;
    DWORD RadioChangeFlag = 0;
    float m_fModuleHardwareVer = 0.0f;
    float m_fModuleFirmwareVer = 0.0f;
    int m_nModuleBaud = 0;
    int m_nModuleMode = 1;      ///< 0 transparent, 1 packet
    int RadioOperationCode = 1; ///< operation the next radio upload performs; not copied
};

class CRadioNetworkRecord : public CObject, public CRadioStatusFields, public CRadioSettingsFields {
public:
    CRadioNetworkRecord();
    /// A fresh record assigned from src (so the status block, region and operation code are the defaults).
    CRadioNetworkRecord(const CRadioNetworkRecord& src);
    ~CRadioNetworkRecord() override = default;
    /// Copies the settings and module state; keeps the status block, the region and the radio operation code.
    CRadioNetworkRecord& operator=(const CRadioNetworkRecord& src);
};

/// One remote logger reachable through a radio hub.
class CRemoteNodeRecord : public CObject {
public:
    CRemoteNodeRecord();
    /// Copies everything but m_nRecordCount (the identification count belongs to the node's latest reply).
    CRemoteNodeRecord& operator=(const CRemoteNodeRecord& src);
    ~CRemoteNodeRecord() override = default;

    int LoggerID = 0;            ///< LoggerDeviceType of the node
    CString RemoteSerialNumHigh; ///< high half of the node's 64-bit radio address, 8 hexadecimal characters
    CString RemoteSerialNumLow;
    CString SerialNum;    ///< serial number, leading zeros removed ("00000" when nothing remains)
    CString DownloadTime; ///< when its data was last downloaded
    CString Label;
    CString m_strExtra;     ///< a further text of the remote-logger code
    int m_nRecordCount = 0; ///< six-digit count of the identification reply, never negative
    int m_nRssi = 0;        ///< signal strength of the last ping, dB
    int ConSuccess = 0;     ///< last connection: 0 none, 1 success, 2 failure
    int m_bMerged = 0;      ///< 1 once a discovery matched the node to a row of the list
    int m_nFoundState = 0;  ///< mark of the list's first column: 1 "F", 2 "N", 0 none
    int NetID = -1;         ///< network ID; -1 until one is learnt
    int AutoDownload = 0;   ///< nonzero: downloaded automatically
};
