/*
 * Carries the control flow that the derived sensor pages plug their own show, store and apply
 * steps into. ReloadSensorList fills the combo from the working list in list order, so a combo
 * position and a list index mean the same channel, and m_nCurSel holds that number for everything
 * else. A channel travels from the list to the controls through ShowSensor and back through
 * StoreSensorControls, and the store has to come before m_nCurSel moves. For an upload, a page
 * combines ApplyMayStart, StoreLabels and PostUpload; for a file load, ChooseConfigFile only
 * checks the file and AfterLoad shows the list once the page has loaded it.
 */
#include "ui/sensors/LinearSensorPage.h"

#include <cwchar>

#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include "controls/LockableTabCtrl.h"
#include "logger/LoggerCodes.h"
#include "ui/sensors/SensorPageShared.h"

// The map below chains to CSensorTabPage, so a message without an entry here is looked up there,
// while an entry in a derived page's map is found first. The focus entries of the edit boxes all
// lead to the same inherited pair of handlers.
IMPLEMENT_DYNAMIC(CLinearSensorPage, CSensorTabPage)

BEGIN_MESSAGE_MAP(CLinearSensorPage, CSensorTabPage)
ON_WM_DESTROY()
ON_WM_SETFOCUS()
ON_CBN_SELCHANGE(IDC_SENSOR, &CLinearSensorPage::OnSelchangeSensor)
ON_BN_CLICKED(IDC_COEFFICIENT, &CLinearSensorPage::OnBnClickedCoefficientInput)
ON_BN_CLICKED(IDC_RANGE, &CLinearSensorPage::OnBnClickedRangeInput)
ON_BN_CLICKED(IDC_DISP_FORMAT, &CLinearSensorPage::OnBnClickedDispFormat)
ON_BN_CLICKED(IDC_APPLY, &CLinearSensorPage::OnApplyClicked)
ON_EN_SETFOCUS(IDC_BM, &CLinearSensorPage::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_BM, &CLinearSensorPage::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_CZ, &CLinearSensorPage::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_CZ, &CLinearSensorPage::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_LOW_READING, &CLinearSensorPage::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_LOW_READING, &CLinearSensorPage::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_HIGH_READING, &CLinearSensorPage::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_HIGH_READING, &CLinearSensorPage::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_LOW_ENG, &CLinearSensorPage::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_LOW_ENG, &CLinearSensorPage::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_HIGH_ENG, &CLinearSensorPage::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_HIGH_ENG, &CLinearSensorPage::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_OFFSET, &CLinearSensorPage::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_OFFSET, &CLinearSensorPage::OnEditKillFocus)
END_MESSAGE_MAP()

namespace {

constexpr double kCoefficientLimit = 10000000.0;

} // namespace

CLinearSensorPage::CLinearSensorPage(UINT nIDTemplate, CWnd* pParent) : CSensorTabPage(nIDTemplate, pParent) {}

// ---- Arithmetic ---------------------------------------------------------------------------------------------------

void CLinearSensorPage::RangeToCoefficients(float lowReading, float highReading, float lowEng, float highEng,
                                            float* pBM, float* pCZ)
{
    // Example: readings 1 and 5 with engineering values 10 and 90 give span 4, BM = 80 / 4 = 20
    // and CZ = (10 * 5 - 90 * 1) / 4 = -10. Check: 20 * 1 - 10 = 10 and 20 * 5 - 10 = 90. Equal
    // readings would make span 0 and both divisions meaningless.
    const float span = highReading - lowReading;
    *pBM = (highEng - lowEng) / span;
    *pCZ = (lowEng * highReading - highEng * lowReading) / span;
}

bool CLinearSensorPage::WithinLimit(float value)
{
    const double v = value;
    // Both limits are themselves allowed. The test is written as "inside" rather than "outside"
    // because a NaN fails both comparisons and so comes out as false, as does either infinity.
    return v <= kCoefficientLimit && v >= -kCoefficientLimit;
}

float CLinearSensorPage::LeadingNumber(const CString& text)
{
    // The conversion stops at the first character that cannot belong to a number, so "12.5mm"
    // gives 12.5.
    return static_cast<float>(std::wcstod(text.GetString(), nullptr));
}

BOOL CLinearSensorPage::ReadBox(int id, LPCTSTR name, float* value) const
{
    CString text = EditText(id);
    // Trim changes text in place, so a box holding only blanks counts as empty and the reader
    // below gets the text without outer blanks. A caller that must refuse an empty box has to test
    // for it before calling, as ReadRange does.
    if (text.Trim().IsEmpty()) {
        *value = 0.0f; // an emptied box reads 0
        return TRUE;
    }
    return sensor_pages::ReadTypedNumber(text, name, sensor_pages::NumberRead::Leading, value);
}

