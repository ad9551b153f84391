// The CLogger's settings readers: a reader context over the logger's own members and the host that hands the readers
// the logger's notifications and command primitives.

#include "logger/Logger.h"
#include "logger/readers/RadioQueries.h"
#include "logger/readers/SettingsReader.h"
#include "logger/readers/SingleChannelReader.h"
#include "model/DisplayFormat.h"
#include "persist/AppSettings.h"

namespace {

// The readers' services, answered by the connected-logger object.
class CLoggerReaderHost : public readers::IReaderHost {
public:
    // Connects the CLogger object to the settings readers. Each reading entry point builds a host
    // on the stack, has MakeReaderContext point a context at the logger's own members, and runs a
    // reader on it. Calls back from a reader go through the host to the logger's command
    // primitives or to radio queries on its serial port. After some reads the logger copies or
    // indexes what it needs from the result: the bus rows, the alarm log figures or the memory
    // status. Host and context live for one call only, so nothing may keep a pointer to them.
    explicit CLoggerReaderHost(CLogger& logger) : m_logger(logger) {}

    void NotifyMain(int code, int detail) override
    {
        // Uses WM_LOGGER_STATUS, whereas NotifyStatus of the single-channel queries sends
        // WM_LOGGER_NOTIFY.
        m_logger.NotifyMain(WM_LOGGER_STATUS, static_cast<WPARAM>(code), static_cast<LPARAM>(detail));
    }
    int ReadEE(int address, BYTE* pBuffer, int n) override { return m_logger.ReadEE(address, pBuffer, n); }
    int ReadCPURam(int address, BYTE* pBuffer, int n) override { return m_logger.ReadCPURam(address, pBuffer, n); }
    int ReadModelName() override { return m_logger.ReadModelName(); }
    int ReadBatteryStatus() override { return m_logger.ReadBatteryStatus(); }
    int ReadCurrentIntervalIndex() override { return m_logger.ReadCurrentIntervalIndex(); }
    int ReadLTValue() override { return m_logger.ReadLTValue(); }
    int ReadClock(CTime& time) override { return m_logger.ReadClock(&time); }
    // The memory download's read of the pointers from CPU RAM (its wake-up included).
    int ReadMemoryPointersFromRam(int& firstPage, int& lastPage, BYTE& pageByte) override
    {
        int status = 0;
        const int result = m_logger.ReadMemoryPointersFromRam(&firstPage, &lastPage, &status);
        // The logger reports the status as an int and only its low byte is passed on, so 0x1FF
        // arrives as 0xFF. The byte is written whatever the result is, and the initial 0 covers a
        // call that leaves the status unset.
        pageByte = static_cast<BYTE>(status & 0xFF);
        return result;
    }
    // The readers:: prefix is needed here and in the radio calls below: an unqualified name would
    // find the member function itself, which takes other arguments.
    int SetRadioCommandMode(int on) override { return readers::SetRadioCommandMode(Serial(), on); }
    int ReadRadioPresent() override { return readers::ReadRadioPresent(Serial()); }
    int ReadRadioEncryptionType1() override
    {
        // Type 1 and type 2 share one query for encryption and one for power level; only the field
        // kind passed in differs.
        return readers::ReadRadioEncryption(Serial(), readers::kRadioFieldKind1);
    }
    int ReadRadioEncryptionType2() override
    {
        return readers::ReadRadioEncryption(Serial(), readers::kRadioFieldKind2);
    }
    int ReadRadioPowerLevelType1() override
    {
        return readers::ReadRadioPowerLevel(Serial(), readers::kRadioFieldKind1);
    }
    int ReadRadioPowerLevelType2() override
    {
        return readers::ReadRadioPowerLevel(Serial(), readers::kRadioFieldKind2);
    }
    int ReadRadioRetries() override { return readers::ReadRadioRetries(Serial()); }
    int ReadRadioModuleInfo(CString& text) override { return readers::ReadRadioModuleInfo(Serial(), text); }

private:
    CSerial& Serial() { return m_logger.m_Serial; }
    // A reference, not a copy: the logger has to outlive the host, which holds for hosts built
    // inside CLogger's own methods.
    CLogger& m_logger;
};

// The single-channel read's own queries, answered by the connected-logger object.
class CLoggerSingleChannelQueries : public readers::ISingleChannelQueries {
public:
    explicit CLoggerSingleChannelQueries(CLogger& logger) : m_logger(logger) {}

