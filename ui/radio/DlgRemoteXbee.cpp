#include "ui/radio/DlgRemoteXbee.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

#include "logger/LoggerCodes.h"
#include "model/DeviceTypes.h"
#include "model/LoggerModels.h"
#include "persist/AppSettings.h"
#include "ui/radio/DlgVQLinkSettings.h"
#include "ui/tools/DlgAdjustments.h"

IMPLEMENT_DYNAMIC(CDlgRemoteXbee, CDialog)

BEGIN_MESSAGE_MAP(CDlgRemoteXbee, CDialog)
ON_BN_CLICKED(CDlgRemoteXbee::IDC_EDIT, &CDlgRemoteXbee::OnBnClickedEdit)
ON_BN_CLICKED(CDlgRemoteXbee::IDC_PING, &CDlgRemoteXbee::OnBnClickedPing)
ON_BN_CLICKED(CDlgRemoteXbee::IDC_STOP, &CDlgRemoteXbee::OnBnClickedStop)
ON_WM_TIMER()
ON_BN_CLICKED(CDlgRemoteXbee::IDC_DISCOVER, &CDlgRemoteXbee::OnBnClickedDiscover)
ON_WM_CLOSE()
ON_NOTIFY(LVN_ITEMCHANGED, CDlgRemoteXbee::IDC_LIST, &CDlgRemoteXbee::OnItemChangedList)
ON_BN_CLICKED(CDlgRemoteXbee::IDC_UP, &CDlgRemoteXbee::OnBnClickedUp)
ON_BN_CLICKED(CDlgRemoteXbee::IDC_DOWN, &CDlgRemoteXbee::OnBnClickedDown)
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgRemoteXbee::IDC_CONNECT, &CDlgRemoteXbee::OnBnClickedConnect)
ON_BN_CLICKED(CDlgRemoteXbee::IDC_DOWNLOAD, &CDlgRemoteXbee::OnBnClickedDownload)
ON_BN_CLICKED(CDlgRemoteXbee::IDC_APPEND, &CDlgRemoteXbee::OnBnClickedAppend)
ON_BN_CLICKED(CDlgRemoteXbee::IDC_OVERWRITE, &CDlgRemoteXbee::OnBnClickedOverwrite)
ON_BN_CLICKED(CDlgRemoteXbee::IDC_SETTINGS, &CDlgRemoteXbee::OnBnClickedSettings)
ON_BN_CLICKED(CDlgRemoteXbee::IDC_DISCONNECT, &CDlgRemoteXbee::OnBnClickedDisconnect)
ON_BN_CLICKED(CDlgRemoteXbee::IDC_STATUS_CACHE, &CDlgRemoteXbee::OnBnClickedStatusCache)
END_MESSAGE_MAP()

namespace {

const TCHAR kFileReadError[] = _T("File read error");
const TCHAR kColumns[] = _T("N/F, 70; Type, 150; Serial, 100; Download Time, 180;  Label, 220; Rec # , 100; ")
                         _T("Radio Address, 220; Net ID, 90");
// The same columns in the pixels of the program's own screen, which has half the resolution of the taller one: the
// same texts fit, and the serial number shows beside the type.
const TCHAR kColumnsSmall[] = _T("N/F, 35; Type, 75; Serial, 50; Download Time, 90;  Label, 110; Rec # , 50; ")
                              _T("Radio Address, 110; Net ID, 45");
// Every device type has a row in the model table.
constexpr int kRemoteListTypes = kDeviceTypeCount;

// The serial numbers of the linear-potentiometer loggers that report themselves as VQ3520B.
constexpr int kVQ3930SerialFirst = 1000;
constexpr int kVQ3930SerialLast = 1005;

bool IsVQ3930Serial(const CString& serial)
{
    const int n = _wtoi(serial);
    return n >= kVQ3930SerialFirst && n <= kVQ3930SerialLast;
}

// How many of a serial number's first characters are zeros.
int LeadingZeros(const CString& serial)
{
    const wchar_t* const text = serial.GetString();
    int i = 0;
    while (i < serial.GetLength() && text[i] == L'0')
        ++i;
    return i;
}

// A serial number without its leading zeros ("00000" when nothing remains) as a key of the rows by serial number: a
// view of serial's text, which must outlive it.
std::wstring_view SerialKey(const CString& serial)
{
    const int zeros = LeadingZeros(serial);
    if (zeros == serial.GetLength())
        return L"00000";
    return std::wstring_view(serial.GetString() + zeros, static_cast<size_t>(serial.GetLength() - zeros));
}

// A row's serial number key and the row, as the rows by serial number hold them, ordered by key and then row.
using SerialRow = std::pair<std::wstring_view, int>;
struct SerialRowKeyOrder {
    bool operator()(const SerialRow& a, std::wstring_view key) const { return a.first < key; }
    bool operator()(std::wstring_view key, const SerialRow& a) const { return key < a.first; }
};

// value in base 10 or 16 (capitals), right-aligned with spaces in at least width characters: what "%*d" and "%*X"
// make of a value that is not negative, without the general formatter (a discovery tick fills thousands of cells).
CString DigitsText(unsigned value, unsigned base, int width)
{
    wchar_t digits[16];
    wchar_t* const end = digits + sizeof digits / sizeof digits[0];
    wchar_t* at = end;
    do {
        *--at = L"0123456789ABCDEF"[value % base];
        value /= base;
    } while (value != 0);
    while (end - at < width)
        *--at = L' ';
    CString text;
    text.SetString(at, static_cast<int>(end - at));
    return text;
}

} // namespace

