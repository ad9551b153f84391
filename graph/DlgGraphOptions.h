#pragma once
// CDlgGraphOptions: the live graph's settings (dialog 145 "Settings"), opened by the graph window's Settings button.
// It edits the y range (a value and an "Auto" box for each end), whether the graphed sensor is plotted in engineering
// units, and the time span the graph holds (1 minute to 2 hours at one point per 2 s). It reads its starting values
// from the graph fields of the CLogger's current record and the graphed sensor, and writes them back on OK; the graph
// window applies them afterwards.
//
// Threads: the user-interface thread only.

#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "logger/Logger.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"

class CDlgGraphOptions : public CDialog {
    DECLARE_DYNCREATE(CDlgGraphOptions)
public:
    enum { IDD = 145 };
    enum {
        IDC_MIN = 1015,
        IDC_MAX = 1017,
        IDC_AUTO_MIN = 1022,
        IDC_ENG_UNITS = 1023,
        IDC_SPAN = 1030,
        IDC_AUTO_MAX = 1034,
    };
    enum { kSpanChoices = 6 };

    explicit CDlgGraphOptions(CWnd* pParent = nullptr);
    ~CDlgGraphOptions() override;

    /// The span choices in list order: their texts and their points of 2 s.
    static const wchar_t* SpanText(int nIndex);
    static int SpanPoints(int nIndex);
    /// The list index of a number of points; -1 when it is none of the choices.
    static int SpanIndexOf(int nPoints);

    CLogger* m_pLogger = nullptr;            ///< set by the graph window before each run; not owned
    int m_nChannel = 0;                      ///< the graphed channel: its index in m_pSensors
    CSensorRecordList* m_pSensors = nullptr; ///< the graph window's sensor list; not owned
    CComboBox m_comboSpan;
    CFontHolder m_font;
    CButton m_chkEngUnits;
    CButton m_chkAutoMin;
    CButton m_chkAutoMax;
    double m_dMax = 0.0;
    double m_dMin = 0.0;
    CIconButton m_btnOK;
    CIconButton m_btnCancel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    /// Reads the controls; a value that is not a number keeps the dialog open and stores nothing.
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnEditSetFocus();
    afx_msg void OnEditKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    /// The graphed sensor, or null when the channel is not an index of the list.
    CSensorRecord* GraphedSensor() const;
};
