// The channel-table engine: the layout shared by every family's table, filled from the family's data.

#include "logger/download/ChannelTable.h"

#include <vector>

#include "logger/Logger.h"
#include "logger/download/LineWriter.h"

namespace {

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

int CLogger::WriteChannelTable(const CChannelTableSpec& spec)
{
    CDataFile& csv = m_decoder.m_csvFile;
    if (!csv.IsOpen()) {
        m_strDownloadError = L"The data file is not open.";
        return 0;
    }
    const CLoggerRecord& rec = m_CurrentRecord;
    const CSensorSpan sensors = CSensorSpan::Of(m_CurrentSensors);
    const wchar_t* fixedNames = spec.fixedBlockNames ? spec.fixedBlockNames(*this) : nullptr;
    // The CSV lines run over the record's channels; a family with fixed names over its sensor list.
    int channels = fixedNames ? sensors.Size() : rec.SensorNum;
    if (channels < 0) {
        channels = 0;
    }
    int loadCells = spec.loadCellColumns ? rec.LoadCellOn : 0;
    if (loadCells > LOAD_CELL_GROUPS) {
        loadCells = LOAD_CELL_GROUPS;
    }
    const bool linearSet = rec.SensorMode == 1;
    const BOOL fahrenheit = m_bFahrenheit.load(std::memory_order_relaxed);
    const auto cellOf = [&](const CSensorRecord& s) { return CTableCell{*this, s, linearSet, fahrenheit}; };
    const auto appendNames = [&](CString& line, int count) {
        if (fixedNames) {
            line += fixedNames;
            return;
        }
        for (int i = 0; i < count; ++i) {
            const CSensorRecord* s = sensors.At(i);
            AppendQuoted(line, s ? CsvCellText(s->SensorLabel) : CString());
        }
    };

    CLineWriter out(csv);
    out.Line(L"");
    out.Line(L"");

    // Column line.
    CString line = L"\"TIMESTAMP\",\"RECORD\",\"BATTERY\"";
    appendNames(line, channels);
    line += L",";
    for (int g = 1; g <= loadCells; ++g) {
        line.AppendFormat(L",\"LC%d Load\",\"LC%d Temp\"", g, g);
    }
    line += L",,";
    appendNames(line, channels);
    line += L",\"LOGGER TEMP\",\"RESET\",\"USB\",\"";
    line += spec.fourthTail;
    line += L"\",\"STATUS 0x\"";
    out.Line(line);

    // Calibration rows: the label in the last empty column before block B, a cell per channel under block B.
    for (int r = 0; r < spec.rowCount; ++r) {
        const CCalibrationRowSpec& row = spec.rows[r];
        const wchar_t* label = linearSet ? row.linearLabel : row.polynomialLabel;
        if (!label || (row.onlyWhenLinearCalOff && rec.SensorMode != 0)) {
            continue;
        }
        line = L",,,";
        for (int i = 0; i < channels; ++i) {
            const CSensorRecord* s = sensors.At(i);
            if (row.unitTypeRow && loadCells > 0 && s) {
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
        for (int i = 0; i < channels; ++i) {
            const CSensorRecord* s = sensors.At(i);
            AppendQuoted(line, s ? row.cell(cellOf(*s)) : CString(L"X"));
        }
        if (row.unitTypeRow) {
            line += L",,,,,\"[code][P#]\"";
        }
        out.Line(line);
    }

    // Units line; each block-A unit is also kept as its load cell's value or temperature unit.
    std::vector<CString> valueUnits(LOAD_CELL_GROUPS, CString(L","));
    std::vector<CString> tempUnits(LOAD_CELL_GROUPS, CString(L","));
    line = L"\"UNITS->\",,\"Volts\"";
    for (int i = 0; i < channels; ++i) {
        const CSensorRecord* s = sensors.At(i);
        LoadCellUnit table = LoadCellUnit::Temperature;
        CString cell;
        AppendQuoted(cell, s ? spec.unitA(cellOf(*s), &table) : CString(L"X"));
        line += cell;
        if (s) {
            std::vector<CString>& units = table == LoadCellUnit::Value ? valueUnits : tempUnits;
            if (s->LCtag >= units.size()) {
                units.resize(s->LCtag + 1, CString(L","));
            }
            units[s->LCtag] = cell;
        }
    }
    line += L",";
    for (int g = 0; g < loadCells; ++g) {
        line += valueUnits[g];
        line += tempUnits[g];
    }
    line += L",,";
    for (int i = 0; i < channels; ++i) {
        const CSensorRecord* s = sensors.At(i);
        AppendQuoted(line, s ? spec.unitB(cellOf(*s)) : CString(L"X"));
    }
    line += L",\"deg C\"";
    out.Line(line);
    out.Flush();

    // The TOA5 file's column, units and processing lines, over every entry of the sensor list.
    bool toa5Ok = true;
    CDataFile& toa5 = m_decoder.m_toa5File;
    if (toa5.IsOpen()) {
        CLineWriter t(toa5);
        const int entries = sensors.Size();
        line = L"\"TIMESTAMP\",\"RECORD\",\"BATTERY\"";
        appendNames(line, entries);
        line += L",,,";
        appendNames(line, entries);
        t.Line(line);
        CString units = L"\"TS\",\"RN\",";
        CString processing = L"\"\",\"\",";
        CString unitCells, processingCells;
        for (int i = 0; i < entries; ++i) {
            unitCells += L",\"\"";
            processingCells += L",\"Smp\"";
        }
        t.Line(units + unitCells + L",,," + unitCells);
        t.Line(processing + processingCells + L",,," + processingCells);
        t.Flush();
        toa5Ok = t.Ok();
    }

    if (!out.Ok()) {
        m_strDownloadError.Format(L"The data file %s could not be written.", csv.GetDataFileName().GetString());
        return 0;
    }
    if (!toa5Ok) {
        // The TOA5 file is the second copy: the download goes on with the CSV file alone.
        m_decoder.m_toa5File.Close();
    }
    m_nCsvRecordNumber = 0;
    m_nToa5RecordNumber = 0;
    return 1;
}