// ---- Set-up -------------------------------------------------------------------------------------------------------

void CLinearSensorPage::DoDataExchange(CDataExchange* pDX)
{
    CSensorTabPage::DoDataExchange(pDX);
    // DDX_Control needs the control to exist in the template, so each id bound here must be
    // present in the template of every page derived from this class.
    DDX_Control(pDX, IDC_SENSOR, m_comboSensor);
    DDX_Control(pDX, IDC_UNIT_TYPE, m_comboUnitType);
    DDX_Control(pDX, IDC_INPUT, m_comboInput);
    DDX_Control(pDX, IDC_OUTPUT, m_comboOutput);
    DDX_Control(pDX, IDC_ENG, m_checkEng);
    DDX_Control(pDX, IDC_COEFFICIENT, m_radioCoefficient);
    DDX_Control(pDX, IDC_RANGE, m_radioRange);
    DDX_Control(pDX, IDC_UNITS, m_groupUnits);
    DDX_Control(pDX, IDC_NUMBER, m_staticNumber);
    DDX_Control(pDX, IDC_KIND, m_staticKind);
    DDX_Control(pDX, IDC_OFFSET_UNIT, m_staticOffsetUnit);
    DDX_Control(pDX, IDC_ENG_UNIT, m_staticEngUnit);
    DDX_Control(pDX, IDC_READING_LABEL, m_staticReading);
    DDX_Control(pDX, IDC_CONFIG_TIME, m_staticConfigTime);
    DDX_Control(pDX, IDC_APPLY, m_btnApply);
    DDX_Control(pDX, IDC_FILE, m_btnFile);
    DDX_Control(pDX, IDC_DISP_FORMAT, m_btnDispFormat);
}

BOOL CLinearSensorPage::OnInitDialog()
{
    CSensorTabPage::OnInitDialog();
    for (CIconButton* b : {&m_btnApply, &m_btnFile, &m_btnDispFormat})
        b->SetFlat(FALSE, TRUE);
    // The taller screen's resource library: the combos take the page font.
    if (AfxGetResourceHandle() != AfxGetInstanceHandle()) {
        // The cast on the first element gives the braced list a single element type; with
        // CAutoCompleteCombo* and CComboBox* mixed, the loop would not compile.
        for (CComboBox* c : {static_cast<CComboBox*>(&m_comboSensor), &m_comboInput, &m_comboOutput, &m_comboUnitType})
            c->SendMessage(WM_SETFONT, (WPARAM)m_font.m_font.GetSafeHandle(), TRUE);
    }
    m_menuFile.LoadMenu(IDM_FILE);
    m_cfgFile.SetLogger(m_pLogger);
    return TRUE;
}

void CLinearSensorPage::OnDestroy()
{
    CSensorTabPage::OnDestroy();
    // Pairs with LoadMenu in OnInitDialog. The menu object must be empty again before another menu
    // can be loaded into it, should the window be created anew.
    m_menuFile.DestroyMenu();
}

// ---- The channel list ---------------------------------------------------------------------------------------------

void CLinearSensorPage::ReloadSensorList()
{
    // Renaming by typing is switched off before the entries go, and it stays off when there is no
    // logger or no channel, since the early return below skips the line that sets the index to 0.
    m_comboSensor.m_nEditIndex = -1;
    m_comboSensor.ResetContent();
    // Counted up once per added entry, so it ends at the last index: three channels leave it at 2,
    // an empty list at -1.
    m_nLastItem = -1;
    m_nCurSel = 0;
    if (!m_pLogger || Working().GetSize() == 0)
        return;
    for (int i = 0; i < (int)Working().GetSize(); ++i) {
        CString label = Working()[i]->SensorLabel;
        if (label.IsEmpty())
            label.Format(_T("Channel %d"), i + 1);
        m_comboSensor.AddItem(label);
        ++m_nLastItem;
    }
    m_comboSensor.m_nEditIndex = 0; // typing renames the shown channel
    RefreshPage(0);
}

void CLinearSensorPage::RefreshPage(int index)
{
    if (!m_pLogger)
        return;
    // Setting the selection from code sends no CBN_SELCHANGE, so OnSelchangeSensor does not run
    // and nothing is stored from the controls. m_nCurSel is not touched here either: a caller
    // showing another channel must set it itself.
    m_comboSensor.SetCurSel(index);
    if (!IsPageLogger()) {
        AfxMessageBox(_T("Unidentified logger"), MB_OK);
        return;
    }
    ShowSensor(index);
    m_staticConfigTime.SetWindowText(sensor_pages::ConfigTimeText(*m_pLogger));
    m_staticConfigTime.ShowWindow(SW_SHOW);
    AfterRefresh();
}

