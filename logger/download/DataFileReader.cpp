// The reader of downloaded CSV data files.

#include "logger/download/DataFileReader.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "logger/download/MemoryRecord.h"
#include "model/DeviceTypes.h"
#include "model/LoggerModels.h"

namespace {

// The model a data file's model line names: the model whose data-file text it holds, the longest such text where
// one model's text holds another's ("VQ3520B" and "VQ3520"); 0 when it holds none.
int ModelOfLine(const CString& line)
{
    int found = 0;
    size_t foundLength = 0;
    for (int type = DEVICE_NONE; type < kDeviceTypeCount; ++type) {
        const wchar_t* text = LoggerModel(type).dataFileModel;
        if (text && std::wcslen(text) > foundLength && line.Find(text) >= 0) {
            found = type;
            foundLength = std::wcslen(text);
        }
    }
    return found;
}

bool StartsWith(const CString& text, const wchar_t* prefix)
{
    return text.Left(static_cast<int>(std::wcslen(prefix))) == prefix;
}

// The comma-separated fields of a line into fields, resized to their number; fields[i] is followed by a comma when
// i < fields.size() - 1. The strings already there are written over in the room they have, so splitting row after
// row into the same vector allocates next to nothing.
void SplitInto(const CString& line, std::vector<CString>& fields)
{
    const wchar_t* text = line.GetString();
    const int length = line.GetLength();
    size_t count = 0;
    for (int start = 0; start <= length;) {
        const wchar_t* comma = std::wmemchr(text + start, L',', static_cast<size_t>(length - start));
        const int end = comma ? static_cast<int>(comma - text) : length;
        if (count == fields.size()) {
            fields.emplace_back();
        }
        CString& field = fields[count++];
        wchar_t* out = field.GetBufferSetLength(end - start);
        std::copy(text + start, text + end, out);
        field.ReleaseBuffer(end - start);
        start = end + 1;
    }
    fields.resize(count);
}

std::vector<CString> Split(const CString& line)
{
    std::vector<CString> fields;
    SplitInto(line, fields);
    return fields;
}

// A unit cell without its quotes; a field too short to hold a quoted unit is "_".
CString UnitOf(const CString& field)
{
    return field.GetLength() >= 3 ? field.Mid(1, field.GetLength() - 2) : CString(L"_");
}

int ToInt(const CString& text)
{
    return static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
}

// n bytes into n characters of the same values, in runs of a fixed length that the compiler turns into a few wide
// moves (the two buffers never overlap): every row of a file passes here.
void WidenBytes(const unsigned char* __restrict bytes, int n, wchar_t* __restrict out)
{
    constexpr int kRun = 16;
    int i = 0;
    for (; i + kRun <= n; i += kRun) {
        for (int k = 0; k < kRun; ++k) {
            out[i + k] = bytes[i + k];
        }
    }
    for (; i < n; ++i) {
        out[i] = bytes[i];
    }
}

bool IsDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

// The rows that start in bytes[0, n) of the file (n > 0), at file offset base, into rows. A line starts after each
// CR and the line feeds after it, and at 0 itself when atLineStart; bytes before the first CR otherwise belong to a
// line that starts earlier. The last line may lack its CR (the end of the file). False when a line there is not a
// row (empty, or not starting with a digit): the rows end before the bytes do.
bool CollectRows(const unsigned char* bytes, size_t n, bool atLineStart, ULONGLONG base, std::vector<ULONGLONG>& rows)
{
    size_t i = 0;
    if (!atLineStart) {
        const auto* cr = static_cast<const unsigned char*>(std::memchr(bytes, '\r', n));
        if (!cr) {
            return true;
        }
        i = static_cast<size_t>(cr - bytes) + 1;
    }
    for (;;) {
        while (i < n && bytes[i] == '\n') {
            ++i;
        }
        if (i == n) {
            return true;
        }
        if (!IsDigit(static_cast<wchar_t>(bytes[i]))) {
            return false;
        }
        rows.push_back(base + i);
        const auto* cr = static_cast<const unsigned char*>(std::memchr(bytes + i, '\r', n - i));
        if (!cr) {
            return true;
        }
        i = static_cast<size_t>(cr - bytes) + 1;
    }
}

} // namespace

