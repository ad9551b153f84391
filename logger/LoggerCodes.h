#pragma once
// The vocabulary between the communication worker and the windows, each value declared once:
// - the request codes of the worker's mailbox (CLogger::PostRequest),
// - the bits of a settings write (CLogger::PostCustomRequest: SettingsUploadMask; the record's MiscChangeMask),
// - the progress window's task mask (the SettingsUploadMask bits and three requests of their own),
// - the status codes of WM_LOGGER_STATUS to the main dialog with their details, the result numbers of
//   STATUS_RESULT and the page sets,
// - the result words that the dialogs poll (radio queries, the remote-logger status words, the settings cache's
//   result, the interval check),
// - the notice codes of WM_LOGGER_NOTIFY to the Status tab.
//
// A few numbers carry two meanings, one for the side that posts and one for the side that receives; each meaning
// has its own name here, and its comment says where it holds (STATUS_CONNECT_STARTED and STATUS_PAGES_NONE,
// STATUS_PAGES_READ_FAILED and STATUS_PAGES_VQ3520, STATUS_SINGLE_CHANNEL_READ and STATUS_PAGES_VQ3170). The
// notices reuse the status numbers where they report the same event, under their own NOTICE_ names.

#include "platform/Messages.h"
#include "platform/WinTypes.h"

/// Status codes to the main dialog (wParam LoggerStatusCode, lParam its detail).
constexpr UINT WM_LOGGER_STATUS = WM_USER + 100; // 0x464
/// Notices to the Status tab (wParam LoggerNoticeCode, lParam its detail): status line, BUSY/READY.
constexpr UINT WM_LOGGER_NOTIFY = WM_USER + 101; // 0x465

// ---- Requests ---------------------------------------------------------------------------------------------------

/// The codes of the worker's mailbox: a flat list of constants, not bit flags. Any other value is taken out of the
/// mailbox and does nothing.
enum LoggerRequestCode : DWORD {
    REQUEST_CONNECT = 0x1,                  ///< Status tab Connect, remote-logger dialog Disconnect
    REQUEST_NOTHING = 0x2,                  ///< taken and dropped
    REQUEST_RADIO_PING = 0x3,               ///< radio network Ping
    REQUEST_COLLECT_DATA = 0x4,             ///< Status tab Collect Data: memory download
    REQUEST_RADIO_END = 0x5,                ///< radio network tabs: end the radio command
    REQUEST_RADIO_SYNC = 0x6,               ///< radio network Sync
    REQUEST_RADIO_END_SYNC = 0x7,           ///< end the radio command, clear the sync-busy word
    REQUEST_SETTINGS_WRITE = 0x400,         ///< PostCustomRequest: write a record under a SettingsUploadMask
    REQUEST_RADIO_REPORT = 0x2000,          ///< radio network advanced tab Query
    REQUEST_RESET_DEVICE = 0x3000,          ///< main dialog after a failed memory clear: reset, device type 0
    REQUEST_TERMINAL_STOP = 0x3001,         ///< terminal window Stop
    REQUEST_MONITOR_START = 0x4000,         ///< monitor pages: start live monitoring
    REQUEST_RADIO_KEY_GET = 0x6000,         ///< radio encryption dialog Get Code
    REQUEST_RADIO_KEY_REFRESH = 0x7000,     ///< radio network hardware tab Refresh
    REQUEST_LOGGER_RADIO_DEFAULTS = 0x7001, ///< logger-radio address tab
    REQUEST_LOGGER_RADIO_REPORT = 0x7002,   ///< logger-radio advanced tab Query
    REQUEST_HUB_RADIO_ADDRESS = 0x7003,     ///< hub-radio address tab Query
    REQUEST_HUB_RADIO_ADVANCED = 0x7004,    ///< hub-radio advanced tab Query
    REQUEST_TERMINAL_SEND = 0x7005,         ///< terminal window Send
    REQUEST_JEXC_OFF = 0x7006,              ///< two empty lines, then "JEXC 0"
    REQUEST_MEMORY_DUMP = 0x20000,          ///< memory dump
    REQUEST_PAGE_COUNT_READ = 0x200000,     ///< read pages into the page buffer and count them
    REQUEST_MONITOR_STOP = 0x800000,        ///< end live monitoring
    REQUEST_FACTORY_RESET = 0x1000000,      ///< advanced settings Factory Reset
    REQUEST_SENSOR_DETECT = 0x2000000,      ///< sensor detection Detect
    REQUEST_IPIDA = 0x2000001,              ///< options dialog Get
    REQUEST_IPIA = 0x2000002,               ///< bus sensor pages Update
    REQUEST_REBOOT = 0x2000003,             ///< advanced settings Reboot
    REQUEST_WRITE_EE_WORD = 0x2000004,      ///< a 32-bit word of the desired record to EEPROM 574
    REQUEST_TADP = 0x2000005,               ///< "TADP -1" and its reply lines
    REQUEST_STATUS_REFRESH = 0x3000000,     ///< Status tab shown with a logger connected
    REQUEST_CALIBRATION_READ = 0x4000000,   ///< read the three calibration values
    REQUEST_REMOTE_PING = 0x5000000,        ///< remote-logger dialog Ping
    REQUEST_REMOTE_DISCOVER = 0x6000000,    ///< remote-logger dialog Discover
    REQUEST_REMOTE_CONNECT = 0x7000000,     ///< remote-logger dialog Connect
    REQUEST_REMOTE_DOWNLOAD = 0x8000000,    ///< remote-logger dialog Download
    REQUEST_REMOTE_STOP = 0x10000000,       ///< remote-logger dialog Stop
    REQUEST_END_WORKER = 0x40000000,        ///< close the port and end the worker
};

