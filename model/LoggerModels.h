#pragma once
// What differs between logger models, as one constant row per model: every layer asks a column and never names a
// model. Adding a model is one row here, its family row (logger/LoggerFamilies.h), its settings-reader profile, its
// channel table and its pages.
//
// A column is named after one behaviour. Two behaviours that answer alike for every model today still keep two
// columns where they are two rules of the program (a change to one model's memory need not change how it monitors).
// The rows are constant data: any thread may read them.

#include "model/DeviceTypes.h"

/// One logger model: the answers of every per-model rule. Columns are grouped by the layer that asks them; a model
/// that a rule does not concern keeps the column's default.
struct CLoggerModel {
    // ---- identity ----
    int type = DEVICE_NONE;           ///< LoggerDeviceType of the row
    int variant = 0;                  ///< hardware variant the row stands for (2: the VQ3930 built as a VQ3520B)
    const wchar_t* name = L"Unknown"; ///< model name as the program shows and files it (CCodeTexts::DeviceTypeName)
    int hardwareCode = -1;            ///< code of a radio node's identification reply, -1 when none reports it

    // ---- rules every layer asks ----
    bool pagedMemory = false;   ///< data memory counted in pages (the page loggers)
    bool singleChannel = false; ///< the single-channel VW logger: one sensor, sweep letter, no memory pages
    bool zelk = false;          ///< a ZELK logger (graphing or closure station): linear potentiometers, power options
    bool radioHub = false;      ///< the radio hub, which answers for its remote loggers

    // ---- worker: connection, download gating, monitoring commands, restart and upload ----
    /// How live monitoring names what it monitors (CMonitorProtocol::StartCommand and RenewCommand).
    enum MonitorCommands {
        MONITOR_PLAIN,      ///< "M": every channel
        MONITOR_GROUPS,     ///< a group of channels or the pick list ("M -4", "M -10"); the renewal stops first
        MONITOR_BUS_NODES,  ///< one bus node and its followers ("M -6 n,..."); the renewal stops first
        MONITOR_TWO_GROUPS, ///< a channel of the first group or a bus node; the renewal stops first, "#" follows
    };
    /// Which writer the settings write's sensor-page step takes.
    enum SensorPageWriter {
        PAGES_ANALOG,     ///< the main writer, from the analog sensor list
        PAGES_BUS,        ///< the bus writer, from the bus sensor list
        PAGES_TWO_GROUPS, ///< the two-group writer, both lists
        PAGES_ACOUSTIC,   ///< the acoustic-array writer
    };
    bool pageCommands = false;     ///< speaks the page loggers' session: a settings read ends with the memory pointers
                                   ///< and "# 0", the idle refresh polls it by serial number or status line and tests
                                   ///< its port, the worker takes its settings write and page dump
    bool downloadsPages = false;   ///< the download's first step reads its memory pointers and then its pages
    bool sleepsAfterClear = false; ///< a memory clear before the program closes ends the exchange with "# 0"
    bool keepsCacheFile = false;   ///< each fresh settings read is also written to a settings cache file
    bool cacheOnCable = false;     ///< takes its settings cache file on the cable too, when the record asks
    bool fillersCountedApart = false; ///< from its filler-count firmware the logger counts filler records apart: a
                                      ///< cache file without that count does not place the record ring
    bool slowLine = false;            ///< reads its line slowly: the slow inter-character delay and command time-out
    int statusRetryLimit = 0;         ///< failed status-line polls before the link is given up; 0: the link's own limit
    bool readsBusChannelStatus = false; ///< the download reads the bus channels' status block after the pointers
    bool dumpPadsEeprom = false;        ///< the page dump pads the EEPROM part to 4096 bytes instead of adding "INFO"
    bool detectsSecondGroup = false;    ///< sensor detection walks the channels of the second (bus) group
    bool monitorStopSequence = false;   ///< monitoring ends with the stop sequence (empty line until "STOP")
    MonitorCommands monitorCommands = MONITOR_PLAIN; ///< how monitoring names its channels
    int monitorCount = 100;                          ///< the monitor count of "MN n" that starts monitoring
    int monitorLineWindowMs = 4000;      ///< silence window of a monitor line of a sensor of the main list, ms
    int monitorNodeLineWindowMs = 4000;  ///< the same for a bus node of the monitor page (item kind 1), ms
    bool renewWaitsLineWindow = false;   ///< the renewal's reply waits the line window, not the short reply time
    bool precisionFromFirstNode = false; ///< the stop writes one display precision, the first bus node's, at 808
    bool monitorPickTable = false;       ///< the stop writes a changed pick table back and sends "MCL 1"
    int powerDownTimer = 10;             ///< the power-down timer's normal value ("PDT n") after monitoring or a report
    const wchar_t* oldResetPair = nullptr; ///< channel pair of the older factory reset's "WSC" string; null: none
    int oldResetPairs = 0;                 ///< how many pairs that string holds
    bool resetsCurrentLoops = false;       ///< the factory reset also resets the current-loop inputs ("IPIA 0 0 3")
    bool restartAlwaysZero = false;        ///< restarts logging with "RL 0" whatever the firmware
    double restartZeroAboveFirmware = 0.0; ///< firmware above which the restart is "RL 0" ("RL 6" up to it); 0: none
    SensorPageWriter sensorPageWriter = PAGES_ANALOG; ///< the sensor-page step's writer
    bool recordRangeFirst = false;         ///< the main writer's records put the linear range where the polynomial goes
    bool twoGroupRecordRangeFirst = false; ///< the same in the two-group writer
    bool recordFixedForm = false; ///< the main writer's records take conversion form 2, the conversion at byte 48
    bool twoGroupRecordFixedForm = false; ///< the same in the two-group writer
    bool keepsSensorCount = false;        ///< the main writer leaves the sensor count at EEPROM 59 alone
    bool sweepTypeIsSetting = false;      ///< a sensor's sweep type is one of its settings (a change is a new sensor)

