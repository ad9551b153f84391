// The channel-table engine: the layout shared by every family's table, filled from the family's data.

#include "logger/download/ChannelTable.h"

#include <vector>

#include "logger/Logger.h"
#include "logger/LoggerFamilies.h"
#include "logger/download/LineWriter.h"

namespace {

// The comma goes before the cell, so a line must already hold its fixed columns, and cells can be
// added one after another without a trailing comma.
void AppendQuoted(CString& line, const CString& text)
{
    line += L",\"";
    line += text;
    line += L"\"";
}

} // namespace

CString CsvCellText(const CString& text)
{
    CString out(text);
    out.Remove(L'\r');
    out.Remove(L'\n');
    return out;
}

namespace {

// The channels of a table: the entries the CSV lines run over and those the TOA5 lines run over, each with its group.
struct CTableChannel {
    // May be null. Such a channel keeps its columns: an empty name in the column line and "X" in
    // the calibration and units cells.
    const CSensorRecord* sensor;
    int group;
};

// The label column: a row's labels in the linear and the polynomial set (null: the set has no such row).
struct CRowLabels {
    const wchar_t* linear;
    const wchar_t* polynomial;
};

// The row's enum value is the index into the table, so the pairs must stand in the order of
// TableRow. C5 has the value 9 and so takes the tenth pair, "Cal A =" or "C5 =".
const CRowLabels& LabelsOf(TableRow row)
{
    static const CRowLabels kLabels[] = {
        {L"Unit Type", L"Unit Type"},
        {L"Input Units", L"Input Units"},
        {L"Output Units", L"Output Units"},
        {L"Offset", L"Offset"},
        {L"Cal A =", L"Cal A ="},
        {L"Zero B =", L"Zero B ="},
        {L"Cal C =", L"Cal C ="},
        {L"Temp CF", L"Temp CF"},
        {L"Temp Initial", L"Temp Initial"},
        {L"Cal A =", L"C5 ="},
        {L"Zero B =", L"C4 ="},
        {L"Cal C =", L"C3 ="},
        {L"Temp CF", L"C2 ="},
        {L"Temp Initial", L"C1 ="},
        {nullptr, L"C0 ="},
        {L"Linear Mult =", L"Linear Mult ="},
        {L"Linear Zero =", L"Linear Zero ="},
        {L"Lower Reading =", L"Lower Reading ="},
        {L"Upper Reading =", L"Upper Reading ="},
        {L"Lower Eng =", L"Lower Eng ="},
        {L"Upper Eng =", L"Upper Eng ="},
        {L"Gain =", L"Gain ="},
        {L"Mask", L"Mask"},
        {L"Linked Channel", L"Linked Channel"},
        {L"Sensor", L"Sensor"},
    };
    // This catches a missing or extra pair, not two swapped ones, and it works only while Sensor
    // is the last enumerator.
    static_assert(sizeof kLabels / sizeof kLabels[0] == static_cast<size_t>(TableRow::Sensor) + 1,
                  "one label pair per row of the label column");
    return kLabels[static_cast<size_t>(row)];
}

// The count may differ from the length of the list. The pointers are borrowed, so the list must
// stay unchanged while the table is written.
std::vector<CTableChannel> ChannelsOf(const CSensorRecordList& list, int group, int count)
{
    const CSensorSpan span = CSensorSpan::Of(list);
    std::vector<CTableChannel> out;
    for (int i = 0; i < count; ++i) {
        out.push_back({span.At(i), group});
    }
    return out;
}

} // namespace

