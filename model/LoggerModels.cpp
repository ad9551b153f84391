// The model table: one row per device type, and the VQ3930 built as a VQ3520B (variant 2) as its own row.

#include "model/LoggerModels.h"

#include "model/LoggerRecord.h"

namespace {

// The .cfg notices that several VW models share.
constexpr const wchar_t* kCouldBeVQ3460File = L"Too many sensors detected.\nThis could be VQ3460 logger file.";
// Used by the VQ3520, VQ3460 and VQ3520B rows, so a change of wording reaches all three. The
// VQ3170B row carries its own text because it names a different model. The pointer has to be
// constexpr, since the rows that use it are themselves constant expressions.
constexpr const wchar_t* kOnlyVWOrTempVQ3520VQ3460 =
    L"Incompatible sensor type.\nOnly VW or Temp sensors supported in VQ3520 or VQ3460 loggers.";
// Shared by the VQ3520 and VQ3520B rows, so a VQ3520B also shows the name VQ3520 in this notice.
// The VQ3460 and VQ3170B rows spell out their own versions with their own model names. The minimum
// of two appears here only as text; changing the number in the message changes no rule.
constexpr const wchar_t* kVQ3520NeedsTwoSensors =
    L"Less than 2 sensors detected.\nVQ3520 needs at least 2 sensors configured";

// Row i is device type i. Each row lists only the columns where the model differs from the default, grouped as the
// header groups them.
// clang-format off
constexpr CLoggerModel kModels[] = {
    {
        .type = DEVICE_NONE, .name = L"None",
        // dialogs
        .remoteListName = L"None", .remoteAddName = L"Unknown", .remoteAddEntry = 0,
    },
    {
        .type = DEVICE_PX5582, .name = L"PX5582",
    },
    {
        .type = DEVICE_PX4471, .name = L"PX4471",
        // dialogs
        .remoteListName = L"PX4471", .remoteSearchName = L"PX4471", .remoteSearchRank = 2,
    },
    {
        .type = DEVICE_PX9, .name = L"PX9",
        // dialogs
        .remoteListName = L"PX9", .remoteSearchName = L"PX9", .remoteSearchRank = 3,
    },
    {
        .type = DEVICE_PX617, .name = L"PX617",
        // dialogs
        .remoteListName = L"PX617", .remoteSearchName = L"PX617", .remoteSearchRank = 4,
    },
    {
        .type = DEVICE_PX238, .name = L"PX238",
        // dialogs
        .remoteListName = L"PX238", .remoteSearchName = L"PX238", .remoteSearchRank = 5,
    },
    {
        .type = DEVICE_VQ3520, .name = L"VQ3520",
        // rules every layer asks
        .pagedMemory = true,
        // worker
        .pageCommands = true, .downloadsPages = true, .sleepsAfterClear = true, .dumpPadsEeprom = true,
        .monitorStopSequence = true, .oldResetPair = L" V T", .oldResetPairs = 5, .sweepTypeIsSetting = true,
        // data
        .dataFileModel = L"VQ3520", .dataFileLoadCells = 3, .thermistorOhmsInRecords = true,
        .recordBatteryEarlyBelow = 1.21, .recordBatteryCells = 1, .thermistorOhmsOnRow = true,
        .vwLinkedOhmsOnRow = true, .vwLinkedOhmsOnLoadCell = true, .thermistorOhmsOnLoadCell = true,
        .sensorWalk = CLoggerModel::SensorWalk::VW, .variant2WalksAsVQ3930 = true,
        // pages
        .endsMonitorOnSensorsPage = true, .sensorsPageSensorList = true, .sweepShownByCode = true,
        .sweepCodeCompared = true, .loadCellTagLimit = 2, .configFileMostSensors = 10,
        .configFileTooMany = kCouldBeVQ3460File,
        .configFileBadType = kOnlyVWOrTempVQ3520VQ3460,
        .configFileTooFew = kVQ3520NeedsTwoSensors,
        .verifiesWholeSensorList = true, .removeAllKeepsTwo = true,
        .monitorStartsOnMonitorPage = true, .thermistorUnitsInMonitorRow2 = true, .monitorStartsOnLoadCellPage = true,
        .thermistorUnitsOnSinglePage = true,
        // dialogs
        .startLink = CLoggerModel::kStartUsb, .showsRecordCount = true,
        .batteryLowVolts = 2.9, .batteryWarningVolts = 3.0, .connectedText = L"Connected to VQ3520",
        .settingsReadText = L"VQ3520 settings read", .endsMonitorAtExit = true, .graphThermistorInOhms = true,
        .graphChannels = 10, .offersHzCalibration = true, .batterySettings = true, .offersAdjustments = true,
        .factoryDefaultsText = L"5 VW and 5 TH sensors.", .loadCells = 3, .customUnits = true,
        .dataViewer = true, .remoteListName = L"VQ3520", .remoteSearchName = L"VQ3520", .remoteSearchRank = 7,
        .sensorsPage = CLoggerModel::kSensorsStandard,
    },
    {
        .type = DEVICE_VQ3460, .name = L"VQ3460", .hardwareCode = 0x40,
        // rules every layer asks
        .pagedMemory = true,
        // worker
        .pageCommands = true, .downloadsPages = true, .sleepsAfterClear = true, .keepsCacheFile = true,
        .statusRetryLimit = 20, .monitorStopSequence = true, .monitorCommands = CLoggerModel::MONITOR_GROUPS,
        .monitorPickTable = true, .powerDownTimer = 40, .oldResetPair = L" V T", .oldResetPairs = 20,
        .restartZeroAboveFirmware = 3.09, .sweepTypeIsSetting = true,
        // data
        .dataFileModel = L"VQ3460", .dataFileLoadCells = 10, .thermistorOhmsInRecords = true, .radioStatusBase = 3,
        .thermistorOhmsOnRow = true, .vwLinkedOhmsOnRow = true, .vwLinkedOhmsOnLoadCell = true,
        .thermistorOhmsOnLoadCell = true, .sensorWalk = CLoggerModel::SensorWalk::VQ3460,
        // pages
        .endsMonitorOnSensorsPage = true, .sensorsPageSensorList = true, .sensorGroupsOfTen = true,
        .sweepShownByCode = true, .sweepCodeCompared = true, .loadCellTagLimit = 9, .configFileMostSensors = 40,
        .configFileTooMany = kCouldBeVQ3460File,
        .configFileBadType = kOnlyVWOrTempVQ3520VQ3460,
        .configFileTooFew = L"Less than 2 sensors detected.\nVQ3460 needs at least 2 sensors configured",
        .removeAllKeepsTwo = true,
        .monitorStartsOnMonitorPage = true, .thermistorUnitsInMonitorRow2 = true, .monitorStartsOnLoadCellPage = true,
        .thermistorUnitsOnSinglePage = true, .monitorStartsOnPickPage = true,
        // dialogs
        .startLink = CLoggerModel::kStartUsb, .showsRecordCount = true,
        .batteryLowVolts = 2.9, .batteryWarningVolts = 3.0, .connectedText = L"Connected to VQ3460",
        .settingsReadText = L"VQ3460 settings read", .endsMonitorAtExit = true, .graphThermistorInOhms = true,
        .graphChannels = 40, .thermistorDelay = true, .radioRetry = true, .offersTestVW = true,
        .offersHzCalibration = true, .batterySettings = true, .offersAdjustments = true,
        .factoryDefaultsText = L"20 VW and 20 TH sensors.", .loadCells = 10, .customUnits = true,
        .monitorOrderOption = true,
        .dataViewer = true, .remoteListName = L"VQ3460", .remoteSearchName = L"VQ3460", .remoteSearchRank = 8,
        .remoteAddName = L"VQ3460", .remoteAddEntry = 1,
        .sensorsPage = CLoggerModel::kSensors40,
    },
    {
        .type = DEVICE_VQ3170, .name = L"VQ3170",
        // rules every layer asks
        .singleChannel = true,
        // worker
        .sleepsAfterClear = true,
        // data
        .dataFileModel = L"VQ3170",
        // pages
        .sensorsPageSingleChannel = true,
        // dialogs
        .startLink = CLoggerModel::kStartCable, .showsRecordCount = true, .batteryLowVolts = 2.0,
        .fixedRecordCount = 32000, .connectedText = L"Connected to VQ3170",
        .settingsReadText = L"VQ3170 settings read", .graphChannels = 2, .dataViewer = true,
        .remoteListName = L"VQ3170", .remoteSearchName = L"VQ3170", .remoteSearchRank = 12,
        .sensorsPage = CLoggerModel::kSensorsSingle,
    },
    {
        .type = DEVICE_PX846, .name = L"PX846",
        // dialogs
        .remoteListName = L"PX846", .remoteSearchName = L"PX846", .remoteSearchRank = 9,
    },
    {
        .type = DEVICE_PX592, .name = L"PX592",
        // dialogs
        .remoteListName = L"PX592", .remoteSearchName = L"PX592", .remoteSearchRank = 10,
    },
    {
        .type = DEVICE_TILT_L, .name = L"Tilt L",
        // rules every layer asks
        .pagedMemory = true,
        // worker
        .pageCommands = true, .downloadsPages = true, .sleepsAfterClear = true, .dumpPadsEeprom = true,
        .monitorStopSequence = true, .restartZeroAboveFirmware = 2.09, .recordFixedForm = true,
        .twoGroupRecordFixedForm = true,
        // data
        .dataFileModel = L"MR7713L", .sensorWalk = CLoggerModel::SensorWalk::Tilt,
        // pages
        .endsMonitorOnTiltPage = true, .tiltSensorsPage = true,
        // dialogs
        .startLink = CLoggerModel::kStartUsb, .showsRecordCount = true,
        .batteryLowVolts = 2.9, .batteryWarningVolts = 3.0, .connectedText = L"Connected to MR7713L",
        .settingsReadText = L"MR7713L settings read", .endsMonitorAtExit = true, .graphChannels = 2,
        .batterySettings = true, .offersAdjustments = true, .customUnits = true, .dataViewer = true,
        .remoteListName = L"TILT L",
        .sensorsPage = CLoggerModel::kSensorsTilt,
    },
    {
        .type = DEVICE_VQ3170B, .name = L"VQ3170B", .hardwareCode = 0x11,
        // rules every layer asks
        .pagedMemory = true,
        // worker
        .pageCommands = true, .downloadsPages = true, .sleepsAfterClear = true, .keepsCacheFile = true,
        .monitorStopSequence = true, .restartZeroAboveFirmware = 3.09, .keepsSensorCount = true,
        .sweepTypeIsSetting = true,
        // data
        .dataFileModel = L"VQ3170B", .thermistorOhmsInRecords = true, .thermistorOhmsOnRow = true,
        .vwLinkedOhmsOnRow = true, .vwLinkedOhmsOnLoadCell = true, .sensorWalk = CLoggerModel::SensorWalk::VW,
        .variant2WalksAsVQ3930 = true,
        // pages
        .endsMonitorOnSensorsPage = true, .sensorsPageSingleChannel = true, .sweepShownByCode = true,
        .sweepCodeCompared = true, .configFileMostSensors = 2,
        .configFileTooMany = L"Too many sensors detected.\nThis could be VQ3520 or VQ3460 logger file.",
        .configFileBadType = L"Incompatible sensor type.\nOnly VW or Temp sensors supported in VQ3170B loggers.",
        .configFileTooFew = L"Less than 2 sensors detected.\nVQ3170B needs 2 sensors configured",
        .monitorStartsOnMonitorPage = true, .thermistorUnitsInMonitorRow2 = true, .monitorStartsOnSinglePage = true,
        .thermistorUnitsOnSinglePage = true,
        // dialogs
        .startLink = CLoggerModel::kStartUsb, .showsRecordCount = true,
        .batteryLowVolts = 2.9, .batteryWarningVolts = 3.0, .connectedText = L"Connected to VQ3170B",
        .settingsReadText = L"VQ3170B settings read", .endsMonitorAtExit = true, .graphThermistorInOhms = true,
        .graphChannels = 2, .radioRetry = true, .offersHzCalibration = true, .batterySettings = true,
        .offersAdjustments = true, .customUnits = true, .dataViewer = true, .remoteListName = L"VQ3170B",
        .remoteSearchName = L"VQ3170B", .remoteSearchRank = 11, .remoteAddName = L"VQ3170B", .remoteAddEntry = 2,
        .sensorsPage = CLoggerModel::kSensorsSingle,
    },
    {
        .type = DEVICE_ZELK_G, .name = L"ZELK G",
        // rules every layer asks
        .pagedMemory = true, .zelk = true,
        // worker
        .pageCommands = true, .downloadsPages = true, .sleepsAfterClear = true, .monitorStopSequence = true,
        .monitorCount = 300, .recordRangeFirst = true, .twoGroupRecordRangeFirst = true, .recordFixedForm = true,
        .twoGroupRecordFixedForm = true,
        // data
        .dataFileModel = L"ZELK_G", .sensorWalk = CLoggerModel::SensorWalk::ZELK,
        // pages
        .zelkSensorsPage = true,
        // dialogs
        .startLink = CLoggerModel::kStartUsb, .batteryLowVolts = 3.2, .connectedText = L"Connected to ZELK",
        .settingsReadText = L"ZELK settings read", .endsMonitorAtExit = true, .graphChannels = 1,
        .customUnits = true, .dataViewer = true, .remoteListName = L"ZELK G",
        .remoteSearchName = L"ZELK G", .remoteSearchRank = 13, .remoteAddName = L"ZELK G", .remoteAddEntry = 3,
        .sensorsPage = CLoggerModel::kSensorsZelk,
    },
    {
        .type = DEVICE_PX4471B, .name = L"PX4471B",
        // dialogs
        .remoteListName = L"PX4471B", .remoteSearchName = L"PX4471B", .remoteSearchRank = 1,
    },
    {
        .type = DEVICE_VQ3520B, .name = L"VQ3520B", .hardwareCode = 0x55,
        // rules every layer asks
        .pagedMemory = true,
        // worker
        .pageCommands = true, .downloadsPages = true, .sleepsAfterClear = true, .keepsCacheFile = true,
        .monitorStopSequence = true, .oldResetPair = L" V T", .oldResetPairs = 5, .restartZeroAboveFirmware = 3.09,
        .sweepTypeIsSetting = true,
        // data
        .dataFileModel = L"VQ3520B", .dataFileLoadCells = 3, .thermistorOhmsInRecords = true,
        .thermistorOhmsOnRow = true, .vwLinkedOhmsOnRow = true, .vwLinkedOhmsOnLoadCell = true,
        .thermistorOhmsOnLoadCell = true, .sensorWalk = CLoggerModel::SensorWalk::VW, .variant2WalksAsVQ3930 = true,
        // pages
        .endsMonitorOnSensorsPage = true, .sensorsPageSensorList = true, .sweepShownByCode = true,
        .sweepCodeCompared = true, .configFileMostSensors = 10,
        .configFileTooMany = kCouldBeVQ3460File,
        .configFileBadType = kOnlyVWOrTempVQ3520VQ3460,
        .configFileTooFew = kVQ3520NeedsTwoSensors,
        .verifiesWholeSensorList = true, .removeAllKeepsTwo = true,
        .monitorStartsOnMonitorPage = true, .thermistorUnitsInMonitorRow2 = true, .monitorStartsOnLoadCellPage = true,
        .thermistorUnitsOnSinglePage = true,
        // dialogs
        .startLink = CLoggerModel::kStartUsb, .showsRecordCount = true,
        .batteryLowVolts = 2.9, .batteryWarningVolts = 3.0, .connectedText = L"Connected to VQ3520B",
        .settingsReadText = L"VQ3520B settings read", .endsMonitorAtExit = true, .graphThermistorInOhms = true,
        .graphChannels = 10, .thermistorDelay = true, .radioRetry = true, .offersTestVW = true,
        .offersHzCalibration = true, .batterySettings = true, .offersAdjustments = true,
        .factoryDefaultsText = L"5 VW and 5 TH sensors.", .loadCells = 3, .customUnits = true,
        .dataViewer = true, .remoteListName = L"VQ3520B", .remoteSearchName = L"VQ3520B", .remoteSearchRank = 6,
        .remoteAddName = L"VQ3520B", .remoteAddEntry = 5,
        .sensorsPage = CLoggerModel::kSensorsStandard,
    },
    {
        .type = DEVICE_ZELK_C, .name = L"ZELK C", .hardwareCode = 0xCC,
        // rules every layer asks
        .pagedMemory = true, .zelk = true,
        // worker
        .pageCommands = true, .downloadsPages = true, .sleepsAfterClear = true, .monitorStopSequence = true,
        .monitorCount = 300, .recordRangeFirst = true, .twoGroupRecordRangeFirst = true, .recordFixedForm = true,
        .twoGroupRecordFixedForm = true,
        // data
        .dataFileModel = L"ZELK_C", .sensorWalk = CLoggerModel::SensorWalk::ZELK,
        // pages
        .zelkSensorsPage = true,
        // dialogs
        .startLink = CLoggerModel::kStartUsb, .batteryLowVolts = 3.2, .connectedText = L"Connected to ZELK",
        .settingsReadText = L"ZELK settings read", .endsMonitorAtExit = true, .graphChannels = 1,
        .customUnits = true, .dataViewer = true, .remoteListName = L"ZELK C",
        .remoteSearchName = L"ZELK C", .remoteSearchRank = 14, .remoteAddName = L"ZELK C", .remoteAddEntry = 4,
        .sensorsPage = CLoggerModel::kSensorsZelk,
    },
    {
        .type = DEVICE_RTU, .name = L"RTU", .hardwareCode = 0x90,
        // dialogs
        .remoteListName = L"RTU", .remoteSearchName = L"RTU", .remoteSearchRank = 15,
    },
    {
        .type = DEVICE_VQ5280, .name = L"VQ5280", .hardwareCode = 0x42,
        // rules every layer asks
        .pagedMemory = true,
        // worker
        .pageCommands = true, .downloadsPages = true, .sleepsAfterClear = true, .keepsCacheFile = true,
        .monitorStopSequence = true, .oldResetPair = L" I T", .oldResetPairs = 5, .resetsCurrentLoops = true,
        .restartAlwaysZero = true, .recordRangeFirst = true, .twoGroupRecordRangeFirst = true,
        .recordFixedForm = true, .twoGroupRecordFixedForm = true,
        // data
        .dataFileModel = L"VQ5280", .thermistorOhmsInRecords = true, .thermistorOhmsOnRow = true,
        .loopLinkedOhmsOnRow = true, .sensorWalk = CLoggerModel::SensorWalk::Loop420,
        // pages
        .endsMonitorOnSensorsPage = true, .loopSensorsPage = true,
        .monitorStartsOnMonitorPage = true, .thermistorUnitsInMonitorRow2 = true,
        // dialogs
        .startLink = CLoggerModel::kStartUsb, .showsRecordCount = true,
        .batteryLowVolts = 2.9, .batteryWarningVolts = 3.0, .connectedText = L"Connected to VQ5280",
        .endsMonitorAtExit = true, .graphChannels = 10, .thermistorDelay = true, .radioRetry = true,
        .batterySettings = true, .offersAdjustments = true, .factoryDefaultsText = L"5 4 to 20 and 5 TH sensors.",
        .customUnits = true, .dataViewer = true, .remoteListName = L"VQ5280",
        .remoteSearchName = L"VQ5280", .remoteSearchRank = 16, .remoteAddName = L"VQ5280", .remoteAddEntry = 6,
        .sensorsPage = CLoggerModel::kSensors420,
    },
    {
        .type = DEVICE_TILT_LOG, .name = L"Tilt Log", .hardwareCode = 0x65,
        // rules every layer asks
        .pagedMemory = true,
        // worker
        .pageCommands = true, .downloadsPages = true, .sleepsAfterClear = true, .keepsCacheFile = true,
        .monitorStopSequence = true, .restartAlwaysZero = true, .recordFixedForm = true,
        .twoGroupRecordFixedForm = true,
        // data
        .dataFileModel = L"VQL480B", .sensorWalk = CLoggerModel::SensorWalk::Tilt,
        // pages
        .endsMonitorOnSensorsPage = true, .endsMonitorOnTiltPage = true, .tiltSensorsPage = true,
        // dialogs
        .startLink = CLoggerModel::kStartUsb, .showsRecordCount = true,
        .batteryLowVolts = 2.9, .batteryWarningVolts = 3.0, .connectedText = L"Connected to VQL480B-2B",
        .settingsReadText = L"VQL480B settings read", .endsMonitorAtExit = true, .graphChannels = 2,
        .radioRetry = true, .batterySettings = true, .offersAdjustments = true, .customUnits = true,
        .dataViewer = true, .remoteListName = L"TILT L B", .remoteSearchName = L"TILT", .remoteSearchRank = 17,
        .remoteAddName = L"VQL480B-2B", .remoteAddEntry = 7,
        .sensorsPage = CLoggerModel::kSensorsTilt,
    },
    {
        .type = DEVICE_REMOTE, .name = L"Remote",
        // rules every layer asks
        .radioHub = true,
        // dialogs
        .startLink = CLoggerModel::kStartHub, .connectedText = L"VQLink Hub Ready", .endsMonitorAtExit = true,
        .remoteListName = L"Remote",
    },
    {
        .type = DEVICE_PX5582B, .name = L"PX5582B",
    },
    {
        .type = DEVICE_PX73, .name = L"PX73",
    },
    {
        .type = DEVICE_VQ3690, .name = L"VQ3690", .hardwareCode = 0x85,
        // rules every layer asks
        .pagedMemory = true,
        // worker
        .pageCommands = true, .downloadsPages = true, .sleepsAfterClear = true, .keepsCacheFile = true,
        .cacheOnCable = true, .fillersCountedApart = true, .readsBusChannelStatus = true, .monitorStopSequence = true,
        .monitorCommands = CLoggerModel::MONITOR_BUS_NODES, .monitorLineWindowMs = 5000,
        .monitorNodeLineWindowMs = 5000, .precisionFromFirstNode = true, .sensorPageWriter = CLoggerModel::PAGES_BUS,
        // data
        .dataFileModel = L"VQ3690", .usbDownloadNamesCache = true, .sensorWalk = CLoggerModel::SensorWalk::Bus,
        .sensorPagesHoldNullRecords = true,
        // pages
        .endsMonitorOnSensorsPage = true, .endsMonitorOnBusPage = true, .busSensorsPage = true,
        .busPageShowsLastUpdate = true, .busNodeControlsAlways = true,
        // dialogs
        .startLink = CLoggerModel::kStartUsb, .showsRecordCount = true,
        .batteryLowVolts = 2.9, .batteryWarningVolts = 3.0, .connectedText = L"Connected to VQ3690",
        .endsMonitorAtExit = true, .thirdTabUnlocked = true, .graphChannels = CLoggerModel::kGraphEverySensor,
        .busScanRetry = true, .radioRetry = true, .batterySettings = true, .offersAdjustments = true,
        .customUnits = true, .busListMonitor = true, .busNodeTools = true, .dataViewer = true,
        .remoteListName = L"VQ3690",
        .remoteSearchName = L"VQ3690", .remoteSearchRank = 18, .remoteAddName = L"VQ3690", .remoteAddEntry = 8,
        .sensorsPage = CLoggerModel::kSensorsBus,
    },
    {
        .type = DEVICE_VQ3810, .name = L"VQ3810", .hardwareCode = 0x33,
        // rules every layer asks
        .pagedMemory = true,
        // worker
        .pageCommands = true, .downloadsPages = true, .sleepsAfterClear = true, .keepsCacheFile = true,
        .slowLine = true, .detectsSecondGroup = true, .monitorStopSequence = true,
        .monitorCommands = CLoggerModel::MONITOR_TWO_GROUPS, .monitorNodeLineWindowMs = 5000,
        .renewWaitsLineWindow = true, .sensorPageWriter = CLoggerModel::PAGES_TWO_GROUPS,
        // data
        .dataFileModel = L"VQ3810", .thermistorOhmsInRecords = true, .recordBatteryCells = 3,
        .thermistorOhmsOnRow = true, .vwLinkedOhmsOnRow = true, .sensorWalk = CLoggerModel::SensorWalk::TwoGroups,
        // pages
        .endsMonitorOnSensorsPage = true, .sensorsPageSensorList = true, .sweepShownByCode = true,
        .verifiesWholeSensorList = true, .twoSensorGroups = true, .endsMonitorOnBusPage = true, .busSensorsPage = true,
        // dialogs
        .startLink = CLoggerModel::kStartUsb, .showsRecordCount = true,
        .batteryLowVolts = 2.9, .batteryWarningVolts = 3.0, .connectedText = L"Connected to VQ3810",
        .endsMonitorAtExit = true, .thirdTabUnlocked = true, .graphThermistorInOhms = true,
        .graphChannels = CLoggerModel::kGraphEverySensor, .busScanRetry = true, .radioRetry = true,
        .offersTestVW = true, .offersAdjustments = true, .customUnits = true, .dataViewer = true,
        .remoteListName = L"VQ3810", .remoteSearchName = L"VQ3810", .remoteSearchRank = 19,
        .remoteAddName = L"VQ3810", .remoteAddEntry = 9,
        .sensorsPage = CLoggerModel::kSensorsAnalogAndBus,
    },
    {
        .type = DEVICE_VQ3930, .name = L"VQ3930",
        // pages
        .endsMonitorOnSensorsPage = true, .zelkSensorsPage = true,
        // dialogs
        .remoteListName = L"VQ3930", .remoteSearchName = L"VQ3930", .remoteSearchRank = 20,
    },
    {
        .type = DEVICE_VQ3740, .name = L"VQ3740", .hardwareCode = 0x35,
        // rules every layer asks
        .pagedMemory = true,
        // worker
        .pageCommands = true, .downloadsPages = true, .sleepsAfterClear = true, .keepsCacheFile = true,
        .monitorStopSequence = true, .restartAlwaysZero = true, .recordRangeFirst = true, .recordFixedForm = true,
        // data
        .dataFileModel = L"VQ3740", .sensorWalk = CLoggerModel::SensorWalk::Strain,
        // pages
        .strainSensorsPage = true,
        // dialogs
        .startLink = CLoggerModel::kStartUsb, .showsRecordCount = true,
        .batteryLowVolts = 2.9, .batteryWarningVolts = 3.0, .connectedText = L"Connected to VQ3740",
        .endsMonitorAtExit = true, .graphChannels = CLoggerModel::kGraphEverySensor, .radioRetry = true,
        .batterySettings = true, .offersAdjustments = true, .customUnits = true, .dataViewer = true,
        .remoteListName = L"VQ3740", .remoteSearchName = L"VQ3740", .remoteSearchRank = 21,
        .remoteAddName = L"VQ3740", .remoteAddEntry = 10,
        .sensorsPage = CLoggerModel::kSensorsStrain,
    },
    {
        .type = DEVICE_JEX5930, .name = L"JEX5930", .hardwareCode = 0xAA,
        // worker
        .pageCommands = true, .downloadsPages = true, .sleepsAfterClear = true, .keepsCacheFile = true,
        .monitorStopSequence = true, .restartAlwaysZero = true, .sensorPageWriter = CLoggerModel::PAGES_ACOUSTIC,
        // data
        .sensorWalk = CLoggerModel::SensorWalk::Acoustic,
        // dialogs
        .radioRetry = true, .remoteListName = L"JEX5930", .remoteSearchName = L"JEX5930", .remoteSearchRank = 22,
    },
};
// clang-format on
static_assert(sizeof kModels / sizeof kModels[0] == kDeviceTypeCount, "one row per device type");

// The VQ3930: a VQ3520B board of hardware variant 2 that measures linear potentiometers. It answers as the VQ3520B
// but where its linear-potentiometer channels are written, read, shown and graphed.
constexpr CLoggerModel VQ3930Of(CLoggerModel m)
{
    // m is a by-value copy of the row passed in, so these assignments leave the table itself
    // untouched. Whatever is not assigned here stays as in the VQ3520B row: the name, hardware
    // code 0x55, the paged memory rule, the cache file, the reset pairs, the data file model and
    // the connection texts. An edit to that row therefore changes this model too, unless the
    // column is set again here. The type column also stays DEVICE_VQ3520B, which leaves variant as
    // the column that tells the two apart.
    m.variant = VARIANT_VQ3930;
    // worker
    m.recordRangeFirst = true;
    // The VQ3520B row mentions none of the four record-form columns, so each has to be switched on
    // here. Together they give the same combination as the ZELK G, ZELK C and VQ5280 rows. The
    // single-group and two-group columns are separate rules and do not imply each other: the
    // VQ3740 row sets recordRangeFirst and recordFixedForm without their two-group counterparts.
    m.twoGroupRecordRangeFirst = true;
    // Independent of the range-first pair: the Tilt L and Tilt Log rows set the two fixed-form
    // columns while leaving both range-first columns at their defaults.
    m.recordFixedForm = true;
    // Last of the record-form columns. When one of the four changes for linear-potentiometer
    // channels, compare the ZELK rows as well, because they hold the same four values but are not
    // derived from this function or from each other.
    m.twoGroupRecordFixedForm = true;
    // data
    m.sensorWalk = CLoggerModel::SensorWalk::VQ3930;
    // pages
    m.zelkSensorsPage = true;
    // dialogs
    m.graphChannels = 18;
    // The copied row has this set to true, so it must be cleared explicitly; leaving the line out
    // would keep the VW test on offer for this model. It is the one rule this function switches
    // off, while the others are switched on or given another value, as with the channel count
    // above, which goes from 10 to 18.
    m.offersTestVW = false;
    // Replaces the kSensorsStandard copied from the VQ3520B row with the value the ZELK G and ZELK
    // C rows use. It belongs with zelkSensorsPage, set above: the two are separate columns, and
    // setting one does not change the other. The DEVICE_VQ3930 row shows this, as it sets
    // zelkSensorsPage but leaves sensorsPage at its default. The copy also keeps
    // sensorsPageSensorList from the VQ3520B row, so code that tests the page columns can find
    // both that one and zelkSensorsPage true.
    m.sensorsPage = CLoggerModel::kSensorsZelk;
    // Returning by value hands the caller an independent model; later reads of the VQ3520B row
    // still see 10 graph channels and the VW test on offer.
    return m;
}
// Evaluated during compilation, so there is no start-up order to respect and no lock is needed to
// read it. It must stay below kModels, whose element it copies. Indexing by DEVICE_VQ3520B (15)
// picks the right base only while that row is the sixteenth in the table. The static_assert above
// checks the number of rows and not their order, so a row moved out of place would still compile
// and this model would be derived from a different one.
constexpr CLoggerModel kVQ3930AsVQ3520B = VQ3930Of(kModels[DEVICE_VQ3520B]);

// Any type no model has: every rule at its default.
constexpr CLoggerModel kUnknownModel = {};

} // namespace