    // ---- data: download decoding, data files, reading formats ----
    /// The model's text on a data file's first line: a file whose line holds it reads as this model (the longest text
    /// found wins); null: no file reads as this model.
    const wchar_t* dataFileModel = nullptr;
    int dataFileLoadCells = 0; ///< most load cells a data file's sensor line may give (a larger count reads as none)
    bool thermistorOhmsInRecords = false; ///< a downloaded record's thermistor channels hold ohms, written in degrees
    double recordBatteryEarlyBelow = 0.0; ///< firmware below which a record's battery has the early form; 0: never
    /// Lithium cells in series a record's battery stands for, whatever the battery type; 0: the battery type chooses.
    int recordBatteryCells = 0;
    int radioStatusBase = 1;               ///< added to the count of a record's radio status byte
    bool thermistorOhmsOnRow = false;      ///< a thermistor's reading on a monitor row is in ohms, shown in degrees
    bool vwLinkedOhmsOnRow = false;        ///< on a monitor row a VW gauge's linked thermistor reads in ohms
    bool loopLinkedOhmsOnRow = false;      ///< on a monitor row a 4-20 mA sensor's linked thermistor reads in ohms
    bool vwLinkedOhmsOnLoadCell = false;   ///< on the load-cell page a VW gauge's linked thermistor reads in ohms
    bool thermistorOhmsOnLoadCell = false; ///< on the load-cell page a thermistor's reading is in ohms
    bool usbDownloadNamesCache = false;    ///< a USB download's data file names the cache file the settings came from
    /// How the settings reader walks the sensor-configuration pages: which decoder takes a record.
    enum class SensorWalk { None, VW, VQ3930, VQ3460, Tilt, ZELK, Loop420, Bus, TwoGroups, Strain, Acoustic };
    SensorWalk sensorWalk = SensorWalk::None;
    bool variant2WalksAsVQ3930 = false;      ///< a board of hardware variant 2 walks its pages as the VQ3930
    bool sensorPagesHoldNullRecords = false; ///< the pages' record count includes the null-configuration records

