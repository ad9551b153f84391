/*
 * Edits a table of logging intervals, each a rate and an iteration count, works out how long each
 * takes to fill its share of the logger's memory, and stores the table in the logger object.
 * RunUpdate does the computing at opening, on Update and on OK: it reads the fields, checks them
 * and writes the fill times back. The first row with 0 iterations is the last interval and takes
 * the memory that is left. m_nLastRow holds its number, counted from 1, and m_bValid is 1 only
 * after a full pass; OnOK needs both before it stores.
 */
#include "ui/tools/DlgMulti.h"

#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include "logger/Logger.h"
#include "model/LoggerModels.h"

IMPLEMENT_DYNAMIC(CDlgMulti, CDialog)

const int CDlgMulti::kHourIds[kRows] = {1015, 1040, 1045, 1050, 1055, 1060, 1065, 1070, 1082};
// Entry k belongs to row k in each table. The ids step by 5 from the second to the eighth row
// only, so they cannot be computed from the row.
const int CDlgMulti::kMinuteIds[kRows] = {1016, 1041, 1046, 1051, 1056, 1061, 1066, 1071, 1083};
const int CDlgMulti::kSecondIds[kRows] = {1017, 1042, 1047, 1052, 1057, 1062, 1067, 1072, 1084};
const int CDlgMulti::kIterationIds[kRows] = {1018, 1043, 1048, 1053, 1058, 1063, 1068, 1073, 1085};
const int CDlgMulti::kFillIds[kRows] = {1019, 1044, 1049, 1054, 1059, 1064, 1069, 1074, 1086};

BEGIN_MESSAGE_MAP(CDlgMulti, CDialog)
ON_BN_CLICKED(CDlgMulti::IDC_UPDATE, &CDlgMulti::OnBnClickedUpdate)
ON_CONTROL_RANGE(EN_SETFOCUS, 1015, 1088, &CDlgMulti::OnEditSetFocus)
ON_CONTROL_RANGE(EN_KILLFOCUS, 1015, 1088, &CDlgMulti::OnEditKillFocus)
END_MESSAGE_MAP()

namespace {
constexpr int kDaySeconds = 86400;
constexpr int kMinimumRateSeconds = 2;
} // namespace

CDlgMulti::CDlgMulti(CWnd* pParent) : CDialog(IDD, pParent) {}

CDlgMulti::~CDlgMulti() = default;

void CDlgMulti::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnSave);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_UPDATE, m_btnUpdate);
    DDX_Text(pDX, IDC_TOTAL_FILL, m_strTotalFill);
    DDX_Text(pDX, IDC_TOTAL_ITERATIONS, m_nTotalIterations);
    for (int k = 0; k < kRows; ++k) {
        DDX_Text(pDX, kFillIds[k], m_strFill[k]);
        DDX_Text(pDX, kHourIds[k], m_nHours[k]);
        // Each DDV call must directly follow the DDX call of its field, as MFC returns the focus
        // to the last field exchanged. 24:59:59 passes these checks and is left to ValidateRate.
        DDV_MinMaxInt(pDX, m_nHours[k], 0, 24);
        DDX_Text(pDX, kMinuteIds[k], m_nMinSec[k][0]);
        DDV_MinMaxInt(pDX, m_nMinSec[k][0], 0, 59);
        DDX_Text(pDX, kSecondIds[k], m_nMinSec[k][1]);
        DDV_MinMaxInt(pDX, m_nMinSec[k][1], 0, 59);
        DDX_Text(pDX, kIterationIds[k], m_nIterations[k]);
        DDV_MinMaxInt(pDX, m_nIterations[k], 0, kMaxIterations);
    }
}

int CDlgMulti::MemoryCapacity() const
{
    if (!m_pLogger)
        return 0;
    if (LoggerModel(m_pLogger->GetDeviceType()).singleChannel)
        return kSingleChannelCapacity;
    const CLoggerRecord& r = m_pLogger->m_CurrentRecord;
    // The product is formed in 64 bits and then capped: 100000 pages of 30000 records make
    // 3000000000, above the int limit of 2147483647. A result of 0 makes RunUpdate refuse.
    const long long records = static_cast<long long>(r.FlashPageNum - r.m_nMemoryStartPage) * r.RecordsPerPage;
    return records < 0 ? 0 : (records > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(records));
}

