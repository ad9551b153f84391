// The sensor page writers: each sensor of a working list becomes one fixed-size record in the logger's page buffer 2,
// which is stored into its flash page whenever it is full; then the EEPROM bytes that describe the set (count,
// display formats, change counter, change stamp). Also the one-byte time code of the Modbus time-out.
//
// Each record starts from zeroed bytes, so no byte of one sensor leaks into the next. The block handed to the buffer
// write is the one the logger takes after "WBB": the lead byte 0x0A, the record, and the record's sum (record size + 2
// bytes).

#include <cmath>
#include <cstring>
#include <functional>

#include "logger/upload/UploadRun.h"
#include "logger/readers/ImageDecoders.h"
#include "model/DisplayFormat.h"
#include "model/LoggerModels.h"

using namespace upload;

namespace {

constexpr int kMaxRecord = 256; ///< longest sensor record the writers build
constexpr int kFormatTableMax = 40;
constexpr BYTE kBufferWriteLead = 0x0A; ///< first byte of a buffer-write block, before the record
/// From this firmware the bus writer stores the record count with fillers at 59 and the sensor count at 188.
constexpr double kBusCountsFirmware = 3.5;

BYTE Sum8(const BYTE* p, int n)
{
    unsigned s = 0;
    for (int i = 0; i < n; ++i)
        s += p[i];
    return static_cast<BYTE>(s & 0xFF);
}

// The writers' page loop over one run of records.
class CPageRun {
public:
    CPageRun(CLogger& logger, bool twoGroups, bool postEachStep)
        : L(logger), rec(logger.m_CurrentRecord), twoGroup(twoGroups), postSteps(postEachStep)
    {
        size = rec.SensorInfoSize;
    }

    // "CPB page 2"; false when refused (detail 2) or the geometry is unusable.
    bool Begin()
    {
        if (size <= 0 || size > kMaxRecord || rec.SensorsPerPage <= 0)
            return Fail(2);
        offset = rec.SensorHeaderSize;
        onPage = 0;
        if (!LoadPage())
            return Fail(2);
        if (twoGroup)
            L.PauseUnlessStopped(100);
        return true;
    }

    // Writes one record of size bytes; false on a failed buffer write or page change (the detail is posted).
    bool Write(const BYTE* record, int progress)
    {
        BYTE block[kMaxRecord + 2];
        block[0] = kBufferWriteLead;
        std::memcpy(block + 1, record, size);
        block[size + 1] = Sum8(record, size);
        if (!twoGroup)
            L.PauseUnlessStopped(100);
        const bool radio = L.m_Serial.m_bRadioLink.load() == 1;
        const int pause = twoGroup ? (radio ? 2000 : 1000) : (radio ? 1000 : 500);
        if (!L.m_Serial.CmdWriteDataFlashBuffer(offset, size, block, 2, pause))
            return Fail(3);
        if (twoGroup)
            L.PauseUnlessStopped(100);
        ++written;
        offset += size;
        if (++onPage >= rec.SensorsPerPage) {
            if (!StorePage())
                return Fail(4);
            ++L.m_nSensorPage;
            offset = rec.SensorHeaderSize;
            onPage = 0;
            if (!LoadPage())
                return Fail(5);
        }
        L.NotifyMain(WM_LOGGER_STATUS, STATUS_PROGRESS_STEP, progress);
        return true;
    }

    bool End()
    {
        if (onPage > 0 && !StorePage())
            return Fail(6);
        return true;
    }

    bool Fail(int detail)
    {
        if (postSteps)
            L.NotifyMain(WM_LOGGER_STATUS, STATUS_SENSORS_WRITTEN, detail);
        return false;
    }