    // ---- sensor and monitor pages ----
    bool endsMonitorOnSensorsPage = false; ///< the VW/TH sensors page's focus ends live monitoring by request
    bool sensorsPageSingleChannel = false; ///< the VW/TH page shows one VW channel and its thermistor (channel combo)
    bool sensorsPageSensorList = false;    ///< the VW/TH page chooses among the logger's sensors (sensor combo)
    bool sensorGroupsOfTen = false;        ///< sensors shown in groups of ten, "A" to "D" (VW/TH page, monitor pages)
    bool sweepShownByCode = false;         ///< the VW/TH page shows a sensor's sweep from its sweep code
    bool sweepCodeCompared = false;        ///< a changed sweep code is an unsaved change of the VW/TH page
    int loadCellTagLimit = -1;     ///< highest load-cell tag the VW/TH page shows (a higher one shows as 0); -1: any
    int configFileMostSensors = 0; ///< most sensors a .cfg file may bring to the VW/TH page; 0: it loads no file
    const wchar_t* configFileTooMany = nullptr; ///< the VW/TH page's notice of a .cfg file with more sensors
    const wchar_t* configFileBadType = nullptr; ///< its notice of a file whose first sensor is neither VW nor TH
    const wchar_t* configFileTooFew = nullptr;  ///< its notice of a file with fewer than two sensors
    bool verifiesWholeSensorList = false;       ///< Verify of the VW/TH page checks the whole list
    bool removeAllKeepsTwo = false;             ///< Remove All of the VW/TH page keeps the first two sensors
    bool twoSensorGroups = false; ///< VW/TH sensors and bus nodes as two groups: shared room, one write, one .cfg file
    bool endsMonitorOnBusPage = false;   ///< the bus sensors page's focus ends live monitoring by request
    bool busSensorsPage = false;         ///< the bus sensors page shows the logger's nodes
    bool busPageShowsLastUpdate = false; ///< the bus sensors page shows the date of the last settings update
    bool busNodeControlsAlways = false;  ///< a bus node's layout buttons and own controls show without calibration file
    bool endsMonitorOnTiltPage = false;  ///< the tilt sensors page's focus ends live monitoring by request
    bool tiltSensorsPage = false;        ///< the tilt sensors page shows the logger's axes
    bool loopSensorsPage = false;        ///< the 4-20 mA sensors page shows the logger's current-loop sensors
    bool zelkSensorsPage = false;        ///< the linear-potentiometer page (ZELK layout or VQ3930 layout) serves it
    bool strainSensorsPage = false;      ///< the strain sensors page serves it
    bool monitorStartsOnMonitorPage = false;   ///< the monitor page starts and stops live monitoring
    bool thermistorUnitsInMonitorRow2 = false; ///< the monitor page's thermistor Units box in row 2 is usable
    bool monitorStartsOnLoadCellPage = false;  ///< the load-cell monitor page starts and stops live monitoring
    bool monitorStartsOnSinglePage = false;    ///< the single-channel monitor page posts the start request
    bool thermistorUnitsOnSinglePage = false;  ///< the single-channel monitor page shows thermistors in units
    bool monitorStartsOnPickPage = false;      ///< the pick monitor page starts and stops live monitoring

