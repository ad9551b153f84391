// CConfigFile: construction, the sensor sections shared by every file kind, and the sensor configuration files.

#include "persist/ConfigFile.h"

#include <cmath>
#include <iterator>
#include <vector>

#include "model/LoggerModels.h"
#include "persist/CacheHelpers.h"
#include "persist/ConfigFileKeys.h"

using namespace persist::keys;

CConfigFile::CConfigFile() = default;

CConfigFile::~CConfigFile() = default;

int CConfigFile::DeviceType() const
{
    // The callbacks of the view are optional; without this one the device type is 0.
    return m_View.getDeviceType ? m_View.getDeviceType() : 0;
}

int CConfigFile::CompPageLen() const
{
    // 512 stands in when the view supplies no callback.
    return m_View.getCompPageLen ? m_View.getCompPageLen() : 512;
}

void CConfigFile::SetCompPageLen(int n)
{
    if (m_View.setCompPageLen)
        m_View.setCompPageLen(n);
}

BOOL CConfigFile::CustomUnitsUnsupported() const
{
    // The current record carries the mark as a label text, "unsup". Without a current record
    // custom units count as supported.
    return m_View.pCurrentRecord && m_View.pCurrentRecord->m_CustomUnits.m_Label == L"unsup";
}

BYTE CConfigFile::DisplayFormatForWrite(CSensorRecord& rec) const
{
    // Firmware comes from the current record, not from the sensor; with no current record it is
    // taken as 0. UnpackAfterRead uses the same rule, so packing and unpacking agree on the layout
    // as long as the record's firmware is the same.
    const float fw = m_View.pCurrentRecord ? m_View.pCurrentRecord->Firmware : 0.0f;
    // The byte is stored as well as returned, and WriteSensorSection depends on the stored copy.
    rec.DisplayFormat = persist::DisplayFormatForFirmware(fw, rec);
    return rec.DisplayFormat;
}

void CConfigFile::UnpackAfterRead(CSensorRecord& rec) const
{
    const float fw = m_View.pCurrentRecord ? m_View.pCurrentRecord->Firmware : 0.0f;
    // The byte is taken from the record itself, so DisplayFormat must already have been read from
    // the file.
    persist::UnpackDisplayFormatForFirmware(fw, rec.DisplayFormat, rec);
}

// ---- One sensor section
// -----------------------------------------------------------------------------------------------

// Which of the 62 keys (numbered as in the key list) a set holds.
bool CConfigFile::SetHasKey(SensorKeySet set, int k)
{
    // Sets are tested by key number, so renumbering a row of the key table changes which files
    // hold that key. The two ZELK sets differ in key 58 alone: SensorPosition is not written but
    // is looked for on reading, so a file saved with the write set yields its default of -1.
    switch (set) {
    case KeysTo57:
        return k <= 57;
    case KeysTo59:
        return k <= 59;
    case KeysAll62:
        return true;
    case KeysZelkWrite:
        return k != 4 && k != 16 && k != 58 && k <= 59;
    case KeysZelkRead:
        return k != 4 && k != 16 && k <= 59;
    }
    // Reached for a value outside the listed sets; such a set holds no key, so nothing is written
    // or read for it.
    return false;
}

namespace {

// One sensor field, whatever its type: the table below points at int (BOOL), BYTE, WORD and float members.
class CSensorField {
public:
    // Overload resolution picks the constructor from the member's type, so exactly one of the four
    // pointers is set. The object refers into the record and must not outlive it.
    explicit CSensorField(int& v) : m_pInt(&v) {}
    explicit CSensorField(BYTE& v) : m_pByte(&v) {}
    explicit CSensorField(WORD& v) : m_pWord(&v) {}
    explicit CSensorField(float& v) : m_pFloat(&v) {}