    int written = 0; ///< records written so far (the next record's number)

private:
    bool Command(const wchar_t* format, int a)
    {
        CString cmd, reply;
        cmd.Format(format, a);
        const bool ok = L.m_Serial.CmdSend(cmd, &reply, kCmdMs) != 0;
        L.PauseUnlessStopped(100);
        return ok;
    }
    bool LoadPage()
    {
        CString cmd, reply;
        cmd.Format(L"CPB %X 2", L.m_nSensorPage);
        const bool ok = L.m_Serial.CmdSend(cmd, &reply, kCmdMs) != 0;
        if (L.m_nSensorPage > 0)
            L.PauseUnlessStopped(100);
        return ok;
    }
    bool StorePage() { return Command(L"CBP 2 %X", L.m_nSensorPage); }

    CLogger& L;
    CLoggerRecord& rec;
    bool twoGroup;
    bool postSteps;
    int size = 0;
    int offset = 0;
    int onPage = 0;
};

void PutF(BYTE* r, int at, float v)
{
    PackFloat(v, r + at);
}
void PutW(BYTE* r, int at, int v)
{
    PackWord16(v, r + at);
}
void PutB(BYTE* r, int at, int v)
{
    r[at] = static_cast<BYTE>(v & 0xFF);
}

void PutLabel(BYTE* r, const CString& label)
{
    const int n = label.GetLength() < 16 ? label.GetLength() : 16;
    for (int i = 0; i < n; ++i)
        r[64 + i] = static_cast<BYTE>(platform::NarrowChar(label[i]));
    if (n < 16)
        r[64 + n] = 0;
}

BYTE FormatByte(const CLogger& L, CSensorRecord& s)
{
    const BYTE b = DisplayFormatForFirmware(L.m_CurrentRecord.Firmware, s);
    s.DisplayFormat = b;
    return b;
}

void PutCalibration(BYTE* r, const CCalibrationRecord& c)
{
    PutF(r, 12, c.LinearCal);
    PutF(r, 16, c.LinearZero);
    PutB(r, 21, c.EnableEng);
    PutF(r, 22, c.TempCal);
    PutF(r, 26, c.TempInitial);
    PutB(r, 30, c.EnableTemp);
    PutB(r, 31, c.UnitsType);
    PutB(r, 32, c.UnitsInput);
    PutB(r, 33, c.UnitsOutput);
    PutF(r, 34, c.UnitsOffset);
    PutB(r, 38, c.EnableUnits);
}

enum class Layout { Main, TwoGroup, Acoustic };

/// The hardware variant of a board built as the VQ3930, which takes both layouts' changes whatever its device type.

bool RangeGroup(const CLogger& L, Layout layout)
{
    if (L.m_CurrentRecord.m_Variant == VARIANT_VQ3930)
        return true;
    const CLoggerModel& model = LoggerModel(L.GetDeviceType());
    return layout == Layout::Main ? model.recordRangeFirst : model.twoGroupRecordRangeFirst;
}

bool FixedFormGroup(const CLogger& L, Layout layout)
{
    if (L.m_CurrentRecord.m_Variant == VARIANT_VQ3930)
        return true;
    const CLoggerModel& model = LoggerModel(L.GetDeviceType());
    return layout == Layout::Main ? model.recordFixedForm : model.twoGroupRecordFixedForm;
}

// The record of the main, two-group and acoustic-array writers.
void FillAnalogRecord(const CLogger& L, CSensorRecord& s, int position, Layout layout, BYTE* r)
{
    std::memset(r, 0, kMaxRecord);
    const CCalibrationRecord& c = s.m_Calibration;
    const CSweepRecord& w = s.m_CurrentSweep;
    const bool acoustic = layout == Layout::Acoustic;
    const bool range = !acoustic && RangeGroup(L, layout);
    const bool fixedForm = !acoustic && FixedFormGroup(L, layout);
    if (!acoustic) {
        PutF(r, 0, range ? c.LowerReading : c.PolyA);
        PutF(r, 4, range ? c.UpperReading : c.PolyB);
        PutF(r, 8, range ? c.LowerEngUnits : c.PolyC);
        PutF(r, 44, range ? c.UpperEngUnits : c.PolyD);
    }
    PutCalibration(r, c);
    PutB(r, 20, fixedForm ? 2 : c.PolyConversion);
    PutB(r, 39, position);
    PutF(r, 40, s.DefaultValue);
    PutB(r, 48, fixedForm ? c.PolyConversion : s.SweepType);
    const int t = s.SensorType;
    const bool busNode = !acoustic && t >= 12 && t <= 14;
    const bool custom = layout == Layout::Main && t >= 17 && t <= 19;
    PutW(r, 49, custom ? s.SensorSerial : w.vwFreq1);
    PutW(r, 51, w.vwFreq2);
    if (busNode) {
        PutW(r, 53, s.SensorSerial);
        PutB(r, 55, s.NodeSensorNum);
        PutW(r, 56, s.NodeSensorConfig);
    } else if (!custom) {
        PutW(r, 53, w.Decrement);
        PutB(r, 55, w.HalfCycles);
        PutW(r, 56, w.Delay);
    }
    PutW(r, 58, w.MaxCount);
    PutB(r, 60, w.TimeOut); // only the low byte: 61 is the sensor type
    PutB(r, 61, t);
    PutB(r, 62, s.ThermType);
    PutB(r, 63, s.LinkedChannel);
    PutLabel(r, s.SensorLabel);
    PutB(r, 80, s.ReadingDelay);
    PutB(r, 81, FormatByte(L, s));
    PutB(r, 82, s.LCtag);
    PutB(r, 90, s.ConfigOptions);
}

int ListProgress(int position, int count)
{
    return count > 0 ? (position + 1) * 100 / count : 100;
}

// The display-format bytes of the first entries of a list (at most max).
int FormatTable(const CSensorRecordList& list, int max, BYTE* out)
{
    int n = static_cast<int>(list.GetSize());
    if (max > 0 && n > max)
        n = max;
    for (int i = 0; i < n; ++i)
        out[i] = list[i]->DisplayFormat;
    return n;
}

// The change counter (76), the flag at 832 and the change stamp (833); detail of the first that failed, else 0.
int WriteChangeMarks(CLogger& L, bool multi, DWORD pauseAfter)
{
    CLoggerRecord& rec = L.m_CurrentRecord;
    // The counter the readers loaded, raised before the write whether or not the write succeeds (32 bits, wrapping).
    const DWORD changes = static_cast<DWORD>(rec.SensorUpdateNum) + 1;
    rec.SensorUpdateNum = static_cast<int>(changes);
    BYTE b[4];
    PackDword(changes, b);
    if (!(multi ? L.WriteEEMulti(76, b, 4) : L.WriteEE(76, b, 4)))
        return 10;
    L.PauseUnlessStopped(pauseAfter);
    if (!L.WriteEEByte(832, 1))
        return 11;
    L.PauseUnlessStopped(pauseAfter);
    const DWORD stamp = StampNow();
    PackDword(stamp, b);
    if (!(multi ? L.WriteEEMulti(833, b, 4) : L.WriteEE(833, b, 4)))
        return 12;
    rec.m_LastUpdateDate2 = stamp;
    return 0;
}

} // namespace