void CDataFileReader::ForgetRows()
{
    m_rowOffsets.clear();
    m_bRowsEnd = false;
    m_nBlockLength = 0;
    m_bIndexBlock = false;
    m_tailOffsets.clear();
    m_nTailFirst = 0;
    m_bTailRefused = false;
}

BOOL CDataFileReader::Open()
{
    m_nFirstRecordOffset = -1;
    ForgetRows();
    m_bOpen = CFile::Open(m_strPath, modeRead | shareDenyNone | typeBinary);
    if (!m_bOpen) {
        m_strError.Format(L"The data file %s could not be opened.", m_strPath.GetString());
    }
    return m_bOpen;
}

BOOL CDataFileReader::Close()
{
    m_nFirstRecordOffset = -1;
    ForgetRows();
    m_bOpen = FALSE;
    return IsOpen() ? CFile::Close() : FALSE;
}

BOOL CDataFileReader::ReadLine(CString& out)
{
    m_bLastLineCut = false;
    m_line.clear();
    const size_t most = static_cast<size_t>(MAX_LINE);
    int ended = ReadUntil('\r', &m_line, most + 1);
    if (ended < 0) {
        out.Empty();
        return FALSE;
    }
    for (;;) {
        // Line feeds within the line are dropped.
        if (m_line.find('\n') != std::string::npos) {
            m_line.erase(std::remove(m_line.begin(), m_line.end(), '\n'), m_line.end());
        }
        if (ended != 2) {
            break;
        }
        if (m_line.size() > most) {
            m_bLastLineCut = true; // the rest up to the line end is skipped
            ended = ReadUntil('\r', nullptr, 0);
            break;
        }
        ended = ReadUntil('\r', &m_line, most + 1);
    }
    if (m_line.size() > most) {
        m_bLastLineCut = true;
        m_line.resize(most);
    }
    // The line feed of a CR LF belongs to this line.
    if (ended > 0) {
        const int next = ReadByte();
        if (next >= 0 && next != '\n') {
            UnreadByte();
        }
    }
    // One character per byte.
    const int length = static_cast<int>(m_line.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_line.data());
    wchar_t* text = out.GetBufferSetLength(length);
    WidenBytes(bytes, length, text);
    out.ReleaseBuffer(length);
    return TRUE;
}

BOOL CDataFileReader::ReadField(CString& out)
{
    CString line;
    ReadLine(line);
    const int comma = line.Find(L',');
    if (comma < 0) {
        out = line;
        return FALSE;
    }
    out = line.Mid(comma + 1);
    return TRUE;
}

int CDataFileReader::Fail(const wchar_t* why)
{
    if (HasError()) {
        ReadFailed(); // the file refused its bytes: that, not what they would have held, is the reason
    } else {
        m_strError = why;
    }
    return 0;
}

int CDataFileReader::ReadFailed()
{
    m_strError.Format(L"The data file %s could not be read (%s).", m_strPath.GetString(), GetErrorText().GetString());
    return 0;
}