    // WORD is the last case and is not tested, so GetInt and SetInt must not be called on a float
    // field: all three integer pointers would be null.
    int GetInt() const { return m_pInt ? *m_pInt : m_pByte ? static_cast<int>(*m_pByte) : static_cast<int>(*m_pWord); }
    void SetInt(int v) const
    {
        // Values are narrowed to the width of the member. For a BYTE member the low eight bits
        // remain, so 300 is stored as 44.
        if (m_pInt)
            *m_pInt = v;
        else if (m_pByte)
            *m_pByte = static_cast<BYTE>(v);
        else
            *m_pWord = static_cast<WORD>(v);
    }
    // Both real accessors need a field built from a float. The table ensures this by giving the
    // Real kind to float members and the other kinds to integer ones.
    double GetReal() const { return *m_pFloat; }
    void SetReal(double v) const { *m_pFloat = static_cast<float>(v); }

private:
    int* m_pInt = nullptr;
    BYTE* m_pByte = nullptr;
    WORD* m_pWord = nullptr;
    float* m_pFloat = nullptr;
};

// The kind selects both the file text form and the accessor pair used on the field, so it has to
// fit the type of the member in the same table row.
enum class SensorKeyKind {
    Int,           // "%d"
    Real,          // exponent form with nDigits digits
    Bool,          // TRUE or FALSE; read as FALSE when missing
    SectionNumber, // written as the section's number, read as an int
};

// One key of a sensor section after SensorLabel. nKey is its number in the full list (1 is SensorLabel): the key sets
// hold keys by number.
struct SensorKey {
    // WriteSensorSection and ReadSensorSection test this number with SetHasKey; the position in
    // the array sets the order in the file.
    int nKey;
    const wchar_t* key;
    SensorKeyKind kind;
    int nDigits;     ///< Real: digits after the point
    // Int and SectionNumber rows cast this to int. Bool rows ignore it, because the reader passes
    // FALSE itself.
    double dDefault; ///< the value read when the key is missing or does not parse
    // Binds the row to one record at the time of the call, which lets a single constant table
    // serve every sensor for both reading and writing.
    CSensorField (*field)(CSensorRecord&);
};

// The lambda captures nothing and so converts to the plain function pointer in SensorKey. The
// argument may be a nested path, such as m_CurrentSweep.Delay.
#define SENSOR_FIELD(member) [](CSensorRecord& r) { return CSensorField(r.member); }

using K = SensorKeyKind;

// The keys in file order.
const SensorKey kSensorKeys[] = {
    {2, L"SensorSerial", K::Int, 0, 0, SENSOR_FIELD(SensorSerial)},
    {3, L"NodeSensorNum", K::Int, 0, 1, SENSOR_FIELD(NodeSensorNum)},
    {4, L"NodeSensorConfig", K::Int, 0, 0, SENSOR_FIELD(NodeSensorConfig)},
    {5, L"Decrement", K::Int, 0, 9, SENSOR_FIELD(m_CurrentSweep.Decrement)},
    {6, L"DefaultValue", K::Real, 2, 0.0, SENSOR_FIELD(DefaultValue)},
    {7, L"Delay", K::Int, 0, 75, SENSOR_FIELD(m_CurrentSweep.Delay)},
    {8, L"EnableEng", K::Bool, 0, 0, SENSOR_FIELD(m_Calibration.EnableEng)},
    {9, L"EnableTemp", K::Bool, 0, 0, SENSOR_FIELD(m_Calibration.EnableTemp)},
    {10, L"EnableUnits", K::Bool, 0, 0, SENSOR_FIELD(m_Calibration.EnableUnits)},
    {11, L"LinearCal", K::Real, 6, -1.0, SENSOR_FIELD(m_Calibration.LinearCal)},
    {12, L"LinearZero", K::Real, 6, 0.0, SENSOR_FIELD(m_Calibration.LinearZero)},
    {13, L"PolyA", K::Real, 6, 0.0, SENSOR_FIELD(m_Calibration.PolyA)},
    {14, L"PolyB", K::Real, 6, -1.0, SENSOR_FIELD(m_Calibration.PolyB)},
    {15, L"PolyC", K::Real, 6, 0.0, SENSOR_FIELD(m_Calibration.PolyC)},
    {16, L"PolyD", K::Real, 6, 0.0, SENSOR_FIELD(m_Calibration.PolyD)},
    {17, L"PolyConversion", K::Int, 0, 0, SENSOR_FIELD(m_Calibration.PolyConversion)},
    {18, L"TempCal", K::Real, 6, 1.0, SENSOR_FIELD(m_Calibration.TempCal)},
    {19, L"TempInitial", K::Real, 2, 25.0, SENSOR_FIELD(m_Calibration.TempInitial)},
    {20, L"UnitsInput", K::Int, 0, 0, SENSOR_FIELD(m_Calibration.UnitsInput)},
    {21, L"UnitsOffset", K::Real, 6, 0.0, SENSOR_FIELD(m_Calibration.UnitsOffset)},
    {22, L"UnitsOutput", K::Int, 0, 0, SENSOR_FIELD(m_Calibration.UnitsOutput)},
    {23, L"UnitsType", K::Int, 0, 0, SENSOR_FIELD(m_Calibration.UnitsType)},
    {24, L"HalfCycles", K::Int, 0, 2, SENSOR_FIELD(m_CurrentSweep.HalfCycles)},
    {25, L"LinkedChannel", K::Int, 0, 0, SENSOR_FIELD(LinkedChannel)},
    {26, L"MaxCount", K::Int, 0, 100, SENSOR_FIELD(m_CurrentSweep.MaxCount)},
    {27, L"SensorNumber", K::SectionNumber, 0, 1, SENSOR_FIELD(SensorNumber)},
    {28, L"SensorType", K::Int, 0, 0, SENSOR_FIELD(SensorType)},
    {29, L"CustomSensorParentType", K::Int, 0, 18, SENSOR_FIELD(CustomSensorParentType)},
    {30, L"CustomSensorParentIndex", K::Int, 0, 0, SENSOR_FIELD(CustomSensorParentIndex)},
    {31, L"CustomSensorType", K::Int, 0, 2, SENSOR_FIELD(CustomSensorType)},
    {32, L"CustomSensorEncoding", K::Int, 0, 3, SENSOR_FIELD(CustomSensorEncoding)},
    {33, L"CustomSensorDataIndex", K::Int, 0, 2, SENSOR_FIELD(CustomSensorDataIndex)},
    {34, L"ModBusBaud", K::Int, 0, 0, SENSOR_FIELD(ModBusBaud)},
    {35, L"ModBusAddress", K::Int, 0, 0, SENSOR_FIELD(ModBusAddress)},
    {36, L"ModBusFunctionCode", K::Int, 0, 0, SENSOR_FIELD(ModBusFunctionCode)},
    {37, L"ModBusOffset", K::Int, 0, 0, SENSOR_FIELD(ModBusOffset)},
    {38, L"ModBusDataType", K::Int, 0, 0, SENSOR_FIELD(ModBusDataType)},
    {39, L"ModBusConfigBlocksNum", K::Int, 0, 0, SENSOR_FIELD(ModBusConfigBlocksNum)},
    {40, L"ModBusTries", K::Int, 0, 2, SENSOR_FIELD(ModBusTries)},
    {41, L"ModBusTimeout", K::Real, 6, 1.0, SENSOR_FIELD(ModBusTimeout)},
    {42, L"LsaDataRequest", K::Int, 0, 2, SENSOR_FIELD(LsaDataRequest)},
    {43, L"LsaReadingScale", K::Int, 0, 1, SENSOR_FIELD(LsaReadingScale)},
    {44, L"SweepType", K::Int, 0, 0, SENSOR_FIELD(SweepType)},
    {45, L"ThermType", K::Int, 0, 0, SENSOR_FIELD(ThermType)},
    {46, L"TimeOut", K::Int, 0, 500, SENSOR_FIELD(m_CurrentSweep.TimeOut)},
    {47, L"vwFreq1", K::Int, 0, 1200, SENSOR_FIELD(m_CurrentSweep.vwFreq1)},
    {48, L"vwFreq2", K::Int, 0, 3550, SENSOR_FIELD(m_CurrentSweep.vwFreq2)},
    {49, L"DisplayFormat", K::Int, 0, 0, SENSOR_FIELD(DisplayFormat)},
    {50, L"MonitorUserTiltUnits", K::Int, 0, 0, SENSOR_FIELD(MonitorUserTiltUnits)},
    {51, L"LCtag", K::Int, 0, 0, SENSOR_FIELD(LCtag)},
    {52, L"LowerReading", K::Real, 6, 0.0, SENSOR_FIELD(m_Calibration.LowerReading)},
    {53, L"UpperReading", K::Real, 6, 1.0, SENSOR_FIELD(m_Calibration.UpperReading)},
    {54, L"LowerEngUnits", K::Real, 6, 0.0, SENSOR_FIELD(m_Calibration.LowerEngUnits)},
    {55, L"UpperEngUnits", K::Real, 6, 1.0, SENSOR_FIELD(m_Calibration.UpperEngUnits)},
    {56, L"ReadingDelay", K::Int, 0, 0, SENSOR_FIELD(ReadingDelay)},
    {57, L"TiltCalValid", K::Bool, 0, 0, SENSOR_FIELD(TiltCalValid)},
    {58, L"SensorPosition", K::Real, 2, -1.0, SENSOR_FIELD(SensorPosition)},
    {59, L"ConfigOptions", K::Int, 0, 0, SENSOR_FIELD(ConfigOptions)},
    {60, L"EnableJEX", K::Bool, 0, 0, SENSOR_FIELD(EnableJEX)},
    {61, L"GainJEX", K::Int, 0, 30, SENSOR_FIELD(GainJEX)},
    {62, L"HysteresisJEX", K::Int, 0, 80, SENSOR_FIELD(HysteresisJEX)},
};

#undef SENSOR_FIELD

// The keys of kSensorKeys as strings, made once: a file of many sensors reads each of them once a sensor.
const CString& SensorKeyName(size_t i)
{
    // The static is filled on first use and keeps the order of the table, so index i here means
    // row i of kSensorKeys. The references handed out stay valid because the vector is not changed
    // afterwards.
    static const std::vector<CString> names = [] {
        std::vector<CString> v;
        for (const SensorKey& k : kSensorKeys)
            v.emplace_back(k.key);
        return v;
    }();
    return names[i];
}

} // namespace

