#pragma once
// CDlgDataView: the records of one downloaded data file as a table (dialog 146), one page at a time, moved through the
// file with a scroll bar. The file view lends it its open reader and sets the model before DoModal; the table reads
// only the rows of the page on screen. A file of more than 32767 records is scaled onto the scroll bar's range;
// dragging the thumb rereads the file only when the drag ends.
//
// The last position shows a full last page, and the record arithmetic is done in 64 bits, so a header's record
// count cannot overflow it. A file that refuses to be read leaves the table empty and is told once, with the reason.
//
// Threads: the user-interface thread only.

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/String.h"

class CDataFileReader;

class CDlgDataView : public CDialog {
    DECLARE_DYNAMIC(CDlgDataView)
public:
    enum { IDD = 146 };
    enum { IDC_COUNT = 1015, IDC_TABLE = 1053, IDC_SCROLL = 1054 };
    static constexpr int kScrollUnits = 32767; ///< the scroll bar's range at most
    static constexpr int kStepDivisor = 16360; ///< records x 10 / this: the base of the page multiplier

    /// The scroll bar's state as the table keeps it.
    struct ScrollState {
        int nMin = 1;
        int nMax = 1;
        int nPage = 1;
        int nPos = 1;
    };

    explicit CDlgDataView(CWnd* pParent = nullptr);
    ~CDlgDataView() override;

    /// floor(x), plus 1 when the fraction of x is at least 0.5 (x >= 0).
    static long long RoundHalfUp(double x);
    /// Records per scroll unit: 1.0 up to kScrollUnits records, else records / kScrollUnits.
    static double Scale(int records);
    /// The scroll maximum of a file with more records than a page.
    static int ScrollMaximum(int records, int page, double scale);
    /// The first record shown at position pos: never past the start of the last full page.
    static int FirstRecordAt(int pos, double scale, int records, int page);
    /// (records x 10) / kStepDivisor, at least 1.
    static int StepUnit(int records);
    /// The page multiplier after `repeat` page commands in a row (1: unchanged `current`).
    static int PageStep(int repeat, int unit, int current);
    /// Whether the viewer shows the data files of a model.
    static BOOL KnownModel(int model);

    CDataFileReader* m_pReader = nullptr; ///< set by the file view; open while the table runs
    int m_nModel = 0;                     ///< LoggerDeviceType of the file, set by the file view
    int m_nFirstRecord = 1;               ///< 1-based number of the first record shown
    double m_dScale = 1.0;                ///< records per scroll unit
    int m_nPageSize = 0;                  ///< rows per page
    int m_nPageStep = 1;                  ///< page multiplier of page up / page down
    int m_nTrackPos = -1;                 ///< position while the thumb is dragged, -1 otherwise
    int m_nPageRepeat = 0;                ///< page commands since the last end of scrolling
    int m_nRecords = 0;                   ///< records of the file
    int m_nStepUnit = 1;                  ///< base of the page multiplier
    ScrollState m_si;
    CScrollBar m_scroll;
    CListCtrl m_list;
    CEdit m_editCount;
    CString m_strCount;            ///< the record line
    BOOL m_bReadFailShown = FALSE; ///< the file's refusal to be read was told (once an opening)

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnTableClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    BOOL SingleChannelLayout() const;
    BOOL KnownModel() const;

    class CTableMeasure;
    int RowsPerPage();
    void SetUpSingleChannelColumns();
    void SetUpMultiChannelColumns();
    void FillPage();
    void WriteScrollBar();
};