int CDataFileReader::ReadHeader()
{
    m_strError.Empty();
    m_bLegacySingleChannel = FALSE;
    if (!m_bOpen || !IsOpen()) {
        return Fail(L"The data file is not open.");
    }
    CDownloadInfoRecord& info = m_info;
    info.m_nDeviceType = 0;
    info.m_nLoadCells = 0;
    info.m_units.RemoveAll();
    info.m_loadCellUnits.RemoveAll();
    CString value;
    if (!ReadField(value)) {
        return Fail(L"The file is not a downloaded data file: its first line names no model.");
    }
    const int type = ModelOfLine(value);
    if (type == 0) {
        return Fail(L"The data file is of a logger model that cannot be shown here.");
    }
    info.m_strModel = value;

    CString* const lines[] = {&info.m_strName,           &info.m_strSerialNumber, &info.m_strFirmware,
                              &info.m_strSamplingStatus, &info.m_strSamplingRate, &info.m_strCurrentInterval,
                              &info.m_strLogStart,       &info.m_strCurrentTime};
    for (CString* line : lines) {
        if (!ReadField(*line)) {
            return Fail(L"The data file's header is incomplete.");
        }
    }
    const int cut = info.m_strFirmware.Find(L',');
    if (cut > 0) {
        info.m_strFirmware = info.m_strFirmware.Left(cut);
    }

    // Line 10 tells the single-channel logger's own layout (two battery lines) from the common one.
    CString line;
    ReadLine(line);
    const bool common = StartsWith(line, L"Number Of Sensors,");
    if (LoggerModel(type).singleChannel && !common) {
        if (!StartsWith(line, L"Battery Voltage,")) {
            return Fail(L"The data file's layout is not one this program wrote.");
        }
        info.m_strBattery1 = line.Mid(line.Find(L',') + 1);
        if (!ReadField(info.m_strBattery2)) {
            return Fail(L"The data file's header is incomplete.");
        }
        ReadLine(line);
        if (!StartsWith(line, L"Number Of Records,")) {
            return Fail(L"The data file's layout is not one this program wrote.");
        }
        info.m_strRecordCount = line.Mid(line.Find(L',') + 1);
        info.m_nRecordCount = ToInt(info.m_strRecordCount) > 0 ? ToInt(info.m_strRecordCount) : 0;
        info.m_nChannels = 2;
        info.m_strChannels = L"2";
        info.m_units.Add(CString(L"Eng Units"));
        info.m_units.Add(CString(L"Deg C"));
        info.m_nDeviceType = type;
        m_bLegacySingleChannel = TRUE;
        return type;
    }
    if (!common) {
        return Fail(L"The data file's layout is not one this program wrote.");
    }

    // "Number Of Sensors,<n>[,Load Cell Mode,<l>]"
    const std::vector<CString> sensors = Split(line.Mid(line.Find(L',') + 1));
    // Checked before it is kept: the rows are parsed by this count.
    const int channels = ToInt(sensors[0]);
    if (channels < 1 || channels > MEMORY_RECORD_CHANNELS) {
        return Fail(L"The data file's number of sensors is not valid.");
    }
    info.m_strChannels = sensors[0];
    info.m_nChannels = channels;
    if (sensors.size() >= 3 && sensors[1].Find(L"Load") >= 0) {
        const int cells = ToInt(sensors[2]);
        const int most = LoggerModel(type).dataFileLoadCells;
        info.m_nLoadCells = (cells >= 0 && cells <= most) ? cells : 0;
    }
    ReadLine(line);
    if (!StartsWith(line, L"Number Of Records,")) {
        return Fail(L"The data file's header is incomplete.");
    }
    info.m_strRecordCount = line.Mid(line.Find(L',') + 1);
    const int records = ToInt(info.m_strRecordCount);
    info.m_nRecordCount = records > 0 ? records : 0;
    ReadLine(line);
    if (line.Find(L',') < 0) {
        return Fail(L"The data file's header is incomplete.");
    }
    // The column line follows after the empty lines.
    bool columns = false;
    for (int i = 0; i < 4 && !columns; ++i) {
        if (!ReadLine(line)) {
            break;
        }
        columns = line.Find(L"TIMESTAMP") >= 0;
    }
    if (!columns) {
        return Fail(L"The data file has no column line.");
    }
    for (int i = 0; i < 20; ++i) {
        if (!ReadLine(line)) {
            break;
        }
        if (line.Find(L"UNITS") >= 0) {
            if (!ReadUnits(line)) {
                return 0;
            }
            info.m_nDeviceType = type;
            return type;
        }
    }
    return Fail(L"The data file has no units line.");
}

// The units line: three fields, a unit per channel, an empty field, two units per load cell.
int CDataFileReader::ReadUnits(const CString& line)
{
    const std::vector<CString> fields = Split(line);
    const size_t n = static_cast<size_t>(m_info.m_nChannels);
    // Every unit taken is followed by a comma: the line has a field after the last one.
    if (fields.size() < 3 + n + 1) {
        return Fail(L"The data file's units line is too short for its sensors.");
    }
    for (size_t i = 0; i < n; ++i) {
        m_info.m_units.Add(UnitOf(fields[3 + i]));
    }
    const size_t cells = static_cast<size_t>(m_info.m_nLoadCells);
    if (cells > 0) {
        if (fields.size() < 4 + n + 2 * cells + 1) {
            return Fail(L"The data file's units line is too short for its load cells.");
        }
        for (size_t i = 0; i < 2 * cells; ++i) {
            m_info.m_loadCellUnits.Add(UnitOf(fields[4 + n + i]));
        }
    }
    return 1;
}

