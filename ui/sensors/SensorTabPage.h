#pragma once
// CSensorTabPage: what every analog "Sensors" tab page shares on top of CSensorPageBase (the vibrating-wire page, the
// 4-20 mA and tilt pages, and the linear-potentiometer and strain pages through CLinearSensorPage): access to the
// CLogger's analog lists, the list checks of Apply and of a file load, the display-format dialog on a listed sensor,
// the combo position after a focus gain and the unsaved-changes notice. The page is the Sensors tab (kTabIndex).
//
// Threads: the user-interface thread only.

#include "ui/sensors/SensorPageBase.h"

class CSensorTabPage : public CSensorPageBase {
    DECLARE_DYNAMIC(CSensorTabPage)
public:
    enum { kTabIndex = 3 };

    CSensorTabPage(UINT nIDTemplate, CWnd* pParent) : CSensorPageBase(nIDTemplate, pParent) {}

protected:
    CSensorRecordList& Working() const { return m_pLogger->m_DesiredSensors; }
    CSensorRecordList& AsRead() const { return m_pLogger->m_CurrentSensors; }
    // The working-list entry, or null outside the list.
    CSensorRecord* SensorAt(int index) const;
    // Apply's check of the working list against the count kept beside it: FALSE, after the notice, when `counted`
    // names more sensors than the list holds (the list is not what the logger was told; nothing is written).
    BOOL ListComplete(int counted);
    // Reads the chosen .cfg file (m_cfgFile) into the working list and its custom unit into units: FALSE, after
    // "File read error" (with the file's name and why, when it was refused), when it cannot be read, a sensor section
    // is missing, a sensor's kind is not one `takesKind` takes, or a value is out of range. The list is then as it was.
    BOOL ReadChosenFile(CCustomUnitsRecord& units, const CConfigFile::KindFilter& takesKind = {});
    // The display-format dialog on working entry index; on OK the entry, and the same entry of the list as read when
    // there is one, take the new decimals and mode.
    void EditDisplayFormat(int index);

    // The combo position to show after a focus gain: the combo's selection (comboSel), else the position shown
    // before (shown; a combo whose entry was just renamed has no selection), or 0 when list entry groupStart + shown
    // no longer exists.
    int PositionAfterFocus(int comboSel, int shown, int groupStart) const;
    // 1 when the working list differs from the list as read in count or in a field the page compares.
    virtual int SensorListsDiffer() const = 0;
    // The unsaved-changes notice, when edits are pending and the lists differ (visitedOnly: and the page was visited
    // since the last read or write).
    void NoticeIfUnsaved(BOOL visitedOnly);
    // The page is the Sensors tab.
    BOOL LeftThisTab() const override;

    DECLARE_MESSAGE_MAP()
};