void CConfigFile::WriteSensorSection(const CString& sec, CSensorRecord& r, int nSection, SensorKeySet set)
{
    // The label is key 1 and has no table row, as it is a string, so it is handled before the loop
    // and belongs to every set.
    SetString(sec, L"SensorLabel", r.SensorLabel);
    // This has to come before the loop: key 49 writes r.DisplayFormat, and without this call the
    // file would get the byte from an earlier state of the record. It is also why the record
    // cannot be const.
    DisplayFormatForWrite(r); // the DisplayFormat byte for the logger's firmware, stored into the record
    for (const SensorKey& k : kSensorKeys) {
        if (!SetHasKey(set, k.nKey))
            continue;
        const CSensorField f = k.field(r);
        switch (k.kind) {
        case SensorKeyKind::Int:
            SetInt(sec, k.key, f.GetInt());
            break;
        case SensorKeyKind::Real:
            SetDouble(sec, k.key, f.GetReal(), k.nDigits);
            break;
        case SensorKeyKind::Bool:
            SetBool(sec, k.key, f.GetInt());
            break;
        case SensorKeyKind::SectionNumber:
            // The position in the file is written, not the record's own SensorNumber, which stays
            // as it is in memory.
            SetInt(sec, k.key, nSection);
            break;
        }
    }
}