int CDataFileReader::FindFirstRecord()
{
    if (!m_bOpen || !IsOpen()) {
        return 0;
    }
    SeekToBegin();
    CString line;
    while (true) {
        const ULONGLONG start = GetPosition();
        if (!ReadLine(line)) {
            return HasError() ? ReadFailed() : 0;
        }
        if (!line.IsEmpty() && IsDigit(line[0])) {
            m_nFirstRecordOffset = static_cast<int>(start);
            m_nRecordLength = line.GetLength() + 2;
            ForgetRows();
            m_rowOffsets.assign(1, start);
            m_nIndexEnd = GetPosition();
            Seek(static_cast<LONGLONG>(start), begin);
            return 1;
        }
    }
}

unsigned char* CDataFileReader::BlockRoom(size_t count)
{
    if (count > m_nBlockRoom) {
        m_block.reset(new unsigned char[count]);
        m_nBlockRoom = count;
    }
    return m_block.get();
}

bool CDataFileReader::IndexRowsTo(size_t n)
{
    if (n < m_rowOffsets.size()) {
        return true;
    }
    if (m_bRowsEnd || m_rowOffsets.empty()) {
        return false;
    }
    // The lines after the last row known are only looked at, a block of the file at a time: their first byte, and
    // where they end. The index stops at the line after row n; the next call goes on from there in the same block
    // when the block holds it, so a block is read once however many pages its rows make.
    enum class At { LineStart, InRow, AfterCr };
    unsigned char* const block = BlockRoom(kIndexBlock);
    const bool resume = m_bIndexBlock && m_nBlockLength > 0 && m_nIndexEnd >= m_nBlockStart &&
                        m_nIndexEnd <= m_nBlockStart + m_nBlockLength;
    ULONGLONG blockStart = resume ? m_nBlockStart : m_nIndexEnd;
    size_t from = resume ? static_cast<size_t>(m_nIndexEnd - m_nBlockStart) : 0;
    ULONGLONG lineStart = m_nIndexEnd;
    At at = At::LineStart;
    // A first read looks at about twice the bytes the rows still wanted take at the first row's length, a whole block
    // at most: a first page is a few kilobytes of a file of megabytes. A read after it takes a whole block.
    const size_t rowsWanted = n + 1 - m_rowOffsets.size();
    const size_t guess = rowsWanted * static_cast<size_t>(std::max(m_nRecordLength, 1)) * 2;
    UINT want = static_cast<UINT>(
        std::clamp<size_t>((guess + kIndexStep - 1) / kIndexStep * kIndexStep, kIndexStep, kIndexBlock));
    for (bool read = !resume;; read = true) {
        if (read) {
            if (GetPosition() != blockStart) {
                Seek(static_cast<LONGLONG>(blockStart), begin);
            }
            m_nBlockStart = blockStart;
            m_nBlockLength = Read(block, want);
            m_bIndexBlock = true;
            from = 0;
        }
        const UINT got = m_nBlockLength;
        for (size_t i = from; i < got;) {
            if (at == At::LineStart) {
                const unsigned char first = block[i];
                if (first == '\n') {
                    ++i;
                    continue;
                }
                // The rows end at the first line that is not one (the alarm log's empty line, for one).
                if (first == '\r' || !IsDigit(static_cast<wchar_t>(first))) {
                    m_bRowsEnd = true;
                    return m_rowOffsets.size() > n;
                }
                at = At::InRow;
                ++i;
            } else if (at == At::InRow) {
                const auto* cr = static_cast<const unsigned char*>(std::memchr(block + i, '\r', got - i));
                if (!cr) {
                    break;
                }
                i = static_cast<size_t>(cr - block) + 1;
                at = At::AfterCr;
            } else {
                // The line feed of a CR LF belongs to the row.
                if (block[i] == '\n') {
                    ++i;
                }
                m_rowOffsets.push_back(lineStart);
                lineStart = blockStart + i;
                m_nIndexEnd = lineStart;
                at = At::LineStart;
                if (m_rowOffsets.size() > n) {
                    return true;
                }
            }
        }
        blockStart += got;
        // A block read now that ends short is the end of the file; a block read before is followed by what the
        // file holds now.
        if (read && got < want) {
            // The end of the file: a row without its line end is the last one.
            if (at != At::LineStart) {
                m_rowOffsets.push_back(lineStart);
                m_nIndexEnd = blockStart;
            }
            m_bRowsEnd = true;
            return m_rowOffsets.size() > n;
        }
        if (read) {
            want = kIndexBlock;
        }
    }
}

