// The channel table of a download, chosen by the connected logger's device type: one row per family. A family
// without a row cannot be downloaded yet; its download ends with the reason in m_strDownloadError.

#include "logger/Logger.h"

namespace {

// A family's channel-table writer; the variant code tells apart the loggers that share a device type.
struct ChannelTableRow {
    int deviceType;
    int variant; ///< -1: any variant
    int (CLogger::*writer)(); ///< null: the family has no table yet
};

// First match wins, so a row for one variant goes before the row for any variant of its type.
const ChannelTableRow kChannelTables[] = {
    {DEVICE_VQ3520, -1, &CLogger::WriteCsvChannelTableVW},
    {DEVICE_VQ3460, -1, &CLogger::WriteCsvChannelTableVW},
    {DEVICE_VQ3170B, -1, &CLogger::WriteCsvChannelTableVW},
    {DEVICE_VQ3520B, 2, nullptr}, // the ZELK variant: the ZELK table
    {DEVICE_VQ3520B, -1, &CLogger::WriteCsvChannelTableVW},
};

} // namespace

int CLogger::WriteCsvChannelTableForDevice()
{
    const int type = m_Serial.m_nDeviceType;
    const int variant = m_CurrentRecord.m_Variant;
    for (const ChannelTableRow& row : kChannelTables) {
        if (row.deviceType == type && (row.variant < 0 || row.variant == variant)) {
            if (row.writer != nullptr) {
                return (this->*row.writer)();
            }
            break;
        }
    }
    m_strDownloadError.Format(L"The data of this logger (type %d, variant %d) cannot be written to a file yet: its "
                              L"channel table is not known.",
                              type, variant);
    return 0;
}