void CLinearSensorPage::OnSelchangeSensor()
{
    StoreSensorControls(m_nCurSel); // a refusal has said why; the other channel is shown all the same
    // Changed only after the store above, because until then the controls still hold the channel
    // being left. The other order would write that channel's values into the newly chosen one.
    m_nCurSel = m_comboSensor.GetCurSel();
    // GetCurSel returns -1 when nothing is selected; the page then falls back to the first
    // channel.
    if (m_nCurSel < 0)
        m_nCurSel = 0;
    ShowSensor(m_nCurSel);
}

int CLinearSensorPage::SensorRecordsEqual(const CSensorRecord& a, const CSensorRecord& b)
{
    const CCalibrationRecord& ca = a.m_Calibration;
    const CCalibrationRecord& cb = b.m_Calibration;
    return ca.EnableEng == cb.EnableEng && ca.UnitsInput == cb.UnitsInput && ca.UnitsOffset == cb.UnitsOffset &&
                   ca.UnitsOutput == cb.UnitsOutput && ca.UnitsType == cb.UnitsType &&
                   ca.LowerReading == cb.LowerReading && ca.UpperReading == cb.UpperReading &&
                   ca.LowerEngUnits == cb.LowerEngUnits && ca.UpperEngUnits == cb.UpperEngUnits &&
                   a.SensorLabel == b.SensorLabel
               ? 1
               : 0;
}

int CLinearSensorPage::SensorListsDiffer() const
{
    const CSensorRecordList& w = Working();
    const CSensorRecordList& r = AsRead();
    // Equal counts are established first, so the loop can use one index for both lists without
    // running past the shorter one.
    if (w.GetSize() != r.GetSize())
        return 1;
    for (INT_PTR i = 0; i < w.GetSize(); ++i)
        if (!SensorRecordsEqual(*r[i], *w[i]))
            return 1;
    return 0;
}

// ---- Focus --------------------------------------------------------------------------------------------------------

void CLinearSensorPage::OnSetFocus(CWnd* pOldWnd)
{
    CSensorTabPage::OnSetFocus(pOldWnd);
    CLoggerRecord* pCur = FocusStart(EndsMonitorHere());
    if (!pCur)
        return;
    CLoggerRecord& cur = *pCur;
    // A logger that is not ready leaves the page as it stands: no refresh and no change to the
    // pending flag.
    if (!cur.m_bLoggerReady)
        return;
    m_nCurSel = PositionAfterFocus(m_comboSensor.GetCurSel(), m_nCurSel, 0);
    RefreshPage(m_nCurSel);
    AfterFocusRefresh();
    // Set on every completed focus gain, whether or not anything is edited afterwards. PostUpload
    // clears it.
    cur.m_bSensorEditsPending = 1;
}

void CLinearSensorPage::LeavePage()
{
    // Stored first, so that values still sitting in the controls are in the working list before
    // the check for unsaved changes. A refused store does not stop the page from being left.
    StoreSensorControls(m_nCurSel);
    NoticeIfUnsaved(FALSE);
}

// ---- Apply --------------------------------------------------------------------------------------------------------

BOOL CLinearSensorPage::ApplyMayStart()
{
    // The order matters: the download question is asked only once the logger has proved ready.
    return ReadyToApply() && sensor_pages::ConfirmWithoutDownload(*m_pLogger, 0);
}

void CLinearSensorPage::StoreLabels()
{
    for (int i = 0; i < (int)Working().GetSize(); ++i) {
        CString label;
        // Relies on the combo keeping the order in which ReloadSensorList added the channels. A
        // channel beyond the combo's entries keeps an empty label here and gets its numbered name
        // below.
        if (i < m_comboSensor.GetCount())
            m_comboSensor.GetLBText(i, label);
        label = label.Left(kMaxLabelLength);
        if (label.IsEmpty())
            label.Format(_T("Channel %d"), i + 1);
        Working()[i]->SensorLabel = label;
    }
}

int CLinearSensorPage::PostUpload(DWORD mask)
{
    CLoggerRecord& cur = Current();
    BeginWaitCursor();
    m_uploadRecord.m_strRestartCmd = cur.m_strRestartCmd;
    // The old value is kept because a refused post must restore exactly what was there, not simply
    // set the flag. Clearing comes before the post, so the flag is already down when the request
    // is handed over.
    const int savedPending = cur.m_bSensorEditsPending;
    cur.m_bSensorEditsPending = 0;
    const int posted = m_pLogger->PostCustomRequest(&m_uploadRecord, mask);
    EndWaitCursor();
    if (!posted) {
        cur.m_bSensorEditsPending = savedPending;
        Notice(kBusyNotice);
    }
    return posted;
}

