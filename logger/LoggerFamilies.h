#pragma once
// What the connected-logger layer takes per model: one constant row per model row of model/LoggerModels.h (each
// device type, and the VQ3930 built as a VQ3520B as its own row), naming the page set the main dialog shows, the
// prefix of the model's data and cache files, its settings reader with its quiet twin and the channel table of its
// downloads. The model rows hold the rules; these rows hold what belongs to this layer (readers, tables, codes).
// The rows are constant data: any thread may read them.

#include "model/LoggerModels.h"
#include "platform/WinTypes.h"

class CLogger;
struct CChannelTableSpec;
namespace readers {
struct CReaderProfile;
}

/// A model's page set, files, reader and channel table. A model without one of them keeps the field's default.
struct CLoggerFamily {
    int type = DEVICE_NONE; ///< LoggerDeviceType of the model row
    int variant = 0;        ///< hardware variant of the model row (2: the VQ3930 built as a VQ3520B)
    /// Page set posted (detail 0) after a settings read from a cache file (STATUS_PAGES_*); 0: none.
    WPARAM pageSet = 0;
    /// Prefix of the data and cache files after a settings read from a cache file, and the settings read's own
    /// prefix where the reader's profile takes it from here (CReaderProfile::familyPrefix).
    const wchar_t* filePrefix = L"NONE_";
    int (CLogger::*read)() = nullptr;      ///< connect-time settings read; null: the connection has no reader for it
    int (CLogger::*readQuiet)() = nullptr; ///< its quiet twin (the remote download's refresh); null: none
    /// The reader profile that read and readQuiet run; null: the model is read without one (or not at all).
    const readers::CReaderProfile& (*readerProfile)() = nullptr;
    const CChannelTableSpec& (*channelTable)() = nullptr; ///< the download's channel table; null: none
};

/// The row of a model row (LoggerModel(type) or LoggerModel(type, variant)); the unknown-model row (every field at its
/// default) for a type outside 0-27.
const CLoggerFamily& LoggerFamily(const CLoggerModel& model);
/// The row of a device type as built in a hardware variant: LoggerFamily(LoggerModel(type, variant)).
inline const CLoggerFamily& LoggerFamily(int type, int variant = 0)
{
    return LoggerFamily(LoggerModel(type, variant));
}