int CLogger::WriteChannelTable(const CChannelTableSpec& layout)
{
    CDataFile& csv = m_decoder.m_csvFile;
    if (!csv.IsOpen()) {
        m_strDownloadError = L"The data file is not open.";
        return 0;
    }
    const CLoggerRecord& rec = m_CurrentRecord;
    const wchar_t* fixedNames = layout.fixedBlockNames ? layout.fixedBlockNames(*this) : nullptr;
    // A negative channel count is taken as 0, which leaves both blocks empty.
    const int recordChannels = rec.SensorNum > 0 ? rec.SensorNum : 0;
    std::vector<CTableChannel> channels; // the CSV lines' channels
    std::vector<CTableChannel> entries;  // the TOA5 lines' channels
    switch (layout.channels) {
    case TableChannels::Sensors:
        // A family with fixed names runs over its sensor list.
        channels =
            ChannelsOf(m_CurrentSensors, 1, fixedNames ? static_cast<int>(m_CurrentSensors.GetSize()) : recordChannels);
        entries = ChannelsOf(m_CurrentSensors, 1, static_cast<int>(m_CurrentSensors.GetSize()));
        break;
    case TableChannels::BusSensors:
        channels = ChannelsOf(m_CurrentBusSensors, 2, recordChannels);
        entries = ChannelsOf(m_CurrentBusSensors, 2, static_cast<int>(m_CurrentBusSensors.GetSize()));
        break;
    case TableChannels::BothGroups: {
        // The record's channel count plays no part here. Positions run on across the groups: after
        // 8 sensors the first bus sensor is channel 8 of group 2.
        channels = ChannelsOf(m_CurrentSensors, 1, static_cast<int>(m_CurrentSensors.GetSize()));
        const std::vector<CTableChannel> bus =
            ChannelsOf(m_CurrentBusSensors, 2, static_cast<int>(m_CurrentBusSensors.GetSize()));
        channels.insert(channels.end(), bus.begin(), bus.end());
        entries = channels;
        break;
    }
    }
    // The data rows carry two cells per load cell in load-cell mode, so every table reserves their columns.
    int loadCells = rec.LoadCellOn;
    // The units line indexes its unit tables up to this count, and they start with
    // LOAD_CELL_GROUPS entries, so a larger count would read past their end.
    if (loadCells > LOAD_CELL_GROUPS) {
        loadCells = LOAD_CELL_GROUPS;
    }
    // Mode 1 alone selects the linear labels. Rows marked onlyWhenLinearCalOff need mode 0
    // exactly, so a mode of 2 would use polynomial labels but leave those rows out.
    const bool linearSet = rec.SensorMode == 1;
    const BOOL fahrenheit = m_bFahrenheit.load(std::memory_order_relaxed);
    // The cell holds references to the logger and the sensor, so it is built for each call and not
    // kept.
    const auto cellOf = [&](const CSensorRecord& s, int channel, int group) {
        return CTableCell{*this, s, linearSet, fahrenheit, channel, group};
    };
    // Fixed names are added as they are, so that text must bring its own leading comma and quotes,
    // and one name for each channel.
    const auto appendNames = [&](CString& line, const std::vector<CTableChannel>& list) {
        if (fixedNames) {
            line += fixedNames;
            return;
        }
        for (const CTableChannel& ch : list) {
            AppendQuoted(line, ch.sensor ? CsvCellText(ch.sensor->SensorLabel) : CString());
        }
    };
    const int n = static_cast<int>(channels.size());

    CLineWriter out(csv);
    out.Line(L"");
    out.Line(L"");

    // Column line.
    CString line = L"\"TIMESTAMP\",\"RECORD\",\"BATTERY\"";
    appendNames(line, channels);
    line += L",";
    // Load cells are numbered from 1 here. The name format must take two integers, as the number
    // is passed twice.
    for (int g = 1; g <= loadCells; ++g) {
        line.AppendFormat(layout.loadCellNames, g, g);
    }
    line += L",,";
    appendNames(line, channels);
    line += L",\"LOGGER TEMP\",\"RESET\",\"USB\",\"";
    line += layout.fourthTail;
    line += L"\",\"STATUS 0x\"";
    out.Line(line);

    // Calibration rows: the label in the last empty column before block B, a cell per channel under block B.
    for (int r = 0; r < layout.rowCount; ++r) {
        const CCalibrationRowSpec& row = layout.rows[r];
        const CRowLabels& labels = LabelsOf(row.label);
        const wchar_t* label = linearSet ? labels.linear : labels.polynomial;
        // A null label drops the whole row: C0 has no linear label, so a linear table goes from C1
        // straight to the next row.
        if (!label || (row.onlyWhenLinearCalOff && rec.SensorMode != 0)) {
            continue;
        }
        const bool unitTypeRow = row.label == TableRow::UnitType;
        // From here to the label each cell ends with its comma, while block B cells begin with
        // one. With 2 channels and no load cells, columns 1 to 3 are fixed, 4 and 5 are block A, 6
        // to 8 are empty with the label in 8, and block B starts at 9, as in the column line.
        line = row.marginLabel ? row.marginLabel : L"";
        line += L",,,";
        for (int i = 0; i < n; ++i) {
            const CSensorRecord* s = channels[i].sensor;
            if (row.marginCell) {
                if (s) {
                    line += row.marginCell(cellOf(*s, i, channels[i].group));
                }
                // The comma is written for a null sensor too, otherwise the later cells would move
                // one column to the left.
                line += L",";
            } else if (unitTypeRow && layout.numbersLoadCells && loadCells > 0 && s) {
                // The tag counts from 0 and the column names from 1, so a tag of 2 is written as 3
                // and matches "LC3".
                line.AppendFormat(L"%d,", s->LCtag + 1);
            } else {
                line += L",";
            }
        }
        for (int g = 0; g < loadCells; ++g) {
            line += L",,";
        }
        line += L",,";
        line += label;
        for (int i = 0; i < n; ++i) {
            const CSensorRecord* s = channels[i].sensor;
            AppendQuoted(line, s ? row.cell(cellOf(*s, i, channels[i].group)) : CString(L"X"));
        }
        // Five commas after block B lead to the fifth tail column, so this text stands under
        // "STATUS 0x".
        if (unitTypeRow) {
            line += L",,,,,\"[code][P#]\"";
        }
        out.Line(line);
    }

    // Units line; each block-A unit is also kept as its load cell's value or temperature unit.
    std::vector<CString> valueUnits(LOAD_CELL_GROUPS, CString(L","));
    std::vector<CString> tempUnits(LOAD_CELL_GROUPS, CString(L","));
    line = L"\"UNITS->\",,\"Volts\"";
    for (int i = 0; i < n; ++i) {
        const CSensorRecord* s = channels[i].sensor;
        // Temperature holds unless the family's unitA function sets another table.
        LoadCellUnit table = LoadCellUnit::Temperature;
        CString cell;
        AppendQuoted(cell, s ? layout.unitA(cellOf(*s, i, channels[i].group), &table) : CString(L"X"));
        line += cell;
        if (s) {
            std::vector<CString>& units = table == LoadCellUnit::Value ? valueUnits : tempUnits;
            // A tag beyond the table enlarges it, so the store stays in range. The units line
            // reads only the first loadCells entries, so such a unit is kept but not written.
            if (s->LCtag >= units.size()) {
                units.resize(s->LCtag + 1, CString(L","));
            }
            // If two channels share a tag and a table, the later one wins. A loop channel in mA
            // and a thermistor in deg C, both with tag 0, give the first load cell "mA" and "deg
            // C".
            units[s->LCtag] = cell;
        }
    }
    line += L",";
    for (int g = 0; g < loadCells; ++g) {
        line += valueUnits[g];
        line += tempUnits[g];
    }
    line += L",,";
    for (int i = 0; i < n; ++i) {
        const CSensorRecord* s = channels[i].sensor;
        AppendQuoted(line, s ? layout.unitB(cellOf(*s, i, channels[i].group)) : CString(L"X"));
    }
    line += L",\"deg C\"";
    out.Line(line);
    out.Flush();

    // The TOA5 file's column, units and processing lines, over every entry of the sensor list.
    bool toa5Ok = true;
    CDataFile& toa5 = m_decoder.m_toa5File;
    if (toa5.IsOpen()) {
        CLineWriter t(toa5);
        line = L"\"TIMESTAMP\",\"RECORD\",\"BATTERY\"";
        appendNames(line, entries);
        line += L",,,";
        appendNames(line, entries);
        t.Line(line);
        // The trailing comma opens the BATTERY column, which stays empty. The channel cells then
        // begin with their own commas, as the names do in the column line.
        CString units = L"\"TS\",\"RN\",";
        CString processing = L"\"\",\"\",";
        CString unitCells, processingCells;
        // These cells are counted by the list entries even when the names are fixed, so a fixed
        // name text must hold as many names as the sensor list has entries.
        for (size_t i = 0; i < entries.size(); ++i) {
            unitCells += L",\"\"";
            processingCells += L",\"Smp\"";
        }
        t.Line(units + unitCells + L",,," + unitCells);
        t.Line(processing + processingCells + L",,," + processingCells);
        t.Flush();
        toa5Ok = t.Ok();
    }

    // A file that did not take its header fails the download; both stay open with their error for the caller.
    if (!out.Ok() || !toa5Ok) {
        // If both files failed, the CSV file is the one named.
        m_strDownloadError.Format(L"The data file %s could not be written.",
                                  (out.Ok() ? toa5 : csv).GetDataFileName().GetString());
        return 0;
    }
    // Both counters restart only after the headers were taken. On every failure path they keep
    // their old values.
    m_nCsvRecordNumber = 0;
    m_nToa5RecordNumber = 0;
    return 1;
}