    int ReadEEByte(int address, BYTE& value) override { return m_logger.ReadEEByte(address, &value); }
    int ReadLoggingOptionsEE() override { return m_logger.ReadLoggingOptionsEE(); }
    int ReadLabel() override { return m_logger.ReadLabel(); }
    int ReadSerialNumber() override { return m_logger.ReadSerialNumber(); }
    int ReadBattery() override { return m_logger.ReadBattery(); }
    // The destination is the current record's own Firmware field, so no separate copying step
    // follows.
    int ReadFirmwareVersion() override { return m_logger.ReadFirmwareVersion(&m_logger.m_CurrentRecord.Firmware); }
    int ReadMonitorValue() override { return m_logger.ReadMonitorValue(); }
    void NotifyStatus(int code, int detail) override
    {
        m_logger.NotifyStatus(WM_LOGGER_NOTIFY, static_cast<WPARAM>(code), static_cast<LPARAM>(detail));
    }

private:
    CLogger& m_logger;
};

} // namespace

// Fills the context with plain pointers that own nothing, so what a reader writes through them
// lands directly in the logger. The context is valid only while the logger and the host exist and
// the buffers behind the get() calls are not replaced.
readers::CReaderContext CLogger::MakeReaderContext(readers::IReaderHost& host)
{
    readers::CReaderContext ctx;
    ctx.pSerial = &m_Serial;
    ctx.pHost = &host;
    ctx.pState = &m_ReaderState;
    ctx.pImage = m_pImage.get();
    ctx.pPage = m_pageBuffer.get();
    ctx.pRecord = &m_CurrentRecord;
    // The Read pointers go to the Current members and the Work pointers to the Desired ones, for
    // sensors and bus sensors alike. Crossing a pair would mix the settings as read with the
    // working copy.
    ctx.pSensorsRead = &m_CurrentSensors;
    ctx.pSensorsWork = &m_DesiredSensors;
    ctx.pBusRead = &m_CurrentBusSensors;
    ctx.pBusWork = &m_DesiredBusSensors;
    ctx.pBusDeviceIndex = m_BusNodeIndex;
    ctx.pBusAddressTexts = &m_BusNodeSerials;
    ctx.pModBusAddressTexts = &m_ModbusNodeAddresses;
    ctx.pScheduleRead = m_ReadIntervals.get();
    ctx.pScheduleEdit = m_DesiredIntervals.get();
    // The array order is fixed by this mapping: presets B, C and F sit in slots 0, 1 and 2.
    ctx.pSweepPresetB = &m_sweepPresets[0];
    ctx.pSweepPresetC = &m_sweepPresets[1];
    ctx.pSweepPresetF = &m_sweepPresets[2];
    ctx.pThermistors[0] = &m_Thermistor;
    // Without active settings the tilt units stay as the CReaderContext was constructed.
    if (const auto* settings = persist::GetActiveSettings()) {
        ctx.tiltUnitsA = static_cast<int>(settings->MonitorUserTiltUnitsA);
        ctx.tiltUnitsB = static_cast<int>(settings->MonitorUserTiltUnitsB);
    }
    return ctx;
}

// Common path of the image readers, the ZELK pair included: the profile selects the model, and
// bQuiet tells the connect-time read from its quiet twin.
int CLogger::RunSettingsReader(const readers::CReaderProfile& profile, BOOL bQuiet)
{
    CLoggerReaderHost host(*this);
    readers::CReaderContext ctx = MakeReaderContext(host);
    const int result = readers::RunSettingsRead(ctx, profile, bQuiet != 0);
    // Done before the result is returned and whatever it is, so the index also follows a read that
    // stopped partway.
    IndexBusRows(); // the node table as the read left it
    return result;
}