BYTE CLogger::EncodeTimeCode(float seconds)
{
    // Rounded to the nearest code the decoder knows, so every time-out reads back as the closest value it can hold;
    // above 60 s the largest code (60 s) rather than one that reads back as 1 s.
    const double s = seconds;
    if (!(s > 0.0))
        return 0;
    if (s <= 1.0)
        return static_cast<BYTE>(std::lround(s / 0.01));
    if (s <= 11.0)
        return static_cast<BYTE>(std::lround((s - 1.0) / 0.1) + 100);
    if (s <= 60.0)
        return static_cast<BYTE>(std::lround(s - 11.0) + 200);
    return 249;
}

float CLogger::DecodeTimeCode(BYTE code)
{
    return readers::DecodeTimeCode(code);
}

int CLogger::WriteSensorPageVW(CSensorRecordList& list)
{
    CPageRun run(*this, false, false);
    if (!run.Begin())
        return 0;
    BYTE r[kMaxRecord];
    const int n = static_cast<int>(list.GetSize());
    for (int i = 0; i < n; ++i) {
        FillAnalogRecord(*this, *list[i], i, Layout::Main, r);
        if (!run.Write(r, ListProgress(i, n)))
            return 0;
    }
    if (!run.End())
        return 0;
    const CLoggerModel& model = LoggerModel(GetDeviceType());
    if (!model.keepsSensorCount && !WriteEEByte(59, static_cast<BYTE>(m_CurrentRecord.SensorNum)))
        return 0;
    PauseUnlessStopped(50);
    BYTE table[kFormatTableMax];
    WriteEE(768, table, FormatTable(list, kFormatTableMax, table)); // the result does not matter
    PauseUnlessStopped(100);
    if (WriteChangeMarks(*this, false, 100))
        return 0;
    PauseUnlessStopped(100);
    if (model.zelk) {
        CString reply;
        if (!m_Serial.CmdSend(CString(L"RSC"), &reply, kCmdMs))
            return 0;
        PauseUnlessStopped(100);
    }
    return 1;
}

