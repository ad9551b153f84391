// The radio block of the settings image and the answers of the logger's radio module.

#include "logger/readers/ImageDecoders.h"
#include "logger/readers/SettingsReader.h"
#include "model/DisplayFormat.h"

namespace readers {

namespace {

constexpr int kWakeAfterHashMs = 200;
constexpr int kWakeAfterCommandMs = 100;
constexpr int kRadioKindAddress = 465;
constexpr double kModuleInfoFirmware = 3.5; // from this firmware on the module names itself ("XINIT -2")
// The same value a level of -1, not determined, takes when cast to BYTE, so an absent module and
// one that gave no usable level both end as 255.
constexpr BYTE kPowerLevelUnknown = 255;

CString HexBytes(const CImageView& image, int address)
{
    CString text;
    // Lowest address first, two digits a byte with leading zeros kept: bytes 0A 1B 2C 03 give
    // "0A1B2C03".
    for (int i = 0; i < 4; ++i)
        text.AppendFormat(L"%.2X", image.U8(address + i));
    return text;
}

void Bytes4(const CImageView& image, int address, BYTE* out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = image.U8(address + i);
}

// The module's answers: encryption and power level (and retries for kind 2), asked only of a module that answers.
void QueryModule(const CReaderContext& ctx)
{
    IReaderHost& host = *ctx.pHost;
    CRadioNetworkRecord& x = ctx.Rec().m_Radio;
    host.SetRadioCommandMode(1);
    x.xBeeModuleDetected = static_cast<BYTE>(host.ReadRadioPresent());
    if (x.xBeeModuleDetected != 1) {
        x.xBeeEncryptionEnabled = 0;
        x.PowerLevel = kPowerLevelUnknown;
        return;
    }
    // The kind must already be in the record. Each kind has its own queries because its answers
    // stand in different fields of the reply: field 3 for kind 1, field 1 for kind 2.
    if (x.xBeeEnabled == 1) {
        x.xBeeEncryptionEnabled = static_cast<BYTE>(host.ReadRadioEncryptionType1());
        x.PowerLevel = static_cast<BYTE>(host.ReadRadioPowerLevelType1());
    } else if (x.xBeeEnabled == 2) {
        x.xBeeEncryptionEnabled = static_cast<BYTE>(host.ReadRadioEncryptionType2());
        x.PowerLevel = static_cast<BYTE>(host.ReadRadioPowerLevelType2());
        x.xBeeRetries = host.ReadRadioRetries();
    } else {
        x.xBeeEncryptionEnabled = 0;
        x.PowerLevel = kPowerLevelUnknown;
    }
    host.SetRadioCommandMode(0);
}

} // namespace

// Needs the settings image already in the buffer, since only the module's own answers are fetched
// here. imageBase is the logger address of the buffer's first byte: with a base of 16, address 465
// is byte 449. Blocks on the serial line, so it belongs on the worker thread.
void DecodeRadioBlock(const CReaderContext& ctx, int imageBase)
{
    const CImageView image{ctx.pImage, static_cast<size_t>(kSettingsImageSize), imageBase};
    CLoggerRecord& rec = ctx.Rec();
    CRadioNetworkRecord& x = rec.m_Radio;
    CSerial& serial = *ctx.pSerial;
    serial.SendCmdStr(L"#", 1, 0);
    ctx.Pause(kWakeAfterHashMs);
    serial.SendCmdStr(L"# 20", 1, 0);
    ctx.Pause(kWakeAfterCommandMs);
    // Decoded ahead of the other fields because QueryModule chooses its queries by it.
    x.xBeeEnabled = image.U8(kRadioKindAddress);
    QueryModule(ctx);

    x.xBeeDataID = image.U16(461);
    x.xBeeTxSlot = image.U16(472);
    x.xBeeTxSlotRetry = image.U16(474);
    x.xBeeTXRetryCount = image.U16(510);
    x.xBeeSynced = image.U8(463);
    x.NetworkID = image.U16(477);
    x.PreambleID = image.U8(479);
    x.xBeeVQLinkLogAddrHigh = HexBytes(image, 480);
    x.xBeeVQLinkLogAddrLow = HexBytes(image, 484);
    x.xBeeBaseSerialNumHigh = HexBytes(image, 488);
    x.xBeeBaseSerialNumLow = HexBytes(image, 492);
    Bytes4(image, 848, x.xBeeSyncBaseSerialNumHigh);
    Bytes4(image, 852, x.xBeeSyncBaseSerialNumLow);
    // The base last synchronised with sits 360 addresses above the base's own serial number.
    bool match = true;
    // Compares both halves of the serial number in one pass, 488 with 848 up to 495 with 855; a
    // single differing byte clears the match.
    for (int a = 488; a <= 495; ++a)
        match = match && image.U8(a) == image.U8(a + 360);
    x.xBeeSyncedAddressesMatch = match ? 1 : 0;
    x.xBeeSyncedAddressesTime = static_cast<int>(image.U32(856));
    x.xBeeRFfreq = image.F32(496);
    x.ModuleType = image.U8(500);
    // Without an answering module the code keeps its earlier value. Options 2 and 3, like older
    // firmware, take the type byte from the image, so ModuleType must be decoded first. Otherwise
    // the module is asked, and a failed query (-1) is stored as 255.
    if (x.xBeeModuleDetected == 1) {
        if (x.xBeeModuleOption == 2 || x.xBeeModuleOption == 3 || FirmwareBelow(rec.Firmware, kModuleInfoFirmware))
            x.xBeeModuleCode = x.ModuleType;
        else
            x.xBeeModuleCode = static_cast<BYTE>(ctx.pHost->ReadRadioModuleInfo(x.xBeeModuleText));
    }
    x.xBeePowerPulseOn = image.U8(501);
    x.xBeePacDecodeErrCount = image.U8(507);
    x.xBeePacketErrCount = image.U8(508);
    x.xBee2ndSlotRetryCount = image.U8(509);
    x.xBeeTXRetryCount = image.U16(510);
    x.xBeeValidEncryptionKeyDetected = image.U8(864);
    x.xBeeInvalidKeyReadCount = image.U16(865);
    x.xBeeVQLinkValidEncryptionKeyDetected = image.U8(867);
    x.xBeeVQLinkInvalidKeyReadCount = image.U8(868);
    x.xBeeVQLinkAwakeTime = image.U16(912);
    x.xBeeVQLinkSleepTime = image.U8(914);
    x.xBeeVQLinkIdleAwakeTime = image.U16(915);
    x.xBeeVQLinkIdleSleepTime = image.U8(917);
    x.xBeeVQLinkIdleCycleNum = image.U16(918);
    x.xBeeVQLinkIdleRXChar = image.U8(920);
    x.xBeeVQLinkWakeRXChar = image.U8(921);
    x.xBeeVQLinkConnectNum = image.U16(922);
    x.xBeeVQLinkExtra1 = image.U32(924);
    // Ends at address 931, byte 915 for a base of 16; an image read that stopped short of it
    // leaves earlier contents to be decoded here.
    x.xBeeVQLinkExtra2 = image.U32(928);
}

} // namespace readers