// ---- Settings write -----------------------------------------------------------------------------------------------

/// Bits of the SettingsUploadMask of a settings write (REQUEST_SETTINGS_WRITE): each bit names a step of the upload,
/// run in the upload's own order. The same bits name the progress window's tasks (STATUS_PROGRESS_OPEN).
enum SettingsUploadMask : DWORD {
    UPLOAD_MEMORY_RESET = 0x2,       ///< reset the memory (after the memory-reset access code)
    UPLOAD_SINGLE_INTERVAL = 0x8,    ///< the record's single-interval command
    UPLOAD_MULTI_INTERVAL = 0x10,    ///< the multi-interval schedule (only without UPLOAD_SINGLE_INTERVAL)
    UPLOAD_BATTERY_CAL = 0x20,       ///< battery calibration
    UPLOAD_RADIO = 0x40,             ///< the radio operation of the record's RadioOperationCode; no progress window
    UPLOAD_CUSTOM_UNITS = 0x80,      ///< custom engineering units
    UPLOAD_ERASE_RESTART = 0x100,    ///< starts no step: the user agreed to erase the memory and restart logging
    UPLOAD_CLOCK = 0x200,            ///< set the logger clock from the record
    UPLOAD_ZELK_GROUP = 0x800,       ///< ZELK graph display, display options or sensor configuration (m_nWriteSelect)
    UPLOAD_CUSTOM_SWEEP = 0x1000,    ///< custom VW sweep (also runs the KAVEX step)
    UPLOAD_KAVEX = 0x4000,           ///< KAVEX step
    UPLOAD_STOP_ON_FULL = 0x8000,    ///< stop logging when the memory is full
    UPLOAD_ZELK_ALARMS = 0x10000,    ///< ZELK alarm settings
    UPLOAD_MISC = 0x40000,           ///< the miscellaneous settings the record's MiscChangeMask names
    UPLOAD_NO_PROGRESS = 0x80000,    ///< starts no step: the worker opens no progress window for this write
    UPLOAD_SENSOR_PAGES = 0x100000,  ///< the sensor pages (the working sensor lists)
    UPLOAD_ZELK_CHANNEL = 0x200000,  ///< ZELK channel number
    UPLOAD_420_CAL = 0x400000,       ///< 4-20 mA system calibration
    UPLOAD_LOGGER_INIT = 0x20000000, ///< logger initialisation
    UPLOAD_LOAD_CELLS = 0x80000000,  ///< load-cell mode (tested as a bit of the unsigned mask)
};