int CLogger::WriteSensorPageTwoGroups()
{
    CPageRun run(*this, true, false);
    if (!run.Begin())
        return 0;
    BYTE r[kMaxRecord];
    int k = 0;
    for (CSensorRecordList* list : {&m_DesiredSensors, &m_DesiredBusSensors}) {
        const int n = static_cast<int>(list->GetSize());
        for (int i = 0; i < n; ++i, ++k) {
            FillAnalogRecord(*this, *(*list)[i], i, Layout::TwoGroup, r);
            // Over both lists, kept within 0-100.
            const int total = static_cast<int>(m_DesiredSensors.GetSize() + m_DesiredBusSensors.GetSize());
            if (!run.Write(r, ListProgress(k, total)))
                return 0;
        }
    }
    if (!run.End())
        return 0;
    const int count = static_cast<int>(m_DesiredSensors.GetSize() + m_DesiredBusSensors.GetSize());
    if (!WriteEEByte(59, static_cast<BYTE>(count)))
        return 0;
    PauseUnlessStopped(500);
    BYTE table[kFormatTableMax];
    if (!WriteEEMulti(768, table, FormatTable(m_DesiredSensors, kFormatTableMax, table)))
        return 0;
    PauseUnlessStopped(1000);
    if (m_DesiredBusSensors.GetSize() > 0) {
        const BYTE b = m_DesiredBusSensors[0]->DisplayFormat;
        if (!WriteEEMulti(808, &b, 1))
            return 0;
        PauseUnlessStopped(1000);
    }
    if (WriteChangeMarks(*this, true, 500))
        return 0;
    PauseUnlessStopped(100);
    return 1;
}

