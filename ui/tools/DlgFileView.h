#pragma once
// CDlgFileView: the data-file viewer over the data folder ("File View", dialog 148), opened by the Status tab's View
// Data. It lists the regular CSV files of the folder, shows the header of the selected one in a two-column panel and
// opens the records with View File (CDlgDataView), lending the table its reader.
//
// Threads: the user-interface thread only.

#include "controls/IconButton.h"
#include "logger/download/DataFileReader.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/String.h"
#include "ui/tools/DlgDataView.h"

class CDlgFileView : public CDialog {
    DECLARE_DYNAMIC(CDlgFileView)
public:
    enum { IDD = 148 };
    enum {
        IDC_FILES = 1050,
        IDC_PLACE = 1056,
        IDC_VIEW = 1052,
        IDC_NEXT = 1036,
        IDC_PREV = 1035,
        IDC_INFO_TITLE = 1055,
        IDC_INFO = 1051,
    };
    explicit CDlgFileView(CWnd* pParent = nullptr);
    ~CDlgFileView() override;

    CString m_strPlace;  ///< the storage place ("Main Memory" or "Storage Card"), set by the opener
    CString m_strFolder; ///< the data folder with its trailing backslash
    CDataFileReader m_reader;
    int m_nSel = -1; ///< selected file, -1 for none
    CDlgDataView m_dlgData;
    int m_nModel = 0; ///< device type of the last header read, 0 when it did not read
    CListBox m_listFiles;
    CListCtrl m_listInfo;
    CStatic m_staticInfo;
    CStatic m_staticPlace;
    CIconButton m_btnView;
    CIconButton m_btnNext;
    CIconButton m_btnPrev;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnView();
    afx_msg void OnNext();
    afx_msg void OnPrev();
    afx_msg void OnSelChange();
    DECLARE_MESSAGE_MAP()

private:
    void FillFileList();
    void ShowSelected();
    void RebuildHeaderPanel();
    void AddInfoRow(const wchar_t* label, const CString& value);
    int TextWidth(const CString& text);
};