CString CDlgMulti::FillText(long long seconds)
{
    if (seconds < 0)
        seconds = 0;
    CString text;
    // Days, then the time of day: 90061 seconds read as 1 01:01:01.
    text.Format(_T("%lld %02d:%02d:%02d"), seconds / kDaySeconds, static_cast<int>(seconds % kDaySeconds / 3600),
                static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
    return text;
}

BOOL CDlgMulti::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (CIconButton* b : {&m_btnSave, &m_btnCancel, &m_btnUpdate})
        b->SetFlat(FALSE, TRUE);
    m_bValid = 0;
    m_nLastRow = 0;
    // The logger's table is loaded only when the first row is blank, so values already in the
    // dialog are kept.
    if (m_pLogger && m_nHours[0] == 0 && m_nMinSec[0][0] == 0 && m_nMinSec[0][1] == 0 && m_nIterations[0] == 0) {
        const int count = m_pLogger->m_CurrentRecord.IntervalNumMulti;
        for (int k = 0; k < kRows; ++k) {
            // The first row is loaded whatever the count is; a count of 3 loads rows 1 to 3.
            if (k > 0 && count < k + 1)
                break;
            const CIntervalEntry& e = m_pLogger->m_DesiredIntervals[k];
            // A full day is stored as 0:00:00 and shown as 24 hours; OnOK turns it back.
            const bool day = e.IntervalStructH == 0 && e.IntervalStructM == 0 && e.IntervalStructS == 0;
            m_nHours[k] = day ? 24 : e.IntervalStructH;
            m_nMinSec[k][0] = e.IntervalStructM;
            m_nMinSec[k][1] = e.IntervalStructS;
            m_nIterations[k] = static_cast<int>(e.IntervalStructIter);
        }
        // RunUpdate starts by reading the controls, so the loaded values must be shown first or
        // they would be overwritten.
        UpdateData(FALSE);
    }
    RunUpdate();
    return TRUE;
}

int CDlgMulti::ValidateRate(int row, int hours, int minutes, int seconds)
{
    // 24:00:00 is 86400 and passes, 24:00:01 is refused; 0:00:01 is refused and 0:00:02 passes,
    // the sensors' scan time permitting.
    const int s = hours * 3600 + minutes * 60 + seconds;
    CString text;
    // A rate of 0:00:00 (an interval as the logger reports it before one is set) is not held to the 2 s to 24 h
    // range; it still has to leave the logger time to read its sensors.
    if (s != 0) {
        if (s > kDaySeconds) {
            text.Format(_T("Rate specified for Interval #%d is too long. Please modify your selection.\nMaximum ")
                        _T("allowable rate is 24 hours.\nPlease note that Iterations for the last valid Interval ")
                        _T("must be set to zero."),
                        row);
            AfxMessageBox(text, MB_ICONERROR);
            return 0;
        }
        if (s < kMinimumRateSeconds) {
            text.Format(_T("Rate specified for Interval #%d is too short. Please modify your selection.\nMinimum ")
                        _T("allowable rate is 2 seconds.\nPlease note that Iterations for the last valid Interval ")
                        _T("must be set to zero."),
                        row);
            AfxMessageBox(text, MB_ICONERROR);
            return 0;
        }
    }
    // Whole seconds with the fraction dropped: 4500 gives a minimum of 4. Without a logger the
    // minimum is 0.
    const int minimum = m_pLogger ? static_cast<int>(m_pLogger->m_CurrentRecord.ScanTimeMin / 1000) : 0;
    if (s < minimum) {
        text.Format(_T("Logging Interval #%d too short to read all sensors. Minimum logging interval is %d sec."), row,
                    minimum);
        AfxMessageBox(text, MB_ICONERROR);
        return 0;
    }
    return 1;
}