/// Bits of a record's MiscChangeMask: the miscellaneous settings an UPLOAD_MISC write sends. The upload writes every
/// bit that is set, in the order label, test for VW, serial, sensor mode, battery init, battery type, scan settings,
/// thermistor delay, VQLink retry, and stops at the first that fails.
enum MiscChangeMask : DWORD {
    MISC_LABEL = 0x1,          ///< logger label
    MISC_SERIAL = 0x2,         ///< serial number
    MISC_TEST_FOR_VW = 0x4,    ///< test for VW before reading
    MISC_BATTERY_INIT = 0x8,   ///< battery initialisation
    MISC_BATTERY_TYPE = 0x10,  ///< battery type
    MISC_SENSOR_MODE = 0x20,   ///< sensor mode (advanced calibration byte)
    MISC_SCAN_SETTINGS = 0x40, ///< RS-485 and scan delays, scan retry settings
    MISC_THERM_DELAY = 0x80,   ///< thermistor reading delay
    MISC_VQLINK_RETRY = 0x100, ///< VQLink retry count
};

/// The progress window's task mask (the detail of STATUS_PROGRESS_OPEN): the SettingsUploadMask bits of a settings
/// write, or one of these for the requests that are no settings write. The worker posts the request code itself as
/// the mask for these three and for REQUEST_REBOOT.
enum ProgressTaskMask : DWORD {
    PROGRESS_COLLECT_DATA = REQUEST_COLLECT_DATA, ///< "Collecting memory parameters...", "Downloading recorded data..."
    PROGRESS_MEMORY_DUMP = REQUEST_MEMORY_DUMP,   ///< the memory dump's tasks (by device type)
    PROGRESS_FACTORY_RESET = REQUEST_FACTORY_RESET, ///< "Loading Factory Defaults..."
};

// ---- Status codes to the main dialog (WM_LOGGER_STATUS) ----------------------------------------------------------

/// The status codes, wParam of WM_LOGGER_STATUS. The detail (lParam) of each is named below it where it is a code;
/// counts and percentages travel as numbers. Codes the main dialog does not act on are listed for their senders.
enum LoggerStatusCode : int {
    STATUS_PORT = 1,               ///< PortDetail: the port was opened or is not available
    STATUS_INIT_PROBLEM = 3,       ///< a connection reset began (0); repeated: the logger does not wake
    STATUS_CONNECTING = 4,         ///< IdentifyDetail: the logger was identified, or no logger answered
    STATUS_NO_ANSWER = 5,          ///< LinkDetail: the link that gives no answer
    STATUS_CONNECTED = 7,          ///< ConnectedDetail
    STATUS_SETTINGS = 8,           ///< SettingsDetail; from the readers also the percent of sensor records decoded
    STATUS_REFRESH_SETTINGS = 9,   ///< the remote download's settings read: RefreshDetail (main dialog: nothing)
    STATUS_ERROR = 10,             ///< a command or the settings read failed (detail: the reader's failure point)
    STATUS_LOST = 12,              ///< contact lost: the serial check failed (detail 0: no answer at all)
    STATUS_NEW_DEVICE = 13,        ///< another logger than before
    STATUS_MEMORY_READ = 16,       ///< detail: pages read; MEMORY_READ_COMPLETE and above: read complete
    STATUS_DOWNLOAD_DONE = 17,     ///< DOWNLOAD_WRITTEN: the files are written; the append/overwrite question
    STATUS_IMAGE_READ_FAILED = 18, ///< detail: the count of failed whole-image reads (main dialog: nothing)
    STATUS_READ_RETRIES = 19,      ///< detail: page-read retries
    STATUS_BANDWIDTH = 20,         ///< BandwidthDetail: the page-read size changes
    STATUS_UPDATE = 21,            ///< UpdateDetail around a settings write; StepResult of the upload's other steps
    STATUS_LABEL_WRITTEN = 22,     ///< StepResult of the label write (main dialog: nothing)
    STATUS_SENSORS_WRITTEN = 25,   ///< StepResult of the sensor pages and ZELK groups, or an UploadAbort
    STATUS_SWEEP_WRITTEN = 27,     ///< StepResult of the custom sweep (main dialog: nothing)
    STATUS_INTERVAL_WRITTEN = 28,  ///< StepResult of the logging interval, or UPLOAD_ABORT_STPL
    STATUS_SENSOR_TEST = 29,       ///< detail 0: testing sensors (sensor detection started)
    STATUS_RESULT = 30,            ///< detail LoggerResult: a result notice
    STATUS_PROGRESS_OPEN = 31,     ///< detail: the task mask (ProgressTaskMask, SettingsUploadMask)
    STATUS_PROGRESS_STEP = 32,     ///< detail: position in percent; PROGRESS_TASK_DONE ends the current task
    STATUS_PROGRESS_CLOSE = 33,
    STATUS_MONITOR_READING = 36,  ///< a live reading arrived (detail: its channel, or 0)
    STATUS_CALIBRATION_READ = 37, ///< CALIBRATION_READ_DONE: the calibration values were read (main dialog: nothing)
    STATUS_INVALID_VW_TYPE = 38,  ///< ignored here (the Status tab's notice)
    STATUS_LOAD_CELL = 39,        ///< detail nonzero: load-cell mode on (the upload's load-cell step on success)
    STATUS_ZELK_CHANNEL_WRITTEN = 41, ///< StepResult of the ZELK channel number (main dialog: nothing)
    STATUS_RADIO_WRITTEN = 42,        ///< StepResult of the radio steps (main dialog: nothing)
    STATUS_TEST_FOR_VW_WRITTEN = 43,  ///< StepResult of the test-for-VW setting (main dialog: nothing)
    STATUS_SENSOR_MODE_WRITTEN = 44,  ///< StepResult of the sensor mode (main dialog: nothing)
    STATUS_BOOTLOADER = 45,

