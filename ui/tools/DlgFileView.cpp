/*
 * Lets the user pick a CSV file, shows its header and hands the open reader to the record table.
 * Each change of selection, by list or by Next and Previous, goes through ShowSelected, which
 * stores m_nSel and has RebuildHeaderPanel read the header. That leaves the file's path in
 * m_reader and its device type in m_nModel, and OnView relies on both. The file is open only while
 * its header is read or the table runs, so OnView opens it and reads the header again.
 */
#include "ui/tools/DlgFileView.h"

#include <algorithm>

#include "model/DeviceTypes.h"
#include "model/LoggerModels.h"
#include "persist/AppSettings.h"
#include "platform/FileSystem.h"
#include "platform/Gdi.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

IMPLEMENT_DYNAMIC(CDlgFileView, CDialog)

namespace {

const wchar_t kInfoTitle[] = L"File Information : \n";
// The order is that of the values array in RebuildHeaderPanel, which pairs them by index; a new
// label needs its value at the same place and a higher kLabelCount.
const wchar_t* const kLabels[] = {
    L"Name :",
    L"Unit serial number :",
    L"Sampling status :",
    L"Sampling rate :",
    L"Current interval :",
    L"Sampling start time :",
    L"File download time :",
    L"Battery voltage :",
    L"Battery remaining life :",
    L"Number Of Records :",
};
constexpr int kLabelCount = 10;

} // namespace

BEGIN_MESSAGE_MAP(CDlgFileView, CDialog)
ON_BN_CLICKED(CDlgFileView::IDC_VIEW, &CDlgFileView::OnView)
ON_BN_CLICKED(CDlgFileView::IDC_NEXT, &CDlgFileView::OnNext)
ON_BN_CLICKED(CDlgFileView::IDC_PREV, &CDlgFileView::OnPrev)
ON_LBN_SELCHANGE(CDlgFileView::IDC_FILES, &CDlgFileView::OnSelChange)
END_MESSAGE_MAP()

CDlgFileView::CDlgFileView(CWnd* pParent) : CDialog(IDD, pParent), m_dlgData(this) {}

CDlgFileView::~CDlgFileView() = default;

void CDlgFileView::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FILES, m_listFiles);
    DDX_Control(pDX, IDC_INFO, m_listInfo);
    DDX_Control(pDX, IDC_INFO_TITLE, m_staticInfo);
    DDX_Control(pDX, IDC_PLACE, m_staticPlace);
    DDX_Control(pDX, IDC_VIEW, m_btnView);
    DDX_Control(pDX, IDC_NEXT, m_btnNext);
    DDX_Control(pDX, IDC_PREV, m_btnPrev);
}

// Measures in the info panel's own font, since a new device context starts with the system
// default. The previous font is put back before the context goes.
int CDlgFileView::TextWidth(const CString& text)
{
    CClientDC dc(&m_listInfo);
    CFont* old = dc.SelectObject(m_listInfo.GetFont());
    const int cx = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return cx;
}

BOOL CDlgFileView::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnView.SetFlat(FALSE, TRUE);
    m_btnNext.SetFlat(FALSE, TRUE);
    m_btnPrev.SetFlat(FALSE, TRUE);
    m_reader.m_info.m_nDeviceType = 0;
    // The table borrows this reader for the life of the dialog; OnView only has to open it.
    m_dlgData.m_pReader = &m_reader;
    m_listInfo.InsertColumn(0, L"", LVCFMT_LEFT, TextWidth(L"Battery remaining life :") - 5);
    m_listInfo.InsertColumn(1, L"", LVCFMT_LEFT);
    m_listInfo.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
    m_strFolder = persist::DataFileFolder();
    // File names and the search pattern are appended directly to the folder, so it must end in a
    // backslash.
    if (m_strFolder.Right(1) != L"\\")
        m_strFolder += L"\\";
    FillFileList();
    m_staticInfo.SetWindowText(kInfoTitle);
    if (m_listFiles.GetCount() > 0) {
        // FindString matches the beginning of an entry without regard to case, and -1 starts the
        // search at the top. If nothing matches, the first file is selected.
        int sel = m_listFiles.FindString(-1, L"VW.csv");
        if (sel < 0)
            sel = 0;
        m_listFiles.SetCurSel(sel);
        ShowSelected();
    } else {
        // With no file the panel still shows its labels, with empty values.
        m_nSel = -1;
        RebuildHeaderPanel();
    }
    m_staticPlace.SetWindowText(m_strPlace);
    return TRUE;
}

