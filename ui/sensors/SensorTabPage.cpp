#include "ui/sensors/SensorTabPage.h"

#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include "controls/LockableTabCtrl.h"
#include "ui/sensors/SensorPageShared.h"

IMPLEMENT_DYNAMIC(CSensorTabPage, CLoggerTabPage)

BEGIN_MESSAGE_MAP(CSensorTabPage, CLoggerTabPage)
ON_WM_KILLFOCUS()
ON_WM_SHOWWINDOW()
ON_BN_CLICKED(IDC_FILE, &CSensorTabPage::OnBnClickedFile)
END_MESSAGE_MAP()

int CSensorTabPage::DeviceType() const
{
    return m_pLogger ? m_pLogger->GetDeviceType() : DEVICE_NONE;
}

CSensorRecord* CSensorTabPage::SensorAt(int index) const
{
    if (!m_pLogger || index < 0 || index >= (int)Working().GetSize())
        return nullptr;
    return Working()[index];
}

BOOL CSensorTabPage::CustomUnitsSupported() const
{
    return Current().m_CustomUnits.m_Label != sensor_pages::kUnsupported;
}

BOOL CSensorTabPage::CustomLabelUsable() const
{
    const CString& label = Current().m_CustomUnits.m_Label;
    return CustomUnitsSupported() && !label.IsEmpty() && label.Find(_T(' ')) < 0;
}

void CSensorTabPage::Notice(LPCTSTR text)
{
    m_msgBox.Show(kNoticeSeconds, text);
}

void CSensorTabPage::RefusalNotice()
{
    sensor_pages::RefusalNotice(*m_pLogger, m_msgBox);
}

BOOL CSensorTabPage::ReadyForListChange()
{
    return sensor_pages::ReadyForListChange(m_pLogger, m_msgBox);
}

void CSensorTabPage::NoticeIfUnsaved(BOOL visitedOnly)
{
    const CLoggerRecord& cur = Current();
    if (cur.m_bSensorEditsPending && SensorListsDiffer() == 1 && (!visitedOnly || cur.m_bSensorPageVisited))
        Notice(sensor_pages::kUnsavedNotice);
}

BOOL CSensorTabPage::ReadyToApply()
{
    if (!m_pLogger)
        return FALSE;
    if (!Current().m_bLoggerReady) {
        RefusalNotice();
        return FALSE;
    }
    return TRUE;
}

BOOL CSensorTabPage::ListComplete(int counted)
{
    if (counted <= (int)Working().GetSize())
        return TRUE;
    Notice(_T("The sensor list is incomplete.\nPlease connect to the logger again."));
    return FALSE;
}

BOOL CSensorTabPage::ReadChosenFile(CCustomUnitsRecord& units)
{
    if (m_cfgFile.LoadSensorConfig(Working(), units))
        return TRUE;
    AfxMessageBox(_T("File read error"), MB_OK);
    return FALSE;
}

CString CSensorTabPage::ConfigFolder()
{
    return sensor_pages::ConfigFolder();
}

void CSensorTabPage::EditDisplayFormat(int index)
{
    // The decimals belong to the sensor of the working list (the sensor page writer stores its byte); the same entry
    // of the list as read follows when there is one.
    CSensorRecord* s = SensorAt(index);
    if (!s || !sensor_pages::EditDisplayFormat(m_dlgPrecision, *s))
        return;
    if (index < (int)AsRead().GetSize()) {
        AsRead()[index]->m_LoggerDisplayDigits = m_dlgPrecision.m_nDigits;
        AsRead()[index]->m_LoggerDisplayMode = m_dlgPrecision.m_nMode;
    }
}

CLoggerRecord* CSensorTabPage::FocusStart(bool postStop)
{
    PageShown();
    if (!m_pLogger || !Current().m_bPagesActive)
        return nullptr;
    sensor_pages::EndLiveMonitoring(*m_pLogger, postStop);
    return &Current();
}

int CSensorTabPage::PositionAfterFocus(int comboSel, int shown, int groupStart) const
{
    if (comboSel >= 0)
        return comboSel;
    return SensorAt(groupStart + shown) ? shown : 0;
}

void CSensorTabPage::OnKillFocus(CWnd* pNewWnd)
{
    CLoggerTabPage::OnKillFocus(pNewWnd);
    Leave();
}

// A control of the page may hold the focus when the tab is left (the page itself then gets no WM_KILLFOCUS): hiding
// the page counts as leaving it too.
void CSensorTabPage::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CLoggerTabPage::OnShowWindow(bShow, nStatus);
    if (bShow)
        m_bLeft = FALSE;
    else
        Leave();
}

void CSensorTabPage::Leave()
{
    if (m_bLeft || !m_pLogger || !m_pTabCtrl || m_pTabCtrl->m_nPrevSel != kTabIndex)
        return;
    m_bLeft = TRUE;
    LeavePage();
}

void CSensorTabPage::OnEditSetFocus()
{
    SipShowIM(SIPF_ON);
}

void CSensorTabPage::OnEditKillFocus()
{
    SipShowIM(SIPF_OFF);
}

void CSensorTabPage::OnBnClickedFile()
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