    // The page sets, 46 to 60: the main dialog rebuilds its tabs for the family (BuildPageSet). The settings
    // readers post their family's set (detail 0) after a settings read.
    STATUS_PAGES_NONE = 46,   ///< the main dialog's view: Status and Exit only
    STATUS_PAGES_VQ3520 = 47, ///< the main dialog's view: VQ3520, VQ3520B, VQ3930
    STATUS_PAGES_VQ3460 = 48,
    STATUS_PAGES_VQ3170 = 49, ///< the main dialog's view: the single-channel logger
    STATUS_PAGES_TILT = 50,
    STATUS_PAGES_ZELK = 51,
    STATUS_PAGES_VQ3170B = 52,
    STATUS_PAGES_VQ5280 = 53,
    STATUS_PAGES_VQ3690 = 54,
    STATUS_PAGES_VQ3810 = 55,
    STATUS_PAGES_MODBUS = 56,
    STATUS_PAGES_VQ3740 = 58,
    STATUS_PAGES_JEX5930 = 59, ///< the acoustic array logger has no page set: the main dialog keeps its tabs
    STATUS_PAGES_REMOTE = 60,
    /// The worker's view of 46: a new connection starts (Connect, Reboot); the main dialog shows the empty page set.
    STATUS_CONNECT_STARTED = STATUS_PAGES_NONE,
    /// The sensor page reader's view of 47: reading the sensor pages failed (detail: the reader's failure point,
    /// readers::FAIL_PAGE0_ECHO ...). The main dialog takes it as STATUS_PAGES_VQ3520.
    STATUS_PAGES_READ_FAILED = STATUS_PAGES_VQ3520,
    /// The single-channel reader's view of 49: the settings were read (detail 0); the main dialog builds that
    /// logger's page set (STATUS_PAGES_VQ3170).
    STATUS_SINGLE_CHANNEL_READ = STATUS_PAGES_VQ3170,

    STATUS_INVALID_HUB_RADIO = 62,  ///< the logger's radio module is not one the hub link supports
    STATUS_SENSOR_FILE_LOADED = 67, ///< a bus page loaded both sensor groups from a file (main dialog: refresh only)
    STATUS_REMOTE_NODE = 70,        ///< NodeDetail: the remote download of one node ended (main dialog: nothing)
};

/// Details of STATUS_PORT.
enum PortDetail : int {
    PORT_NOT_AVAILABLE = 0, ///< the port could not be opened (or was closed)
    PORT_OPENED = 1,
};

/// Details of STATUS_CONNECTING.
enum IdentifyDetail : int {
    IDENTIFY_NO_LOGGER = 0, ///< no logger answered: connection failed
    IDENTIFY_DONE = 1,      ///< a logger answered with its banner
};

/// Details of STATUS_NO_ANSWER: which link gives no answer.
enum LinkDetail : int {
    LINK_CABLE = 1, ///< the logger on the cable
    LINK_USB = 2,   ///< the USB connection was lost
    LINK_RADIO = 3, ///< the wireless link
};