int CLogger::WriteSensorPageJEX(CSensorRecordList& list)
{
    CPageRun run(*this, false, true);
    if (!run.Begin())
        return 0;
    BYTE r[kMaxRecord];
    const int n = static_cast<int>(list.GetSize());
    for (int i = 0; i < n; ++i) {
        FillAnalogRecord(*this, *list[i], i, Layout::Acoustic, r);
        if (!run.Write(r, ListProgress(i, n)))
            return 0;
    }
    if (!run.End())
        return 0;
    CString reply;
    m_Serial.CmdSend(CString(L""), &reply, kCmdMs); // an empty line; the result does not matter
    PauseUnlessStopped(500);
    // The gain and hysteresis belong to the array, carried by its first channel; an empty list has none to send.
    if (n > 0) {
        CString cmd;
        cmd.Format(L"JEXG %d", list[0]->GainJEX);
        if (!m_Serial.CmdSend(cmd, &reply, kCmdMs))
            return run.Fail(11);
        if (list[0]->HysteresisJEX != 0) {
            PauseUnlessStopped(3000);
            cmd.Format(L"JEXH %d", 6600000 / list[0]->HysteresisJEX);
            if (!m_Serial.CmdSend(cmd, &reply, kCmdMs))
                return 0;
        }
    }
    PauseUnlessStopped(500);
    BYTE b[2];
    const CLoggerRecord* desired = GetUploadRecord() ? GetUploadRecord() : &m_DesiredRecord;
    PackWord16(static_cast<int>(desired->JEXMask), b);
    if (!WriteEE(960, b, 2))
        return run.Fail(10);
    m_CurrentRecord.JEXMask = desired->JEXMask;
    PauseUnlessStopped(100);
    BYTE table[kMaxRecord];
    WriteEE(768, table, FormatTable(list, kMaxRecord, table));
    PauseUnlessStopped(100);
    if (const int detail = WriteChangeMarks(*this, false, 100))
        return run.Fail(detail);
    PauseUnlessStopped(3000);
    return 1;
}

