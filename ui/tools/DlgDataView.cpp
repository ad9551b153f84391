/*
 * Turns a scroll position into a page of parsed records in a list. OnInitDialog builds the
 * columns, derives page size, scale and scroll range from the record count, and fills the first
 * page. After that OnVScroll changes m_si.nPos and FillPage maps it through FirstRecordAt to a
 * record number, has the reader load that block and parses it row by row. The reader must already
 * be open with its header read, because columns and record count come from its m_info. Scale,
 * ScrollMaximum and FirstRecordAt must agree with one another, or the end of the file becomes
 * unreachable.
 */
#include "ui/tools/DlgDataView.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "logger/download/DataFileReader.h"
#include "model/DeviceTypes.h"
#include "model/LoggerModels.h"
#include "platform/Gdi.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

IMPLEMENT_DYNAMIC(CDlgDataView, CDialog)

BEGIN_MESSAGE_MAP(CDlgDataView, CDialog)
ON_WM_VSCROLL()
ON_NOTIFY(NM_CLICK, CDlgDataView::IDC_TABLE, &CDlgDataView::OnTableClick)
END_MESSAGE_MAP()

CDlgDataView::CDlgDataView(CWnd* pParent) : CDialog(IDD, pParent) {}

CDlgDataView::~CDlgDataView() = default;

long long CDlgDataView::RoundHalfUp(double x)
{
    const double f = std::floor(x);
    return static_cast<long long>(f) + (x - f >= 0.5 ? 1 : 0);
}

// 100000 records give about 3.05 records per position, so one line step moves the table by about
// three records.
double CDlgDataView::Scale(int records)
{
    return records <= kScrollUnits ? 1.0 : records / static_cast<double>(kScrollUnits);
}

// Positions start at 1, hence the added 1. Unscaled, the maximum equals the first record of the
// last full page: 100 records and a page of 11 give 89 + 1 = 90. Scaled, 100000 records give 99989
// / 3.05185, rounded to 32763, plus 1 = 32764.
int CDlgDataView::ScrollMaximum(int records, int page, double scale)
{
    const long long span = static_cast<long long>(records) - page;
    return static_cast<int>(std::min<long long>(RoundHalfUp(span / scale) + 1, kScrollUnits + 1));
}

int CDlgDataView::FirstRecordAt(int pos, double scale, int records, int page)
{
    // The scaled position rounds: at the scroll bar's end it may fall short of the last record or step past the
    // start of the last full page. The end shows the last full page, and no position goes beyond it.
    const long long lastFirst = std::max<long long>(1, static_cast<long long>(records) - page + 1);
    // With 100000 records and a page of 11, position 32764 would compute to record 99989, while
    // the last full page starts at 99990. Treating the maximum as a special case keeps the final
    // record within reach.
    if (records > page && pos >= ScrollMaximum(records, page, scale))
        return static_cast<int>(lastFirst);
    // Position 1 maps to record 1 at whatever scale, since the offset is taken from 0 and the 1 is
    // added back after rounding.
    long long first = RoundHalfUp((static_cast<long long>(pos) - 1) * scale) + 1;
    first = std::clamp<long long>(first, 1, lastFirst);
    return static_cast<int>(first);
}

// The integer division gives 0 below 1636 records, so the clamp keeps paging from standing still.
// 100000 records give 1000000 / 16360 = 61.
int CDlgDataView::StepUnit(int records)
{
    const long long unit = static_cast<long long>(records) * 10 / kStepDivisor;
    return static_cast<int>(std::clamp<long long>(unit, 1, kScrollUnits));
}

// Paging speeds up while the command repeats. With a unit of 61 the first command keeps the
// current step, the second uses 61, the third and fourth 305, and later ones 610. OnVScroll resets
// the step to 1 when scrolling ends.
int CDlgDataView::PageStep(int repeat, int unit, int current)
{
    if (repeat > 4)
        return unit * 10;
    if (repeat >= 3)
        return unit * 5;
    if (repeat == 2)
        return unit;
    return current;
}