    // ---- status tab, main dialog, graph, tools and radio dialogs ----
    /// How the program reaches a model it connects to by itself at the next start (once connected it is remembered).
    enum StartLink { kStartNone = 0, kStartCable, kStartUsb, kStartHub };
    /// kStartNone: the model is not remembered; the Status tab's device choice and the stored port follow the link.
    StartLink startLink = kStartNone;
    bool showsRecordCount = false;  ///< the Status tab shows the record count
    double batteryLowVolts = 0;     ///< the battery field blinks in the low colour below it; 0: the field has no levels
    double batteryWarningVolts = 0; ///< ... in the warning colour below it (and not below the low level); 0: none
    int fixedRecordCount = 0;       ///< the records a full memory holds when they are not counted in pages; 0: none
    const wchar_t* connectedText = nullptr;    ///< the status line once connected; nullptr: "Connected to Unknown"
    const wchar_t* settingsReadText = nullptr; ///< the status line once the settings are read; nullptr: the generic one
    bool endsMonitorAtExit = false;            ///< the Exit tab ends live monitoring with a request
    bool thirdTabUnlocked = false;             ///< the main dialog keeps the third tab out of the locking rules
    bool graphThermistorInOhms = false; ///< the graph takes linked-temperature and thermistor readings as resistances
    /// The channels the graph may show; 0: no limit; kGraphEverySensor: as many as the logger has sensors.
    int graphChannels = 0;
    static constexpr int kGraphEverySensor = -1;
    bool thermistorDelay = false;     ///< Adjustments offers the thermistor read delay (from its firmware on)
    bool busScanRetry = false;        ///< Adjustments offers the bus scan-retry settings
    bool radioRetry = false;          ///< Adjustments writes the radio retry setting
    bool offersTestVW = false;        ///< Advanced Settings offers the test for a VW sensor (from its firmware on)
    bool offersHzCalibration = false; ///< Advanced Settings offers the Hz-sensor calibration box
    bool batterySettings = false;     ///< Advanced Settings offers the battery type, its initialisation and USB speed
    bool offersAdjustments = false;   ///< Advanced Settings offers the Adjustments dialog
    /// The sensors the factory defaults load, as the question names them; nullptr: no factory reset is offered.
    const wchar_t* factoryDefaultsText = nullptr;
    int loadCells = 0;                         ///< Options offers the load-cell group, up to so many at once; 0: none
    bool customUnits = false;                  ///< Options offers the custom units group
    bool monitorOrderOption = false;           ///< Options offers the monitoring order (sequential or picked)
    bool busListMonitor = false;               ///< the bus page set monitors in the list form
    bool busNodeTools = false;                 ///< Options offers the bus node tools and the status cache
    bool dataViewer = false;                   ///< the data viewer shows the model's data files
    const wchar_t* remoteListName = nullptr;   ///< the type column of the remote-logger list; nullptr: "Unknown"
    const wchar_t* remoteSearchName = nullptr; ///< the name a remote list's type text is searched for
    int remoteSearchRank = 0; ///< the place of remoteSearchName in the search (1 first): the first found decides
    const wchar_t* remoteAddName = nullptr; ///< the add dialog offers the model as a remote logger's type, so named
    int remoteAddEntry = 0;                 ///< its place in the add dialog's type list (0 first)
    /// The sensors page that reloads its list once the settings are read, and how.
    enum SensorsPage {
        kSensorsNone = 0,
        kSensorsSingle,       ///< the Sensors page, single-channel list
        kSensorsStandard,     ///< the Sensors page
        kSensors40,           ///< the Sensors page, 40-channel list
        kSensorsTilt,         ///< the tilt loggers' page
        kSensorsZelk,         ///< the linear-potentiometer page
        kSensors420,          ///< the 4-20 mA page
        kSensorsBus,          ///< the digital-bus page, or the MODBUS page from firmware 3.5
        kSensorsAnalogAndBus, ///< the Sensors and the digital-bus pages, when the logger has its bus settings file
        kSensorsStrain,       ///< the strain page
    };
    SensorsPage sensorsPage = kSensorsNone;
};

/// The row of a device type (hardware variant 0). A type outside 0-27 gets the unknown-model row: name "Unknown",
/// every rule at its default.
const CLoggerModel& LoggerModel(int type);
/// The row of a device type as built in a hardware variant: a VQ3520B of variant 2 is the VQ3930 row; every other
/// pair is LoggerModel(type).
const CLoggerModel& LoggerModel(int type, int variant);