/// Details of STATUS_CONNECTED.
enum ConnectedDetail : int {
    CONNECTED_ANSWERED = 0, ///< the logger (or the hub) answers: the main dialog enables its first two tabs again
    CONNECTED_LOGGER = 1,   ///< a logger (or the radio hub) is identified and connected
};

/// Details of STATUS_SETTINGS (any other detail is a failed read, or a reader's percent).
enum SettingsDetail : int {
    SETTINGS_STARTED = 0,       ///< reading the settings
    SETTINGS_CACHE_FOUND = 200, ///< loading the settings cache
    SETTINGS_FROM_CACHE = 300,  ///< settings loaded from the cache
    SETTINGS_FROM_LOGGER = 400, ///< settings read from the logger
};

/// Details of STATUS_REFRESH_SETTINGS.
enum RefreshDetail : int {
    REFRESH_STARTED = 0,
    REFRESH_DONE = 1,
};

/// STATUS_MEMORY_READ: a detail from this on says the read is complete; both downloads post MEMORY_READ_DONE once
/// every page or byte is read and written.
constexpr int MEMORY_READ_COMPLETE = 9999;
constexpr int MEMORY_READ_DONE = 10000;

/// Detail of STATUS_DOWNLOAD_DONE.
constexpr int DOWNLOAD_WRITTEN = 1;

/// Details of STATUS_BANDWIDTH.
enum BandwidthDetail : int {
    BANDWIDTH_SINGLE_PAGE = 0, ///< pages are read one by one
    BANDWIDTH_BLOCKS = 1,      ///< blocks of pages again
};

/// Details of STATUS_UPDATE posted by the worker around a settings write, a factory reset or a reboot.
enum UpdateDetail : int {
    UPDATE_FAILED = 0,
    UPDATE_STARTED = 1,
    UPDATE_DONE = 100,
};

/// Details of the upload steps' result codes (STATUS_UPDATE, STATUS_LABEL_WRITTEN ... STATUS_SENSOR_MODE_WRITTEN).
enum StepResult : int {
    STEP_FAILED = 0,
    STEP_DONE = 1,
};

/// Details of the upload's aborts (STATUS_SENSORS_WRITTEN, STATUS_INTERVAL_WRITTEN).
enum UploadAbort : int {
    UPLOAD_ABORT_STAMP = 12, ///< STATUS_SENSORS_WRITTEN: the settings time stamp was refused
    UPLOAD_ABORT_STPL = 20,  ///< "STPL" refused before the sensor pages or the single interval
};

/// Detail of STATUS_CALIBRATION_READ.
constexpr int CALIBRATION_READ_DONE = 1;

/// STATUS_PROGRESS_STEP: the position that ends the current task; a step of the upload starts at PROGRESS_STEP_START.
constexpr int PROGRESS_TASK_DONE = 100;
constexpr int PROGRESS_STEP_START = 20;

/// Details of STATUS_REMOTE_NODE.
enum NodeDetail : int {
    NODE_DONE = 2,
    NODE_FAILED = 3, ///< failed or cancelled
};

/// The result numbers: details of STATUS_RESULT, each a message box of the main dialog (any other: "Unknown Error.").
enum LoggerResult : int {
    RESULT_NEW_UNIT = 0,
    RESULT_DUMP_FILE_CREATION = 1,
    RESULT_STATE_DOWNLOAD = 2, ///< the settings could not be read
    RESULT_MEMORY_CORRUPTED = 3,
    RESULT_RESTART = 4, ///< the logger could not be restarted
    RESULT_DATA_FILE_CREATION = 5,
    RESULT_POINTERS_RANGE = 6,
    RESULT_POINTERS_READ = 7,
    RESULT_DOWNLOAD = 8,
    RESULT_NO_DATA = 9,
    RESULT_ADDRESSES = 10,
    RESULT_BINARY_READ_1 = 11, ///< 11 to 16: "Binary Read Error (1)." to "(6)."; the single-channel download:
                               ///< blocks, then tail, of the unwrapped read, the first and the second stretch
    RESULT_BINARY_READ_2 = 12,
    RESULT_BINARY_READ_3 = 13,
    RESULT_BINARY_READ_4 = 14,
    RESULT_BINARY_READ_5 = 15,
    RESULT_BINARY_READ_6 = 16,
    RESULT_DUMP_ADDRESSES = 17,
    RESULT_DUMP_CLOCK_RAM = 18,
    RESULT_DUMP_EEPROM = 19,
    RESULT_DUMP_SAVED = 20, ///< the memory dump succeeded: the text names the data folder
    RESULT_DUMP_RAM = 21,
    RESULT_DUMP_SETTINGS = 22,
    RESULT_DUMP_FILE_WRITE = 23,
    RESULT_DUMP_DOWNLOAD = 24,
    RESULT_HUB_NETWORK_ID_ZERO = 25, ///< the hub's network id reads 0 (shown as "Unknown Error.")
};