CDlgRemoteXbee::CDlgRemoteXbee(CWnd* pParent) : CDialog(IDD, pParent), m_msgBox(this), m_dlgAdd(this), m_dlgBrowse(this)
{
}

CDlgRemoteXbee::~CDlgRemoteXbee()
{
    CRemoteNodeListRef(m_importNodes).Clear();
}

void CDlgRemoteXbee::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, m_listNodes);
    DDX_Control(pDX, IDC_SETTINGS, m_btnSettings);
    DDX_Control(pDX, IDC_EDIT, m_btnEdit);
    DDX_Control(pDX, IDC_UP, m_btnUp);
    DDX_Control(pDX, IDC_DOWN, m_btnDown);
    DDX_Control(pDX, IDC_DISCONNECT, m_btnDisconnect);
    DDX_Control(pDX, IDC_PING, m_btnPing);
    DDX_Control(pDX, IDC_STOP, m_btnStop);
    DDX_Control(pDX, IDC_APPEND, m_btnAppend);
    DDX_Control(pDX, IDC_OVERWRITE, m_btnOverwrite);
    DDX_Control(pDX, IDC_CONNECT, m_btnConnect);
    DDX_Control(pDX, IDC_STATUS_CACHE, m_chkStatusCache);
    DDX_Control(pDX, IDC_DISCOVER, m_btnDiscover);
    DDX_Control(pDX, IDC_DOWNLOAD, m_btnDownload);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_STATUS, m_staticStatus);
    DDX_Control(pDX, IDC_LAMP, m_staticLamp);
}

// ---- Names and texts -----------------------------------------------------------------------------------------------

CString CDlgRemoteXbee::TypeName(const CRemoteNodeRecord& node)
{
    if (node.LoggerID == DEVICE_VQ3520B && IsVQ3930Serial(node.SerialNum))
        return _T("VQ3930");
    const wchar_t* name = LoggerModel(node.LoggerID).remoteListName;
    return name ? CString(name) : CString(_T("Unknown"));
}

int CDlgRemoteXbee::TypeFromName(CString name)
{
    name.MakeUpper();
    // The models in their search order: a model whose name holds another's comes before it.
    static const std::vector<int> order = [] {
        std::vector<int> types;
        for (int t = 0; t < kRemoteListTypes; ++t)
            if (LoggerModel(t).remoteSearchRank > 0)
                types.push_back(t);
        std::sort(types.begin(), types.end(),
                  [](int a, int b) { return LoggerModel(a).remoteSearchRank < LoggerModel(b).remoteSearchRank; });
        return types;
    }();
    for (int t : order)
        if (name.Find(LoggerModel(t).remoteSearchName) >= 0)
            return t;
    return DEVICE_NONE;
}

CString CDlgRemoteXbee::SerialWithoutZeros(const CString& serial)
{
    const int zeros = LeadingZeros(serial);
    return zeros == serial.GetLength() ? CString(_T("00000")) : serial.Mid(zeros);
}

CString CDlgRemoteXbee::NetIdText(int netId)
{
    return netId >= 0 ? DigitsText(static_cast<unsigned>(netId), 16, 4) : CString(_T("---"));
}

