// The demonstration logger, from field values, and the commands that keep its status in step with its memory.

#include "tests/sim/SimDemo.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "tests/sim/SimConnect.h"
#include "tests/sim/SimDownload.h"
#include "tests/sim/SimPages.h"
#include "tests/sim/SimSettings.h"
#include "tests/sim/SimUpload.h"

namespace sim {

namespace {
constexpr int kFirstDataPage = 4;        // after the sensor-configuration pages
constexpr int kImageRecordLength = 70;   // settings image: bytes of one record
constexpr int kImageRecordsPerPage = 72; // settings image: records in one page
constexpr int kEeStartTime = 256;        // EEPROM: logging start, year - 2000, month, day, hour, minute, second
constexpr int kEeStopped = 269;          // EEPROM: 1 while logging is stopped
// The type-1 status record ("LS 1 3 3"): record count, last page, interval index and the logger's clock.
constexpr size_t kStatusCount = 4;
constexpr size_t kStatusLastPage = 8;
constexpr size_t kStatusInterval = 10;
constexpr size_t kStatusClock = 15;
constexpr time_t kUnixSeconds2000 = 946684800; // 2000-01-01 00:00:00 UTC
const char kBatteryVoltage[] = "3.61";

uint32_t Field(const std::string& s, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | (at + i < s.size() ? static_cast<unsigned char>(s[at + static_cast<size_t>(i)]) : 0u);
    return v;
}

void PutField(std::string& s, size_t at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes && at + static_cast<size_t>(i) < s.size(); ++i)
        s[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The one place the record memory's figures live besides the pages: the memory pointers in CPU RAM, both status
// records and nothing else. Every status query below reads them back from there.
void PutMemoryFigures(SimLogger& logger, const SimStoredRecords& stored, uint32_t records)
{
    SetMemoryStatus(logger, stored.firstPage, stored.lastPage, stored.bufferRecords, records);
    std::string status = logger.StatusRecord(1);
    PutField(status, kStatusCount, records, 4);
    PutField(status, kStatusLastPage, static_cast<uint32_t>(stored.lastPage), 2);
    logger.SetStatusRecord(1, status);
}

uint32_t StoredRecords(const SimLogger& logger)
{
    return Field(logger.StatusRecord(1), kStatusCount, 4);
}

bool Stopped(const SimLogger& logger)
{
    return logger.GetBytes(SimMemory::Eeprom, kEeStopped, 1) == std::string(1, '\x01');
}

// "S": ",serial,records,battery,OK,records logged,stopped flag,interval index". The memory does not wrap, so the
// records logged are the records stored.
void StatusLine(SimLogger& s, const SimCommand& c, SimReply& r)
{
    if (!c.args.empty()) {
        r.reject = true;
        return;
    }
    const std::string records = std::to_string(StoredRecords(s));
    const int interval = static_cast<signed char>(Field(s.StatusRecord(1), kStatusInterval, 1));
    r.echo += "," + s.SerialNumber() + "," + records + "," + kBatteryVoltage + ",OK," + records + "," +
              (Stopped(s) ? "1" : "0") + "," + std::to_string(interval);
}

// "RN": "1,records,0".
void RecordNumbers(SimLogger& s, const SimCommand& c, SimReply& r)
{
    if (!c.args.empty()) {
        r.reject = true;
        return;
    }
    r.echo += " 1," + std::to_string(StoredRecords(s)) + ",0";
}

void StopLogging(SimLogger& s, const SimCommand& c, SimReply& r)
{
    if (!c.args.empty()) {
        r.reject = true;
        return;
    }
    s.SetBytes(SimMemory::Eeprom, kEeStopped, std::string(1, '\x01'));
}

// "RL n": logging starts again now, from the logger's clock.
void RestartLogging(SimLogger& s, const SimCommand& c, SimReply& r)
{
    if (c.args.size() != 1 || c.args[0].empty() || c.args[0].find_first_not_of("0123456789") != std::string::npos) {
        r.reject = true;
        return;
    }
    const time_t now = kUnixSeconds2000 + static_cast<time_t>(Field(s.StatusRecord(1), kStatusClock, 4));
    std::tm t{};
    gmtime_r(&now, &t);
    const char start[6] = {static_cast<char>(t.tm_year - 100), static_cast<char>(t.tm_mon + 1),
                           static_cast<char>(t.tm_mday),       static_cast<char>(t.tm_hour),
                           static_cast<char>(t.tm_min),        static_cast<char>(t.tm_sec)};
    s.SetBytes(SimMemory::Eeprom, kEeStartTime, std::string(start, sizeof start));
    s.SetBytes(SimMemory::Eeprom, kEeStopped, std::string(1, '\0'));
}

// The logger's one clock is the status record's: "RT" answers it ("yy/mm/dd hh:mm:ss") and "WT yyyy/mm/dd hh:mm:ss"
// sets it, so the Logging tab's clock, the status poll and a restart's start time agree.
void ReadClock(SimLogger& s, const SimCommand& c, SimReply& r)
{
    if (!c.args.empty()) {
        r.reject = true;
        return;
    }
    const time_t now = kUnixSeconds2000 + static_cast<time_t>(Field(s.StatusRecord(1), kStatusClock, 4));
    std::tm t{};
    gmtime_r(&now, &t);
    char text[32];
    std::snprintf(text, sizeof text, "%.2d/%.2d/%.2d %.2d:%.2d:%.2d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    r.echo += " " + std::string(text);
}

void WriteClock(SimLogger& s, const SimCommand& c, SimReply& r)
{
    std::tm t{};
    char tail = 0;
    if (c.args.size() != 2 ||
        std::sscanf(c.args[0].c_str(), "%4d/%2d/%2d%c", &t.tm_year, &t.tm_mon, &t.tm_mday, &tail) != 3 ||
        std::sscanf(c.args[1].c_str(), "%2d:%2d:%2d%c", &t.tm_hour, &t.tm_min, &t.tm_sec, &tail) != 3 ||
        t.tm_year < 2000 || t.tm_year > 2099 || t.tm_mon < 1 || t.tm_mon > 12 || t.tm_mday < 1 || t.tm_mday > 31 ||
        t.tm_hour > 23 || t.tm_min > 59 || t.tm_sec > 59) {
        r.reject = true;
        return;
    }
    const uint32_t seconds = SimSeconds2000(t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    std::string status = s.StatusRecord(1);
    PutField(status, kStatusClock, seconds, 4);
    s.SetStatusRecord(1, status);
}

// "CLEAN": the data pages and the page buffer are erased; the pointers and the status records count no records.
void ClearMemory(SimLogger& s, const SimCommand& c, SimReply& r)
{
    if (!c.args.empty()) {
        r.reject = true;
        return;
    }
    const std::string erased(kPageSize, '\xFF');
    for (int p = kFirstDataPage; p < s.FlashPageCount(); ++p)
        s.SetPage(p, erased);
    s.SetBytes(SimMemory::PageBuffer1, 0, erased);
    PutMemoryFigures(s, StoreRecords(s, kFirstDataPage, {}), 0);
}

} // namespace

void SetDemoLoggingStopped(SimLogger& logger, bool stopped)
{
    logger.SetBytes(SimMemory::Eeprom, kEeStopped, std::string(1, stopped ? '\x01' : '\0'));
}

void SetDemoCurrentInterval(SimLogger& logger, int index)
{
    std::string status = logger.StatusRecord(1);
    PutField(status, kStatusInterval, static_cast<uint32_t>(index), 1);
    logger.SetStatusRecord(1, status);
}

void ApplyDemoLogger(SimLogger& logger, const std::string& serial)
{
    SimSettingsFixture f;
    f.model = logger.Model().name;
    f.firmware = logger.Model().firmware;
    f.sensors = {SimSensorRecord::VW("Pile 1", 0.0123f, 0), SimSensorRecord::VW("Pile 2", 0.0117f, 1),
                 SimSensorRecord::Thermistor("Air", 2)};

    const uint32_t start = SimSeconds2000(2024, 2, 1, 0, 0, 0);
    std::vector<SimRecord> records(kDemoReadings);
    for (int i = 0; i < kDemoReadings; ++i) {
        records[i].seconds = start + static_cast<uint32_t>(i) * 3600;
        records[i].values = {SimCodeHundredths(2500.0 + i * 1.25), SimCodeHundredths(3100.0 - i * 2.5),
                             SimCodeThermistor(16000 - i * 40)};
    }

    // The model's layout (records per page) is known once the model is applied; the status records count what the
    // pages hold, so they are written after the records. Applying reloads the flash pages: the records come last.
    // The records hold the three sensors' channels, as the settings image says (the compressed reads count on it).
    const int recordLength = 3 * kDemoSensors + 8;
    f.image.U16(kImageRecordLength, static_cast<uint16_t>(recordLength))
        .U16(kImageRecordsPerPage, static_cast<uint16_t>((kPageSize - 3) / recordLength));
    f.clockSeconds = start + kDemoReadings * 3600;
    f.Apply(logger);
    logger.SetRecordLayout(f.maxChannels, kDemoSensors);
    AnswerAsLogger(logger, serial);
    PutMemoryFigures(logger, StoreRecords(logger, kFirstDataPage, records), kDemoReadings);

    // The settings write's commands (page copies, intervals, access code ...) as any simulated logger keeps them; the
    // demonstration's own status commands below replace the plain ones.
    RegisterUploadCommands(logger);
    logger.RegisterCommand("RT", ReadClock);
    logger.RegisterCommand("WT", WriteClock);
    logger.RegisterCommand("RPD", [](SimLogger&, const SimCommand&, SimReply&) {});
    logger.RegisterCommand("S", StatusLine);
    logger.RegisterCommand("RN", RecordNumbers);
    logger.RegisterCommand("STPL", StopLogging);
    logger.RegisterCommand("RL", RestartLogging);
    logger.RegisterCommand("CLEAN", ClearMemory);
}

} // namespace sim