void CDlgFileView::FillFileList()
{
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(m_strFolder + L"*.csv", &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    m_listFiles.ResetContent();
    // FindFirstFile has already delivered the first entry, so it is handled before FindNextFile is
    // asked for another.
    do {
        // Only regular files: a folder whose name ends in ".csv" is no data file.
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            m_listFiles.AddString(fd.cFileName);
    } while (FindNextFile(h, &fd));
    FindClose(h);
}

void CDlgFileView::AddInfoRow(const wchar_t* label, const CString& value)
{
    const int row = m_listInfo.InsertItem(m_listInfo.GetItemCount(), label);
    m_listInfo.SetItemText(row, 1, value);
}

void CDlgFileView::RebuildHeaderPanel()
{
    m_listInfo.DeleteAllItems();
    if (m_nSel < 0) {
        for (const wchar_t* label : kLabels)
            AddInfoRow(label, CString());
    } else {
        CString name;
        m_listFiles.GetText(m_nSel, name);
        // The path stays in the reader after this method; OnView opens the file through it.
        m_reader.m_strPath = m_strFolder + name;
        // Cleared first, so a file that fails to open is treated like one with an unreadable
        // header and does not keep the previous file's model.
        m_nModel = 0;
        if (m_reader.Open()) {
            m_nModel = m_reader.ReadHeader();
            m_reader.Close();
        }
        if (m_nModel == 0) {
            AddInfoRow(L"Error reading file header.", CString());
        } else {
            const CDownloadInfoRecord& info = m_reader.m_info;
            // The battery values are shown for single-channel models only; other models get N/A in
            // both rows.
            const bool single = LoggerModel(m_nModel).singleChannel;
            CString records;
            records.Format(L"%d", info.m_nRecordCount);
            const CString values[kLabelCount] = {
                info.m_strName,
                info.m_strSerialNumber,
                info.m_strSamplingStatus,
                info.m_strSamplingRate,
                info.m_strCurrentInterval,
                info.m_strLogStart,
                info.m_strCurrentTime,
                single ? info.m_strBattery1 : CString(L"N/A"),
                single ? info.m_strBattery2 : CString(L"N/A"),
                records,
            };
            for (int i = 0; i < kLabelCount; ++i)
                AddInfoRow(kLabels[i], values[i]);
        }
    }
    // Widths follow the longest text in each column plus a margin. With no file selected the value
    // column is empty and gets 0 + 100.
    int w0 = 0, w1 = 0;
    for (int i = 0; i < m_listInfo.GetItemCount(); ++i) {
        w0 = std::max(w0, TextWidth(m_listInfo.GetItemText(i, 0)));
        w1 = std::max(w1, TextWidth(m_listInfo.GetItemText(i, 1)));
    }
    m_listInfo.SetColumnWidth(0, w0 + 10);
    m_listInfo.SetColumnWidth(1, w1 + 100);
}

void CDlgFileView::ShowSelected()
{
    // m_nSel must be set before the panel is rebuilt, because RebuildHeaderPanel takes the file
    // name from it.
    m_nSel = m_listFiles.GetCurSel();
    RebuildHeaderPanel();
    CString name;
    if (m_nSel >= 0)
        m_listFiles.GetText(m_nSel, name);
    m_staticInfo.SetWindowText(kInfoTitle + name);
}

void CDlgFileView::OnSelChange()
{
    ShowSelected();
}

void CDlgFileView::OnNext()
{
    const int count = m_listFiles.GetCount();
    if (count == 0)
        return;
    const int sel = m_listFiles.GetCurSel();
    // Wraps at the end: with 3 files, 2 goes to 0. Without a selection it starts at 0.
    m_listFiles.SetCurSel(sel < 0 || sel >= count - 1 ? 0 : sel + 1);
    // SetCurSel does not send a selection change notification, so the panel has to be refreshed
    // explicitly.
    ShowSelected();
}

void CDlgFileView::OnPrev()
{
    const int count = m_listFiles.GetCount();
    if (count == 0)
        return;
    const int sel = m_listFiles.GetCurSel();
    // Wraps at the start: with 3 files, 0 goes to 2. Without a selection it also goes to 0.
    m_listFiles.SetCurSel(sel < 0 ? 0 : (sel == 0 ? count - 1 : sel - 1));
    ShowSelected();
}

void CDlgFileView::OnView()
{
    if (m_listFiles.GetCount() == 0) {
        AfxMessageBox(L"No files to view.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (m_nSel < 0) {
        AfxMessageBox(L"No file selected.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // m_nModel is what the last selection found in the header, so an unreadable file is turned
    // away before it is opened again.
    if (m_nModel == 0) {
        AfxMessageBox(L"Can not view file\nError in file format.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // From here on, each early return has to close the reader first.
    if (!m_reader.Open()) {
        AfxMessageBox(L"Error opening file.", MB_OK);
        return;
    }
    // Selecting the file closed it again, so the header is read anew before FindFirstRecord. This
    // also refreshes the m_info that the table builds its columns from.
    const int model = m_reader.ReadHeader();
    if (model == 0) {
        m_reader.Close();
        AfxMessageBox(L"Error reading file header.", MB_OK);
        return;
    }
    if (!m_reader.FindFirstRecord()) {
        m_reader.Close();
        AfxMessageBox(L"Can not find any records.", MB_OK);
        return;
    }
    m_dlgData.m_nModel = model;
    // DoModal returns only when the table is dismissed. The reader must stay open until then,
    // because each page is read on demand.
    m_dlgData.DoModal();
    m_reader.Close();
}

LRESULT CDlgFileView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}