void CConfigFile::ReadSensorSection(const CString& sec, CSensorRecord& r, int nSection, SensorKeySet set)
{
    CString label;
    // A sensor without a stored label is named after its section, so section 3 gives "Sensor 3".
    label.Format(L"Sensor %d", nSection);
    GetString(sec, L"SensorLabel", r.SensorLabel, label);
    for (size_t n = 0; n < std::size(kSensorKeys); ++n) {
        const SensorKey& k = kSensorKeys[n];
        // Keys outside the set leave their members alone, so the caller must have given the record
        // sensible values first, as ReadNewSensor does.
        if (!SetHasKey(set, k.nKey))
            continue;
        const CString& key = SensorKeyName(n);
        const CSensorField f = k.field(r);
        switch (k.kind) {
        case SensorKeyKind::Int:
        // On reading, the stored number is taken as it stands, with 1 when it is missing; nSection
        // is not used in its place.
        case SensorKeyKind::SectionNumber: {
            int i = 0;
            GetInt(sec, key, &i, static_cast<int>(k.dDefault));
            f.SetInt(i);
            break;
        }
        case SensorKeyKind::Real: {
            double d = 0.0;
            GetDouble(sec, key, &d, k.dDefault);
            f.SetReal(d);
            break;
        }
        case SensorKeyKind::Bool: {
            BOOL b = FALSE;
            GetBool(sec, key, &b, FALSE);
            f.SetInt(b);
            break;
        }
        }
    }
    CCalibrationRecord& c = r.m_Calibration;
    // This runs after the loop because it overrides three values that were just read. Unit types 0
    // to 4 pass through unchanged even when the logger has no custom unit.
    if (CustomUnitsUnsupported() && c.UnitsType > 4) {
        // The logger has no custom unit: a custom-unit sensor falls back to the first family and unit.
        c.UnitsType = 0;
        c.UnitsInput = 0;
        c.UnitsOutput = 0;
    }
    // Comes last because it spreads the DisplayFormat byte, read as key 49, over the record. Each
    // of the key sets includes key 49.
    UnpackAfterRead(r);
}

void CConfigFile::WriteSensorList(CSensorListRef list, int nFirst, SensorKeySet set)
{
    const int n = list.GetSize();
    // A null entry is skipped but still uses up its number: with nFirst 0 and a null at index 1,
    // sections 0 and 2 are written. Later sensors thus keep their list positions.
    for (int i = 0; i < n; ++i)
        if (CSensorRecord* r = list.GetAt(i))
            WriteSensorSection(SensorSectionName(nFirst + i), *r, nFirst + i, set);
}

CSensorRecord* CConfigFile::ReadNewSensor(int nSection, SensorKeySet set, bool bConfirmSerial)
{
    // The caller receives ownership of the new record and must put it in a list or delete it.
    CSensorRecord* r = new CSensorRecord();
    // Defaults come first so that members whose keys are outside the set, such as NodeSensorConfig
    // and PolyD in a ZELK load, still hold defined values.
    r->SetDefaults();
    // With false the flag stays as SetDefaults left it.
    if (bConfirmSerial)
        r->m_SerialUnconfirmed = FALSE;
    ReadSensorSection(SensorSectionName(nSection), *r, nSection, set);
    return r;
}

BOOL CConfigFile::OpenIfArgs(const CString& strPath, BOOL bCreate, BOOL bLoad, bool bArgsOk)
{
    if (!Open(strPath, bCreate, bLoad))
        return FALSE;
    // The argument test comes after the opening, so a file that was opened must be closed again
    // here. On TRUE the file is open and the caller has to close it; on FALSE there is nothing
    // left to close.
    if (!bArgsOk) {
        Close(FALSE);
        return FALSE;
    }
    return TRUE;
}

