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

    // ---- data: download decoding, data files, reading formats ----

    // ---- sensor and monitor pages ----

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
