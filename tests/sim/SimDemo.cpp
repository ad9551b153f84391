// The demonstration logger, from field values.

#include "tests/sim/SimDemo.h"

#include <vector>

#include "tests/sim/SimConnect.h"
#include "tests/sim/SimPages.h"
#include "tests/sim/SimSettings.h"

namespace sim {

namespace {
constexpr int kFirstDataPage = 4; // after the sensor-configuration pages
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
    // records come last.
    f.Apply(logger);
    const int perPage = logger.RecordsPerPage();
    f.recordCount = kDemoReadings;
    f.lastPage = kFirstDataPage + kDemoReadings / (perPage > 0 ? perPage : 1);
    f.clockSeconds = start + kDemoReadings * 3600;
    f.Apply(logger);
    AnswerAsLogger(logger, serial);
    StoreRecords(logger, kFirstDataPage, records);
}

} // namespace sim
