#pragma once
// Settings fixtures of the page-based loggers, built from field values: a settings image (EEPROM from address 16),
// the sensor records of the sensor-configuration pages, the combined-status records and the answers of the logger's
// radio module. A test says "VW sensor, label P1, gauge factor 0.0123" and Apply() writes the bytes the logger would
// hold; nothing here is a checked-in image.
//
// Apply() also registers the commands the settings readers send that the base simulator does not answer: "TU", "VWU"
// (answered with their echo), the radio module queries through the logger ("AT 1", "AT 0", "AT EE", "AT PL",
// "AT RR", "XBEE 2") and the module's identification ("XINIT -2").

#include <cstdint>
#include <string>
#include <vector>

#include "tests/sim/SimLogger.h"

namespace sim {

/// One sensor record (104 bytes, little-endian fields) from field values.
class SimSensorRecord {
public:
    static constexpr int kSize = 104;
    explicit SimSensorRecord(int kind = 1);

    /// A vibrating-wire sensor: kind 1, label, gauge factor (offset 12), channel, sweep 'B' words, display byte 0x42.
    static SimSensorRecord VW(const std::string& label, float gaugeFactor, int channel);
    /// A thermistor: kind 2, label, channel.
    static SimSensorRecord Thermistor(const std::string& label, int channel);
    /// A record holding no sensor (kind 8).
    static SimSensorRecord NullConfig();

    SimSensorRecord& Kind(int kind) { return U8(61, kind); }
    SimSensorRecord& Label(const std::string& text); ///< bytes 64-79, 0-padded (16 characters fill it)
    SimSensorRecord& Channel(int n) { return U8(39, n); }
    SimSensorRecord& GaugeFactor(float f) { return F32(12, f); }
    SimSensorRecord& Zero(float f) { return F32(16, f); }
    SimSensorRecord& EnableEng(int on) { return U8(21, on); }
    SimSensorRecord& Sweep(int type, int freq1, int freq2, int decrement, int halfCycles, int delay, int maxCount);
    SimSensorRecord& DisplayFormat(int b) { return U8(81, b); }
    SimSensorRecord& LCtag(int tag) { return U8(82, tag); }
    SimSensorRecord& F32(int offset, float value);
    SimSensorRecord& U8(int offset, int value);
    SimSensorRecord& U16(int offset, int value);

    std::string bytes; ///< kSize bytes
};

/// A settings image: logger addresses 16 to 1535 (index = address - 16), erased to 0xFF, then filled by field.
class SimSettingsImage {
public:
    static constexpr int kBase = 16;
    static constexpr int kEnd = 1536;
    SimSettingsImage();

    SimSettingsImage& U8(int address, int value);
    SimSettingsImage& U16(int address, int value);
    SimSettingsImage& U32(int address, uint32_t value);
    SimSettingsImage& F32(int address, float value);
    /// Characters from the address, then a 0 byte when the text is shorter than width.
    SimSettingsImage& Text(int address, const std::string& text, int width);

    std::string bytes; ///< kEnd - kBase bytes
};

/// What the logger's radio module answers through the logger.
struct SimRadioAnswers {
    bool present = true;   ///< "XBEE 2" answers ",1," (else ",0,")
    int encryption = 1;    ///< "AT EE" fields
    int powerLevel = 3;    ///< "AT PL" fields
    int retries = 4;       ///< "AT RR" field
    int moduleNumber = 17; ///< "XINIT -2" answer line: number, text
    std::string moduleText = "XB24 V1";
};

/// A whole VQ3520-family logger's settings from field values. Defaults: a VQ3520 (device type 6) at firmware 3.12,
/// serial "VQ-4711", label "Dam crest", board revision 3, sensor records of 96 bytes, 3 per page after an 8-byte page
/// header, 2 pages, 8192 memory pages, 10 channels, resistances 1.5 / 1937320 / 1.0, thermistor delay 100, schedule of
/// one entry (1 h, 16 readings), start 2013-05-06 07:08:09, no radio, status: 1234 records, last page 100, interval 0,
/// LT 2.5, clock 2024-02-03 04:05:06.
struct SimSettingsFixture {
    SimSettingsFixture();

    std::string model = "VQ3520";
    double firmware = 3.12;
    int variant = 0;
    int sensorInfoSize = 96;
    int sensorsPerPage = 3;
    int sensorHeaderSize = 8;
    int sensorPages = 2;
    int maxChannels = 10;
    int maxSensors = 10;
    /// The sensor count the image claims; -1: the number of records.
    int sensorCount = -1;
    std::vector<SimSensorRecord> sensors;
    SimSettingsImage image; ///< preset with the defaults above; change fields after construction

    // The type-1 status record.
    uint32_t statusWord = 0;
    uint32_t recordCount = 1234;
    int lastPage = 100;
    int intervalIndex = 0;
    float ltValue = 2.5f;
    uint32_t clockSeconds = 0; ///< set by the constructor to 2024-02-03 04:05:06
    int statusLength = 23;     ///< data bytes sent (a shorter record cuts the layout)

    SimRadioAnswers radio;

    /// Writes the image (with the geometry and the sensor count above), the pages, the status record and the
    /// firmware into the simulator and registers the settings commands.
    void Apply(SimLogger& logger) const;
};

/// Seconds since 2000-01-01 00:00:00 of a date (the logger's clock).
uint32_t SimSeconds2000(int year, int month, int day, int hour, int minute, int second);

/// Registers the commands listed at the top of this file with these radio answers.
void RegisterSettingsCommands(SimLogger& logger, const SimRadioAnswers& radio);

} // namespace sim
