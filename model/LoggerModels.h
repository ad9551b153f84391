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
};

/// The row of a device type (hardware variant 0). A type outside 0-27 gets the unknown-model row: name "Unknown",
/// every rule at its default.
const CLoggerModel& LoggerModel(int type);
/// The row of a device type as built in a hardware variant: a VQ3520B of variant 2 is the VQ3930 row; every other
/// pair is LoggerModel(type).
const CLoggerModel& LoggerModel(int type, int variant);
