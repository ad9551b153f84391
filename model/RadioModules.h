#pragma once
// What differs between radio module types, as one constant row per run of module codes (0-255) that answer every rule
// alike: the upload, the hub's replies, the radio dialogs and the radio settings file ask a column and never compare
// module codes. The names of the codes stay in CCodeTexts (a name belongs to one code, a rule to a run of them).
//
// A column is one rule of the program, named after what it decides. Rules that group the codes differently today keep
// their own columns, even where they ask about the same band: "868 MHz" is 80-85 for some rules, 81-84 or 81-85 for
// others. The rows are constant data: any thread may read them.

/// The module codes of the fitted modules (their names: CCodeTexts::RadioModuleName).
enum RadioModuleCode {
    MODULE_HP900_US = 1,
    MODULE_HP900_AUSTRALIA = 2,
    MODULE_HP900_BRAZIL = 3,
    MODULE_HP900_SINGAPORE = 4,
    MODULE_XBP24 = 20,
    MODULE_XBEE3 = 24,
    MODULE_868LP_10K = 81,
    MODULE_868LP_80K = 82,
    MODULE_868LP_SX = 83,
    MODULE_HP900_200K_US = 201,
    MODULE_HP900_200K_AUSTRALIA = 202,
    MODULE_HP900_200K_BRAZIL = 203,
    MODULE_HP900_200K_SINGAPORE = 204,
};

/// The band a command or a page takes a module as; MODULE_BAND_NONE where the rule has no band for the code.
enum ModuleBand { MODULE_BAND_NONE, MODULE_BAND_900, MODULE_BAND_868, MODULE_BAND_2400 };

/// One run of module codes: the answers of every per-module rule. A rule a code does not concern keeps the default.
struct CRadioModule {
    int first = 0; ///< first module code of the row
    int last = 0;  ///< last module code of the row

    // ---- logger: the settings upload ----
    ModuleBand xinitBand = MODULE_BAND_NONE;      ///< "XINIT <band>" once the radio mode changes; none fails the step
    ModuleBand moduleTypeBand = MODULE_BAND_NONE; ///< "XBEE 7 <band>" setting the type with the module parameters
    ModuleBand vqlinkTypeBand = MODULE_BAND_NONE; ///< "XBEE 7 <band>" setting the type with the VQLink logger settings
    bool oneMask868 = false;        ///< takes the 868 MHz channel mask as one word, "AT CM %.8X" (else the two halves)
    bool twoHalfMaskVQLink = false; ///< the VQLink logger settings send its channels as the two-half "AT CM" mask
    bool channelVQLink = false;     ///< the VQLink logger settings send its channel as "AT CH"
    bool preambleVQLink = false;    ///< the VQLink logger settings send its preamble, "AT HP"

    // ---- logger: the hub's own module ----
    bool oneRetryHub = false;  ///< the hub's module is set to 1 retry ("AT RR 1") instead of 3
    bool hubQueriesHP = false; ///< the hub's parameter list asks the hopping module's queries
    bool hubQueriesCH = false; ///< the hub's parameter list asks the channel module's queries

    // ---- radio dialogs ----
    bool channelPage900 = false;       ///< the module parameters' channels button shows the 900 MHz page
    bool channelPage900VQLink = false; ///< the VQLink tabs' channels button shows the 900 MHz page
    bool channelPage868 = false;       ///< the channels button shows the 868 MHz page
    bool channelPage24 = false;        ///< the channels button shows the 2.4 GHz page
    bool preambleField = false;        ///< the VQLink logger address tab shows and checks the preamble
    bool noPreambleField = false;      ///< the VQLink logger address tab blanks the preamble and never marks it
    bool tooSlowForHub = false;        ///< lacks the bandwidth of the VQLink hub link, which refuses it
    bool parameters900 = false;        ///< the module parameters tab lists the 900 MHz parameters
    bool parameters24 = false;         ///< the module parameters tab lists the 2.4 GHz parameters

    // ---- the radio settings file ----
    bool hoppingKeys = false; ///< filed with the hopping keys (frequencies, masks, preamble...), else the 2.4 GHz ones
    int fileTypeFirst = 0;    ///< a file's module type from here to fileTypeLast is accepted for this module
    int fileTypeLast = -1;    ///< below fileTypeFirst: no file is accepted ("Unknown Module")
};

/// The row of a module code. A code outside 0-255 gets a row with every rule at its default.
const CRadioModule& RadioModule(int code);
