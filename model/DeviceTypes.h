#pragma once
// The codes that select per-model, per-sensor and per-unit behaviour everywhere in the program.

/// Device type of a logger as identification reports it (0-27); every per-model choice tests it.
enum LoggerDeviceType {
    DEVICE_NONE = 0,
    DEVICE_PX5582 = 1,
    DEVICE_PX4471 = 2,
    DEVICE_PX9 = 3,
    DEVICE_PX617 = 4,
    DEVICE_PX238 = 5,
    DEVICE_VQ3520 = 6,
    DEVICE_VQ3460 = 7,
    DEVICE_VQ3170 = 8,
    DEVICE_PX846 = 9,
    DEVICE_PX592 = 10,
    DEVICE_TILT_L = 11,
    DEVICE_VQ3170B = 12,
    DEVICE_ZELK_G = 13,
    DEVICE_PX4471B = 14,
    DEVICE_VQ3520B = 15,
    DEVICE_ZELK_C = 16,
    DEVICE_RTU = 17,
    DEVICE_VQ5280 = 18,
    DEVICE_TILT_LOG = 19,
    DEVICE_REMOTE = 20,
    DEVICE_PX5582B = 21,
    DEVICE_PX73 = 22,
    DEVICE_VQ3690 = 23,
    DEVICE_VQ3810 = 24,
    DEVICE_VQ3930 = 25,
    DEVICE_VQ3740 = 26,
    DEVICE_JEX5930 = 27,
};
/// Number of device types (0 up to the newest model): the size of every table with a row per type.
constexpr int kDeviceTypeCount = DEVICE_JEX5930 + 1;

/// Kind of a configured sensor, kept in CSensorRecord::SensorType.
enum SensorKind {
    SENSOR_NOT_INITIALISED = 0,
    SENSOR_VW = 1, ///< vibrating wire
    SENSOR_THERMISTOR = 2,
    SENSOR_FIXED_VALUE = 3,  ///< shows DefaultValue
    SENSOR_CURRENT_LOOP = 4, ///< 4-20 mA
    SENSOR_TILT = 7,
    SENSOR_NULL_CONFIG = 8,      ///< a record that holds no sensor
    SENSOR_NULL_CONFIG_TILT = 9, ///< the tilt loggers' second null-configuration kind
    SENSOR_LP_ZELK = 10,         ///< linear potentiometer of the ZELK loggers
    SENSOR_LP_VQ3930 = 11,       ///< linear potentiometer of the VQ3930
    SENSOR_BUS_TILT_A = 12,      ///< digital-bus tilt node, axis A (opens a node)
    SENSOR_BUS_TILT_B = 13,
    SENSOR_BUS_TILT_TEMP = 14,
    SENSOR_STRAIN = 15,
    SENSOR_BUS_THERM_ARRAY = 17, ///< opens a node
    SENSOR_BUS_PRESSURE = 18,    ///< opens a node
    SENSOR_BUS_CUSTOM = 19,      ///< channel belonging to a node, see CustomSensorParentType
    SENSOR_MODBUS = 20,          ///< opens a node, carries ModBusAddress
    SENSOR_BUS_TILT_EXTRA = 23,  ///< further record of a digital-bus tilt node
    SENSOR_ACOUSTIC = 24,        ///< acoustic array channel
    SENSOR_COUNT = 24,
};

/// Quantity family of an engineering value. Stored as a 32-bit integer; the conversion takes it as a signed byte.
enum UnitFamily {
    UNITS_PRESSURE = 0,
    UNITS_DISTANCE = 1,
    UNITS_FORCE = 2,
    UNITS_STRAIN = 3,
    UNITS_TEMPERATURE = 4,
    UNITS_INCLINE = 5,
    UNITS_CUSTOM = 6,
};

/// True for the kinds that open a node in a bus list (the records after it up to the next opener belong to it).
inline bool IsBusNodeOpener(int kind)
{
    return kind == SENSOR_BUS_TILT_A || kind == SENSOR_BUS_THERM_ARRAY || kind == SENSOR_BUS_PRESSURE ||
           kind == SENSOR_MODBUS;
}