int CLogger::WriteSensorPage(CSensorRecordList& list)
{
    CLoggerRecord& rec = m_CurrentRecord;
    CPageRun run(*this, false, true);
    m_nModbusExtra = 0;
    m_nModbusBefore = 0;
    if (!run.Begin())
        return 0;
    BYTE r[kMaxRecord];
    const int n = static_cast<int>(list.GetSize());
    int p = 0;
    int nodeRecord = 0; // record number of the last Modbus node
    int dataIndex = 0;

    auto filler = [&](int position) {
        std::memset(r, 0, kMaxRecord);
        PutF(r, 4, -1.0f);
        PutF(r, 12, -1.0f);
        PutF(r, 22, 1.0f);
        PutF(r, 26, 25.0f);
        PutB(r, 39, position);
        PutB(r, 49, 20);
        PutB(r, 50, nodeRecord);
        PutB(r, 53, ++dataIndex);
        PutB(r, 61, SENSOR_BUS_CUSTOM); // no label, display or option bytes: the record starts zeroed
        return run.Write(r, ListProgress(position < n ? position : n - 1, n));
    };

    while (p < n) {
        if (m_nModbusExtra != 0 && m_nModbusBefore <= 0) {
            if (!filler(p))
                return 0;
            if (--m_nModbusExtra == 0)
                ++p;
            continue;
        }
        CSensorRecord& s = *list[p];
        std::memset(r, 0, kMaxRecord);
        const int t = s.SensorType;
        bool advance = true;
        PutB(r, 39, p);
        PutF(r, 40, s.DefaultValue);
        PutB(r, 61, t);
        PutLabel(r, s.SensorLabel);
        PutB(r, 80, s.ReadingDelay);
        // Bus records always carry the display byte of firmware 3.03 and later.
        s.DisplayFormat = PackDisplayFormat(s);
        PutB(r, 81, s.DisplayFormat);
        PutB(r, 90, s.ConfigOptions);
        const bool hasRange = (t >= 12 && t <= 14) || (t >= 17 && t <= 20);
        if (hasRange) {
            PutF(r, 0, 0.0f);
            PutF(r, 4, -1.0f);
            PutF(r, 8, 0.0f);
        }
        if ((t >= 12 && t <= 14) || (t >= 18 && t <= 20))
            PutCalibration(r, s.m_Calibration);
        if (t >= 18 && t <= 20)
            PutB(r, 63, s.LinkedChannel);
        if (t >= 12 && t <= 14) {
            PutW(r, 53, s.SensorSerial);
            PutB(r, 55, s.NodeSensorNum);
            PutW(r, 56, s.NodeSensorConfig);
        } else if (t == 17) {
            PutW(r, 49, s.SensorSerial);
            PutB(r, 57, 1);
            // The array's position on its string, where the reader takes it from.
            PutF(r, 86, s.SensorPosition);
        } else if (t == 18) {
            PutB(r, 49, s.SensorSerial);
            PutB(r, 51, s.NodeSensorNum);
            PutW(r, 52, s.LsaDataRequest);
            PutB(r, 54, s.LsaReadingScale);
            dataIndex = 0;
        } else if (t == SENSOR_BUS_CUSTOM) {
            PutB(r, 49, s.CustomSensorParentType);
            PutB(r, 50, s.CustomSensorParentType == SENSOR_MODBUS ? nodeRecord : s.CustomSensorParentIndex);
            PutB(r, 51, s.CustomSensorType);
            PutB(r, 52, s.CustomSensorEncoding);
            s.CustomSensorDataIndex = static_cast<BYTE>(++dataIndex);
            PutB(r, 53, s.CustomSensorDataIndex);
            if (s.CustomSensorParentType == SENSOR_MODBUS && m_nModbusExtra > 0) {
                if (--m_nModbusBefore <= 0)
                    advance = false;
            }
        } else if (t == SENSOR_MODBUS) {
            int blocks = 0;
            if (s.ModBusDataType == 1)
                blocks = s.NodeSensorNum;
            else if (s.ModBusDataType == 2)
                blocks = GroupCountFor(s.NodeSensorNum);
            else
                return 0;
            s.ModBusConfigBlocksNum = static_cast<BYTE>(blocks);
            PutF(r, 44, 0.0f);
            PutB(r, 48, s.ModBusBaud);
            PutB(r, 49, s.ModBusAddress);
            PutB(r, 50, s.ModBusFunctionCode);
            PutW(r, 51, s.ModBusOffset);
            PutB(r, 53, s.NodeSensorNum);
            PutB(r, 54, s.ModBusDataType);
            PutB(r, 55, blocks);
            PutB(r, 56, s.ModBusTries);
            PutB(r, 57, EncodeTimeCode(s.ModBusTimeout));
            m_nModbusExtra = blocks - s.NodeSensorNum;
            m_nModbusBefore = s.NodeSensorNum - m_nModbusExtra;
            // With no child due before them the fillers follow the node at once (and never take a list entry's
            // place).
            if (m_nModbusBefore <= 0 && m_nModbusExtra > 0)
                advance = false;
            nodeRecord = run.written;
            dataIndex = 0;
        }
        if (!run.Write(r, ListProgress(p, n)))
            return 0;
        if (advance)
            ++p;
    }
    // Fillers still owed (a node with fewer children in the list than it declares) are written too.
    while (m_nModbusExtra > 0) {
        if (!filler(n > 0 ? n - 1 : 0))
            return 0;
        --m_nModbusExtra;
    }
    if (!run.End())
        return 0;
    rec.SensorNUMInclNullConf = run.written;

    const bool newFirmware = !FirmwareBelow(rec.Firmware, kBusCountsFirmware);
    if (!WriteEEByte(59, static_cast<BYTE>(newFirmware ? rec.SensorNUMInclNullConf : rec.SensorNumIPI)))
        return run.Fail(7);
    if (newFirmware) {
        PauseUnlessStopped(100);
        if (!WriteEEByte(188, static_cast<BYTE>(rec.SensorNumIPI)))
            return run.Fail(8);
    }
    PauseUnlessStopped(50);
    if (rec.ScanRetryPending) {
        if (!WriteEEByte(187, static_cast<BYTE>(rec.ScanRetryOptions | 0x04)))
            return run.Fail(9);
        rec.ScanRetryPending = 0;
        rec.ScanRetryOptions |= 0x04;
    }
    if (n > 0)
        WriteEEByte(808, list[0]->DisplayFormat); // the result does not matter
    PauseUnlessStopped(100);
    if (const int detail = WriteChangeMarks(*this, false, 100))
        return run.Fail(detail);
    PauseUnlessStopped(100);
    return 1;
}