CString CDlgRemoteXbee::RemoteListPath()
{
    CString path;
    path.Format(_T("%s%s%s"), (LPCTSTR)persist::DataFileFolder(), _T("\\"), _T("remote.ini"));
    return path;
}

COLORREF CDlgRemoteXbee::ResultColour(int result)
{
    return result == 1 ? kRowSuccess : result == 2 ? kRowFailure : kRowNone;
}

// ---- Rows -------------------------------------------------------------------------------------------------------

CRemoteNodeRecord* CDlgRemoteXbee::RowRecord(int row) const
{
    return reinterpret_cast<CRemoteNodeRecord*>(m_listNodes.GetItemData(row));
}

void CDlgRemoteXbee::SetRow(int row, const CRemoteNodeRecord& node, const CString& typeText)
{
    m_listNodes.SetItemText(row, m_nColType, typeText);
    m_listNodes.SetItemText(row, m_nColSerial, node.SerialNum);
    m_listNodes.SetItemText(row, m_nColDownloadTime, node.DownloadTime);
    m_listNodes.SetItemText(row, m_nColLabel, node.Label);
    m_listNodes.SetItemText(row, m_nColRecords,
                            node.m_nRecordCount > 0 ? DigitsText(static_cast<unsigned>(node.m_nRecordCount), 10, 0)
                                                    : CString());
    m_listNodes.SetItemText(row, m_nColAddress, node.RemoteSerialNumHigh + node.RemoteSerialNumLow);
    m_listNodes.SetItemText(row, m_nColNetID, NetIdText(node.NetID));
}

void CDlgRemoteXbee::InsertRow(int row, CRemoteNodeRecord* node, const CString& typeText, COLORREF colour)
{
    const TCHAR* mark = node->m_nFoundState == 1 ? _T("F") : node->m_nFoundState == 2 ? _T("N") : _T(" ");
    row = m_listNodes.InsertItem(row, mark);
    if (row < 0)
        return;
    m_listNodes.SetItemData(row, reinterpret_cast<DWORD_PTR>(node));
    SetRow(row, *node, typeText);
    // Every cell of the row (a column outside the list's: all of them, the Found column to the Net ID). The list
    // paints the new row with its colours when it shows the row, so nothing else is repainted.
    m_listNodes.SetItemBkColor(row, -1, colour, FALSE);
}

void CDlgRemoteXbee::FillNodeList()
{
    m_listNodes.DeleteAllItems(RSM_ALL);
    m_listNodes.SetColumns(AfxGetResourceHandle() != AfxGetInstanceHandle() ? kColumns : kColumnsSmall);
    m_listNodes.SetCheckboxes(0);
    m_listNodes.SetGridLines(TRUE);
    m_listNodes.SetEditable(FALSE);
    const auto lock = m_pLogger->LockRemoteNodes();
    const CRemoteNodeList& list = m_pLogger->m_RemoteNodes;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        CRemoteNodeRecord* node = list.GetAt(i);
        if (node)
            InsertRow(m_listNodes.GetItemCount(), node, TypeName(*node), ResultColour(node->ConSuccess));
    }
    Rec().m_bNodeListChanged = LIST_AGREE;
}

