/*
 * Lets the user pick radio channels in modal dialogs and carries the choice back to a working
 * record. ChooseChannels copies masks or a channel number into a dialog, runs it and copies the
 * result back only on IDOK. The two grid dialogs share a base class that draws check cells from
 * the masks and, in OnOK, rebuilds the masks from the cells; between those two moments the user's
 * ticks live in the grid alone. The derived classes supply labels, sizes and bit handling through
 * virtual methods. HopperChannels prepares the offered channels and minimum counts that
 * ChooseChannels takes.
 */
#include "ui/radio/DlgFrequencies.h"

#include "platform/MessageBox.h"

using namespace radio_ui;

namespace {

constexpr int kMinMovePixels = 7;  ///< the grid grows only while it keeps this far from the dialog's edges
constexpr int kMinGridPixels = 21; ///< or while it is at least this large

// The 868 MHz module's channels: 0.2 MHz apart, except the last three.
const double k868Channels[30] = {863.15, 863.35, 863.55, 863.75, 863.95, 864.15, 864.35, 864.55, 864.75, 864.95,
                                 865.15, 865.35, 865.55, 865.75, 865.95, 866.15, 866.35, 866.55, 866.75, 866.95,
                                 867.15, 867.35, 867.55, 867.75, 867.95, 868.15, 868.35, 868.85, 869.05, 869.85};

} // namespace

// ---- CChannelGridDialog ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CChannelGridDialog, CRadioDialog)

BEGIN_MESSAGE_MAP(CChannelGridDialog, CRadioDialog)
ON_WM_SIZE()
ON_BN_CLICKED(CChannelGridDialog::IDC_DEFAULT, &CChannelGridDialog::OnBnClickedDefault)
ON_BN_CLICKED(CChannelGridDialog::IDC_CLEAR_ALL, &CChannelGridDialog::OnBnClickedClearAll)
END_MESSAGE_MAP()

CChannelGridDialog::CChannelGridDialog(UINT nIDTemplate, CWnd* pParent) : CRadioDialog(nIDTemplate, pParent) {}

void CChannelGridDialog::DoDataExchange(CDataExchange* pDX)
{
    CRadioDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GRID, m_grid);
}

// Draws from the masks, so ticks that OnOK has not collected are lost; callers change the masks
// first. Channel n sits at row n / 4, column n % 4: channel 19 is row 4, column 3. OnOK finds its
// cells by the same arithmetic, so both must change together.
void CChannelGridDialog::BuildGrid()
{
    m_grid.DeleteAllItems();
    m_grid.GetDefaultCell(FALSE, FALSE)->SetBackClr(kCellBackground);
    m_grid.SetVirtualMode(FALSE);
    m_grid.SetColumnCount(kColumns);
    m_grid.SetRowCount(Rows());
    m_grid.SetFixedRowCount(0);
    m_grid.SetFixedColumnCount(0);
    m_grid.EnableSelection(FALSE);
    m_grid.SetEditable(FALSE);
    for (int n = 0; n < Channels(); ++n) {
        const int row = n / kColumns, col = n % kColumns;
        // The cell type is set before the cast, which would otherwise find no check cell. A
        // channel that is not offered keeps the plain cell and shows its label without a box.
        if (Offered(n)) {
            m_grid.SetCellType(row, col, RUNTIME_CLASS(CGridCellCheck));
            if (auto* cell = dynamic_cast<CGridCellCheck*>(m_grid.GetCell(row, col)))
                cell->SetCheck(Enabled(n));
        }
        m_grid.SetItemText(row, col, Label(n));
    }
    // The rows share the grid's height, so every channel shows without scrolling.
    CRect client;
    m_grid.GetClientRect(&client);
    // Integer division would give rows of height 0 if the grid had fewer pixels than rows. With 16
    // rows and 200 pixels each row gets 12, and 8 pixels stay unused at the bottom.
    if (client.Height() >= Rows())
        for (int r = 0; r < Rows(); ++r)
            m_grid.SetRowHeight(r, client.Height() / Rows());
    m_grid.AutoSizeColumns();
    // Columns wider than the grid share its width instead, so no column is cut at the right edge.
    int total = 0;
    for (int c = 0; c < kColumns; ++c)
        total += m_grid.GetColumnWidth(c);
    if (total > client.Width())
        for (int c = 0; c < kColumns; ++c)
            m_grid.SetColumnWidth(c, client.Width() / kColumns);
    m_grid.Refresh();
}