// ---- Result words polled by the dialogs ----------------------------------------------------------------------------

/// CLogger::m_nCommandResult of the special commands (IPIA, IPIDA, head length, TADP): the page sets
/// COMMAND_RUNNING before it posts; any value but these two ends is a failure too.
enum CommandResult : int {
    COMMAND_RUNNING = 0,
    COMMAND_DONE = 1,
    COMMAND_FAILED = 2,
};

/// RadioQueryResult: the result fields of CRadioNetworkRecord (m_nQueryResult, m_nKeyResult, m_nDefaultsResult) that
/// the radio dialogs poll after a radio request; the dialog sets RADIO_QUERY_RUNNING before it posts.
enum RadioQueryResult : int {
    RADIO_QUERY_RUNNING = 0,
    RADIO_QUERY_DONE = 1,
    RADIO_QUERY_FAILED = 2,
    RADIO_QUERY_HUB_NOT_ANSWERING = 3, ///< the hub's radio module did not answer in two attempts
};

/// CLoggerRecord::m_nRemoteLinkStatus during a remote connect (the dialog sets REMOTE_LINK_STARTING, and its
/// Disconnect writes REMOTE_LINK_FAILED).
enum RemoteLinkStatus : int {
    REMOTE_LINK_STARTING = 0,
    REMOTE_LINK_DESTINATION_SET = 1, ///< wake probes follow
    REMOTE_LINK_ACKNOWLEDGED = 2,    ///< the wake probe or the poll packet was answered 'A'
    REMOTE_LINK_READY = 3,           ///< the poll packet was answered 'R'
    REMOTE_LINK_BUSY_OR_PROBING = 4, ///< the remote radio is busy ('X'), or the "C" probes run
    REMOTE_LINK_CONNECTED = 5,       ///< the handshake is complete ("VQLink Connected"); the logger connection follows
    REMOTE_LINK_RESTARTED = 6,       ///< the handshake was given up and restarts from the wake probe
    REMOTE_LINK_FAILED = 99,         ///< the destination could not be set, or the connect failed
};

/// CLoggerRecord::m_nRemoteLinkStatus during a remote ping.
enum RemotePingStatus : int {
    REMOTE_PING_DESTINATION_SET = 1, ///< ping probes follow
    REMOTE_PING_PARSED = 2,          ///< a ping reply was parsed
    REMOTE_PING_NOT_PARSED = 3,      ///< the reply could not be parsed, or the signal-strength query failed
    REMOTE_PING_RSSI_READ = 4,       ///< the signal strength is in the node's record
    REMOTE_PING_FAILED = 10,         ///< the destination could not be set in two attempts
};

/// CLoggerRecord::m_nDiscoveryStatus (the dialog sets DISCOVERY_STARTING before a discovery).
enum DiscoveryStatus : int {
    DISCOVERY_STARTING = 0,
    DISCOVERY_RUNNING = 1,     ///< broadcast destination set, and again after every accepted reply
    DISCOVERY_REPLY_LIMIT = 2, ///< ended at the reply limit
    DISCOVERY_ENDED = 3,       ///< ended: the broadcast destination could not be set, or the replies stopped parsing
    DISCOVERY_ABANDONED = 99,  ///< the remote-logger dialog's Disconnect: no discovery runs
};

