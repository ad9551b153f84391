/*
 * Gives the sensor tab pages their common behaviour, largely by passing the page's logger and
 * message box on to the helpers in sensor_pages. Losing the focus and being hidden both end in
 * Leave, which runs the derived page's LeavePage once and then stays quiet until PageShown or a
 * show message clears m_bLeft. Current() dereferences m_pLogger without a test, so a method that
 * can run without a logger has to test the pointer first.
 */
#include "ui/sensors/SensorPageBase.h"

#include "platform/Shell.h"

#include "model/LoggerModels.h"
#include "ui/sensors/SensorPageShared.h"

IMPLEMENT_DYNAMIC(CSensorPageBase, CLoggerTabPage)

BEGIN_MESSAGE_MAP(CSensorPageBase, CLoggerTabPage)
ON_WM_KILLFOCUS()
ON_WM_SHOWWINDOW()
ON_BN_CLICKED(IDC_FILE, &CSensorPageBase::OnBnClickedFile)
END_MESSAGE_MAP()

int CSensorPageBase::DeviceType() const
{
    return m_pLogger ? m_pLogger->GetDeviceType() : DEVICE_NONE;
}

BOOL CSensorPageBase::HasTwoSensorGroups(int type)
{
    return LoggerModel(type).twoSensorGroups;
}

BOOL CSensorPageBase::CustomUnitsSupported() const
{
    return Current().m_CustomUnits.m_Label != sensor_pages::kUnsupported;
}

BOOL CSensorPageBase::CustomLabelUsable() const
{
    // FillUnitLists applies the same test before it shows the custom row, so the two must change
    // together.
    const CString& label = Current().m_CustomUnits.m_Label;
    return CustomUnitsSupported() && !label.IsEmpty() && label.Find(_T(' ')) < 0;
}

void CSensorPageBase::Notice(LPCTSTR text)
{
    m_msgBox.Show(kNoticeSeconds, text);
}

BOOL CSensorPageBase::SensorLimitReached(int most)
{
    // The result is the constant FALSE, so a caller can return this call directly as its own
    // refusal.
    CString text;
    text.Format(_T("%d sensors maximum."), most);
    Notice(text);
    return FALSE;
}

void CSensorPageBase::RefusalNotice()
{
    sensor_pages::RefusalNotice(*m_pLogger, m_msgBox);
}

BOOL CSensorPageBase::ReadyForListChange()
{
    return sensor_pages::ReadyForListChange(m_pLogger, m_msgBox);
}

BOOL CSensorPageBase::ReadyToApply()
{
    if (!m_pLogger)
        return FALSE;
    if (!Current().m_bLoggerReady) {
        RefusalNotice();
        return FALSE;
    }
    return TRUE;
}

CString CSensorPageBase::ConfigFolder()
{
    return sensor_pages::ConfigFolder();
}

CLoggerRecord* CSensorPageBase::FocusStart(bool postStop)
{
    PageShown();
    if (!m_pLogger || !Current().m_bPagesActive)
        return nullptr;
    sensor_pages::EndLiveMonitoring(*m_pLogger, postStop);
    return &Current();
}

void CSensorPageBase::OnKillFocus(CWnd* pNewWnd)
{
    CLoggerTabPage::OnKillFocus(pNewWnd);
    Leave();
}

// A control of the page may hold the focus when the tab is left (the page itself then gets no WM_KILLFOCUS): hiding
// the page counts as leaving it too.
void CSensorPageBase::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CLoggerTabPage::OnShowWindow(bShow, nStatus);
    if (bShow)
        m_bLeft = FALSE;
    else
        Leave();
}

void CSensorPageBase::Leave()
{
    // LeftThisTab comes last because it may be asked only with a logger and a tab control.
    if (m_bLeft || !m_pLogger || !m_pTabCtrl || !LeftThisTab())
        return;
    // Set before LeavePage: a notice shown there can take the focus and lead back into Leave,
    // which then returns at once.
    m_bLeft = TRUE;
    LeavePage();
}

void CSensorPageBase::OnEditSetFocus()
{
    SipShowIM(SIPF_ON);
}

void CSensorPageBase::OnEditKillFocus()
{
    SipShowIM(SIPF_OFF);
}

void CSensorPageBase::OnBnClickedFile()
{
    switch (sensor_pages::TrackUnder(m_menuFile, GetDlgItem(IDC_FILE), this)) {
    case ID_SAVE_FILE:
        SaveConfigFile();
        break;
    case ID_LOAD_FILE:
        LoadConfigFile();
        break;
    default:
        break;
    }
}