BOOL CChannelGridDialog::OnInitDialog()
{
    // The base call comes first because its data exchange attaches m_grid to its window, which
    // BuildGrid needs.
    CRadioDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    // OnSize measures its first change from this size; until it is set, the negative width makes
    // OnSize leave the controls alone.
    m_sizeLast = CSize(client.Width(), client.Height());
    BuildGrid();
    const BOOL editable = !m_bReadOnly;
    m_grid.EnableWindow(editable);
    for (int id : {int(IDC_DEFAULT), int(IDC_CLEAR_ALL), int(IDOK)})
        EnableItem(id, editable);
    return TRUE;
}

void CChannelGridDialog::OnBnClickedDefault()
{
    // The default mask may hold bits for channels the module does not offer. They show no tick,
    // and OnOK drops them because it collects offered channels only.
    SetDefaultMask();
    BuildGrid();
}

void CChannelGridDialog::OnBnClickedClearAll()
{
    ClearMask();
    BuildGrid();
}

void CChannelGridDialog::OnOK()
{
    // Asked before the masks are touched, so a refusal leaves them as they were.
    if (!AskAccess()) {
        EndDialog(IDCANCEL);
        return;
    }
    // SetChannel can only add bits, so a channel the user has unticked would stay enabled without
    // this clearing.
    ClearMask();
    int count = 0;
    for (int n = 0; n < Channels(); ++n) {
        if (!Offered(n))
            continue;
        auto* cell = dynamic_cast<CGridCellCheck*>(m_grid.GetCell(n / kColumns, n % kColumns));
        if (cell && cell->GetCheck()) {
            SetChannel(n);
            ++count;
        }
    }
    // With too few ticks the dialog stays open and the ticks stay in the grid, so the next OK
    // collects them afresh. With a minimum of 25 and 22 ticked, the message asks for 3 more.
    if (count >= m_byMinChannels) {
        EndDialog(IDOK);
        return;
    }
    CString text;
    text.Format(_T("Minimum %d channels required.\nNeed %d more enabled channels."), m_byMinChannels,
                m_byMinChannels - count);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CChannelGridDialog::PreTranslateMessage(MSG* pMsg)
{
    // Enter and Escape go to the focused control, not to the dialog's default buttons.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
        TranslateMessage(pMsg);
        DispatchMessage(pMsg);
        // TRUE tells MFC that the message is finished; otherwise its message loop would dispatch
        // the key a second time.
        return TRUE;
    }
    return CRadioDialog::PreTranslateMessage(pMsg);
}

BOOL CChannelGridDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == IDC_GRID) {
        // A cell's text is never edited; a tap toggles a check cell inside the grid.
        *pResult = hdr->code == GVN_BEGINLABELEDIT ? -1 : 1;
        return TRUE;
    }
    return CRadioDialog::OnNotify(wParam, lParam, pResult);
}

