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

    // ---- status tab, main dialog, graph, tools and radio dialogs ----
};

/// The row of a device type (hardware variant 0). A type outside 0-27 gets the unknown-model row: name "Unknown",
/// every rule at its default.
const CLoggerModel& LoggerModel(int type);
/// The row of a device type as built in a hardware variant: a VQ3520B of variant 2 is the VQ3930 row; every other
/// pair is LoggerModel(type).
const CLoggerModel& LoggerModel(int type, int variant);
