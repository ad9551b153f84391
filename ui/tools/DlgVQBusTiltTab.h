#pragma once
// CDlgVQBusTiltTab: a child page (template 289) that edits the calibration of one entry of a tilt node on the
// digital bus: engineering units, the calibration factor and zero reading, and the unit conversion (Distance,
// Incline or the logger's custom unit; the input unit of a tilt entry is always sin()). It works on the CLogger's
// working bus list; an owner creates it inside its own window, shows an entry with ShowEntry and stores it back with
// SaveEntry (also when the page loses the focus while the owner is in OWNER_MODE_SAVE_ON_LEAVE). Enter and Escape do
// not close it.
//
// Showing changes nothing: a family the firmware cannot convert is shown reset, and only a save stores that. A save
// checks the factor and zero reading first (within +-1.0e7): a refused one leaves the entry as it was.
//
// Threads: the user-interface thread only.

#include "controls/ColorStatic.h"
#include "controls/FontHolder.h"
#include "controls/TimedMessageBoxDlg.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "ui/tools/SensorToolDialogs.h"

class CLogger;

class CDlgVQBusTiltTab : public CDialog {
    DECLARE_DYNAMIC(CDlgVQBusTiltTab)
public:
    enum { IDD = 289 };
    enum {
        IDC_NODE_COUNT = 1016,
        IDC_KIND = 1017,
        IDC_CAL_LABEL = 1023,
        IDC_UNITS = 1024,
        IDC_OFFSET = 1027,
        IDC_ZERO_LABEL = 1028,
        IDC_INPUT_LABEL = 1034,
        IDC_CAL_FACTOR = 1038,
        IDC_ZERO = 1039,
        IDC_ENG = 1040,
        IDC_OUTPUT = 1042,
        IDC_TYPE_LABEL = 1045,
        IDC_OUTPUT_LABEL = 1046,
        IDC_OFFSET_LABEL = 1047,
        IDC_OFFSET_UNIT = 1081,
        IDC_NODE_INFO = 1096,
        IDC_TYPE = 1339,
        IDC_LAST_UPDATE = 1416,
        IDC_INPUT_UNIT = 1455,
    };
    enum { OWNER_MODE_SAVE_ON_LEAVE = 3 };
    // Type rows: Distance, Incline, Custom (only with custom units).
    enum { TYPE_ROW_DISTANCE = 0, TYPE_ROW_INCLINE = 1, TYPE_ROW_CUSTOM = 2 };

    explicit CDlgVQBusTiltTab(CWnd* pParent = nullptr);
    ~CDlgVQBusTiltTab() override;

    CWnd* m_pOwner = nullptr;     ///< the owner page (borrowed)
    CLogger* m_pLogger = nullptr; ///< the logger whose working bus list is edited (borrowed)
    int m_nOwnerMode = 0;         ///< the owner's mode; OWNER_MODE_SAVE_ON_LEAVE saves on losing the focus

    // Shows working-list entry `index`; an index outside the list changes nothing.
    void ShowEntry(int index);
    // Stores the controls into entry `index`: FALSE (after the notice) for a factor or zero reading out of range,
    // or an index outside the list; the entry is then unchanged.
    BOOL SaveEntry(int index);
    int ShownEntry() const { return m_nEntry; }

    CDlgPrecisionSensors m_dlgPrecision;
    CTimedMessageBoxDlg m_msgBox;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnBnClickedEng();
    afx_msg void OnCbnSelchangeType();
    afx_msg void OnCbnSelchangeOutput();
    DECLARE_MESSAGE_MAP()

private:
    CString CustomLabel() const;
    BOOL CustomSupported() const;
    // Fills the output list of a Type row (the Distance list where the custom unit cannot name one).
    void FillOutputs(int typeRow);
    // The unit field beside the offset, and Incline's "mm/m" rule (no linear calibration, no offset).
    void ShowOffsetUnit();
    void EnableFields();

    int m_nEntry = -1;
    CFontHolder m_font{_T("Arial"), 10};
    CButton m_chkEng, m_chkUnits;
    CComboBox m_comboType, m_comboOutput;
    CColorStatic m_staticKind, m_staticInfo;
};