void CDlgDataView::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCROLL, m_scroll);
    DDX_Control(pDX, IDC_TABLE, m_list);
    DDX_Control(pDX, IDC_COUNT, m_editCount);
}

BOOL CDlgDataView::SingleChannelLayout() const
{
    // Both the model and the reader's flag must agree. FillPage uses the same test to pick its
    // parser, so columns and cells stay in step.
    return LoggerModel(m_nModel).singleChannel && m_pReader && m_pReader->m_bLegacySingleChannel;
}

BOOL CDlgDataView::KnownModel() const
{
    return KnownModel(m_nModel);
}

BOOL CDlgDataView::KnownModel(int model)
{
    return LoggerModel(model).dataViewer;
}

// The table's font on a context of the table, for measuring its column texts.
class CDlgDataView::CTableMeasure {
public:
    // Initialisation follows declaration order, so m_dc must stay declared before m_pOld: the font
    // is selected into a context that already exists.
    explicit CTableMeasure(CListCtrl& list) : m_dc(&list), m_pOld(m_dc.SelectObject(list.GetFont())) {}
    // The old font goes back before m_dc is destroyed, as GDI expects of a device context being
    // released.
    ~CTableMeasure() { m_dc.SelectObject(m_pOld); }
    CTableMeasure(const CTableMeasure&) = delete;
    CTableMeasure& operator=(const CTableMeasure&) = delete;
    int Width(const CString& text) { return m_dc.GetTextExtent(text).cx; }

private:
    CClientDC m_dc;
    CFont* m_pOld;
};

int CDlgDataView::RowsPerPage()
{
    // The list is not laid out yet while the dialog initialises: its rows per page follow from its height, less the
    // header row, at the height of a text line and its spacing.
    const int counted = m_list.GetCountPerPage();
    CRect rc;
    m_list.GetClientRect(&rc);
    CClientDC dc(&m_list);
    CFont* old = dc.SelectObject(m_list.GetFont());
    // The lower bound of 1 protects the division below from a zero height.
    const int rowHeight = std::max(1, (int)dc.GetTextExtent(CString(L"Hg")).cy + 4);
    dc.SelectObject(old);
    return std::max({1, counted, rc.Height() / rowHeight - 1});
}

// Each column is made at its width, measured first: the table lays itself out once a column rather than twice.
void CDlgDataView::SetUpSingleChannelColumns()
{
    // Removes column 0 until the call fails, which clears the columns of an earlier layout
    // whatever their number.
    while (m_list.DeleteColumn(0)) {
    }
    CTableMeasure measure(m_list);
    const struct {
        const wchar_t* name;
        const wchar_t* sample;
        int extra;
    } columns[] = {
        {L"#", L"12345", 7},          {L"Date Time", L"06/29 17:35:04", 12}, {L"Tmp", L"Tmp", 15},
        {L"B Units", L"9053.17", 13}, {L"E Units", L"E Units", 12},
    };
    int col = 0;
    for (const auto& c : columns)
        m_list.InsertColumn(col++, c.name, LVCFMT_LEFT, measure.Width(c.sample) + c.extra);
}

void CDlgDataView::SetUpMultiChannelColumns()
{
    while (m_list.DeleteColumn(0)) {
    }
    CTableMeasure measure(m_list);
    m_list.InsertColumn(0, L"#", LVCFMT_CENTER, measure.Width(L"12345") + 7);
    // These rows carry the whole date with its year.
    m_list.InsertColumn(1, L"Date Time", LVCFMT_CENTER, measure.Width(L"2021/06/29 17:35:04") + 12);
    const CDownloadInfoRecord& info = m_pReader->m_info;
    int col = 2;
    if (info.m_nLoadCells == 0) {
        // One sample text sets the width of all the sensor columns, so it is measured once outside
        // the loop.
        const int width = measure.Width(L"9053.17      ") + 23;
        for (int n = 1; n <= info.m_nChannels; ++n) {
            CString name;
            name.Format(L"S %d", n);
            // The header may list fewer units than channels. A channel without one gets empty
            // brackets, as in "S 3 ()", instead of an index past the end.
            const CString unit = n - 1 < info.m_units.GetSize() ? info.m_units[n - 1] : CString();
            m_list.InsertColumn(col++, name + L" (" + unit + L")", LVCFMT_CENTER, width);
        }
    } else {
        for (INT_PTR i = 0; i < info.m_loadCellUnits.GetSize(); ++i) {
            const CString name = L" (" + info.m_loadCellUnits[i] + L")";
            m_list.InsertColumn(col++, name, LVCFMT_CENTER, measure.Width(name) + 20);
        }
    }
}

