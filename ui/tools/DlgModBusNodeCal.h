#pragma once
// CDlgModBusNodeCal: the calibration of one channel of a Modbus node (dialog 193 "ModBus Node Calibration"),
// opened by "Cal" on the Modbus sensors page. It shows the bus node count, the tag "MBUS" and the channel's label,
// and edits the channel's calibration: engineering units on or off, the calibration factor and zero reading, and the
// units conversion (family, input and output unit, output offset with its unit beside it).
//
// Opening changes nothing: a family the firmware cannot convert (Incline or Custom without custom units) is shown
// reset to Pressure with engineering units off, and only OK stores that. OK checks every field first: a factor or
// zero reading outside +-1.0e7 keeps the dialog open with its notice and the record as it was. The output offset
// follows its unit: changing the output unit re-expresses the number in the new unit once, and the number shown is
// the number stored.
//
// Threads: the user-interface thread only.

#include "controls/CheckGroupBox.h"
#include "controls/ColorStatic.h"
#include "controls/FontHolder.h"
#include "controls/TimedMessageBoxDlg.h"
#include "model/SensorRecord.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"

class CLogger;

class CDlgModBusNodeCal : public CDialog {
    DECLARE_DYNAMIC(CDlgModBusNodeCal)
public:
    enum { IDD = 193 };
    enum {
        IDC_LABEL = 1005,
        IDC_LINEAR_GROUP = 1011,
        IDC_TAG = 1017,
        IDC_CAL_FACTOR = 1018,
        IDC_ZERO = 1019,
        IDC_CAL_LABEL = 1023,
        IDC_OFFSET = 1027,
        IDC_ZERO_LABEL = 1028,
        IDC_INPUT_LABEL = 1034,
        IDC_ENG = 1040,
        IDC_OUTPUT = 1042,
        IDC_INPUT = 1043,
        IDC_TYPE_LABEL = 1045,
        IDC_OUTPUT_LABEL = 1046,
        IDC_OFFSET_LABEL = 1047,
        IDC_NODE_COUNT = 1064,
        IDC_UNITS = 1067,
        IDC_OFFSET_UNIT = 1081,
        IDC_TYPE = 1339,
    };
    /// Unit families of the "Units Type:" rows, in row order.
    static constexpr int kTypeFamilies[] = {0, 1, 2, 3, 5, 6}; // Pressure, Distance, Force, Strain, Incline, Custom

    explicit CDlgModBusNodeCal(CWnd* pParent = nullptr);
    ~CDlgModBusNodeCal() override;

    CLogger* m_pLogger = nullptr;       ///< set by the opener; not owned
    CSensorRecord* m_pSensor = nullptr; ///< the channel calibrated, set by the opener; not owned; changed on OK

    CTimedMessageBoxDlg m_msgBox;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSelchangeType();
    afx_msg void OnSelchangeOutput();
    afx_msg void OnSelchangeInput();
    afx_msg void OnBnClickedEng();
    afx_msg void OnBnClickedUnits();
    DECLARE_MESSAGE_MAP()

private:
    CString CustomLabel() const;
    BOOL CustomSupported() const;
    // The family of the Type row selected (Pressure without a selection).
    int SelectedFamily() const;
    // Fills the unit lists for a family; returns the family whose lists are shown (Pressure for the fallbacks).
    int FillUnitLists(int family);
    // The unit field beside the offset: "B", "EU" or the output unit's name.
    void ShowOffsetUnit();
    CString OutputUnitName() const;
    // Enables the linear and units fields for the check boxes' states.
    void EnableFields();
    // Re-expresses the offset in the selected output unit (once per change of unit).
    void FollowOutputUnit();

    CButton m_chkEng;
    CCheckGroupBox m_groupUnits;
    CComboBox m_comboType, m_comboInput, m_comboOutput;
    CColorStatic m_staticTag;
    CFontHolder m_fontLists{_T("Arial"), 10};
    CFontHolder m_fontHeader{_T("Arial"), 16};
    int m_nShownFamily = 0;      ///< the family whose unit lists are shown
    int m_nOutputUnit = 0;       ///< the output unit the offset is expressed in
    BOOL m_bCustomScaled = TRUE; ///< the offset is already in the custom unit
};