// ---- .cfg files ---------------------------------------------------------------------------------------------------

BOOL CLinearSensorPage::ChooseConfigFile(const ProbeLimits& limits)
{
    if (!ReadyForListChange())
        return FALSE;
    m_dlgLoad.m_strFolder = ConfigFolder();
    m_dlgLoad.m_strExt = _T("cfg");
    if (m_dlgLoad.DoModal() != IDOK)
        return FALSE;
    if (m_dlgLoad.m_strFile.IsEmpty()) {
        AfxMessageBox(_T("File read error"), MB_OK);
        return FALSE;
    }
    m_cfgFile.SetLogger(m_pLogger);
    m_cfgFile.SetPath(ConfigFolder() + m_dlgLoad.m_strFile);
    // firstType starts at -1 so that a probe that finds no channel type is refused as an invalid
    // file.
    int count = 0, firstType = -1;
    const int probe = m_cfgFile.ProbeSensorConfig(&count, &firstType);
    // The first matching test decides the message. With limits.most at 2, a file of three channels
    // is reported as having too many even if their kind is wrong too. Nothing has been loaded at
    // this point, so a refusal leaves the working list untouched.
    LPCTSTR refusal = nullptr;
    if (probe == -2)
        refusal = _T("File open error");
    else if (probe == -1 || firstType == -1)
        refusal = _T("Invalid file.");
    else if (count > limits.most)
        refusal = _T("Too many sensors detected.\nIncompatible config file.");
    else if (firstType != limits.kind)
        refusal = limits.wrongKind;
    else if (count < 1)
        refusal = limits.none;
    if (refusal) {
        AfxMessageBox(refusal, MB_OK);
        return FALSE;
    }
    return TRUE;
}

BOOL CLinearSensorPage::ChooseSaveFile()
{
    if (m_dlgSave.DoModal() != IDOK)
        return FALSE;
    m_cfgFile.SetLogger(m_pLogger);
    // The parts are joined as they are, so the folder text has to bring its own trailing
    // separator.
    m_cfgFile.SetPath(ConfigFolder() + m_dlgSave.m_strName + _T(".cfg"));
    return TRUE;
}

void CLinearSensorPage::SaveResult(BOOL saved)
{
    if (saved)
        AfxMessageBox(_T("File saved."), MB_ICONINFORMATION | MB_OK);
    else
        AfxMessageBox(_T("File saving error."), MB_OK);
}

void CLinearSensorPage::AfterLoad()
{
    ReloadSensorList();
    Invalidate();
    // Brings the logger record's channel count in line with the loaded list, which may be shorter
    // or longer than the previous one.
    Current().SensorNum = (int)Working().GetSize();
}

// ---- Display format -----------------------------------------------------------------------------------------------

void CLinearSensorPage::OnBnClickedDispFormat()
{
    EditDisplayFormat(m_nCurSel);
}

// ---- Controls -----------------------------------------------------------------------------------------------------

void CLinearSensorPage::EnableControl(int id, BOOL disable)
{
    CWnd* w = GetDlgItem(id);
    // An id the page's template does not carry is passed over, so the shared id lists can be used
    // on either page.
    if (!w)
        return;
    w->EnableWindow(!disable);
    switch (id) {
    case IDC_BM:
    case IDC_CZ:
    case IDC_LOW_READING:
    case IDC_HIGH_READING:
    case IDC_LOW_ENG:
    case IDC_HIGH_ENG:
    case IDC_OFFSET:
        w->SendMessage(EM_SETREADONLY, (WPARAM)disable);
        break;
    default:
        break;
    }
}

void CLinearSensorPage::EnableRangeControls(BOOL disable)
{
    for (int id : {IDC_RANGE_FRAME, IDC_LOW_CAPTION, IDC_HIGH_CAPTION, IDC_ENG_LABEL, IDC_LOW_ENG, IDC_HIGH_ENG})
        EnableControl(id, disable);
    // A fixed reading row stays greyed whatever the input mode.
    const BOOL readingDisabled = disable || FixedReadingRange();
    for (int id : {IDC_READING_LABEL, IDC_LOW_READING, IDC_HIGH_READING})
        EnableControl(id, readingDisabled);
}

void CLinearSensorPage::EnableCoefficientControls(BOOL disable)
{
    for (int id : {IDC_COEFFICIENT_FRAME, IDC_BM_LABEL, IDC_CZ_LABEL, IDC_BM, IDC_CZ})
        EnableControl(id, disable);
}