BOOL CDlgDataView::OnInitDialog()
{
    // The base call runs the data exchange that attaches m_list, m_scroll and m_editCount, so it
    // has to precede their first use.
    CDialog::OnInitDialog();
    m_list.DeleteAllItems();
    m_bReadFailShown = FALSE;
    if (!m_pReader || !KnownModel())
        return TRUE; // a model the table does not know: an empty table
    if (SingleChannelLayout())
        SetUpSingleChannelColumns();
    else
        SetUpMultiChannelColumns();
    // One row more than was counted is loaded, so 9 counted rows make a page of 10. A shorter file
    // shrinks the page to its record count, and an empty file makes it 0, at which FillPage stops.
    m_nPageSize = RowsPerPage() + 1;
    m_nRecords = std::max(0, m_pReader->m_info.m_nRecordCount);
    if (m_nRecords < m_nPageSize)
        m_nPageSize = m_nRecords;
    // The file view runs this same object again for the next file, so paging and dragging state
    // must start afresh.
    m_nPageStep = 1;
    m_nTrackPos = -1;
    m_nPageRepeat = 0;
    m_dScale = Scale(m_nRecords);
    if (m_nRecords > m_nPageSize) {
        m_si.nMin = 1;
        m_si.nPos = 1;
        m_si.nMax = ScrollMaximum(m_nRecords, m_nPageSize, m_dScale);
        m_si.nPage = m_nPageSize;
        m_scroll.ShowWindow(SW_SHOW);
        m_nStepUnit = StepUnit(m_nRecords);
        m_strCount.Format(L"Number of records: %d,%6d", m_nRecords, 1);
    } else {
        m_si.nMin = 1;
        m_si.nPos = 1;
        m_si.nMax = std::max(1, m_nRecords);
        m_si.nPage = m_nPageSize;
        m_scroll.ShowWindow(SW_HIDE);
        m_nStepUnit = 1;
        m_strCount.Empty();
    }
    WriteScrollBar();
    m_editCount.SetWindowText(m_strCount);
    FillPage();
    return TRUE;
}

void CDlgDataView::WriteScrollBar()
{
    // The range is set without a redraw and the position with one, so the bar is painted once.
    m_scroll.SetScrollRange(m_si.nMin, m_si.nMax, FALSE);
    m_scroll.SetScrollPos(m_si.nPos, TRUE);
}

