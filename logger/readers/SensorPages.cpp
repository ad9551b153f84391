// The sensor page reader: the sensor-configuration pages one at a time, every record to its model's decoder, then
// the recount by kind and the compressed page length.

#include <cmath>

#include "logger/readers/SensorDecoders.h"
#include "logger/readers/SettingsReader.h"
#include "model/DeviceTypes.h"
#include "model/LoggerModels.h"

namespace readers {

namespace {

constexpr int kPagePauseMs = 500;
constexpr int kFragmentPauseMs = 100;
constexpr int kFragmentBytes = 132; // a page in four requests of 132 bytes
constexpr int kFragments = 4;
constexpr int kWholePageFailuresBeforeFragments = 2;
constexpr int kLCtagEntries = 10;

struct KindDecoder {
    int kind;
    RecordDecoder decoder;
};

// Records of the digital-bus loggers go to the decoder of their kind byte; other kinds are skipped.
const KindDecoder kVQ3690Kinds[] = {
    {SENSOR_BUS_TILT_A, DecodeTiltNode},
    {SENSOR_BUS_TILT_B, DecodeTiltNode},
    {SENSOR_BUS_TILT_TEMP, DecodeTiltNode},
    {SENSOR_BUS_TILT_EXTRA, DecodeTiltNode},
    {SENSOR_BUS_THERM_ARRAY, DecodeThermarrayNode},
    {SENSOR_BUS_PRESSURE, DecodePressureNode},
    {SENSOR_BUS_CUSTOM, DecodeCustomNode},
    {SENSOR_MODBUS, DecodeModBusNode},
};
const KindDecoder kVQ3810Kinds[] = {
    {SENSOR_VW, DecodeVWSensor},
    {SENSOR_THERMISTOR, DecodeVWSensor},
    {SENSOR_NULL_CONFIG, DecodeVWSensor},
    {SENSOR_BUS_TILT_A, DecodeTiltNodeVQ3810},
    {SENSOR_BUS_TILT_B, DecodeTiltNodeVQ3810},
    {SENSOR_BUS_TILT_TEMP, DecodeTiltNodeVQ3810},
};

enum class Recount { Analog, VQ3690, VQ3810 };

// A walk over a model's records: one decoder for every record, or a decoder by kind.
struct PageWalk {
    RecordDecoder every; ///< decoder of every record, or null: by kind
    const KindDecoder* byKind;
    size_t nKinds;
    Recount recount;
    bool reportsZeroSum = false; ///< each record after which the sum is still 0 posts FAIL_SENSOR_COUNT
};

using SensorWalk = CLoggerModel::SensorWalk;

// The walks, by the model row's walk. The VQ3930 has a decoder of its own, and each of its records that leaves the
// sum at 0 is reported.
struct NamedWalk {
    SensorWalk walk;
    PageWalk pages;
};
const NamedWalk kWalks[] = {
    {SensorWalk::VW, {DecodeVWSensor, nullptr, 0, Recount::Analog}},
    {SensorWalk::VQ3930, {DecodeVQ3930Sensor, nullptr, 0, Recount::Analog, true}},
    {SensorWalk::VQ3460, {DecodeVQ3460Sensor, nullptr, 0, Recount::Analog}},
    {SensorWalk::Tilt, {DecodeTiltSensor, nullptr, 0, Recount::Analog}},
    {SensorWalk::ZELK, {DecodeZELKSensor, nullptr, 0, Recount::Analog}},
    {SensorWalk::Loop420, {Decode420Sensor, nullptr, 0, Recount::Analog}},
    {SensorWalk::Bus, {nullptr, kVQ3690Kinds, sizeof kVQ3690Kinds / sizeof kVQ3690Kinds[0], Recount::VQ3690}},
    {SensorWalk::TwoGroups, {nullptr, kVQ3810Kinds, sizeof kVQ3810Kinds / sizeof kVQ3810Kinds[0], Recount::VQ3810}},
    {SensorWalk::Strain, {DecodeStrainSensor, nullptr, 0, Recount::Analog}},
    {SensorWalk::Acoustic, {DecodeAcousticSensor, nullptr, 0, Recount::Analog}},
};

const PageWalk* WalkNamed(SensorWalk walk)
{
    for (const NamedWalk& w : kWalks)
        if (w.walk == walk)
            return &w.pages;
    return nullptr;
}

// The walk of the read type: its model's, or the VQ3930's for a board of hardware variant 2 that walks as one.
const PageWalk* WalkOf(const CReaderContext& ctx)
{
    const CLoggerModel& model = LoggerModel(ctx.DeviceType());
    const bool vq3930 = model.variant2WalksAsVQ3930 && ctx.Rec().m_Variant == VARIANT_VQ3930;
    return WalkNamed(vq3930 ? SensorWalk::VQ3930 : model.sensorWalk);
}

enum class PageRead { Ok, WholeFailed, FragmentEcho, FragmentFailed };

// One page into the page buffer: whole, or in four fragments once page 0 has failed twice as a whole.
PageRead ReadPage(const CReaderContext& ctx, int page)
{
    CReaderState& st = ctx.State();
    CSerial& serial = *ctx.pSerial;
    if (st.m_nSensorPageFailures < kWholePageFailuresBeforeFragments)
        return serial.CmdReadPage(page, 1, ctx.pPage, 0, kSensorPageSize) == kSensorPageSize ? PageRead::Ok
                                                                                             : PageRead::WholeFailed;
    for (int f = 0; f < kFragments; ++f) {
        const int first = f * kFragmentBytes;
        const int got = serial.CmdReadPageFragment(page, first, first + kFragmentBytes - 1, ctx.pPage + first, 0,
                                                   kSensorPageSize - first);
        ctx.Pause(kFragmentPauseMs);
        if (got == -1)
            return PageRead::FragmentEcho;
        if (got != kFragmentBytes)
            return PageRead::FragmentFailed;
    }
    return PageRead::Ok;
}

RecordDecoder DecoderFor(const PageWalk& walk, const BYTE* record, size_t length)
{
    if (walk.every)
        return walk.every;
    const int kind = length > static_cast<size_t>(kKindByteOffset) ? record[kKindByteOffset] : -1;
    for (size_t i = 0; i < walk.nKinds; ++i)
        if (walk.byKind[i].kind == kind)
            return walk.byKind[i].decoder;
    return nullptr;
}

int CountKinds(const CSensorRecordList& list, std::initializer_list<int> kinds)
{
    int n = 0;
    for (int i = 0; i < list.GetSize(); ++i)
        for (int k : kinds)
            if (list.GetAt(i)->SensorType == k) {
                ++n;
                break;
            }
    return n;
}

void RecountSensors(const CReaderContext& ctx, Recount recount)
{
    CLoggerRecord& r = ctx.Rec();
    r.m_SensorNumVWTRead = r.m_SensorNumIPIRead = r.m_SensorNumLPRead = r.m_SensorNumTiltRead = 0;
    r.m_SensorNum420Read = r.m_SensorNumStrainRead = r.m_SensorNumJEXRead = 0;
    for (int i = 0; i < kLCtagEntries; ++i)
        r.m_ChannelFlagsA[i] = r.m_ChannelFlagsB[i] = 0;
    const CSensorRecordList& sensors = *ctx.pSensorsRead;
    const CSensorRecordList& nodes = *ctx.pBusRead;
    switch (recount) {
    case Recount::VQ3690:
        r.m_SensorNumIPIRead =
            CountKinds(nodes, {SENSOR_BUS_TILT_A, SENSOR_BUS_TILT_B, SENSOR_BUS_TILT_TEMP, SENSOR_BUS_THERM_ARRAY,
                               SENSOR_BUS_PRESSURE, SENSOR_BUS_CUSTOM, SENSOR_MODBUS});
        r.SensorNumIPI = r.m_SensorNumIPIRead;
        return;
    case Recount::VQ3810:
        r.m_SensorNumIPIRead = CountKinds(nodes, {SENSOR_BUS_TILT_A, SENSOR_BUS_TILT_B, SENSOR_BUS_TILT_TEMP});
        r.m_SensorNumVWTRead = CountKinds(sensors, {SENSOR_VW, SENSOR_THERMISTOR});
        r.SensorNumIPI = r.m_SensorNumIPIRead;
        r.SensorNumVWT = r.m_SensorNumVWTRead;
        return;
    case Recount::Analog:
        break;
    }
    for (int i = 0; i < sensors.GetSize(); ++i) {
        const CSensorRecord& s = *sensors.GetAt(i);
        const int tag = s.LCtag < kLCtagEntries ? s.LCtag : 0;
        switch (s.SensorType) {
        case SENSOR_VW:
        case SENSOR_FIXED_VALUE:
            ++r.m_SensorNumVWTRead;
            ++r.m_ChannelFlagsA[tag];
            break;
        case SENSOR_THERMISTOR:
            ++r.m_SensorNumVWTRead;
            ++r.m_ChannelFlagsB[tag];
            break;
        case SENSOR_TILT:
            ++r.m_SensorNumTiltRead;
            break;
        case SENSOR_LP_ZELK:
        case SENSOR_LP_VQ3930:
            ++r.m_SensorNumLPRead;
            break;
        case SENSOR_CURRENT_LOOP:
            ++r.m_SensorNum420Read;
            break;
        case SENSOR_STRAIN:
            ++r.m_SensorNumStrainRead;
            break;
        case SENSOR_ACOUSTIC:
            ++r.m_SensorNumJEXRead;
            break;
        default:
            break;
        }
    }
    r.SensorNumVWT = r.m_SensorNumVWTRead;
    r.SensorNumLP = r.m_SensorNumLPRead;
    r.SensorNumTilt = r.m_SensorNumTiltRead;
    r.SensorNum420 = r.m_SensorNum420Read;
    r.SensorNumStrain = r.m_SensorNumStrainRead;
    r.SensorNumJEX = r.m_SensorNumJEXRead;
}

// Percent of the records handled; a count of 0 records shows 0 (no division by zero).
int Percent(int sum, int count)
{
    if (count <= 0)
        return 0;
    return static_cast<int>(static_cast<float>(sum) / static_cast<float>(count) * 100.0);
}

} // namespace

int WalkedSensorRecords(const CLoggerRecord& rec, int deviceType)
{
    const int records =
        LoggerModel(deviceType).sensorPagesHoldNullRecords ? rec.SensorNUMInclNullConf : rec.SensorNumInclDebug;
    return records < 0 ? 0 : records;
}

int FirstDataPage(int records, int perPage)
{
    if (perPage < 1)
        perPage = 1;
    return records < 1 ? 1 : (records - 1) / perPage + 1;
}

int ReadSensorPages(const CReaderContext& ctx)
{
    CLoggerRecord& rec = ctx.Rec();
    CReaderState& st = ctx.State();
    const int perPage = rec.SensorsPerPage;
    const int size = rec.SensorInfoSize;
    const int header = rec.SensorHeaderSize;
    // Records that do not fit a page would be taken from beyond it: such a geometry fails the read.
    if (perPage < 1 || size < 0 || header < 0 || header + perPage * size > kSensorPageSize)
        return -1;

    ctx.Pause(kPagePauseMs);
    switch (ReadPage(ctx, 0)) {
    case PageRead::Ok:
        break;
    case PageRead::WholeFailed:
        ++st.m_nSensorPageFailures;
        return -1;
    case PageRead::FragmentEcho:
        ctx.Post(STATUS_PAGES_READ_FAILED, FAIL_PAGE0_ECHO);
        return -1;
    case PageRead::FragmentFailed:
        ctx.Post(STATUS_PAGES_READ_FAILED, FAIL_PAGE0_FRAGMENT);
        return -1;
    }
    st.m_nSensorRecordOffset = header;
    const PageWalk* walk = WalkOf(ctx);
    if (!walk)
        return -1;

    const int records = WalkedSensorRecords(rec, ctx.DeviceType());
    int nextPage = 1, sum = 0;
    for (int i = 0; i < records; ++i) {
        if (i == nextPage * perPage) {
            ctx.Pause(kPagePauseMs);
            if (ReadPage(ctx, nextPage) != PageRead::Ok) {
                ctx.Post(STATUS_PAGES_READ_FAILED, FAIL_LATER_PAGE);
                return -1;
            }
            st.m_nSensorRecordOffset = header;
            ++nextPage;
        }
        const BYTE* record = ctx.pPage + st.m_nSensorRecordOffset;
        const size_t length = static_cast<size_t>(kSensorPageSize - st.m_nSensorRecordOffset);
        if (const RecordDecoder decoder = DecoderFor(*walk, record, length)) {
            sum += decoder(ctx, record, length);
            if (decoder == DecodeModBusNode)
                rec.ModBusNodesPresent = 1;
            if (walk->reportsZeroSum && sum == 0)
                ctx.Post(STATUS_ERROR, FAIL_SENSOR_COUNT);
        }
        st.m_nSensorRecordOffset += size;
        ctx.Post(STATUS_SETTINGS, Percent(sum, rec.SensorNumInclDebug));
    }
    // Records that no decoder took fail the read; a logger whose pages hold none connects with empty lists.
    if (records > 0 && sum == 0)
        return -1;
    // The record ring begins after the sensor pages walked: a wrapped download goes on there after the top page.
    rec.m_nMemoryStartPage = FirstDataPage(records, perPage);
    rec.m_SensorNumText.Format(L"%d", rec.m_SensorNumRead);
    RecountSensors(ctx, walk->recount);
    const int recordLength = 3 * rec.m_SensorNumRead + 8;
    ctx.pSerial->m_nCompPageLen = recordLength * static_cast<int>(std::floor(525.0f / recordLength));
    return sum;
}

} // namespace readers