// Each model's connect-time reader and its quiet twin: one profile, read with and without the status codes.
#define MODEL_READERS(Model)                                                                                           \
    int CLogger::ReadSettingsImage##Model()                                                                            \
    {                                                                                                                  \
        return RunSettingsReader(readers::Profile##Model(), FALSE);                                                    \
    }                                                                                                                  \
    int CLogger::RefreshSettingsImage##Model()                                                                         \
    {                                                                                                                  \
        return RunSettingsReader(readers::Profile##Model(), TRUE);                                                     \
    }
// Each line defines two methods: VQ3520 gives ReadSettingsImageVQ3520 and
// RefreshSettingsImageVQ3520, both on readers::ProfileVQ3520. A new model needs that profile
// function and both declarations in CLogger. The ZELK pair is written out below because it has a
// further step after the read.
MODEL_READERS(VQ3520)
MODEL_READERS(VQ3460)
MODEL_READERS(Tilt)
MODEL_READERS(VQ3690)
MODEL_READERS(VQ3810)
MODEL_READERS(VQ3170B)
MODEL_READERS(VQ3740)
MODEL_READERS(JEX5930)
MODEL_READERS(VQ5280)
#undef MODEL_READERS

int CLogger::ReadSettingsSingleChannel()
{
    // Host and queries refer to the same logger and stay alive until the read returns. This path
    // bypasses RunSettingsReader, so IndexBusRows is not called here.
    CLoggerReaderHost host(*this);
    CLoggerSingleChannelQueries queries(*this);
    return readers::ReadSettingsSingleChannel(MakeReaderContext(host), queries);
}

// The ZELK readers hand the download the alarm log as the logger holds it (a partly refreshed record included).
int CLogger::ReadSettingsImageZELK()
{
    const int ok = RunSettingsReader(readers::ProfileZELK(), FALSE);
    TakeAlarmLogFigures();
    return ok;
}

int CLogger::RefreshSettingsImageZELK()
{
    // The result is held in ok so that the figures can be taken over before it is returned, on
    // failure as well.
    const int ok = RunSettingsReader(readers::ProfileZELK(), TRUE);
    TakeAlarmLogFigures();
    return ok;
}

void CLogger::TakeAlarmLogFigures()
{
    const CZELKSettingsRecord& z = m_CurrentRecord.m_ZelkSettings;
    // The cast keeps the low eight bits as an unsigned number, so a stored -56 becomes 200.
    // Entries 0 and 2 are used here, and entry 1 is passed over.
    m_nAlarmCount = static_cast<BYTE>(z.m_Chars[0]);
    m_nAlarmEntrySize = static_cast<BYTE>(z.m_Chars[2]);
    m_nAlarmLogAddress = static_cast<int>(z.m_Extra7);
}

int CLogger::ReadStatus()
{
    CLoggerReaderHost host(*this);
    // The context is a temporary that lasts until the call has finished, and the host is a local
    // because the context points to it.
    return readers::ReadStatus(MakeReaderContext(host));
}

int CLogger::ReadMemoryPointers()
{
    CLoggerReaderHost host(*this);
    const int ok = readers::ReadMemoryPointers(MakeReaderContext(host));
    // Copies the figures only after a successful read on firmware above the limit. In the other
    // cases m_memoryStatus need not belong to this read, so this method leaves m_memStatus alone.
    if (ok && FirmwareAbove(m_CurrentRecord.Firmware, kCombinedStatusFirmware)) { // the combined status filled it
        const readers::CMemoryStatus& m = m_ReaderState.m_memoryStatus;
        m_memStatus.m_nFirstPage = m.MemFirstPage;
        m_memStatus.m_nLastPage = m.MemLastPage;
        m_memStatus.m_nLastPageRecords = m.MemPageRecords;
        m_memStatus.m_nRecordCount = static_cast<int>(m.MemRecordCount);
    }
    return ok;
}

DWORD CLogger::ReadEEWord(int address)
{
    CLoggerReaderHost host(*this);
    // The word is the only thing handed back; no separate status reaches the caller.
    return readers::ReadEEWord(MakeReaderContext(host), address);
}
