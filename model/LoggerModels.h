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

    // ---- sensor and monitor pages ----

    // ---- status tab, main dialog, graph, tools and radio dialogs ----
};

/// The row of a device type (hardware variant 0). A type outside 0-27 gets the unknown-model row: name "Unknown",
/// every rule at its default.
const CLoggerModel& LoggerModel(int type);
/// The row of a device type as built in a hardware variant: a VQ3520B of variant 2 is the VQ3930 row; every other
/// pair is LoggerModel(type).
const CLoggerModel& LoggerModel(int type, int variant);
