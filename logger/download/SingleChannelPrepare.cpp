// The single-channel logger's memory pointers and the decoder's constants.

#include "logger/download/SingleChannelPrepare.h"

namespace singlechannel {

namespace {

// CPU RAM and EEPROM locations of the single-channel logger.
constexpr int kRamStartPointer = 0;
constexpr int kRamEndPointer = 4;
constexpr int kEeMoveStart = 266; ///< nonzero: the start time is moved on by the record counters
constexpr int kEeClockHz = 40;    ///< 4 bytes, little-endian
constexpr int kEeFreqEnd = 128;   ///< 2 bytes: frequency of sample 65527
constexpr int kEeFreqStart = 130; ///< 2 bytes: frequency of sample 0
constexpr int kEeCycles = 140;    ///< 2 bytes: cycles per period count, minus one

int32_t Le32(const BYTE* b)
{
    return static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

} // namespace

signed char ReadMemoryPointers(ISingleChannelAccess& access, int& start, int& end)
{
    start = 0;
    end = 0;
    const int top = CMemoryDownload::kMemorySize - 1;
    BYTE b[4];
    if (!access.ReadCpuRam(kRamStartPointer, b, 4))
        return POINTERS_EMPTY_OR_FAILED;
    const int32_t first = Le32(b);
    if (first < 0 || first > top)
        return POINTERS_OUT_OF_RANGE;
    start = first;
    if (!access.ReadCpuRam(kRamEndPointer, b, 4))
        return POINTERS_EMPTY_OR_FAILED;
    const int32_t after = Le32(b);
    if (after < 0 || after > top)
        return POINTERS_OUT_OF_RANGE;
    // The end pointer names the address after the newest byte; after 0x1FFFF that is 0x00000.
    end = after == 0 ? top : after - 1;
    if (first == after) {
        start = -1;
        end = -1;
        return POINTERS_EMPTY_OR_FAILED;
    }
    return POINTERS_OK;
}

int PrepareDownload(CMemoryDownload& md, ISingleChannelAccess& access, const CPrepareSource& source)
{
    const CLoggerRecord& rec = *source.pRecord;
    md.Reset();
    md.m_strFolder = source.strDataFolder + _T("\\");
    md.m_strSerial = rec.SerialNumber;

    const int entries =
        rec.IntervalNum < 0 ? 0 : (rec.IntervalNum > INTERVAL_TABLE_SIZE ? INTERVAL_TABLE_SIZE : rec.IntervalNum);
    for (int i = 0; source.pIntervals && i < entries; ++i) {
        const CIntervalEntry& e = source.pIntervals[i];
        md.m_schedule[i].m_nHours = e.IntervalStructH;
        md.m_schedule[i].m_nMinutes = e.IntervalStructM;
        md.m_schedule[i].m_nSeconds = e.IntervalStructS;
        md.m_schedule[i].m_nCount = static_cast<int>(e.IntervalStructIter);
    }

    if (source.nThermistorType >= 0)
        md.m_thermistor.m_nType = source.nThermistorType;
    md.m_thermistor.m_fSeriesOffset = static_cast<float>(rec.ShortCircuitResistance);
    md.m_thermistor.m_fParallelR = static_cast<float>(rec.OpenCircuitResistance);
    md.m_thermistor.m_fMultiplier = static_cast<float>(rec.ScalingResistance);

    // A failed read of the flag keeps the logger's own start time.
    BYTE moveStart = 0;
    if (!access.ReadEepromByte(kEeMoveStart, moveStart))
        moveStart = 0;
    md.m_timeStart = CClockTime::FromLocal(rec.TimeStart);
    if (!rec.LoggerStopped && moveStart != 0 && source.pIntervals) {
        // The logger counts its readings in two RAM words; the readings between them were taken at entry 0's
        // interval after the start time it keeps.
        const CIntervalEntry& e0 = source.pIntervals[0];
        const int64_t interval = static_cast<int64_t>(e0.IntervalStructH) * 3600 +
                                 static_cast<int64_t>(e0.IntervalStructM) * 60 + e0.IntervalStructS;
        const int64_t readings =
            static_cast<int64_t>(static_cast<int32_t>(rec.m_Aux6)) - static_cast<int32_t>(rec.m_MemoryFull);
        const CClockTime moved = md.m_timeStart + interval * readings;
        // Counters that would move the start outside the logger's clock (2000-2099) are not believed.
        if (moved >= CClockTime::FromFields(2000, 1, 1, 0, 0, 0) && moved < CClockTime::FromFields(2100, 1, 1, 0, 0, 0))
            md.m_timeStart = moved;
    }

    BYTE b[4];
    if (access.ReadEepromBytes(kEeClockHz, b, 4)) {
        const int32_t hz = Le32(b);
        md.m_dClockHz = hz < 0 ? 2147483647.0 : static_cast<double>(hz);
    }
    if (access.ReadEepromBytes(kEeFreqEnd, b, 2))
        md.m_nFreqEnd = b[1] * 256 + b[0];
    if (access.ReadEepromBytes(kEeFreqStart, b, 2))
        md.m_nFreqStart = b[1] * 256 + b[0];
    if (access.ReadEepromBytes(kEeCycles, b, 2))
        md.m_nCycles = b[1] * 256 + b[0];
    return 1;
}

} // namespace singlechannel
