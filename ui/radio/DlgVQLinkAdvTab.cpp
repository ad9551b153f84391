/*
 * Lists radio answers that the logger object keeps, so the page itself holds no result. The Query
 * button marks the current radio record as running and posts a request with a poll timer; OnTimer
 * then follows the result and, once it is done, refills the list from the stored answers.
 * Initialisation and focus refill it from the same store, without a new request, when
 * m_nQueryState is 1.
 */
#include "ui/radio/DlgVQLinkAdvTab.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"

using namespace radio_ui;

IMPLEMENT_DYNAMIC(CDlgVQLinkAdvTab, CRadioDialog)

BEGIN_MESSAGE_MAP(CDlgVQLinkAdvTab, CRadioDialog)
ON_WM_CLOSE()
ON_BN_CLICKED(CDlgVQLinkAdvTab::IDC_QUERY, &CDlgVQLinkAdvTab::OnBnClickedQuery)
ON_WM_TIMER()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

void CDlgVQLinkAdvTab::DoDataExchange(CDataExchange* pDX)
{
    CRadioDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, m_list);
    DDX_Control(pDX, IDC_STATUS, m_status);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
}

// m_pLogger is used here without a null test, so a caller must have checked it or run after a
// posted query.
bool CDlgVQLinkAdvTab::FillList(int width)
{
    CStringArray lines;
    m_pLogger->GetXbeeAnswers(lines);
    FillAnswerList(m_list, lines, width);
    return lines.GetSize() > 0;
}

BOOL CDlgVQLinkAdvTab::OnInitDialog()
{
    CRadioDialog::OnInitDialog();
    m_status.SetWindowText(_T(" "));
    m_progress.ShowWindow(SW_HIDE);
    m_list.DeleteAllItems();
    if (m_pLogger && CurRadio().m_nQueryState == 1)
        FillList(kWideColumns);
    return TRUE;
}

void CDlgVQLinkAdvTab::OnBnClickedQuery()
{
    m_status.SetBkColor(GetSysColor(COLOR_BTNFACE));
    // Set before the request is posted; otherwise the first timer tick could take the result of an
    // earlier query for this one.
    CurRadio().m_nQueryResult = RADIO_QUERY_RUNNING;
    ResetProgress(m_progress, TRUE);
    // The starting text appears only when the request was posted.
    if (PostWithPoll(REQUEST_HUB_RADIO_ADVANCED, TIMER_QUERY, &m_progress))
        SetStatusText(m_status, _T("Starting device query..."), kTextWorking);
}

void CDlgVQLinkAdvTab::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_QUERY) {
        const int result = PollRadioQuery(TIMER_QUERY, m_progress);
        if (result == RADIO_QUERY_DONE) {
            FillList(kWideColumns);
            SetStatusText(m_status, _T("Query successful"), kGreenText);
        } else if (result == RADIO_QUERY_RUNNING) {
            SetStatusText(m_status, _T("Query in progress..."), kTextWorking);
        } else {
            SetStatusText(m_status, _T("Query unsuccessful."), kRed);
        }
    }
    CRadioDialog::OnTimer(nIDEvent);
}

void CDlgVQLinkAdvTab::OnSetFocus(CWnd* pOldWnd)
{
    CRadioDialog::OnSetFocus(pOldWnd);
    if (!m_pLogger || CurRadio().m_nQueryState != 1)
        return;
    CurRadio().m_nQueryResult = RADIO_QUERY_RUNNING;
    CurRadio().xBeeCapable = 1;
    // A query of the address page succeeds too, but lists nothing: success is shown only over the answers.
    if (FillList(kNarrowColumns))
        SetStatusText(m_status, _T("Query successful"), kGreenText);
}

void CDlgVQLinkAdvTab::OnClose()
{
    KillTimer(TIMER_QUERY);
    KillTimer(TIMER_UPDATE);
    CRadioDialog::OnClose();
}