/// CLoggerRecord::m_nRemoteDownloadStatus during a remote download (the dialog sets REMOTE_DOWNLOAD_STARTING).
enum RemoteDownloadStatus : int {
    REMOTE_DOWNLOAD_STARTING = 0,
    REMOTE_DOWNLOAD_DESTINATION_SET = 1, ///< wake probes run
    REMOTE_DOWNLOAD_BUSY = 2,            ///< the remote radio answered busy ('X'); connecting follows
    REMOTE_DOWNLOAD_ACKNOWLEDGED = 3,    ///< the wake probe or a poll packet was answered 'A'
    REMOTE_DOWNLOAD_READY = 4,           ///< a poll packet was answered 'R'; "C" probes follow
    REMOTE_DOWNLOAD_PROBING = 5,         ///< "C" probes running
    REMOTE_DOWNLOAD_HANDSHAKE_DONE = 6,  ///< connecting
    REMOTE_DOWNLOAD_CONNECTED = 7,
    REMOTE_DOWNLOAD_BOOTLOADER = 8, ///< the remote logger answers in its boot loader
    REMOTE_DOWNLOAD_READING_SETTINGS = 9,
    REMOTE_DOWNLOAD_SETTINGS_READ = 10,
    REMOTE_DOWNLOAD_CACHE_READ = 11,  ///< the settings came from the cache
    REMOTE_DOWNLOAD_DOWNLOADING = 13, ///< CLogger::m_dProgress holds the percentage
    REMOTE_DOWNLOAD_READ_DONE = 14,   ///< the memory is read; the files follow
    REMOTE_DOWNLOAD_COMPLETE = 15,
    REMOTE_DOWNLOAD_COMPLETE_NODE = 16, ///< done, reported with the node's serial number
    REMOTE_DOWNLOAD_FAILED = 99,        ///< failed or cancelled
};

/// CLoggerRecord::m_CacheResult: what the settings cache gave at the last connection.
enum SettingsCacheResult : int {
    CACHE_NOT_CONSULTED = -1,   ///< the CLogger's preset, and the start of every connection
    CACHE_READ_FROM_LOGGER = 1, ///< no file was found, or the load failed: the settings are read from the logger
    CACHE_LOADING = 2,          ///< a file was found and is being loaded
    CACHE_FAILED = 3,           ///< the file or the status read after it failed
    CACHE_TAKEN = 4,            ///< the settings were taken from the cache file
};

/// CLogger::CheckIntervals: INTERVAL_BELOW_MINIMUM alone, or a set of the two flags (0 when the schedule is fine).
enum IntervalCheck : int {
    INTERVAL_BELOW_MINIMUM = 1,         ///< an interval is shorter than the minimum scan time (0:0:0 included)
    INTERVAL_NOT_DAY_DIVISOR = 0x10,    ///< an interval does not divide 24 hours
    INTERVAL_BELOW_RECOMMENDED = 0x100, ///< an interval is shorter than the recommended scan time
};

// ---- Notices to the Status tab (WM_LOGGER_NOTIFY) ----------------------------------------------------------------

/// The notice codes, wParam of WM_LOGGER_NOTIFY: the Status tab's status line. They share the numbers of the status
/// codes that report the same event; the detail is named where it is a code. Any other code shows "X".
enum LoggerNoticeCode : int {
    NOTICE_NO_DEVICE = 0,        ///< "Device not selected" (a connection starts)
    NOTICE_PORT = 1,             ///< PortDetail: "Port Open" / "Port Closed"
    NOTICE_INITIALIZING = 3,     ///< "Initializing"
    NOTICE_CONNECTING = 4,       ///< "Connecting" with dots
    NOTICE_CONNECTED = 7,        ///< CONNECTED_LOGGER: "Connected to ..."; other details: "Connecting"
    NOTICE_SETTINGS = 8,         ///< NOTICE_SETTINGS_DONE: "... settings read"; 0: "Reading device settings"
    NOTICE_NEW_DEVICE = 13,      ///< "New Device Detected"
    NOTICE_MEMORY_READ = 16,     ///< detail: pages read; MEMORY_READ_COMPLETE and above: "Reading Memory Completed"
    NOTICE_READ_RETRIES = 19,    ///< detail: page-read retries
    NOTICE_BANDWIDTH = 20,       ///< "Reducing bandwidth"
    NOTICE_RECONNECT = 24,       ///< the serial check failed: the worker reconnects (the status line shows "X")
    NOTICE_MONITOR_READING = 36, ///< a live reading arrived (the status line shows "X")
    NOTICE_INVALID_VW_TYPE = 38, ///< "X" and the message box of an invalid VW sensor type (sweep letter)
};

/// Detail of NOTICE_SETTINGS when the settings were read.
constexpr int NOTICE_SETTINGS_DONE = 1;