// Finds a model by using the device type directly as the row index. The result is a reference to a
// constant with static lifetime, so callers may keep it for as long as they like, must not free
// it, and never have to test for a missing model. A type outside the table gives a model with
// default rules: -1 and 28 both end there, while 27 gives the JEX5930 row. The hardware variant is
// not considered, so type 15 gives the plain VQ3520B here; a caller that knows the variant needs
// the overload below.
const CLoggerModel& LoggerModel(int type)
{
    // The range test must come before the indexing, because the type is a plain int and may hold a
    // number that is no LoggerDeviceType. The limit is computed from the array, 28 rows at
    // present, so it follows the table when a model is added. The cast keeps the comparison
    // signed, in line with the test for negative values. DEVICE_NONE (0) passes the test and gets
    // its own row, named None, which differs from the unknown model in its dialog names.
    if (type < 0 || type >= static_cast<int>(sizeof kModels / sizeof kModels[0]))
        return kUnknownModel;
    // Correct only while row i describes type i: type 7 must find the VQ3460 as the eighth row. A
    // new device type therefore needs its row at the position of its enum value, and a retired
    // model has to keep its row, since removing it would shift each later model by one.
    return kModels[type];
}

// Adds the hardware variant to the choice. Type 15 with VARIANT_VQ3930 gives the derived
// linear-potentiometer model with 18 graph channels; type 15 with another variant gives the plain
// VQ3520B with 10. The returned model still has DEVICE_VQ3520B in its type column, so looking it
// up again by that type alone loses the variant and ends at the plain board. Like the other
// overload, it returns a reference to a constant and accepts any pair of numbers.
const CLoggerModel& LoggerModel(int type, int variant)
{
    // Both conditions are needed, because the variant number has this meaning for the VQ3520B
    // only. The VQ3520 and VQ3170B rows carry variant2WalksAsVQ3930, yet with the same variant
    // they still get their own rows here. DEVICE_VQ3930 (25) does not lead to the derived model
    // either: it is a type of its own with a short row, which sets neither paged memory nor a data
    // file model.
    if (type == DEVICE_VQ3520B && variant == VARIANT_VQ3930)
        return kVQ3930AsVQ3520B;
    // Every other pair falls back to the lookup by type, which also does the range check, so a bad
    // type gives the default model whatever the variant says. A further board variant would need
    // its own derived constant and its own test ahead of this line.
    return LoggerModel(type);
}