bool CDataFileReader::ReadBlock(ULONGLONG at, size_t count)
{
    BlockRoom(count);
    m_nBlockLength = 0;
    m_bIndexBlock = false;
    if (Seek(static_cast<LONGLONG>(at), begin) != at) {
        return false;
    }
    m_nBlockStart = at;
    m_nBlockLength = Read(m_block.get(), static_cast<UINT>(count));
    return m_nBlockLength == count;
}

long long CDataFileReader::RecordNumberAt(ULONGLONG at) const
{
    if (at < m_nBlockStart || at >= m_nBlockStart + m_nBlockLength) {
        return -1;
    }
    const unsigned char* p = m_block.get() + (at - m_nBlockStart);
    const unsigned char* const stop = m_block.get() + m_nBlockLength;
    while (p < stop && *p != ',' && *p != '\r' && *p != '\n') {
        ++p;
    }
    if (p == stop || *p != ',') {
        return -1;
    }
    long long number = 0;
    int digits = 0;
    for (++p; p < stop && IsDigit(static_cast<wchar_t>(*p)) && digits < 12; ++p, ++digits) {
        number = number * 10 + (*p - '0');
    }
    return digits > 0 && p < stop && *p == ',' ? number : -1;
}

bool CDataFileReader::FindRowsFromEndTo(size_t n)
{
    const long long total = m_info.m_nRecordCount;
    if (m_bTailRefused || m_bLegacySingleChannel || m_rowOffsets.empty() || total <= 0 ||
        n >= static_cast<size_t>(total)) {
        return false;
    }
    const auto refuse = [this] {
        m_tailOffsets.clear();
        m_bTailRefused = true;
        return false;
    };
    // The commas of a row counted in m_block, up to its CR or the block's end.
    const auto commas = [this](ULONGLONG at) {
        const unsigned char* p = m_block.get() + (at - m_nBlockStart);
        const unsigned char* const stop = m_block.get() + m_nBlockLength;
        const auto* cr = static_cast<const unsigned char*>(std::memchr(p, '\r', static_cast<size_t>(stop - p)));
        return static_cast<size_t>(std::count(p, cr ? cr : stop, ','));
    };
    ULONGLONG upTo = 0; // where the rows found so far start: the bytes before it are read next
    if (m_tailOffsets.empty()) {
        // Rows are numbered from the end only in a file whose first row is record 1.
        const ULONGLONG length = GetLength();
        const ULONGLONG first = m_rowOffsets[0];
        if (length <= first ||
            !ReadBlock(first, static_cast<size_t>(std::min<ULONGLONG>(kIndexBlock, length - first))) ||
            RecordNumberAt(first) != 1) {
            return refuse();
        }
        m_nRowCommas = commas(first);
        upTo = length;
        m_nTailFirst = static_cast<size_t>(total);
    } else {
        upTo = m_tailOffsets[0];
    }
    std::vector<ULONGLONG> found;
    size_t want = 0;
    while (m_nTailFirst > n) {
        // Enough bytes for the rows still wanted, at the first row's length and a margin; never before the rows
        // indexed from the start.
        const size_t rows = m_nTailFirst - n;
        want = std::max<size_t>({want, kIndexBlock, rows * static_cast<size_t>(std::max(m_nRecordLength, 1)) * 9 / 8});
        want = std::min<size_t>(want, kMostFromEnd);
        const ULONGLONG floor = m_nIndexEnd;
        const ULONGLONG start = upTo > floor + want ? upTo - want : floor;
        if (upTo <= start || !ReadBlock(start, static_cast<size_t>(upTo - start))) {
            return refuse();
        }
        found.clear();
        if (!CollectRows(m_block.get(), m_nBlockLength, start == floor, start, found)) {
            return refuse();
        }
        if (start == floor) {
            // The bytes read reach the rows indexed from the start: every row is counted, none needs its number.
            m_rowOffsets.insert(m_rowOffsets.end(), found.begin(), found.end());
            m_rowOffsets.insert(m_rowOffsets.end(), m_tailOffsets.begin(), m_tailOffsets.end());
            m_tailOffsets.clear();
            m_bRowsEnd = true;
            return true;
        }
        if (found.empty()) {
            want *= 2; // one row longer than the bytes read
            continue;
        }
        // The rows found carry the numbers of their places before the rows after them, have the first row's fields,
        // and lie after the rows indexed from the start.
        if (found.size() + m_rowOffsets.size() >= m_nTailFirst) {
            return refuse();
        }
        const size_t firstFound = m_nTailFirst - found.size();
        for (size_t j = 0; j < found.size(); ++j) {
            if (RecordNumberAt(found[j]) != static_cast<long long>(firstFound + j + 1) ||
                commas(found[j]) != m_nRowCommas) {
                return refuse();
            }
        }
        m_tailOffsets.insert(m_tailOffsets.begin(), found.begin(), found.end());
        m_nTailFirst = firstFound;
        upTo = found[0];
    }
    return true;
}

