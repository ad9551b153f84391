// The demonstration logger, from field values.

#include "tests/sim/SimDemo.h"

#include <vector>

#include "tests/sim/SimConnect.h"
#include "tests/sim/SimDownload.h"
#include "tests/sim/SimPages.h"
#include "tests/sim/SimSettings.h"

namespace sim {

namespace {
constexpr int kFirstDataPage = 4;        // after the sensor-configuration pages
constexpr int kImageRecordLength = 70;   // settings image: bytes of one record
constexpr int kImageRecordsPerPage = 72; // settings image: records in one page
} // namespace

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

    // The model's layout (records per page) is known once the model is applied; the status record counts what the
    // pages hold, so the settings go in a second time with those figures. Applying reloads the flash pages: the
    // records come last. The records hold the three sensors' channels, as the settings image says (the compressed
    // reads count on it).
    const int recordLength = 3 * kDemoSensors + 8;
    f.image.U16(kImageRecordLength, static_cast<uint16_t>(recordLength))
        .U16(kImageRecordsPerPage, static_cast<uint16_t>((kPageSize - 3) / recordLength));
    f.Apply(logger);
    logger.SetRecordLayout(f.maxChannels, kDemoSensors);
    const int perPage = logger.RecordsPerPage();
    f.recordCount = kDemoReadings;
    f.lastPage = kFirstDataPage + kDemoReadings / (perPage > 0 ? perPage : 1);
    f.clockSeconds = start + kDemoReadings * 3600;
    f.Apply(logger);
    logger.SetRecordLayout(f.maxChannels, kDemoSensors);
    AnswerAsLogger(logger, serial);
    const SimStoredRecords stored = StoreRecords(logger, kFirstDataPage, records);
    SetMemoryStatus(logger, stored.firstPage, stored.lastPage, stored.bufferRecords, kDemoReadings);
}

} // namespace sim