// Callback for one child window, with the dialog passed in lParam. The grid takes up the size
// change or shifts by it; other children shift sideways only and keep their top. Every path
// returns TRUE.
BOOL CChannelGridDialog::MoveChild(CWnd* pChild, LPARAM lParam)
{
    auto* self = reinterpret_cast<CChannelGridDialog*>(lParam);
    // A window nested in another control moves along with that control, so shifting it here too
    // would displace it twice.
    if (pChild->GetParent() != self)
        return TRUE;
    CRect r;
    pChild->GetWindowRect(&r);
    self->ScreenToClient(&r);
    const int dx = self->m_moveBy.cx, dy = self->m_moveBy.cy;
    if (pChild == &self->m_grid) {
        // Both directions must qualify before the grid is resized; otherwise it moves instead.
        // Once it is 21 pixels or more each way it also follows a shrinking dialog: a 236 x 180
        // grid with a change of +80 and -80 becomes 316 x 100.
        const bool growY = (r.top >= kMinMovePixels && dy > 0) || r.Height() >= kMinGridPixels;
        const bool growX = (r.left >= kMinMovePixels && dx > 0) || r.Width() >= kMinGridPixels;
        if (growX && growY)
            pChild->SetWindowPos(nullptr, 0, 0, r.Width() + dx, r.Height() + dy,
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
        else
            pChild->SetWindowPos(nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
    } else {
        pChild->SetWindowPos(nullptr, r.left + dx, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
    }
    return TRUE;
}

void CChannelGridDialog::OnSize(UINT nType, int cx, int cy)
{
    CRadioDialog::OnSize(nType, cx, cy);
    // Sizes can arrive before the grid window exists or while the dialog has no usable area.
    // Skipping them leaves m_sizeLast alone, so going from width 240 through 0 to 320 still yields
    // one change of +80.
    if (cx < 2 || cy < 2 || m_sizeLast.cx < 0 || !m_grid.GetSafeHwnd())
        return;
    m_moveBy = CSize(cx - m_sizeLast.cx, cy - m_sizeLast.cy);
    ForEachChildWindow(this, &CChannelGridDialog::MoveChild, reinterpret_cast<LPARAM>(this));
    m_sizeLast = CSize(cx, cy);
    // The children were moved with SWP_NOREDRAW, so this single repaint shows them all in their
    // new places.
    Invalidate();
}

// ---- CDlgFrequencies ------------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDlgFrequencies, CChannelGridDialog)

CString CDlgFrequencies::FrequencyLabel(int channel)
{
    // The rounding error of the repeated additions stays far below the one decimal shown: channel
    // 19 reads 910.0 and channel 63 reads 927.6.
    float f = 902.4f;
    for (int i = 0; i < channel; ++i)
        f += 0.4f;
    CString s;
    s.Format(_T("%.1f"), static_cast<double>(f));
    return s;
}

BOOL CDlgFrequencies::Offered(int channel) const
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, hence the two halves: channel 40
    // tests bit 8 of the high one.
    return channel < 32 ? (m_dwAvailLow >> channel) & 1u : (m_dwAvailHigh >> (channel - 32)) & 1u;
}

BOOL CDlgFrequencies::Enabled(int channel) const
{
    return channel < 32 ? (m_dwMaskLow >> channel) & 1u : (m_dwMaskHigh >> (channel - 32)) & 1u;
}

void CDlgFrequencies::SetChannel(int channel)
{
    if (channel < 32)
        m_dwMaskLow |= 1u << channel;
    else
        m_dwMaskHigh |= 1u << (channel - 32);
}

void CDlgFrequencies::SetDefaultMask()
{
    // Every channel but channel 19 (910.0 MHz).
    m_dwMaskHigh = 0xFFFFFFFFu;
    m_dwMaskLow = 0xFFF7FFFFu;
}

// ---- CDlgFreq868 ----------------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDlgFreq868, CChannelGridDialog)

CString CDlgFreq868::FrequencyLabel(int channel)
{
    CString s;
    // The check keeps the table index in range; a channel outside it gets an empty label. Channel
    // 27 reads 868.85.
    if (channel >= 0 && channel < 30)
        s.Format(_T("%.2f"), k868Channels[channel]);
    return s;
}

// ---- CDlgFreqXBP24 --------------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDlgFreqXBP24, CRadioDialog)

void CDlgFreqXBP24::DoDataExchange(CDataExchange* pDX)
{
    CRadioDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CHANNEL, m_comboChannel);
}

BOOL CDlgFreqXBP24::OnInitDialog()
{
    CRadioDialog::OnInitDialog();
    m_nFirstChannel = 12;
    // The end is exclusive, so the list holds channels 12 to 22. Entry i stands for channel 12 +
    // i, which holds only while the combo keeps the entries in the order they were added.
    m_nEndChannel = 23;
    m_comboChannel.ResetContent();
    for (int ch = m_nFirstChannel; ch < m_nEndChannel; ++ch)
        m_comboChannel.AddString(ChannelText(ch));
    // A stored channel outside the list selects nothing.
    m_comboChannel.SetCurSel(m_byChannel >= m_nFirstChannel && m_byChannel < m_nEndChannel ? m_byChannel - 12 : -1);
    return TRUE;
}

void CDlgFreqXBP24::OnOK()
{
    if (!AskAccess()) {
        EndDialog(IDCANCEL);
        return;
    }
    // Reverses the mapping of OnInitDialog: entry 3 is channel 15. GetCurSel returns -1 when
    // nothing is selected.
    const int sel = m_comboChannel.GetCurSel();
    // Without a choice the channel stays what it was (an empty selection is no channel 11).
    if (sel >= 0)
        m_byChannel = static_cast<BYTE>((m_nFirstChannel + sel) % 256);
    EndDialog(IDOK);
}

// ---- Opening a channel dialog -----------------------------------------------------------------------------------

namespace radio_ui {

ChannelChoice HopperChannels(const CRadioNetworkRecord& working, int region)
{
    ChannelChoice c;
    if (region == REGION_AUSTRALIA || region == REGION_BRAZIL) {
        // Bit 0 is clear, so channel 32 is left out and 33 to 63 remain, 31 channels. Brazil's low
        // half adds channels 0 to 11, which makes 43.
        c.availHigh = 0xFFFFFFFEu;
        c.availLow = region == REGION_BRAZIL ? 0x00000FFFu : 0u;
        c.minChannels = 25;
    } else {
        c.availHigh = static_cast<DWORD>(working.HP900FreqHigh);
        c.availLow = static_cast<DWORD>(working.HP900FreqLow);
        c.minChannels = working.HP900MinChannels;
    }
    c.min868 = working.MinChannels868;
    return c;
}

int ChooseChannels(CWnd* pParent, CLogger* pLogger, ChannelFamily family, const ChannelChoice& choice,
                   CRadioNetworkRecord& working)
{
    switch (family) {
    case FAMILY_900: {
        CDlgFrequencies dlg(pParent);
        dlg.m_pLogger = pLogger;
        dlg.m_dwAvailHigh = choice.availHigh;
        dlg.m_dwAvailLow = choice.availLow;
        dlg.m_byMinChannels = choice.minChannels;
        dlg.m_bFirmwareFlag = choice.firmwareFlag;
        dlg.m_dwMaskHigh = static_cast<DWORD>(working.HP900MaskHigh);
        dlg.m_dwMaskLow = static_cast<DWORD>(working.HP900MaskLow);
        const int result = static_cast<int>(dlg.DoModal());
        // Default, Clear All or an OK with too few ticks may already have changed the dialog's
        // masks, so they count only when the result is IDOK. The dialog object outlives its
        // window, which is why its members can still be read here.
        if (result == IDOK) {
            working.HP900MaskHigh = static_cast<int>(dlg.m_dwMaskHigh);
            working.HP900MaskLow = static_cast<int>(dlg.m_dwMaskLow);
        }
        return result;
    }
    case FAMILY_868: {
        CDlgFreq868 dlg(pParent);
        dlg.m_pLogger = pLogger;
        dlg.m_dwMask = static_cast<DWORD>(working.Mask868);
        // Replaces the minimum of 2 that the constructor sets.
        dlg.m_byMinChannels = choice.min868;
        const int result = static_cast<int>(dlg.DoModal());
        if (result == IDOK)
            working.Mask868 = static_cast<int>(dlg.m_dwMask);
        return result;
    }
    case FAMILY_24: {
        CDlgFreqXBP24 dlg(pParent);
        dlg.m_pLogger = pLogger;
        dlg.m_byChannel = working.XBP24Freq;
        const int result = static_cast<int>(dlg.DoModal());
        if (result == IDOK)
            working.XBP24Freq = dlg.m_byChannel;
        return result;
    }
    default:
        // 0 differs from both IDOK and IDCANCEL, so a caller can tell that no dialog was run.
        return 0;
    }
}

} // namespace radio_ui