bool CDataFileReader::RowOffset(size_t n, ULONGLONG& at) const
{
    if (n < m_rowOffsets.size()) {
        at = m_rowOffsets[n];
        return true;
    }
    if (!m_tailOffsets.empty() && n >= m_nTailFirst && n - m_nTailFirst < m_tailOffsets.size()) {
        at = m_tailOffsets[n - m_nTailFirst];
        return true;
    }
    return false;
}

void CDataFileReader::FindRows(size_t first, size_t last)
{
    const size_t known = m_rowOffsets.size();
    if (last < known || m_bRowsEnd) {
        return;
    }
    if (!m_tailOffsets.empty() && first >= m_nTailFirst) {
        return; // rows past the last one found from the end are past the file's rows
    }
    // From the end when the page lies nearer to it than to the rows indexed.
    const size_t total = static_cast<size_t>(std::max(0, m_info.m_nRecordCount));
    const size_t rowsEnd = m_tailOffsets.empty() ? total : m_nTailFirst;
    if (first > known && rowsEnd > first && rowsEnd - first < first - known && FindRowsFromEndTo(first)) {
        return;
    }
    IndexRowsTo(last);
    // The index from the start is the one that counts wherever it reaches.
    if (m_bRowsEnd || m_rowOffsets.size() > m_nTailFirst) {
        m_tailOffsets.clear();
    }
}

bool CDataFileReader::RowFromBlock(ULONGLONG at, CString& out) const
{
    if (at < m_nBlockStart || at >= m_nBlockStart + m_nBlockLength) {
        return false;
    }
    const unsigned char* const blockEnd = m_block.get() + m_nBlockLength;
    const unsigned char* const line = m_block.get() + (at - m_nBlockStart);
    const auto* cr = static_cast<const unsigned char*>(std::memchr(line, '\r', static_cast<size_t>(blockEnd - line)));
    // A row that runs past the block, or holds a line feed that the line reader drops, is read from the file.
    if (!cr || std::memchr(line, '\n', static_cast<size_t>(cr - line))) {
        return false;
    }
    const int length = static_cast<int>(cr - line);
    WidenBytes(line, length, out.GetBufferSetLength(length));
    out.ReleaseBuffer(length);
    return true;
}

int CDataFileReader::ReadRecords(int first, int count)
{
    m_strError.Empty();
    if (!m_bOpen || !IsOpen()) {
        return Fail(L"The data file is not open.");
    }
    if (m_nFirstRecordOffset < 0 && !FindFirstRecord()) {
        return Fail(L"The data file holds no rows.");
    }
    if (m_rowOffsets.empty()) {
        // The first row's offset was given: its line is read to find where the next one starts.
        m_rowOffsets.assign(1, static_cast<ULONGLONG>(m_nFirstRecordOffset));
        Seek(static_cast<LONGLONG>(m_nFirstRecordOffset), begin);
        CString line;
        ReadLine(line);
        m_nIndexEnd = GetPosition();
    }
    m_rows.SetSize(count > 0 ? count : 0);
    // The page's rows are found in one pass, then read one after the other: a row starts where the last one ended.
    if (count > 0) {
        const long long last = static_cast<long long>(first) - 1 + count - 1;
        if (last >= 0) {
            FindRows(static_cast<size_t>(std::max(0, first - 1)), static_cast<size_t>(last));
        }
    }
    for (int i = 0; i < count; ++i) {
        CString& row = m_rows[i]; // read into the string of the last page's row, in the room it has
        row.Empty();
        const long long index = static_cast<long long>(first) - 1 + i;
        ULONGLONG at = 0;
        if (index >= 0 && RowOffset(static_cast<size_t>(index), at)) {
            if (RowFromBlock(at, row)) {
                continue;
            }
            if (GetPosition() != at) {
                Seek(static_cast<LONGLONG>(at), begin);
            }
            ReadLine(row);
            if (m_bLastLineCut) {
                row.Empty(); // a row longer than any the writers make is damaged: shown as none
            }
        }
    }
    // Rows the file refused to give are not rows past its end.
    return HasError() ? ReadFailed() : 1;
}

