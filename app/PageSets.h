#pragma once
// The main dialog's page sets: one row per page-set code the worker reports once it has read a logger's settings,
// naming the tabs between Status and Exit. The main dialog builds its tabs from the row; where a tab depends on the
// logger's record or the settings (the load-cell monitor, the picked monitor, the bus page by firmware), the row's
// kind says which choice is still made.

namespace app_pages {

/// The monitor tab of a page set; a set without one has no Logging tab either.
enum class MonitorTab {
    None,
    Analog,               ///< the monitor page
    AnalogOrLoadCell,     ///< the load-cell monitor while the record shows load cells, else the monitor page
    AnalogPickOrLoadCell, ///< as AnalogOrLoadCell, with the picked monitor when the settings ask for it
    Single,               ///< the single-channel monitor
    Tilt,
    Zelk,
    Bus,    ///< the bus list monitor for a model that has it, else the bus monitor
    Skinny, ///< the combined analog and bus monitor
};

/// The sensor tabs of a page set.
enum class SensorsTab {
    None,
    Analog,         ///< the sensors page
    AnalogOrLinear, ///< the linear-potentiometer page on the board built in hardware variant 2, else the sensors page
    Tilt,
    Zelk,
    Loop420,
    BusOrModbus,  ///< "VQBus": the bus page below firmware 3.5, the MODBUS page from it
    AnalogAndBus, ///< "VWT" and "IPI" when the logger has its bus settings file; none without it
    Modbus,       ///< "VQBus": the MODBUS page
    Strain,
};

struct CPageSet {
    int code = 0; ///< the page-set code (STATUS_PAGES_...)
    MonitorTab monitor = MonitorTab::None;
    SensorsTab sensors = SensorsTab::None;
    int exitImage = 1;               ///< the Exit tab's image
    int exitImageWithoutSensors = 0; ///< the Exit tab's image when AnalogAndBus leaves its tabs out
    int settleMs = 0;                ///< the pause before the tabs are rebuilt
};

/// The row of a page-set code; nullptr for a code that is no page set (the main dialog's tabs stay as they are).
const CPageSet* PageSetOf(int code);

} // namespace app_pages
