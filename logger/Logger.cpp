#include "logger/Logger.h"

namespace {

constexpr DWORD kRequestSettingsWrite = 0x400;

template <class LIST> void DeleteAll(LIST& list)
{
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        delete list.GetAt(i);
    }
    list.RemoveAll();
}

} // namespace

// The analog sensor list and the reading texts, as the formatter looks up linked channels.
class CLogger::CSensorListSource : public IReadingSource {
public:
    explicit CSensorListSource(const CLogger& logger) : m_Logger(logger) {}
    int SensorCount() const override { return static_cast<int>(m_Logger.m_CurrentSensors.GetSize()); }
    const CSensorRecord* Sensor(int i) const override { return m_Logger.m_CurrentSensors.GetAt(i); }
    CString ReadingText(int i) const override { return m_Logger.GetReadingText(i); }

private:
    const CLogger& m_Logger;
};

CLogger::CLogger()
    : m_ReadIntervals(new CIntervalEntry[INTERVAL_TABLE_SIZE]),
      m_DesiredIntervals(new CIntervalEntry[INTERVAL_TABLE_SIZE])
{
    // Presets of the current record until the first connection fills it.
    CLoggerRecord& r = m_CurrentRecord;
    r.SCommandType = 0;
    r.m_MonitorMin = 0.0;
    r.m_MonitorMax = 0.0;
    r.m_Aux6 = 0;
    r.m_MemoryFull = 0;
    r.m_Aux7 = 0;
    r.m_CurrentInterval = 0;
    r.Firmware = 0.0f;
    r.BoardRev = 1;
    r.m_Variant = 0;
    r.m_SettingsValid = 0;
    r.m_Aux4 = 0;
    r.m_Aux5 = 0;
    r.IntervalNum = 0;
    r.IntervalNumMulti = 0;
    r.m_Aux11 = 0;
    r.m_StatusWord2 = 0;
    r.SysCal420mAmult = 1.0f;
    r.SysCal420mAoffset = 0.0f;
    r.SGtype = 4;
    r.SGgain = 1;
    r.JEXMask = 0;
    r.m_LockTabs = 0;
    r.m_HasCalibrationIni = 0;
    r.m_Aux16 = 0;
    r.m_Aux17 = 0;
    r.KAVEX_capable = 255;
    r.m_Aux23 = 0;
    r.m_Aux25 = 1;
    r.m_Aux26 = 0;
    r.m_CustomUnits.m_Factor = 1.0f;
    r.m_ZelkSettings.AlarmEnableZELK = FALSE;
    r.m_ZelkSettings.RateZELK = 1.0f;
    r.m_ZelkSettings.AlarmLimitIncZELK = 0.0f;
    r.m_ZelkSettings.GraphYAxisMaxZELK = 0.0f;
    r.m_ZelkSettings.GraphYAxisMinZELK = 0.0f;
    r.m_ZelkSettings.GraphSpanTimeZELK = 0;
    r.SensorMode = 1;
    r.m_RadioOpValues[8] = 0;
    r.m_BusNodeCount = 0;
    r.m_ModbusNodeCount = 0;
    r.m_Aux32 = 0;
    r.m_Aux33 = 0;
    r.m_UseCacheOverRadio = 1;
    r.m_UseCacheForVQ3690 = 0;
    r.m_CacheResult = -1;
    r.m_Aux38 = 0;
    r.ThermistorReadingDelay = 75;

    m_ReadingTexts.SetSize(READING_TEXT_COUNT);
    for (int i = 0; i < SENSOR_DETECT_CHANNELS; ++i) {
        m_SensorDetect.Add(new CSensorDetectRecord);
    }
}

CLogger::~CLogger()
{
    // The working lists and the remote node list own their records; the lists as read hold what their reader
    // manages.
    DeleteAll(m_DesiredSensors);
    DeleteAll(m_DesiredBusSensors);
    DeleteAll(m_SensorDetect);
    DeleteAll(m_RemoteNodes);
}

int CLogger::PostRequest(DWORD code)
{
    if (!m_bWorkerRunning.load(std::memory_order_acquire)) {
        return 0;
    }
    if (m_Request.m_bRequestPending.load(std::memory_order_acquire)) {
        return 0;
    }
    m_Request.m_nRequestCode.store(code, std::memory_order_relaxed);
    m_Request.m_bRequestPending.store(1, std::memory_order_release);
    return 1;
}

int CLogger::PostCustomRequest(CLoggerRecord* pRecord, DWORD uploadMask)
{
    if (!m_bWorkerRunning.load(std::memory_order_acquire) ||
        m_Request.m_bRequestPending.load(std::memory_order_acquire)) {
        // A pending settings write keeps its own record and mask.
        return 0;
    }
    m_pUploadRecord = pRecord;
    m_nUploadMask = uploadMask;
    return PostRequest(kRequestSettingsWrite);
}

