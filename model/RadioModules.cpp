// The module-type table: every code from 0 to 255 in exactly one row, the rows in code order.

#include "model/RadioModules.h"

namespace {

// Each row lists only the columns where its codes differ from the default, grouped as the header groups them.
// clang-format off
const CRadioModule kRadioModules[] = {
    {
        .first = 0, .last = 0,
        // dialogs
        .tooSlowForHub = true,
    },
    {
        // 900 MHz hopping modules
        .first = 1, .last = 9,
        // upload
        .xinitBand = MODULE_BAND_900, .moduleTypeBand = MODULE_BAND_900, .vqlinkTypeBand = MODULE_BAND_900,
        .twoHalfMaskVQLink = true, .preambleVQLink = true,
        // dialogs
        .channelPage900 = true, .tooSlowForHub = true, .parameters900 = true,
        // settings file
        .hoppingKeys = true, .fileTypeFirst = 0, .fileTypeLast = 9,
    },
    {
        .first = 10, .last = 19,
        // upload
        .vqlinkTypeBand = MODULE_BAND_900, .preambleVQLink = true,
        // dialogs
        .tooSlowForHub = true,
    },
    {
        // XBP24
        .first = 20, .last = 20,
        // upload
        .xinitBand = MODULE_BAND_2400, .moduleTypeBand = MODULE_BAND_2400, .vqlinkTypeBand = MODULE_BAND_2400,
        .channelVQLink = true,
        // hub
        .oneRetryHub = true, .hubQueriesCH = true,
        // dialogs
        .channelPage24 = true, .noPreambleField = true, .parameters24 = true,
        // settings file
        .fileTypeFirst = 20, .fileTypeLast = 29,
    },
    {
        .first = 21, .last = 23,
        // upload
        .channelVQLink = true,
        // dialogs
        .noPreambleField = true, .parameters24 = true,
        // settings file
        .fileTypeFirst = 20, .fileTypeLast = 29,
    },
    {
        // XBEE3
        .first = 24, .last = 24,
        // upload
        .xinitBand = MODULE_BAND_2400, .moduleTypeBand = MODULE_BAND_2400, .vqlinkTypeBand = MODULE_BAND_2400,
        .channelVQLink = true,
        // hub
        .oneRetryHub = true, .hubQueriesCH = true,
        // dialogs
        .channelPage24 = true, .noPreambleField = true, .parameters24 = true,
        // settings file
        .fileTypeFirst = 20, .fileTypeLast = 29,
    },
    {
        .first = 25, .last = 29,
        // dialogs
        .parameters24 = true,
    },
    {
        .first = 30, .last = 79,
    },
    {
        .first = 80, .last = 80,
        // upload
        .xinitBand = MODULE_BAND_868, .oneMask868 = true,
        // dialogs
        .channelPage868 = true,
    },
    {
        // 868 MHz modules
        .first = 81, .last = 84,
        // upload
        .xinitBand = MODULE_BAND_868, .moduleTypeBand = MODULE_BAND_868, .vqlinkTypeBand = MODULE_BAND_868,
        .oneMask868 = true, .preambleVQLink = true,
        // hub
        .hubQueriesHP = true,
        // dialogs
        .channelPage868 = true, .preambleField = true,
        // settings file
        .hoppingKeys = true, .fileTypeFirst = 80, .fileTypeLast = 89,
    },
    {
        .first = 85, .last = 85,
        // upload
        .xinitBand = MODULE_BAND_868, .vqlinkTypeBand = MODULE_BAND_868, .oneMask868 = true,
        // hub
        .hubQueriesHP = true,
        // dialogs
        .channelPage868 = true,
    },
    {
        .first = 86, .last = 200,
    },
    {
        // 900 MHz 200k hopping modules
        .first = 201, .last = 255,
        // upload
        .xinitBand = MODULE_BAND_900, .moduleTypeBand = MODULE_BAND_900, .vqlinkTypeBand = MODULE_BAND_900,
        .twoHalfMaskVQLink = true, .preambleVQLink = true,
        // hub
        .hubQueriesHP = true,
        // dialogs
        .channelPage900 = true, .channelPage900VQLink = true, .preambleField = true,
        // settings file
        .hoppingKeys = true, .fileTypeFirst = 200, .fileTypeLast = 299,
    },
};
// clang-format on

const CRadioModule kNoModule{.first = -1, .last = -1};

} // namespace

const CRadioModule& RadioModule(int code)
{
    for (const CRadioModule& row : kRadioModules)
        if (code >= row.first && code <= row.last)
            return row;
    return kNoModule;
}
