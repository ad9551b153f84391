// The channel table of a download, chosen by the connected logger's device type and variant.

#include "logger/Logger.h"

int CLogger::WriteCsvChannelTableForDevice()
{
    const int type = m_Serial.m_nDeviceType;
    const int variant = m_CurrentRecord.m_Variant;
    const CChannelTableSpec* layout = ChannelTableFor(type, variant);
    if (layout == nullptr) {
        m_strDownloadError.Format(L"The data of this logger (type %d, variant %d) cannot be written to a file: no "
                                  L"channel table is known for it.",
                                  type, variant);
        return 0;
    }
    return WriteChannelTable(*layout);
}