double CLogger::UnitConversionFactor(int quantity, int from, int to) const
{
    return CUnitNames::UnitConversionFactor(quantity, from, to);
}

void CLogger::SensorUnitNames(const CCalibrationRecord& cal, CString& quantity, CString& inputName,
                              CString& outputName) const
{
    CUnitNames::SensorUnitNames(cal, m_CurrentRecord.m_CustomUnits.m_Label, quantity, inputName, outputName);
}

CString CLogger::UnitName(int family, int unit) const
{
    return CUnitNames::UnitName(family, unit, m_CurrentRecord.m_CustomUnits.m_Label);
}

CString CLogger::QuantityName(int family) const
{
    return CUnitNames::QuantityName(family, m_CurrentRecord.m_CustomUnits.m_Label);
}

double CLogger::CalibrateVW(const CCalibrationRecord& cal, double reading, double temperature) const
{
    return CCalibration::CalibrateVW(cal, reading, temperature, m_CurrentRecord.m_CustomUnits.m_Factor);
}

double CLogger::CalibrateVWFrequency(const CCalibrationRecord& cal, double reading, double temperature) const
{
    return CCalibration::CalibrateVWFrequency(cal, reading, temperature, m_CurrentRecord.m_CustomUnits.m_Factor);
}

double CLogger::CalibrateZeroBased(const CCalibrationRecord& cal, double reading) const
{
    return CCalibration::CalibrateZeroBased(cal, reading, m_CurrentRecord.m_CustomUnits.m_Factor);
}

double CLogger::CalibrateLinear(const CCalibrationRecord& cal, double reading) const
{
    return CCalibration::CalibrateLinear(cal, reading, m_CurrentRecord.m_CustomUnits.m_Factor);
}

double CLogger::CalibrateLinearTemp(const CCalibrationRecord& cal, double reading, double temperature) const
{
    return CCalibration::CalibrateLinearTemp(cal, reading, temperature, m_CurrentRecord.m_CustomUnits.m_Factor);
}

double CLogger::CalibrateLoggerReading(double reading, double temperature, CString& unitName) const
{
    return CCalibration::CalibrateLoggerReading(m_CurrentRecord, reading, temperature, unitName);
}

int CLogger::ParseNodeIdent(CRemoteNodeRecord* node, CString reply, int serialOverride) const
{
    if (!node) {
        return 0;
    }
    return CCodeTexts::ParseNodeIdent(*node, reply, serialOverride);
}

CReadingContext CLogger::MakeReadingContext(const IReadingSource& source) const
{
    CReadingContext ctx;
    ctx.source = &source;
    ctx.precision = &m_DisplayPrecision;
    ctx.deviceType = GetDeviceType();
    ctx.sensorMode = m_CurrentRecord.SensorMode;
    ctx.fahrenheit = m_bFahrenheit.load(std::memory_order_relaxed);
    ctx.customFactor = m_CurrentRecord.m_CustomUnits.m_Factor;
    ctx.customLabel = m_CurrentRecord.m_CustomUnits.m_Label;
    return ctx;
}

CString CLogger::FormatReading(CString readingText, const CSensorRecord* sensor) const
{
    const CSensorListSource source(*this);
    return CReadingFormat::FormatReading(readingText, sensor, MakeReadingContext(source));
}

double CLogger::FormatReadingParts(CString readingText, const CSensorRecord* sensor, CString* unitText,
                                   BOOL engineering) const
{
    const CSensorListSource source(*this);
    return CReadingFormat::FormatReadingParts(readingText, sensor, unitText, engineering, MakeReadingContext(source));
}

double CLogger::FormatTemperatureParts(CString readingText, const CSensorRecord* sensor, CString* unitText,
                                       BOOL engineering) const
{
    const CSensorListSource source(*this);
    return CReadingFormat::FormatTemperatureParts(readingText, sensor, unitText, engineering,
                                                  MakeReadingContext(source));
}

CString CLogger::GetReadingText(int index) const
{
    std::lock_guard<std::mutex> lock(m_ReadingLock);
    return m_ReadingTexts.GetAt(index);
}

void CLogger::SetReadingText(int index, const CString& text)
{
    std::lock_guard<std::mutex> lock(m_ReadingLock);
    m_ReadingTexts.SetAtGrow(index, text);
}

void CLogger::SetAllReadingTexts(const CString& text)
{
    std::lock_guard<std::mutex> lock(m_ReadingLock);
    for (INT_PTR i = 0; i < m_ReadingTexts.GetSize(); ++i) {
        m_ReadingTexts.SetAt(i, text);
    }
}

int CLogger::GetReadingTextCount() const
{
    std::lock_guard<std::mutex> lock(m_ReadingLock);
    return static_cast<int>(m_ReadingTexts.GetSize());
}
