#pragma once
// CDlgGraphZELK: the graph that a tunnel-convergence logger (ZELK G, ZELK C) draws on its own display (dialog 140
// "ZELK Graph"): the top and bottom of the displayed y range and the time span. It works on a working copy of the
// logger's settings record; the Status tab writes that copy to the logger after Update (PostCustomRequest with
// UPLOAD_ZELK_GROUP). While the span is edited it shows how many points the logger's graph will hold at the logging
// interval.
//
// Threads: the user-interface thread only.

#include "controls/ColorStatic.h"
#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "logger/Logger.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"

class CDlgGraphZELK : public CDialog {
    DECLARE_DYNCREATE(CDlgGraphZELK)
public:
    enum { IDD = 140 };
    enum {
        IDC_AXIS_MAX = 1085,
        IDC_AXIS_MIN = 1086,
        IDC_MAX_UNIT = 1087,
        IDC_MIN_UNIT = 1088,
        IDC_SPAN = 1089,
        IDC_SPAN_UNIT = 1090,
        IDC_POINTS = 1110,
    };
    enum { kMaxGraphPoints = 3000 };
    static constexpr float kMaxDisplayValue = 999.0f;
    static constexpr COLORREF kWarningColor = 0x0000FF;

    explicit CDlgGraphZELK(CWnd* pParent = nullptr);
    ~CDlgGraphZELK() override;

    /// The logging interval in seconds from the CLogger's current record: the single interval (0:0:0 is one day),
    /// or the last entry of the multi-interval schedule; 0 when the schedule has no entries.
    int LoggingInterval() const;
    /// The span in seconds from the span edit and unit (0 for a text that is not a number).
    int SpanSeconds() const;
    /// Shows the number of graph points the span gives at the logging interval.
    void UpdatePointCount();

    CLogger* m_pLogger = nullptr;       ///< set by the opener; not owned
    CLoggerRecord* m_pRecord = nullptr; ///< the working copy of the settings record, set by the opener; not owned
    CEdit m_editAxisMax;
    CEdit m_editAxisMin;
    CStatic m_staticMaxUnit;
    CStatic m_staticMinUnit;
    CEdit m_editSpan;
    CComboBox m_comboSpanUnit;
    CFontHolder m_font;
    CIconButton m_btnUpdate;
    CIconButton m_btnCancel;
    CColorStatic m_staticPoints;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    /// Checks every value first and stores only when all are good; each refusal is a message and the dialog stays
    /// open with the working record untouched.
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnSpanChange();
    afx_msg void OnEditSetFocus();
    afx_msg void OnEditKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    float EditNumber(CEdit& edit) const;
    CString UnitText() const;
};