void CDlgRemoteXbee::KeepListAside(const CString& path)
{
    CString aside;
    for (int i = 1; i < 100; ++i) {
        aside = path + _T(".damaged");
        if (i > 1)
            aside.AppendFormat(_T("%d"), i);
        if (GetFileAttributes(aside) == INVALID_FILE_ATTRIBUTES)
            break;
    }
    CString text;
    if (MoveFile(path, aside)) {
        text.Format(_T("The remote logger list %s could not be read. It was kept as %s; the list starts empty."),
                    (LPCTSTR)path, (LPCTSTR)aside);
    } else {
        // Nothing may overwrite the entries that could not be read.
        m_bListKept = TRUE;
        text.Format(_T("The remote logger list %s could not be read and is left as it is; changes to the list are ")
                    _T("not saved."),
                    (LPCTSTR)path);
    }
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CDlgRemoteXbee::LoadNodeList()
{
    m_listNodes.DeleteAllItems(RSM_ALL);
    int lastSel = 0;
    const CString path = RemoteListPath();
    // Read into a list of its own: reading may wait, and the worker never waits for the list meanwhile.
    CRemoteNodeList read;
    const int loaded = m_config.LoadRemoteNodes(CRemoteNodeListRef(read), path, &lastSel, TRUE);
    if (!loaded && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES)
        KeepListAside(path);
    {
        // What the list file holds now, and nothing of an earlier opening when it holds nothing readable.
        const auto lock = m_pLogger->LockRemoteNodes();
        CRemoteNodeListRef(m_pLogger->m_RemoteNodes).Clear();
        for (INT_PTR i = 0; i < read.GetSize(); ++i)
            m_pLogger->m_RemoteNodes.Add(read.GetAt(i));
    }
    read.RemoveAll();
    if (loaded)
        Rec().m_nLastSelNode = lastSel;
    FillNodeList();
    if (loaded && lastSel >= 0 && lastSel < m_listNodes.GetItemCount())
        m_listNodes.SetItemState(lastSel, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Rec().m_bNodeListChanged = LIST_AGREE;
}

int CDlgRemoteXbee::SaveNodeList(int keepResults)
{
    // The worker changes nodes only under this lock, and only its own copy otherwise: a record deleted here is never
    // one it still writes into.
    auto lock = m_pLogger->LockRemoteNodes();
    CRemoteNodeList& list = m_pLogger->m_RemoteNodes;
    std::set<CRemoteNodeRecord*> owned;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        owned.insert(list.GetAt(i));
    std::vector<CRemoteNodeRecord*> rows;
    std::set<CRemoteNodeRecord*> kept;
    for (int row = 0; row < m_listNodes.GetItemCount(); ++row) {
        CRemoteNodeRecord* node = RowRecord(row);
        if (node == nullptr || owned.count(node) == 0 || kept.count(node) != 0) {
            // A row without a record of the list: one built from what its cells show.
            node = new CRemoteNodeRecord();
            const CString address = m_listNodes.GetItemText(row, m_nColAddress);
            node->RemoteSerialNumHigh = address.Left(8);
            node->RemoteSerialNumLow = address.Mid(8, 8);
            node->SerialNum = m_listNodes.GetItemText(row, m_nColSerial);
            node->LoggerID = IsVQ3930Serial(SerialWithoutZeros(node->SerialNum))
                                 ? DEVICE_VQ3520B
                                 : TypeFromName(m_listNodes.GetItemText(row, m_nColType));
            node->DownloadTime = m_listNodes.GetItemText(row, m_nColDownloadTime);
            node->Label = m_listNodes.GetItemText(row, m_nColLabel);
            node->m_nRecordCount = _wtoi(m_listNodes.GetItemText(row, m_nColRecords));
            const CString netId = m_listNodes.GetItemText(row, m_nColNetID);
            unsigned int id = 0;
            node->NetID = netId.Find(_T("---")) < 0 && swscanf(netId, L"%4X", &id) == 1 ? (int)id : -1;
            const COLORREF bk = m_listNodes.GetItemBkColor(row, 0);
            node->ConSuccess = bk == kRowSuccess ? 1 : bk == kRowFailure ? 2 : 0;
            m_listNodes.SetItemData(row, reinterpret_cast<DWORD_PTR>(node));
        }
        const CString mark = m_listNodes.GetItemText(row, m_nColFound);
        node->m_nFoundState = mark.Find(_T('F')) >= 0 ? 1 : mark.Find(_T('N')) >= 0 ? 2 : 0;
        node->SerialNum = SerialWithoutZeros(node->SerialNum);
        kept.insert(node);
        rows.push_back(node);
    }
    // Records whose rows were deleted go; the rest take the rows' order.
    for (CRemoteNodeRecord* node : owned)
        if (kept.count(node) == 0)
            delete node;
    list.RemoveAll();
    for (CRemoteNodeRecord* node : rows)
        list.Add(node);
    lock.unlock();
    const int selected = m_listNodes.GetNextItem(RSM_SELECTED, -1);
    if (selected >= 0)
        Rec().m_nLastSelNode = selected;
    return SaveNodeRecords(keepResults);
}

void CDlgRemoteXbee::AddRecord(CRemoteNodeRecord* node)
{
    const auto lock = m_pLogger->LockRemoteNodes();
    m_pLogger->m_RemoteNodes.Add(node);
}

int CDlgRemoteXbee::SaveNodeRecords(int keepResults)
{
    if (m_bListKept)
        return 0;
    // The file is written from copies: writing it may wait, and the worker must never wait for the list meanwhile.
    CRemoteNodeList copies;
    {
        const auto lock = m_pLogger->LockRemoteNodes();
        CRemoteNodeList& list = m_pLogger->m_RemoteNodes;
        for (INT_PTR i = 0; i < list.GetSize(); ++i) {
            if (!keepResults && list.GetAt(i))
                list.GetAt(i)->ConSuccess = 0;
            auto* copy = new CRemoteNodeRecord();
            if (list.GetAt(i)) {
                *copy = *list.GetAt(i);
                copy->m_nRecordCount = list.GetAt(i)->m_nRecordCount;
            }
            copies.Add(copy);
        }
    }
    const int saved =
        m_config.SaveRemoteNodes(CRemoteNodeListRef(copies), RemoteListPath(), Rec().m_nLastSelNode, keepResults);
    CRemoteNodeListRef(copies).Clear();
    return saved;
}

BOOL CDlgRemoteXbee::SerialListed(const CString& serial) const
{
    const CString want = SerialWithoutZeros(serial);
    for (int row = 0; row < m_listNodes.GetItemCount(); ++row)
        if (SerialWithoutZeros(m_listNodes.GetItemText(row, m_nColSerial)) == want)
            return TRUE;
    return FALSE;
}

void CDlgRemoteXbee::MergeDiscoveredNodes()
{
    const int rows = m_listNodes.GetItemCount();
    const int count = Rec().m_nDiscoveredCount;
    if (count <= m_nMergedCount)
        return;
    // The rows by serial number (without leading zeros), made once a tick so that a discovered node finds its rows
    // at once however long the list is: the keys in one text, and (key, row) in order, so that a serial on several
    // rows finds each of them in the list's order. Rows added below are not in it: a serial heard twice in a tick and
    // listed on no row gives two rows, as each node is matched against the rows listed before the tick.
    std::wstring keys;
    std::vector<std::pair<size_t, size_t>> spans; // of each row's key in keys
    spans.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const CString serial = m_listNodes.GetItemText(row, m_nColSerial);
        const std::wstring_view key = SerialKey(serial);
        spans.emplace_back(keys.size(), key.size());
        keys.append(key);
    }
    std::vector<SerialRow> byKey;
    byKey.reserve(spans.size());
    for (size_t row = 0; row < spans.size(); ++row)
        byKey.emplace_back(std::wstring_view(keys).substr(spans[row].first, spans[row].second), static_cast<int>(row));
    std::sort(byKey.begin(), byKey.end());
    for (int i = m_nMergedCount; i < count; ++i) {
        // Read straight into a record of its own, which becomes the new row's when no row lists the serial.
        auto heard = std::make_unique<CRemoteNodeRecord>();
        if (!m_pLogger->GetDiscoveredNode(i, *heard))
            break;
        CRemoteNodeRecord& found = *heard;
        // The discovered copy keeps its record count (the assignment leaves it out).
        const int records = found.m_nRecordCount;
        const auto listed =
            std::equal_range(byKey.begin(), byKey.end(), SerialKey(found.SerialNum), SerialRowKeyOrder());
        for (auto at = listed.first; at != listed.second; ++at) {
            const int row = at->second;
            found.m_bMerged = 1;
            CRemoteNodeRecord* node = RowRecord(row);
            if (node == nullptr)
                continue;
            if (!found.Label.IsEmpty())
                node->Label = found.Label;
            node->LoggerID = found.LoggerID;
            node->m_nFoundState = 1;
            if (records > 0)
                node->m_nRecordCount = records;
            node->RemoteSerialNumHigh = found.RemoteSerialNumHigh;
            node->RemoteSerialNumLow = found.RemoteSerialNumLow;
            node->NetID = found.NetID;
            m_listNodes.SetItemText(row, m_nColFound, _T("F"));
            SetRow(row, *node, TypeName(*node));
            Rec().m_bNodeListChanged = LIST_DIALOG_CHANGED;
        }
        // A node on no row is added at the end at once: the rows it adds are past the ones matched above.
        if (!found.m_bMerged) {
            CRemoteNodeRecord* node = heard.release();
            node->m_nFoundState = 2;
            AddRecord(node);
            InsertRow(m_listNodes.GetItemCount(), node, TypeName(*node), kRowDiscovered);
            Rec().m_bNodeListChanged = LIST_DIALOG_CHANGED;
        }
    }
    m_nMergedCount = count;
}

// ---- Opening and closing -----------------------------------------------------------------------------------------

BOOL CDlgRemoteXbee::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_pLogger)
        return TRUE;
    m_config.SetLogger(m_pLogger);
    ResetStatus();
    m_menuEdit.LoadMenu(IDR_MENU_EDIT);
    m_menuSettings.LoadMenu(IDR_MENU_SETTINGS);
    m_btnDisconnect.EnableWindow(FALSE);
    m_btnStop.EnableWindow(FALSE);
    m_chkStatusCache.SetCheck(Rec().m_UseCacheOverRadio ? BST_CHECKED : BST_UNCHECKED);
    const CSerial& serial = m_pLogger->m_Serial;
    const bool hub = LoggerModel(serial.m_nDeviceType).radioHub;
    if (!hub && serial.m_bRadioLink)
        m_btnDisconnect.EnableWindow(TRUE);
    const CAppSettings* settings = persist::GetActiveSettings();
    const bool overwrite = settings && settings->AutoDownloadOverwrite;
    m_btnOverwrite.SetCheck(overwrite ? BST_CHECKED : BST_UNCHECKED);
    m_btnAppend.SetCheck(overwrite ? BST_UNCHECKED : BST_CHECKED);
    Rec().m_bNodeListChanged = LIST_READ_FILE;
    LoadNodeList();
    if (serial.m_bConnected && !hub) {
        // A remote logger is connected through the hub: only Disconnect (or OK) goes on.
        for (CButton* b : {&m_btnEdit, &m_btnPing, &m_btnStop, &m_btnDiscover, &m_btnConnect, &m_btnDownload,
                           &m_btnSettings, &m_btnAppend, &m_btnOverwrite})
            b->EnableWindow(FALSE);
        m_btnDisconnect.EnableWindow(TRUE);
    }
    UpdateData(FALSE);
    return TRUE;
}