namespace table_cells {

// The extern declarations in the header give these constants external linkage; without them a
// const array at namespace scope would be local to its source file.
const wchar_t kBlank[] = L" ";
const wchar_t kUnknownKind[] = L"X";
const wchar_t kDisabled[] = L"Disabled";

CString Number(float value)
{
    CString s;
    s.Format(L"%.5e", static_cast<double>(value));
    return s;
}

CString Integer(int value)
{
    CString s;
    s.Format(L"%d", value);
    return s;
}

// The type is the index into the list: 4 gives "10K NTC", while -1 and 5 give "Unknown".
CString ThermistorName(int type)
{
    static const wchar_t* const kTypes[] = {L"3K NTC", L"2252 NTC", L"2K RTD", L"5K NTC", L"10K NTC"};
    return (type >= 0 && type < static_cast<int>(sizeof kTypes / sizeof kTypes[0])) ? kTypes[type] : L"Unknown";
}

// The codes have a gap: 3 and 4 give "Unknown", like any other code without a case.
CString SweepName(int code)
{
    switch (code) {
    case 1:
        return L"B Sweep";
    case 2:
        return L"C Sweep";
    case 5:
        return L"F Sweep";
    case 6:
        return L"U User";
    default:
        return L"Unknown";
    }
}

// All three names are fetched on each call and one is picked. An index outside 0 to 2 falls back
// to the quantity name.
CString UnitName(const CTableCell& c, int which)
{
    CString names[3];
    c.logger.SensorUnitNames(c.sensor.m_Calibration, names[0], names[1], names[2]);
    return names[which >= 0 && which < 3 ? which : 0];
}

CString Temperature(const CTableCell& c)
{
    return c.fahrenheit ? L"deg F" : L"deg C";
}

CString Blank(const CTableCell&)
{
    return kBlank;
}

CString Converted(const CTableCell& c, const wchar_t* raw)
{
    // Conversion is tested first, so unit naming has no effect while it is off: a loop channel
    // then shows "mA" even with EnableUnits set.
    if (!Cal(c).EnableEng) {
        return raw;
    }
    return Cal(c).EnableUnits ? UnitName(c, 2) : CString(L"EU");
}

const wchar_t* ReadingUnit(const CTableCell& c)
{
    return c.linearSet ? L"B Units" : L"Hz Units";
}

} // namespace table_cells

// The pointer refers to the table that the family's function returns by reference, so the caller
// must not delete it. A family without such a function gives null.
const CChannelTableSpec* ChannelTableFor(int deviceType, int variant)
{
    const CLoggerFamily& family = LoggerFamily(deviceType, variant);
    return family.channelTable ? &family.channelTable() : nullptr;
}