// Opens and checks the whole file before the caller changes any of its data. A result above 0 is
// the sensor count and leaves the file open for the caller to read and close; 0 means the load is
// off and the file is not left open.
int CConfigFile::OpenSensorConfigForLoad(bool bListsOk, SensorKeySet set, const KindFilter& takesKind)
{
    // Drops the reason of an earlier load. A file that does not open, or has a count out of range,
    // leaves this fresh refusal with no detail filled in.
    m_LoadRefusal = CConfigLoadRefusal();
    if (!Open(m_strPath, FALSE, TRUE))
        return 0;
    int n = 0;
    GetInt(kHeader, L"SensorNumber", &n, 0);
    // The order matters: the count is checked against 1 and kMaxFileRecords before
    // RefuseSensorSections loops over it, so a wild header number cannot start a huge loop. The
    // missing record is caught here too, which lets the loaders use pCurrentRecord without a test.
    if (!bListsOk || !m_View.pCurrentRecord || n < 1 || n > kMaxFileRecords ||
        RefuseHeaderReals({L"CustomUnitsConv"}) || RefuseSensorSections(n, set, takesKind)) {
        Close(FALSE);
        return 0;
    }
    return n;
}

bool CConfigFile::RefuseHeaderReals(std::initializer_list<const wchar_t*> keys)
{
    for (const wchar_t* key : keys) {
        double d = 0.0;
        // The test is made on the float, not the double: 1e39 is finite as a double but beyond the
        // float limit of about 3.4e38, and becomes infinite. A key for which GetDouble returns
        // FALSE is passed over.
        if (!GetDouble(kHeader, key, &d, 0.0) || std::isfinite(static_cast<float>(d)))
            continue;
        m_LoadRefusal.reason = CConfigLoadRefusal::OutOfRange;
        // -1 marks a header value, as sensors count from 0.
        m_LoadRefusal.sensor = -1;
        m_LoadRefusal.key = key;
        // The text as it stands in the file is kept, since the number itself would show as
        // infinity.
        FindValue(kHeader, key, m_LoadRefusal.text);
        return true;
    }
    return false;
}

// Every section the header counts must be there with its kind; a kind must be one the caller takes, and no value may
// overflow the float it is read into (it would be stored as infinity and written back as "inf").
bool CConfigFile::RefuseSensorSections(int n, SensorKeySet set, const KindFilter& takesKind)
{
    CConfigLoadRefusal& r = m_LoadRefusal;
    // The caller's loading relies on this sweep: it returns true at the first problem, with the
    // details in m_LoadRefusal, and no sensor record has been created by then.
    r.count = n;
    for (int i = 0; i < n; ++i) {
        const CString sec = SensorSectionName(i);
        // Set before the tests, so each of the refusals below carries the index of its section.
        r.sensor = i;
        CString text;
        // The presence of SensorType stands for the presence of the section, so a section that
        // lacks just this key is refused as missing.
        if (!FindValue(sec, L"SensorType", text)) {
            r.reason = CConfigLoadRefusal::MissingSection;
            return true;
        }
        int kind = 0;
        GetInt(sec, L"SensorType", &kind, 0);
        // An empty filter takes all kinds.
        if (takesKind && !takesKind(kind)) {
            r.reason = CConfigLoadRefusal::KindNotTaken;
            r.kind = kind;
            return true;
        }
        for (size_t k = 0; k < std::size(kSensorKeys); ++k) {
            const SensorKey& key = kSensorKeys[k];
            double d = 0.0;
            // Just the Real keys of the chosen set are tested; a value outside the set is not read
            // later and so cannot refuse the file.
            if (key.kind != SensorKeyKind::Real || !SetHasKey(set, key.nKey) ||
                !GetDouble(sec, SensorKeyName(k), &d, 0.0) || std::isfinite(static_cast<float>(d)))
                continue;
            r.reason = CConfigLoadRefusal::OutOfRange;
            r.key = key.key;
            FindValue(sec, SensorKeyName(k), r.text);
            return true;
        }
    }
    // Clears the count and the last sensor index left by the sweep, so an accepted file leaves no
    // half-filled refusal.
    r = CConfigLoadRefusal();
    return false;
}

// ---- Sensor configuration files
// ---------------------------------------------------------------------------------------

namespace {

// The sensor counts of the header, in file order (after SensorNumber).
const RecordIntKey kSensorCountKeys[] = {
    {L"SensorNumCurrent", &CLoggerRecord::SensorNum},
    {L"SensorNumCurrentIPI", &CLoggerRecord::SensorNumIPI},
    {L"SensorNumCurrentVWT", &CLoggerRecord::SensorNumVWT},
    {L"SensorNumCurrentLP", &CLoggerRecord::SensorNumLP},
    {L"SensorNumCurrentTilt", &CLoggerRecord::SensorNumTilt},
    {L"SensorNumCurrent420", &CLoggerRecord::SensorNum420},
    {L"SensorNumCurrentStrain", &CLoggerRecord::SensorNumStrain},
    {L"SensorNumCurrentJEX", &CLoggerRecord::SensorNumJEX},
    {L"SensorNUMInclNullConf", &CLoggerRecord::SensorNUMInclNullConf},
};

} // namespace

