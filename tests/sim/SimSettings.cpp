// Settings fixtures from field values and the few commands of the settings readers (SimSettings.h).

#include "tests/sim/SimSettings.h"

#include <cstring>

namespace sim {

namespace {

// Writes value low byte first and checks the bounds for each byte, so a field that runs over the
// end is written in part and one outside is ignored. The string never grows: four bytes at index
// 22 of a 23-byte string store just the lowest one.
void Put(std::string& bytes, int index, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        if (index + i >= 0 && index + i < static_cast<int>(bytes.size()))
            bytes[static_cast<size_t>(index + i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Copies the float's bit pattern without converting its value: 1.0f gives 0x3F800000, which Put
// stores as 00 00 80 3F.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The plain four-year rule agrees with the calendar for 2000 to 2099.
bool Leap(int year)
{
    return (year - 2000) % 4 == 0;
}

} // namespace

// Counts whole days since 2000-01-01, then adds the time of day. For 2024-02-03 04:05:06, the
// years give 8766 days (six of them leap days), January 31 and the day of the month 2, so 8799
// days and 14706 seconds make 760248306.
uint32_t SimSeconds2000(int year, int month, int day, int hour, int minute, int second)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    uint32_t days = 0;
    for (int y = 2000; y < year; ++y)
        days += Leap(y) ? 366 : 365;
    // Only months already over are added, so a leap day counts from March on.
    for (int m = 1; m < month; ++m)
        days += kDays[m - 1] + ((m == 2 && Leap(year)) ? 1 : 0);
    days += static_cast<uint32_t>(day - 1);
    return days * 86400u + static_cast<uint32_t>(hour * 3600 + minute * 60 + second);
}

// ---- Sensor records -------------------------------------------------------------------------------------------

SimSensorRecord::SimSensorRecord(int kind) : bytes(kSize, '\0')
{
    U8(63, 255); // no linked channel
    Kind(kind);
}

// Like the other setters it returns the record itself, so calls can be chained. Offsets count from
// the start of the record.
SimSensorRecord& SimSensorRecord::F32(int offset, float value)
{
    Put(bytes, offset, Bits(value), 4);
    return *this;
}

SimSensorRecord& SimSensorRecord::U8(int offset, int value)
{
    Put(bytes, offset, static_cast<uint32_t>(value), 1);
    return *this;
}

SimSensorRecord& SimSensorRecord::U16(int offset, int value)
{
    Put(bytes, offset, static_cast<uint32_t>(value), 2);
    return *this;
}

// Writes all 16 bytes (64-79) every time: a shorter text is padded with zeros, so nothing of an
// earlier label remains, and a longer one is cut. A text of exactly 16 characters has no zero
// after it.
SimSensorRecord& SimSensorRecord::Label(const std::string& text)
{
    for (int i = 0; i < 16; ++i)
        U8(64 + i, i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[static_cast<size_t>(i)]) : 0);
    return *this;
}

SimSensorRecord& SimSensorRecord::Sweep(int type, int freq1, int freq2, int decrement, int halfCycles, int delay,
                                        int maxCount)
{
    // The fields lie back to back from byte 48 to byte 59, the two-byte ones low byte first, so
    // changing a width would shift the offsets after it.
    U8(48, type).U16(49, freq1).U16(51, freq2).U16(53, decrement).U8(55, halfCycles).U16(56, delay);
    U16(58, maxCount);
    // The time-out word's high byte is the kind byte: only its low byte is the sensor's own.
    return U8(60, 0xF4);
}

SimSensorRecord SimSensorRecord::VW(const std::string& label, float gaugeFactor, int channel)
{
    SimSensorRecord r(1);
    r.Label(label).GaugeFactor(gaugeFactor).Channel(channel).Sweep(1, 1200, 3550, 9, 2, 75, 100).DisplayFormat(0x42);
    return r.F32(0, 0.0f).F32(4, 0.0f);
}

SimSensorRecord SimSensorRecord::Thermistor(const std::string& label, int channel)
{
    SimSensorRecord r(2);
    r.Label(label).Channel(channel).DisplayFormat(0x01).GaugeFactor(1.0f);
    return r.F32(0, 0.0f).F32(4, 0.0f);
}

// Carries nothing beyond what the constructor sets.
SimSensorRecord SimSensorRecord::NullConfig()
{
    return SimSensorRecord(8);
}

// ---- The image ------------------------------------------------------------------------------------------------

SimSettingsImage::SimSettingsImage() : bytes(kEnd - kBase, '\xFF') {}

// Takes EEPROM addresses, not indexes into bytes; kBase is subtracted here. An address outside the
// image is ignored by Put, and bytes that are never set keep the 0xFF of the constructor.
SimSettingsImage& SimSettingsImage::U8(int address, int value)
{
    Put(bytes, address - kBase, static_cast<uint32_t>(value), 1);
    return *this;
}

SimSettingsImage& SimSettingsImage::U16(int address, int value)
{
    Put(bytes, address - kBase, static_cast<uint32_t>(value), 2);
    return *this;
}

SimSettingsImage& SimSettingsImage::U32(int address, uint32_t value)
{
    Put(bytes, address - kBase, value, 4);
    return *this;
}

SimSettingsImage& SimSettingsImage::F32(int address, float value)
{
    return U32(address, Bits(value));
}

// Fills the whole width, with zeros after a shorter text, so no 0xFF or older characters follow
// it; a longer text is cut at width.
SimSettingsImage& SimSettingsImage::Text(int address, const std::string& text, int width)
{
    for (int i = 0; i < width; ++i)
        U8(address + i,
           i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[static_cast<size_t>(i)]) : 0);
    return *this;
}

// ---- The fixture ----------------------------------------------------------------------------------------------

SimSettingsFixture::SimSettingsFixture()
{
    clockSeconds = SimSeconds2000(2024, 2, 3, 4, 5, 6);
    // These are the defaults a test may overwrite through image. Bytes that Apply derives from
    // members, such as 38 for variant, are written again there, so for them the member counts and
    // not the image.
    image.Text(16, "VQ-4711", 16)
        .U8(38, variant)
        .U8(56, 3)            // board revision
        .U16(48, 8192)        // memory pages
        .U32(61, 0)           // error word
        .U32(106, 0xFFFFFFFF) // second error word erased
        .U16(70, 38)          // record length
        .U16(72, 13)          // records per page
        .U32(76, 5)           // sensor configuration updates
        .U8(75, 0)
        .U8(87, 1)
        .U8(88, 2)
        .U8(89, 3)
        .U8(90, 4)
        .U8(91, 5)
        .U8(110, 1) // battery type
        .U8(105, 0) // no load cells
        .U8(191, 2) // delay before a scan
        .F32(240, 1937320.0f)
        .F32(244, 1.5f)
        .F32(248, 1.0f)
        .U8(644, 100) // thermistor reading delay
        .U8(268, 1)
        .U8(269, 0)
        .U16(270, 3)
        .U8(283, 1)
        .U8(301, 0)
        .U8(458, 0)
        .U8(449, 0)
        .U8(438, 0)
        .U8(464, 0)
        .U8(454, 0)
        .Text(192, "Dam crest", 32)
        .U8(115, 2)
        .U16(116, 1400)
        .U16(118, 3000)
        .U16(120, 9)
        .U16(122, 75)
        .U16(124, 500)
        .U16(126, 100)
        .U8(303, 1)
        .U8(304, 1)
        .U8(305, 0)
        .U8(306, 0)
        .U16(307, 16)
        .U8(256, 13)
        .U8(257, 5)
        .U8(258, 6)
        .U8(259, 7)
        .U8(260, 8)
        .U8(261, 9)
        .U8(837, 0);
    for (int i = 0; i < 40; ++i)
        image.U8(768 + i, 0x82);
}

// Works on a copy of the image and leaves the fixture unchanged, so a test can alter a member and
// apply it again.
void SimSettingsFixture::Apply(SimLogger& logger) const
{
    logger.SetModel(model);
    logger.SetFirmware(firmware);
    SimSettingsImage img = image;
    // A negative sensorCount means the number of records in sensors; any other value is written as
    // given, even if it differs from the records stored.
    const int count = sensorCount >= 0 ? sensorCount : static_cast<int>(sensors.size());
    img.F32(52, static_cast<float>(firmware))
        .U8(38, variant)
        .U8(44, sensorInfoSize)
        .U8(45, sensorsPerPage)
        .U8(46, sensorPages)
        .U8(47, sensorHeaderSize)
        .U8(57, maxChannels)
        .U8(58, maxSensors)
        .U8(59, count);
    logger.SetBytes(SimMemory::Eeprom, SimSettingsImage::kBase, img.bytes);

    // Guards the division below against a zero or negative setting; the EEPROM byte written above
    // still gets the value as set.
    const int perPage = sensorsPerPage > 0 ? sensorsPerPage : 1;
    // Rounds up and adds one page, so a page without records follows the last sensor: 10 sensors
    // at 4 a page give 3 + 1 = 4 pages, and no sensors still give one.
    const int pages = static_cast<int>((sensors.size() + perPage - 1) / perPage) + 1;
    for (int p = 0; p < pages; ++p) {
        std::string page(kPageSize, '\xFF');
        // The header starts with the page number and is otherwise zero.
        for (int j = 0; j < sensorHeaderSize && j < kPageSize; ++j)
            page[static_cast<size_t>(j)] = static_cast<char>(j == 0 ? p : 0);
        for (int j = 0; j < perPage; ++j) {
            const size_t i = static_cast<size_t>(p * perPage + j);
            const size_t at = static_cast<size_t>(sensorHeaderSize + j * sensorInfoSize);
            // Records are spaced by sensorInfoSize but copied at their own length, cut at the page
            // end. A smaller spacing lets the next record overwrite the tail of the one before; a
            // larger one leaves 0xFF between them.
            if (i < sensors.size() && at < page.size())
                page.replace(at, std::min(sensors[i].bytes.size(), page.size() - at), sensors[i].bytes, 0,
                             std::min(sensors[i].bytes.size(), page.size() - at));
        }
        logger.SetPage(p, page);
    }

    std::string status(23, '\0');
    Put(status, 0, statusWord, 4);
    Put(status, 4, recordCount, 4);
    Put(status, 8, static_cast<uint32_t>(lastPage), 2);
    Put(status, 10, static_cast<uint32_t>(intervalIndex), 1);
    Put(status, 11, Bits(ltValue), 4);
    Put(status, 15, clockSeconds, 4);
    // The record is built in full and then cut to statusLength, so a short status simply lacks its
    // last fields: 15 bytes end just before the clock.
    logger.SetStatusRecord(1, status.substr(0, static_cast<size_t>(statusLength)));
    RegisterSettingsCommands(logger, radio);
}

// ---- Commands -------------------------------------------------------------------------------------------------

void RegisterSettingsCommands(SimLogger& logger, const SimRadioAnswers& radio)
{
    // Commands whose answer is their echo alone.
    const SimHandler echo = [](SimLogger&, const SimCommand&, SimReply&) {};
    logger.RegisterCommand("TU", echo);
    logger.RegisterCommand("VWU", echo);
    // The presence flag is added to the echo line itself, as ",1," or ",0,".
    logger.RegisterCommand(
        "XBEE", [radio](SimLogger&, const SimCommand&, SimReply& r) { r.echo += radio.present ? ",1," : ",0,"; });
    logger.RegisterCommand("AT", [radio](SimLogger&, const SimCommand& c, SimReply& r) {
        const std::string what = c.args.empty() ? "" : c.args[0];
        // The module's answers, as the logger passes them on: the field a module kind reads is the second or the
        // fourth, so both carry the value.
        auto fields = [&](int v) {
            // With the echo as the first field, a value of 3 gives ",3,0,3,", which puts it in
            // fields two and four.
            const std::string s = std::to_string(v);
            r.echo += "," + s + ",0," + s + ",";
        };
        // Any other parameter, or none, adds nothing and leaves the echo alone.
        if (what == "EE")
            fields(radio.encryption);
        else if (what == "PL")
            fields(radio.powerLevel);
        else if (what == "RR")
            fields(radio.retries);
    });
    // Everything goes into the trailer, so the echo stays unchanged and the number and name form
    // the fifth line after the four start-up lines.
    logger.RegisterCommand("XINIT", [radio](SimLogger&, const SimCommand&, SimReply& r) {
        // Start-up lines of the module, then its number and name.
        r.trailer = "INIT A\r\nINIT B\r\nINIT C\r\nINIT D\r\n" + std::to_string(radio.moduleNumber) + "," +
                    radio.moduleText + "\r\n";
    });
}

} // namespace sim