int CDataFileReader::ParseRecord(int index)
{
    CDataFileRow& row = m_row;
    row.m_bValid = FALSE;
    const CString& line = m_rows.GetAt(index);
    const wchar_t* text = line.GetString();
    const int length = line.GetLength();
    const size_t n = static_cast<size_t>(m_info.m_nChannels);
    const size_t cells = static_cast<size_t>(m_info.m_nLoadCells);
    // Every field taken is followed by a comma: the time stamp, record number and battery, a value per channel, and
    // with load cells the empty field and two values per cell. Only the commas up to the last of them are looked for.
    const size_t wanted = cells > 0 ? 4 + n + 2 * cells : 3 + n;
    m_commas.clear();
    for (const wchar_t* at = text; m_commas.size() < wanted;) {
        const wchar_t* comma = std::wmemchr(at, L',', static_cast<size_t>(text + length - at));
        if (!comma) {
            break;
        }
        m_commas.push_back(static_cast<int>(comma - text));
        at = comma + 1;
    }
    if (m_commas.empty()) {
        row.m_values.RemoveAll();
        row.m_loadCellValues.RemoveAll();
        row.m_strTimestamp.Empty();
        row.m_strValue1.Empty();
        row.m_strValue2.Empty();
        row.m_strRest.Empty();
        m_strError = L"The row holds no fields.";
        return 0;
    }
    // Field i lies between the comma before it and its own; the texts of the last row are written over in the room
    // their strings have.
    const auto field = [&](size_t i, CString& out) {
        const int start = i == 0 ? 0 : m_commas[i - 1] + 1;
        out.SetString(text + start, m_commas[i] - start);
    };
    field(0, row.m_strTimestamp);
    if (m_commas.size() < wanted) {
        row.m_values.RemoveAll();
        row.m_loadCellValues.RemoveAll();
        m_strError = L"The row has fewer fields than the file's sensors.";
        return 0;
    }
    field(1, row.m_strRecordNumber);
    field(2, row.m_strBattery);
    row.m_values.SetSize(static_cast<INT_PTR>(n));
    for (size_t i = 0; i < n; ++i) {
        field(3 + i, row.m_values[static_cast<INT_PTR>(i)]);
    }
    row.m_loadCellValues.SetSize(static_cast<INT_PTR>(2 * cells));
    for (size_t i = 0; i < 2 * cells; ++i) {
        field(4 + n + i, row.m_loadCellValues[static_cast<INT_PTR>(i)]);
    }
    row.m_bValid = TRUE;
    return 1;
}

int CDataFileReader::ParseRecordSingleChannel(int index)
{
    CDataFileRow& row = m_row;
    const CString line = m_rows.GetAt(index);
    const std::vector<CString> fields = Split(line);
    // The logger's own rows hold the time stamp and two or three values (engineering units only when they are on):
    // a row with a time stamp and one value at least is shown, the fields it lacks empty.
    if (fields.size() < 2) {
        row.m_strTimestamp.Empty();
        row.m_strValue1.Empty();
        row.m_strValue2.Empty();
        row.m_strRest.Empty();
        row.m_bValid = FALSE;
        m_strError = L"The row has fewer fields than a single-channel row.";
        return 0;
    }
    row.m_strTimestamp = fields[0].Right(14);
    row.m_strValue1 = fields[1];
    row.m_strValue2 = fields.size() > 2 ? fields[2] : CString();
    int third = -1;
    for (int k = 0; k < 3 && (k == 0 || third >= 0); ++k) {
        third = line.Find(L',', third + 1);
    }
    row.m_strRest = third >= 0 ? line.Mid(third + 1) : CString();
    row.m_bValid = TRUE;
    return 1;
}