// Looks at a file without loading it. The result is -2 when it does not open, -1 when the sensor
// count or the first sensor's type cannot be read, and otherwise the DeviceID. Both output
// pointers may be null.
int CConfigFile::ProbeSensorConfig(int* pCount, int* pFirstType)
{
    int count = 0, firstType = -1;
    if (!Open(m_strPath, FALSE, TRUE)) {
        if (pCount)
            *pCount = 0;
        if (pFirstType)
            *pFirstType = -1;
        return -2;
    }
    int deviceId = 0;
    // The result of this read is not tested, so a file without a DeviceID but with count and type
    // reports 0.
    GetInt(kHeader, L"DeviceID", &deviceId, 0);
    BOOL bCount = GetInt(kHeader, L"SensorNumber", &count, 0);
    // The type is looked up only once the count was read; otherwise firstType keeps its -1.
    BOOL bType = bCount && GetInt(SensorSectionName(0), L"SensorType", &firstType, -1);
    if (pCount)
        *pCount = count;
    if (pFirstType)
        *pFirstType = firstType;
    Close(FALSE);
    return (bCount && bType) ? deviceId : -1;
}

BOOL CConfigFile::SaveSensorConfig(CSensorListRef list, CCustomUnitsRecord& customUnits)
{
    CLoggerRecord* cur = m_View.pCurrentRecord;
    // Null arguments are passed on as a false condition, so past this point the list and cur can
    // be used without further tests.
    if (!OpenIfArgs(m_strPath, TRUE, FALSE, !list.IsNull() && cur))
        return FALSE;
    SetInt(kHeader, L"DeviceID", DeviceType());
    SetInt(kHeader, L"SensorNumber", list.GetSize());
    // These counts by kind come from the current record and are not derived from the list, so the
    // record must be up to date before saving. SensorNumber above is the list's own size.
    SetRecordInts(*this, kHeader, *cur, kSensorCountKeys);
    SetString(kHeader, L"CustomUnitsLabel", customUnits.m_Label);
    SetDouble(kHeader, L"CustomUnitsConv", customUnits.m_Factor, 6);
    SetInt(kHeader, L"LoadCellOn", static_cast<int>(cur->LoadCellOn));
    SetInt(kHeader, L"SensorMode", static_cast<int>(cur->SensorMode));
    SetInt(kHeader, L"VQBusCurrHighestAddress", cur->VQBusCurrHighestAddress);
    SetInt(kHeader, L"ModBusCurrHighestAddress", cur->ModBusCurrHighestAddress);
    SetInt(kHeader, L"MaskJEX", cur->JEXMask);
    WriteSensorList(list, 0, KeysAll62);
    // Success of the save is whatever the closing reports, as the results of the single writes are
    // not collected.
    return Close(TRUE);
}

BOOL CConfigFile::SaveSensorConfigTwoGroups(CSensorListRef list1, CSensorListRef list2, CCustomUnitsRecord& customUnits)
{
    CLoggerRecord* cur = m_View.pCurrentRecord;
    if (!OpenIfArgs(m_strPath, TRUE, FALSE, !list1.IsNull() && !list2.IsNull() && cur))
        return FALSE;
    // The sections run on across both lists: with three sensors in list1 they take 0 to 2, and
    // list2 starts at 3. The header holds the sum and no mark of where the second group begins.
    const int n1 = list1.GetSize();
    SetInt(kHeader, L"DeviceID", DeviceType());
    SetInt(kHeader, L"SensorNumber", n1 + list2.GetSize());
    SetString(kHeader, L"CustomUnitsLabel", customUnits.m_Label);
    SetDouble(kHeader, L"CustomUnitsConv", customUnits.m_Factor, 6);
    SetInt(kHeader, L"LoadCellOn", static_cast<int>(cur->LoadCellOn));
    SetInt(kHeader, L"SensorMode", static_cast<int>(cur->SensorMode));
    SetInt(kHeader, L"VQBusCurrHighestAddress", cur->VQBusCurrHighestAddress);
    SetInt(kHeader, L"ModBusCurrHighestAddress", cur->ModBusCurrHighestAddress);
    // The first group is written without SensorPosition and ConfigOptions.
    // LoadSensorConfigTwoGroups reads both groups with KeysTo59, so those two get their defaults,
    // -1 and 0.
    WriteSensorList(list1, 0, KeysTo57);
    WriteSensorList(list2, n1, KeysTo59);
    return Close(TRUE);
}

namespace {

// The header's custom unit, read unless the logger has none.
void ReadCustomUnits(CIniFile& ini, BOOL bUnsupported, CCustomUnitsRecord& customUnits)
{
    // The caller's record is left untouched in this case, so the "unsup" mark is not overwritten
    // by a label from the file when customUnits is the logger's own record.
    if (bUnsupported)
        return;
    ini.GetString(kHeader, L"CustomUnitsLabel", customUnits.m_Label, CString(L"Label"));
    double d = 1.0;
    ini.GetDouble(kHeader, L"CustomUnitsConv", &d, 1.0);
    customUnits.m_Factor = static_cast<float>(d);
}

// LoadCellOn, SensorMode and the two highest addresses of the header, into the current record.
void ReadLoadCellAndAddresses(CIniFile& ini, CLoggerRecord& cur)
{
    int v = 0;
    ini.GetInt(kHeader, L"LoadCellOn", &v, 0);
    // The file's value goes to the pending member and not to LoadCellOn, although saving writes
    // LoadCellOn. The live setting is thus not changed by a load.
    cur.m_LoadCellPending = static_cast<BYTE>(v);
    // The default is 1, so a file without this key does not cancel the pending value below.
    ini.GetInt(kHeader, L"SensorMode", &v, 1);
    cur.SensorMode = static_cast<signed char>(v);
    if (cur.SensorMode == 0)
        cur.m_LoadCellPending = 0; // no load-cell mode: nothing waits for the next upload
    ini.GetInt(kHeader, L"VQBusCurrHighestAddress", &cur.VQBusCurrHighestAddress, 0);
    ini.GetInt(kHeader, L"ModBusCurrHighestAddress", &cur.ModBusCurrHighestAddress, 0);
}

} // namespace