void CDlgRemoteXbee::KillOperationTimers(bool includeDownload)
{
    KillTimer(kConnectTimer);
    KillTimer(kPingTimer);
    KillTimer(kDiscoverTimer);
    if (includeDownload)
        KillTimer(kDownloadTimer);
}

void CDlgRemoteXbee::StoreDownloadMode()
{
    if (CAppSettings* s = persist::GetActiveSettings())
        s->AutoDownloadOverwrite = m_btnAppend.GetCheck() == BST_CHECKED ? 0 : 1;
}

void CDlgRemoteXbee::OnOK()
{
    if (m_pLogger) {
        Rec().m_nDiscoveryStatus = DISCOVERY_ENDED;
        SaveNodeList(1);
        KillOperationTimers(true);
        StoreDownloadMode();
    }
    EndDialog(IDOK);
}

void CDlgRemoteXbee::OnClose()
{
    if (m_pLogger) {
        Rec().m_nDiscoveryStatus = DISCOVERY_ENDED;
        SaveNodeList(1);
        KillOperationTimers(false);
        StoreDownloadMode();
    }
    CDialog::OnClose();
}

void CDlgRemoteXbee::OnDestroy()
{
    CDialog::OnDestroy();
    if (m_pLogger) {
        // The results stay in the file, so the next opening shows them again. The rows are the truth while the list
        // still exists; without it (or after the worker changed the records) the records are written as they stand.
        if (Rec().m_bNodeListChanged != LIST_WORKER_CHANGED && m_listNodes.GetSafeHwnd())
            SaveNodeList(1);
        else
            SaveNodeRecords(1);
    }
    KillOperationTimers(true);
    m_menuEdit.DestroyMenu();
    m_menuSettings.DestroyMenu();
}

