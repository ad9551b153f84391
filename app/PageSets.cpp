/*
 * Holds a constant table and a linear search over it, keyed by page-set code. Fields a row leaves
 * out keep the defaults of CPageSet, so the NONE and REMOTE rows have no monitor or sensor tabs
 * and use exit image 1, and only the VQ3170B row asks for a pause, of 100 ms.
 */
#include "app/PageSets.h"

#include "logger/LoggerCodes.h"

namespace app_pages {

namespace {

using M = MonitorTab;
using S = SensorsTab;

// clang-format off
const CPageSet kPageSets[] = {
    {.code = STATUS_PAGES_NONE},
    {.code = STATUS_PAGES_REMOTE},
    {.code = STATUS_PAGES_VQ3520,  .monitor = M::AnalogOrLoadCell,     .sensors = S::AnalogOrLinear, .exitImage = 4},
    {.code = STATUS_PAGES_VQ3460,  .monitor = M::AnalogPickOrLoadCell, .sensors = S::Analog,         .exitImage = 4},
    {.code = STATUS_PAGES_VQ3170,  .monitor = M::Single,               .sensors = S::Analog,         .exitImage = 4},
    {.code = STATUS_PAGES_VQ3170B, .monitor = M::Single,               .sensors = S::Analog,         .exitImage = 4,
     .settleMs = 100},
    {.code = STATUS_PAGES_TILT,    .monitor = M::Tilt,                 .sensors = S::Tilt,           .exitImage = 4},
    {.code = STATUS_PAGES_ZELK,    .monitor = M::Zelk,                 .sensors = S::Zelk,           .exitImage = 4},
    {.code = STATUS_PAGES_VQ5280,  .monitor = M::Analog,               .sensors = S::Loop420,        .exitImage = 4},
    {.code = STATUS_PAGES_VQ3690,  .monitor = M::Bus,                  .sensors = S::BusOrModbus,    .exitImage = 4},
    {.code = STATUS_PAGES_VQ3810,  .monitor = M::Skinny,               .sensors = S::AnalogAndBus,   .exitImage = 5,
     .exitImageWithoutSensors = 3},
    {.code = STATUS_PAGES_MODBUS,  .monitor = M::Skinny,               .sensors = S::Modbus,         .exitImage = 5},
    {.code = STATUS_PAGES_VQ3740,  .monitor = M::Zelk,                 .sensors = S::Strain,         .exitImage = 4},
};
// clang-format on

} // namespace

// The first match wins, so codes must stay distinct. The pointer refers to the static table:
// callers may keep it and must not delete it. STATUS_PAGES_NONE yields a row without tabs, not
// nullptr.
const CPageSet* PageSetOf(int code)
{
    for (const CPageSet& set : kPageSets)
        if (set.code == code)
            return &set;
    return nullptr;
}

} // namespace app_pages