BOOL CConfigFile::LoadSensorConfig(CSensorListRef list, CCustomUnitsRecord& customUnits, const KindFilter& takesKind)
{
    // Every check that can refuse the file happens in this call, so on FALSE the list, the units
    // and the current record are as they were.
    const int n = OpenSensorConfigForLoad(!list.IsNull(), KeysAll62, takesKind);
    if (n == 0)
        return FALSE;
    CLoggerRecord* cur = m_View.pCurrentRecord;
    // Old sensors go only now that the file is known to be usable.
    list.Clear();
    ReadCustomUnits(*this, CustomUnitsUnsupported(), customUnits);
    // The counts are taken from the header as stored, not counted from the sensors added below.
    GetRecordInts(*this, kHeader, *cur, kSensorCountKeys);
    ReadLoadCellAndAddresses(*this, *cur);
    GetInt(kHeader, L"MaskJEX", &cur->JEXMask, 0);

    for (int i = 0; i < n; ++i)
        list.Add(ReadNewSensor(i, KeysAll62, true));
    Close(FALSE);
    return TRUE;
}

BOOL CConfigFile::LoadSensorConfigTwoGroups(CSensorListRef list1, CSensorListRef list2, CCustomUnitsRecord& customUnits)
{
    // The wider set is used for checking because both groups are read with it. No kind filter is
    // passed; the switch below sorts the kinds instead.
    const int n = OpenSensorConfigForLoad(!list1.IsNull() && !list2.IsNull(), KeysTo59);
    if (n == 0)
        return FALSE;
    list1.Clear();
    list2.Clear();
    ReadCustomUnits(*this, CustomUnitsUnsupported(), customUnits);
    ReadLoadCellAndAddresses(*this, *m_View.pCurrentRecord);

    for (int i = 0; i < n; ++i) {
        CSensorRecord* r = ReadNewSensor(i, KeysTo59, true);
        // The type decides the list, since the file does not store the grouping. Types 1, 12, 2
        // put sections 0 and 2 in list1 and section 1 in list2, with file order kept within each.
        // The result is TRUE even when some sensors were dropped.
        switch (r->SensorType) {
        case 1:
        case 2:
            list1.Add(r);
            break;
        case 12:
        case 13:
        case 14:
            list2.Add(r);
            break;
        default:
            delete r; // another kind has no place in either list
            break;
        }
    }
    Close(FALSE);
    return TRUE;
}

// ---- ZELK sensor configuration file
// -----------------------------------------------------------------------------------

BOOL CConfigFile::SaveSensorConfigZELK(CSensorListRef list, CCustomUnitsRecord& customUnits, CZELKSettingsRecord& z)
{
    CLoggerRecord* cur = m_View.pCurrentRecord;
    if (!OpenIfArgs(m_strPath, TRUE, FALSE, !list.IsNull() && cur))
        return FALSE;
    const int type = DeviceType();
    SetInt(kHeader, L"DeviceID", type);
    SetInt(kHeader, L"SensorNumber", list.GetSize());
    SetString(kHeader, L"CustomUnitsLabel", customUnits.m_Label);
    SetDouble(kHeader, L"CustomUnitsConv", customUnits.m_Factor, 6);
    SetInt(kHeader, L"LoadCellOn", static_cast<int>(cur->LoadCellOn));
    // For other models the alarm and graph keys are not written at all. LoadSensorConfigZELK makes
    // no such distinction, so loading such a file fills z with the defaults.
    if (LoggerModel(type).zelk) {
        SetBool(kHeader, L"AlarmEnableZELK", z.AlarmEnableZELK);
        SetInt(kHeader, L"AlarmType", static_cast<int>(z.AlarmType));
        SetDouble(kHeader, L"UpperLimitZELK", z.UpperLimitZELK, 2);
        SetDouble(kHeader, L"BaselineZELK", z.BaselineZELK, 2);
        SetDouble(kHeader, L"LowerLimitZELK", z.LowerLimitZELK, 2);
        SetInt(kHeader, L"TrackingNumZELK", z.TrackingNumZELK);
        SetInt(kHeader, L"BaseAvgNumZELK", static_cast<int>(z.BaseAvgNumZELK));
        SetDouble(kHeader, L"RateZELK", z.RateZELK, 2);
        SetDouble(kHeader, L"GraphYAxisAbsMaxZELK", z.GraphYAxisAbsMaxZELK, 2);
        SetDouble(kHeader, L"GraphYAxisAbsMinZELK", z.GraphYAxisAbsMinZELK, 2);
        SetDouble(kHeader, L"GraphYAxisMaxZELK", z.GraphYAxisMaxZELK, 2);
        SetDouble(kHeader, L"GraphYAxisMinZELK", z.GraphYAxisMinZELK, 2);
        SetInt(kHeader, L"GraphSpanTimeZELK", z.GraphSpanTimeZELK);
        SetInt(kHeader, L"LEDPulseOnTimeZELK", z.LEDPulseOnTimeZELK);
        SetInt(kHeader, L"LEDPeriodZELK", z.LEDPeriodZELK);
        SetDouble(kHeader, L"AlarmLimitIncZELK", z.AlarmLimitIncZELK, 2);
    }
    // Leaves out NodeSensorConfig, PolyD, SensorPosition and the JEX keys.
    WriteSensorList(list, 0, KeysZelkWrite);
    return Close(TRUE);
}

