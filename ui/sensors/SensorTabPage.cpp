/*
 * Guards the analog pages' access to the logger's two sensor lists and turns a failed check into a
 * notice or message box. SensorAt is the bounds test that the display-format edit and the combo
 * position both rest on. The other list checks go to the lists directly, so they need m_pLogger
 * set.
 */
#include "ui/sensors/SensorTabPage.h"

#include "platform/MessageBox.h"

#include "controls/LockableTabCtrl.h"
#include "ui/sensors/SensorPageShared.h"

IMPLEMENT_DYNAMIC(CSensorTabPage, CSensorPageBase)

BEGIN_MESSAGE_MAP(CSensorTabPage, CSensorPageBase)
END_MESSAGE_MAP()

CSensorRecord* CSensorTabPage::SensorAt(int index) const
{
    if (!m_pLogger || index < 0 || index >= (int)Working().GetSize())
        return nullptr;
    return Working()[index];
}

void CSensorTabPage::NoticeIfUnsaved(BOOL visitedOnly)
{
    const CLoggerRecord& cur = Current();
    if (cur.m_bSensorEditsPending && SensorListsDiffer() == 1 && (!visitedOnly || cur.m_bSensorPageVisited))
        Notice(sensor_pages::kUnsavedNotice);
}

BOOL CSensorTabPage::ListComplete(int counted)
{
    if (counted <= (int)Working().GetSize())
        return TRUE;
    Notice(_T("The sensor list is incomplete.\nPlease connect to the logger again."));
    return FALSE;
}

BOOL CSensorTabPage::ReadChosenFile(CCustomUnitsRecord& units, const CConfigFile::KindFilter& takesKind)
{
    if (m_cfgFile.LoadSensorConfig(Working(), units, takesKind))
        return TRUE;
    AfxMessageBox(sensor_pages::LoadErrorText(m_cfgFile), MB_OK);
    return FALSE;
}

void CSensorTabPage::EditDisplayFormat(int index)
{
    // The decimals belong to the sensor of the working list (the sensor page writer stores its byte); the same entry
    // of the list as read follows when there is one.
    CSensorRecord* s = SensorAt(index);
    if (!s || !sensor_pages::EditDisplayFormat(m_dlgPrecision, *s))
        return;
    // An entry added on the page may have no counterpart: with 4 sensors read and 5 working, index
    // 4 changes only the working entry.
    if (index < (int)AsRead().GetSize()) {
        AsRead()[index]->m_LoggerDisplayDigits = m_dlgPrecision.m_nDigits;
        AsRead()[index]->m_LoggerDisplayMode = m_dlgPrecision.m_nMode;
    }
}

int CSensorTabPage::PositionAfterFocus(int comboSel, int shown, int groupStart) const
{
    if (comboSel >= 0)
        return comboSel;
    // With groupStart 8 and shown 2 the test is on entry 10; when that is gone, position 0 is
    // shown.
    return SensorAt(groupStart + shown) ? shown : 0;
}

BOOL CSensorTabPage::LeftThisTab() const
{
    return m_pTabCtrl->m_nPrevSel == kTabIndex;
}