LRESULT CDlgRemoteXbee::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---- The list's edits ----------------------------------------------------------------------------------------------

UINT CDlgRemoteXbee::TrackMenu(CMenu& menu, CButton& button)
{
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return 0;
    CRect rect;
    button.GetWindowRect(&rect);
    return popup->TrackPopupMenu(TPM_RETURNCMD, rect.left, rect.bottom, this);
}

void CDlgRemoteXbee::OnBnClickedEdit()
{
    if (!m_pLogger)
        return;
    switch (TrackMenu(m_menuEdit, m_btnEdit)) {
    case ID_EDIT_ADD:
        EditAdd();
        break;
    case ID_EDIT_EDIT:
        EditEdit();
        break;
    case ID_EDIT_DEL_SEL:
        EditDeleteSelected();
        break;
    case ID_EDIT_DEL_ALL:
        EditDeleteAll();
        break;
    case ID_EDIT_IMPORT:
        EditImport();
        break;
    default:
        break;
    }
}

int CDlgRemoteXbee::ChosenRow() const
{
    const int row = m_listNodes.GetNextItem(RSM_SELECTED, -1);
    return row >= 0 ? row : m_listNodes.GetItemCount();
}

void CDlgRemoteXbee::EditAdd()
{
    m_dlgAdd.m_bEditMode = 0;
    m_dlgAdd.m_strAddrHigh.Empty();
    m_dlgAdd.m_strAddrLow.Empty();
    m_dlgAdd.m_strSerial.Empty();
    m_dlgAdd.m_nType = DEVICE_NONE;
    if (m_dlgAdd.DoModal() != IDOK)
        return;
    const int row = ChosenRow();
    m_listNodes.Scroll(CSize(-10000, -1));
    auto* node = new CRemoteNodeRecord();
    node->RemoteSerialNumHigh = m_dlgAdd.m_strAddrHigh;
    node->RemoteSerialNumLow = m_dlgAdd.m_strAddrLow;
    node->LoggerID = m_dlgAdd.m_nType;
    node->SerialNum = SerialWithoutZeros(m_dlgAdd.m_strSerial);
    node->NetID = Rec().m_Radio.NetworkID;
    AddRecord(node);
    InsertRow(row, node, m_pLogger->DeviceTypeName(node->LoggerID), kRowNone);
    CString netId;
    netId.Format(_T("%2X"), Rec().m_Radio.NetworkID);
    const int inserted = row < m_listNodes.GetItemCount() ? row : m_listNodes.GetItemCount() - 1;
    m_listNodes.SetItemText(inserted, m_nColNetID, netId);
    for (int r = 0; r < m_listNodes.GetItemCount(); ++r)
        m_listNodes.SetItemState(r, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_listNodes.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Rec().m_bNodeListChanged = LIST_DIALOG_CHANGED;
}

void CDlgRemoteXbee::EditEdit()
{
    const int row = ChosenRow();
    CRemoteNodeRecord* node = row < m_listNodes.GetItemCount() ? RowRecord(row) : nullptr;
    if (node == nullptr)
        return;
    m_dlgAdd.m_bEditMode = 1;
    m_dlgAdd.m_strAddrHigh = node->RemoteSerialNumHigh;
    m_dlgAdd.m_strAddrLow = node->RemoteSerialNumLow;
    m_dlgAdd.m_strSerial = node->SerialNum;
    m_dlgAdd.m_nType = node->LoggerID;
    if (m_dlgAdd.DoModal() != IDOK)
        return;
    // A type the list does not offer (the tilt logger's first model, the VQ3930) opens as "Unknown": left there, it
    // keeps the node's type rather than erasing it.
    const bool offered = LoggerModel(node->LoggerID).remoteAddName != nullptr;
    if (m_dlgAdd.m_nType != DEVICE_NONE || offered)
        node->LoggerID = m_dlgAdd.m_nType;
    node->SerialNum = SerialWithoutZeros(m_dlgAdd.m_strSerial);
    node->RemoteSerialNumHigh = m_dlgAdd.m_strAddrHigh;
    node->RemoteSerialNumLow = m_dlgAdd.m_strAddrLow;
    m_listNodes.SetItemText(row, m_nColType, m_pLogger->DeviceTypeName(node->LoggerID));
    m_listNodes.SetItemText(row, m_nColSerial, node->SerialNum);
    m_listNodes.SetItemText(row, m_nColAddress, node->RemoteSerialNumHigh + node->RemoteSerialNumLow);
    Rec().m_bNodeListChanged = LIST_DIALOG_CHANGED;
}

void CDlgRemoteXbee::EditDeleteSelected()
{
    const int reference = ChosenRow();
    m_listNodes.DeleteAllItems(RSM_SELECTED);
    const int count = m_listNodes.GetItemCount();
    const int select = reference < count ? reference : count - 1;
    if (select >= 0)
        m_listNodes.SetItemState(select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_listNodes.SetFocus();
    Rec().m_bNodeListChanged = LIST_DIALOG_CHANGED;
}

void CDlgRemoteXbee::EditDeleteAll()
{
    if (AfxMessageBox(_T("Are you sure you want to delete all remote loggers from the list?"), MB_YESNO) != IDYES)
        return;
    m_listNodes.DeleteAllItems(RSM_ALL);
    Rec().m_nCurrentNode = 0;
    Rec().m_nLastSelNode = 0;
    Rec().m_bNodeListChanged = LIST_DIALOG_CHANGED;
}

void CDlgRemoteXbee::EditImport()
{
    CString folder = persist::DataFileFolder();
    if (folder.Right(1) != _T("\\"))
        folder += _T("\\");
    m_dlgBrowse.m_strFolder = folder;
    m_dlgBrowse.m_strPattern = _T("*.ini");
    m_dlgBrowse.m_strExt = _T("ini");
    if (m_dlgBrowse.DoModal() != IDOK)
        return;
    if (m_dlgBrowse.m_strFile.IsEmpty()) {
        AfxMessageBox(kFileReadError, MB_OK);
        return;
    }
    CRemoteNodeListRef(m_importNodes).Clear();
    if (!m_config.ImportRemoteNodes(CRemoteNodeListRef(m_importNodes), folder + m_dlgBrowse.m_strFile)) {
        AfxMessageBox(kFileReadError, MB_OK);
        return;
    }
    for (INT_PTR i = 0; i < m_importNodes.GetSize(); ++i) {
        const CRemoteNodeRecord* imported = m_importNodes.GetAt(i);
        if (imported == nullptr || SerialListed(imported->SerialNum))
            continue;
        auto* node = new CRemoteNodeRecord();
        *node = *imported;
        node->m_nRecordCount = imported->m_nRecordCount;
        node->m_nFoundState = 0;
        AddRecord(node);
        InsertRow(m_listNodes.GetItemCount(), node, m_pLogger->DeviceTypeName(node->LoggerID), kRowImported);
        Rec().m_bNodeListChanged = LIST_DIALOG_CHANGED;
        m_btnEdit.EnableWindow(TRUE);
    }
}

void CDlgRemoteXbee::OnBnClickedUp()
{
    const int row = m_listNodes.GetNextItem(RSM_SELECTED, -1);
    if (row < 1)
        return;
    m_listNodes.MoveUp(row, 1);
    Rec().m_bNodeListChanged = LIST_DIALOG_CHANGED;
}

void CDlgRemoteXbee::OnBnClickedDown()
{
    const int row = m_listNodes.GetNextItem(RSM_SELECTED, -1);
    if (row < 0 || row >= m_listNodes.GetItemCount() - 1)
        return;
    m_listNodes.MoveDown(row, 1);
    Rec().m_bNodeListChanged = LIST_DIALOG_CHANGED;
}

void CDlgRemoteXbee::OnItemChangedList(NMHDR*, LRESULT* pResult)
{
    if (m_pLogger)
        Rec().m_bNodeListChanged = LIST_DIALOG_CHANGED;
    *pResult = 0;
}

void CDlgRemoteXbee::OnBnClickedAppend()
{
    m_btnOverwrite.SetCheck(BST_UNCHECKED);
    if (CAppSettings* s = persist::GetActiveSettings())
        s->AutoDownloadOverwrite = 0;
    UpdateData(FALSE);
}

void CDlgRemoteXbee::OnBnClickedOverwrite()
{
    m_btnAppend.SetCheck(BST_UNCHECKED);
    if (CAppSettings* s = persist::GetActiveSettings())
        s->AutoDownloadOverwrite = 1;
    UpdateData(FALSE);
}

void CDlgRemoteXbee::OnBnClickedStatusCache()
{
    UpdateData(TRUE);
    if (m_pLogger)
        Rec().m_UseCacheOverRadio = m_chkStatusCache.GetCheck() == BST_CHECKED ? 1 : 0;
}

void CDlgRemoteXbee::OnBnClickedSettings()
{
    if (!m_pLogger)
        return;
    const UINT command = TrackMenu(m_menuSettings, m_btnSettings);
    if (command == ID_SETTINGS_SETTINGS) {
        if (!LoggerModel(m_pLogger->GetDeviceType()).radioHub) {
            AfxMessageBox(_T("Remote Hub not connected"), MB_OK);
            return;
        }
        CDlgVQLinkSettings dlg(this);
        dlg.m_pLogger = m_pLogger;
        dlg.m_pRecord = m_pRecord;
        dlg.DoModal();
    } else if (command == ID_SETTINGS_ADVANCED && m_pRecord) {
        RunAdjustments(this, *m_pLogger, *m_pRecord, m_msgBox);
    }
}