BOOL CConfigFile::LoadSensorConfigZELK(CSensorListRef list, CCustomUnitsRecord& customUnits, CZELKSettingsRecord& z)
{
    const int n = OpenSensorConfigForLoad(!list.IsNull(), KeysZelkRead);
    if (n == 0)
        return FALSE;
    // These reals exist only in this kind of file, so they are checked here on top of the common
    // checks. It must happen before the list is cleared, and the file is already open, so a
    // refusal has to close it.
    if (RefuseHeaderReals({L"UpperLimitZELK", L"BaselineZELK", L"LowerLimitZELK", L"RateZELK", L"GraphYAxisAbsMaxZELK",
                           L"GraphYAxisAbsMinZELK", L"GraphYAxisMaxZELK", L"GraphYAxisMinZELK",
                           L"AlarmLimitIncZELK"})) {
        Close(FALSE);
        return FALSE;
    }
    list.Clear();
    ReadCustomUnits(*this, CustomUnitsUnsupported(), customUnits);
    int v = 0;
    GetInt(kHeader, L"LoadCellOn", &v, 0);
    // This file has no SensorMode key, so the pending value is taken as read and is not reset by
    // mode as in the other loads.
    m_View.pCurrentRecord->m_LoadCellPending = static_cast<BYTE>(v);

    double d = 0.0;
    // Reads through the shared d and narrows to float. The keys passed below are the ones checked
    // above, so the narrowing does not produce infinity.
    auto getf = [&](const wchar_t* key, double def) {
        GetDouble(kHeader, key, &d, def);
        return static_cast<float>(d);
    };
    GetBool(kHeader, L"AlarmEnableZELK", &z.AlarmEnableZELK, FALSE);
    // BYTE members are read through v, because GetInt needs an int to write to; the int members
    // further down are passed directly.
    GetInt(kHeader, L"AlarmType", &v, 0);
    z.AlarmType = static_cast<BYTE>(v);
    z.UpperLimitZELK = getf(L"UpperLimitZELK", 200.0);
    z.BaselineZELK = getf(L"BaselineZELK", 50.0);
    z.LowerLimitZELK = getf(L"LowerLimitZELK", 0.0);
    GetInt(kHeader, L"TrackingNumZELK", &z.TrackingNumZELK, 3);
    GetInt(kHeader, L"BaseAvgNumZELK", &v, 1);
    z.BaseAvgNumZELK = static_cast<BYTE>(v);
    z.RateZELK = getf(L"RateZELK", 10.0);
    z.GraphYAxisAbsMaxZELK = getf(L"GraphYAxisAbsMaxZELK", 200.0);
    z.GraphYAxisAbsMinZELK = getf(L"GraphYAxisAbsMinZELK", 0.0);
    z.GraphYAxisMaxZELK = getf(L"GraphYAxisMaxZELK", 200.0);
    z.GraphYAxisMinZELK = getf(L"GraphYAxisMinZELK", 0.0);
    GetInt(kHeader, L"GraphSpanTimeZELK", &z.GraphSpanTimeZELK, 43200);
    GetInt(kHeader, L"LEDPulseOnTimeZELK", &z.LEDPulseOnTimeZELK, 50);
    GetInt(kHeader, L"LEDPeriodZELK", &z.LEDPeriodZELK, 60);
    z.AlarmLimitIncZELK = getf(L"AlarmLimitIncZELK", 1.0);

    // The serial numbers stay marked unconfirmed: the ZELK file is not where they are confirmed.
    for (int i = 0; i < n; ++i)
        list.Add(ReadNewSensor(i, KeysZelkRead, false));
    // Nothing was changed in the file, so it is closed with FALSE, as in the other loads; the
    // savers pass TRUE.
    Close(FALSE);
    return TRUE;
}