void CLinearSensorPage::ShowInputMode(BOOL range)
{
    // Both radios are set explicitly, so the method works for a click and equally when a page
    // shows a stored channel. Only the state of the controls changes: no value is converted, and
    // the greyed group keeps its numbers.
    m_radioRange.SetCheck(range ? BST_CHECKED : BST_UNCHECKED);
    m_radioCoefficient.SetCheck(range ? BST_UNCHECKED : BST_CHECKED);
    EnableRangeControls(!range);
    EnableCoefficientControls(range);
}

void CLinearSensorPage::OnBnClickedCoefficientInput()
{
    ShowInputMode(FALSE);
    Invalidate();
}

void CLinearSensorPage::OnBnClickedRangeInput()
{
    ShowInputMode(TRUE);
    Invalidate();
}

void CLinearSensorPage::SetNumber(int id, LPCTSTR format, double value)
{
    CString text;
    // The value goes through a variable argument list as a double, so format must hold exactly one
    // floating-point conversion; an integer one such as "%d" would misread it.
    text.Format(format, value);
    SetDlgItemText(id, text);
}

CString CLinearSensorPage::EditText(int id) const
{
    CString text;
    GetDlgItemText(id, text);
    return text;
}

BOOL CLinearSensorPage::ReadRange(BOOL fixed, float fixedLow, float fixedHigh, float* lowR, float* highR, float* lowE,
                                  float* highE)
{
    // Each box in turn; an empty one is refused with its own message.
    struct Box {
        int id;
        LPCTSTR empty;
        LPCTSTR name;
        float* value;
    };
    const Box readings[] = {
        {IDC_LOW_READING, _T("Invalid Low Limit Voltage value."), _T("Low Limit Reading"), lowR},
        {IDC_HIGH_READING, _T("Invalid High Limit Voltage value."), _T("Full Scale Reading"), highR}};
    const Box engs[] = {{IDC_LOW_ENG, _T("Invalid Low Eng value."), _T("Low Limit Eng"), lowE},
                        {IDC_HIGH_ENG, _T("Invalid High Eng value."), _T("Full Scale Eng"), highE}};
    auto read = [this](const Box& b) {
        CString text = EditText(b.id);
        text.Trim();
        // Tested here because ReadBox accepts an empty box as 0, which would turn a forgotten
        // limit into a real one.
        if (text.IsEmpty()) {
            AfxMessageBox(b.empty, MB_ICONEXCLAMATION | MB_OK);
            return false;
        }
        // The comparison turns the BOOL into a bool, since all returns of the lambda must have the
        // same type.
        return ReadBox(b.id, b.name, b.value) == TRUE;
    };
    // Fixed readings skip the order check below, so the caller must pass a low value under the
    // high one. On a FALSE return some outputs may already be written, so the caller must not use
    // them.
    if (fixed) {
        *lowR = fixedLow;
        *highR = fixedHigh;
    } else {
        for (const Box& b : readings)
            if (!read(b))
                return FALSE;
        // Also refuses a NaN: the line needs two distinct, ordered readings.
        if (!(*lowR < *highR)) {
            AfxMessageBox(_T("Values incorrect,\nmaximum value must be greater than minimum value."),
                          MB_ICONEXCLAMATION | MB_OK);
            return FALSE;
        }
    }
    for (const Box& b : engs)
        if (!read(b))
            return FALSE;
    // Equal values would give BM = 0, a flat line that maps every reading to the same result. A
    // falling range passes: readings 0 to 5 with values 100 to 0 give BM = -20 and CZ = 100.
    if (*lowE == *highE) {
        AfxMessageBox(_T("Values incorrect,\nHigh Eng value must be greater than Low Eng value."),
                      MB_ICONEXCLAMATION | MB_OK);
        return FALSE;
    }
    return TRUE;
}

BOOL CLinearSensorPage::CheckCoefficients(float bm, float cz)
{
    // The notice is shown on every refusal: without it the user would only learn "Settings error." from Apply.
    if (!WithinLimit(bm)) {
        Notice(_T("Calibration Factor BM out of range."));
        return FALSE;
    }
    if (!WithinLimit(cz)) {
        Notice(_T("Zero Readong CZ out of range."));
        return FALSE;
    }
    return TRUE;
}

void CLinearSensorPage::SetUnitCaptions(const CString& text)
{
    // One text serves both captions because the offset and the engineering limits are entered in
    // the same unit.
    m_staticOffsetUnit.SetWindowText(text);
    m_staticEngUnit.SetWindowText(text);
}