void CDlgDataView::FillPage()
{
    m_list.DeleteAllItems();
    if (!m_pReader || m_nPageSize <= 0)
        return;
    m_nFirstRecord = FirstRecordAt(m_si.nPos, m_dScale, m_nRecords, m_nPageSize);
    if (!m_pReader->ReadRecords(m_nFirstRecord, m_nPageSize)) {
        // Said once an opening: the table stays empty while the file cannot be read.
        if (!m_bReadFailShown && !m_pReader->m_strError.IsEmpty()) {
            m_bReadFailShown = TRUE;
            AfxMessageBox(m_pReader->m_strError, MB_OK | MB_ICONEXCLAMATION);
        }
        return;
    }
    const BOOL bSingle = SingleChannelLayout();
    // A reference, because the loop reads this row again after each parse; its texts must reach
    // the list before the next record is parsed.
    const CDataFileRow& row = m_pReader->m_row;
    for (int i = 0; i < m_nPageSize; ++i) {
        // The record number in digits (a page of them is written each time the page moves).
        char digits[16];
        // to_chars writes no terminator, so the digits are widened and ended by hand. An int needs
        // at most 11 characters, which fits in 16.
        wchar_t number[16];
        char* end = std::to_chars(digits, digits + sizeof digits, m_nFirstRecord + i).ptr;
        *std::copy(digits, end, number) = L'\0';
        // The row is inserted before its record is parsed, so the record at which parsing stops
        // shows only its number.
        m_list.InsertItem(i, number);
        if (bSingle) {
            if (!m_pReader->ParseRecordSingleChannel(i))
                break;
            m_list.SetItemText(i, 1, row.m_strTimestamp);
            m_list.SetItemText(i, 2, row.m_strValue1);
            m_list.SetItemText(i, 3, row.m_strValue2);
            m_list.SetItemText(i, 4, row.m_strRest);
            continue;
        }
        if (!m_pReader->ParseRecord(i) || row.m_values.GetSize() == 0)
            break;
        m_list.SetItemText(i, 1, row.m_strTimestamp);
        // Must match the choice in SetUpMultiChannelColumns: load cell columns when there are load
        // cells, otherwise sensor columns. Both sets start at column 2.
        const CStringArray& values = m_pReader->m_info.m_nLoadCells > 0 ? row.m_loadCellValues : row.m_values;
        for (INT_PTR j = 0; j < values.GetSize(); ++j)
            m_list.SetItemText(i, (int)j + 2, values[j]);
    }
}

void CDlgDataView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    int pos = m_si.nPos;
    switch (nSBCode) {
    case SB_LINEUP:
        --pos;
        break;
    case SB_LINEDOWN:
        ++pos;
        break;
    case SB_PAGEUP:
    case SB_PAGEDOWN: {
        ++m_nPageRepeat;
        m_nPageStep = PageStep(m_nPageRepeat, m_nStepUnit, m_nPageStep);
        // Computed in 64 bits and clamped before narrowing, so a large step cannot wrap the
        // position.
        const long long move = static_cast<long long>(m_nPageSize) * m_nPageStep;
        const long long moved = nSBCode == SB_PAGEUP ? pos - move : pos + move;
        pos = static_cast<int>(std::clamp<long long>(moved, m_si.nMin, m_si.nMax));
        break;
    }
    case SB_THUMBPOSITION:
        pos = (int)nPos;
        break;
    case SB_THUMBTRACK:
        pos = (int)nPos;
        // A value other than -1 holds back FillPage during the drag; only the record line follows
        // the thumb.
        m_nTrackPos = pos;
        break;
    case SB_TOP:
        pos = m_si.nMin;
        break;
    case SB_BOTTOM:
        pos = m_si.nMax;
        break;
    case SB_ENDSCROLL:
        break;
    default:
        CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    // Line steps and thumb positions are limited here, so FillPage gets a position within the
    // range.
    m_si.nPos = std::clamp(pos, m_si.nMin, m_si.nMax);
    m_strCount.Format(L"Number of records: %d, %6d", m_nRecords,
                      FirstRecordAt(m_si.nPos, m_dScale, m_nRecords, std::max(1, m_nPageSize)));
    const BOOL bKnown = KnownModel();
    if (nSBCode != SB_ENDSCROLL) {
        m_editCount.SetWindowText(m_strCount);
        if (m_nTrackPos == -1 && bKnown)
            FillPage();
    } else {
        m_nPageStep = 1;
        m_nPageRepeat = 0;
        // The drag has ended, so the page that was held back is read now. Other commands have
        // filled theirs already.
        if (m_nTrackPos != -1) {
            m_nTrackPos = -1;
            if (bKnown)
                FillPage();
        }
    }
    // A scroll bar control does not move its own thumb; without this it would spring back after
    // the command.
    WriteScrollBar();
    CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CDlgDataView::OnTableClick(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    // Covers columns 0 to 4, the full single-channel layout. Each is fitted to the wider of its
    // contents and its heading.
    for (int col = 0; col <= 4; ++col)
        m_list.SetColumnWidth(col, LVSCW_AUTOSIZE_USEHEADER);
    *pResult = 0;
}

LRESULT CDlgDataView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Answered here, so the base class does not see the settings change.
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}
