#pragma once
// CDlgModBusNodeCal: the calibration of one channel of a Modbus node (dialog 193 "ModBus Node Calibration"),
// opened by "Cal" on the Modbus sensors page. It shows the node count, the tag "MBUS" and the channel's label, and
// edits the channel's record in place: engineering conversion on or off, the calibration factor and zero reading,
// the unit conversion (family, input and output unit) and the output offset. OK checks every field before it stores
// any; Cancel leaves the record as it was.
//
// Threads: the user-interface thread only.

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
        IDC_LABEL = 1011,
        IDC_NODE_COUNT = 1016,
        IDC_TAG = 1017,
        IDC_UNITS = 1024,
        IDC_OFFSET = 1027,
        IDC_CAL_FACTOR = 1038,
        IDC_ZERO = 1039,
        IDC_ENG = 1040,
        IDC_OUTPUT = 1042,
        IDC_INPUT = 1043,
        IDC_TYPE = 1339,
    };
    /// Unit families of the "Units Type:" rows, in row order.
    static constexpr int kTypeFamilies[] = {0, 1, 2, 3, 5, 6}; // Pressure, Distance, Force, Strain, Incline, Custom
    static constexpr double kCalLimit = 1.0e7;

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
    afx_msg void OnBnClickedEng();
    DECLARE_MESSAGE_MAP()

private:
    // Fills the input and output lists of the family row and selects the given units (0 outside the lists).
    void FillUnitLists(int typeRow, int input, int output);
    void EnableControls();

    CButton m_chkEng, m_chkUnits;
    CComboBox m_comboType, m_comboInput, m_comboOutput;
};