BOOL CDlgMulti::RunUpdate()
{
    const int capacity = MemoryCapacity();
    m_nLastRow = 0;
    m_bValid = 0;
    if (!UpdateData(TRUE))
        return FALSE; // the range check named the field: nothing is computed from it
    long long fills[kRows] = {};
    int before = 0; // iterations of the rows before the one being looked at
    for (int k = 0; k < kRows; ++k) {
        long long count = 0;
        // Rows before the last interval use their own count, rows after it 0. With room for 10000
        // records and counts of 100, 200 and 0, the third row gets 10000 - 300 = 9700, the total
        // is 300 and m_nLastRow is 3.
        if (m_nIterations[k] != 0 || m_nLastRow != 0) {
            count = m_nLastRow == 0 ? m_nIterations[k] : 0;
        } else {
            count = capacity - before;
            m_nTotalIterations = before;
            m_nLastRow = k + 1;
        }
        // Negative when the earlier rows already exceed the capacity; the check on the total below
        // reports that.
        if (count < 0)
            count = 0;
        // Rows without a share of the memory are skipped, so an unused row does not hold up the
        // update with its rate.
        if (count != 0 && !ValidateRate(k + 1, m_nHours[k], m_nMinSec[k][0], m_nMinSec[k][1]))
            return FALSE;
        const double rate = m_nHours[k] * 3600.0 + m_nMinSec[k][0] * 60.0 + m_nMinSec[k][1];
        // At a rate of 10 s, 9700 iterations fill 97000 s, shown as 1 02:56:40.
        fills[k] = static_cast<long long>(rate * static_cast<double>(count));
        m_strFill[k] = FillText(fills[k]);
        if (m_nLastRow == 0)
            before += m_nIterations[k];
    }
    if (m_nLastRow == 0)
        m_nTotalIterations = before;
    long long total = 0;
    for (long long f : fills)
        total += f;
    m_strTotalFill = FillText(total);
    for (int k = m_nLastRow == 0 ? 1 : m_nLastRow; k < kRows; ++k)
        m_strFill[k].Empty();
    UpdateData(FALSE);
    CString text;
    if (capacity < 1) {
        AfxMessageBox(_T("The logger's memory size is not known.\nPlease connect to the logger again."), MB_ICONERROR);
        return FALSE;
    }
    if (m_nTotalIterations > capacity) {
        text.Format(_T("Total iterations exceeds %d maximum. Please modify iterations to a sum below %d."), capacity,
                    capacity);
        AfxMessageBox(text, MB_OK);
        return FALSE;
    }
    m_bValid = 1;
    return TRUE;
}

void CDlgMulti::OnBnClickedUpdate()
{
    RunUpdate();
}

void CDlgMulti::OnOK()
{
    // Computes again, so edits made since the last Update count. m_nLastRow stays 0 when no row
    // has 0 iterations, so such a table is refused below too.
    RunUpdate();
    if (!m_pLogger || m_bValid != 1 || m_nLastRow <= 1) {
        AfxMessageBox(_T("More then one interval required.\nPlease modify your selection."), MB_ICONERROR);
        return;
    }
    m_pLogger->m_CurrentRecord.IntervalNumMulti = m_nLastRow;
    for (int k = 0; k < m_nLastRow && k < INTERVAL_TABLE_SIZE; ++k) {
        CIntervalEntry& e = m_pLogger->m_DesiredIntervals[k];
        const bool day = m_nHours[k] == 24;
        e.IntervalStructH = static_cast<signed char>(day ? 0 : m_nHours[k]);
        e.IntervalStructM = static_cast<signed char>(day ? 0 : m_nMinSec[k][0]);
        e.IntervalStructS = static_cast<signed char>(day ? 0 : m_nMinSec[k][1]);
        // The last row stores 0 iterations, which is how RunUpdate recognises it when the table is
        // loaded again.
        e.IntervalStructIter = static_cast<DWORD>(m_nIterations[k]);
    }
    AfxMessageBox(_T("New Multi-Interval settings successfully saved. To enable new settings, select Multi (Advanced) ")
                  _T("and then click Apply."),
                  MB_ICONINFORMATION);
    CDialog::OnOK();
}

LRESULT CDlgMulti::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Kept from the base class, so that it does not react to the input panel the focus handlers
    // open and close.
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgMulti::OnEditSetFocus(UINT)
{
    SipShowIM(SIPF_ON);
}

void CDlgMulti::OnEditKillFocus(UINT)
{
    SipShowIM(SIPF_OFF);
}
