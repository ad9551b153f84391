// CDlgTabSensors: adding, inserting, copying and removing sensors of the working list within the logger's limits,
// the groups of ten of the 40-sensor logger and the channel combo of the single-channel loggers.

#include "ui/sensors/DlgTabSensors.h"

#include <memory>
#include <utility>

#include "platform/MessageBox.h"

#include "logger/Logger.h"
#include "ui/sensors/SensorPageShared.h"

namespace {

const TCHAR kAtLeastTwo[] = _T("At least 2 sensors required.");
const TCHAR kNoneToRemove[] = _T("No sensors to remove.");

} // namespace

using sensor_pages::RemoveEntry;

void CDlgTabSensors::SetNewSensorDefaults(CSensorRecord& s) const
{
    // New sensors start from the first sweep preset. The logger pointer is used unchecked, so
    // callers test for a logger beforehand, as AddSensor does through ReadyForListChange.
    sensor_pages::SetNewSensorDefaults(s, m_pLogger->m_sweepPresets[0]);
}

BOOL CDlgTabSensors::CheckLimit()
{
    // Two counts are tested for one more sensor: the position after the shown group and the size
    // of the whole list. With a limit of 40, the group starting at 30 and 10 sensors shown, the
    // first gives 41 and refuses. The second covers a full list while an earlier group is on show.
    // The limit is the one set in OnSetFocus.
    const int shown = m_comboSensor.GetCount();
    if (shown + m_nGroupStart + 1 > m_nMaxSensors || (int)Working().GetSize() + 1 > m_nMaxSensors)
        return SensorLimitReached(m_nMaxSensors);
    return TRUE;
}

void CDlgTabSensors::ShowEntry(int index)
{
    // The index is brought into the list, so a caller may pass the index of a sensor it has just
    // removed. With 4 sensors left, index 4 becomes 3; an empty list gives 0.
    const int count = (int)Working().GetSize();
    if (index >= count)
        index = count - 1;
    if (index < 0)
        index = 0;
    const BOOL groups = ShowsGroupsOfTen(DeviceType());
    // Integer division finds the group: index 23 gives a group start of 20, group item 2 and a
    // selection of 3 within the group. Models without groups start at 0 and select by the index
    // itself.
    m_nGroupStart = groups ? index / kGroupSize * kGroupSize : 0;
    if (groups)
        FillGroupCombo(count, m_nGroupStart / kGroupSize);
    FillSensorCombo(m_nGroupStart);
    m_nCurSel = index - m_nGroupStart;
    m_comboSensor.SetCurSel(m_nCurSel);
    // The combo's edit index follows the selection, as it does in OnSelchangeGroup.
    m_comboSensor.m_nEditIndex = m_nCurSel;
    ShowSensor(index);
}

void CDlgTabSensors::AddSensor(int kind, BOOL insert)
{
    if (!ReadyForListChange() || !CheckLimit())
        return;
    CSensorRecordList& list = Working();
    // The shown sensor's edits are kept; a box that holds no number stops the addition (the box has said why).
    if (list.GetSize() > 0 && !UpdateData(TRUE))
        return;
    if (list.GetSize() > 0)
        StoreSensorControls(m_nGroupStart + m_nCurSel);
    std::unique_ptr<CSensorRecord> s = sensor_pages::NewEntry();
    if (!s)
        return;
    SetNewSensorDefaults(*s);
    // The number is the list size before the entry is placed, so the sixth sensor gets 5.
    s->SensorNumber = (int)list.GetSize();
    s->SensorType = kind;
    // Thermistors start with m_MonitorUnitsOn set, the other kinds with it cleared.
    s->m_MonitorUnitsOn = kind == SENSOR_THERMISTOR ? 1 : 0;
    s->SensorLabel = DefaultLabel(kind);
    // PlaceEntry takes ownership of the entry, so s must not be used afterwards. The index it
    // returns is the one to show, and the logger's sensor count is raised along with the list.
    const int at = sensor_pages::PlaceEntry(list, std::move(s), insert, m_nGroupStart + m_nCurSel);
    ++Current().SensorNum;
    ShowEntry(at);
}

void CDlgTabSensors::CopySensor()
{
    CSensorRecordList& list = Working();
    if (list.GetSize() == 0) {
        AfxMessageBox(_T("No sensors to copy."), MB_OK);
        return;
    }
    if (!ReadyForListChange() || !CheckLimit())
        return;
    // A box that holds no number stops the copy (the box has said why): the copy would carry the old values.
    if (!UpdateData(TRUE))
        return;
    m_nCurSel = m_comboSensor.GetCurSel();
    if (m_nCurSel < 0)
        m_nCurSel = 0;
    // The shown edits are stored before the source is fetched, so the copy carries what the boxes
    // say and not the values from before the edit.
    StoreSensorControls(m_nGroupStart + m_nCurSel);
    const CSensorRecord* from = SensorAt(m_nGroupStart + m_nCurSel);
    if (!from)
        return;
    std::unique_ptr<CSensorRecord> s = sensor_pages::NewEntry(from);
    if (!s)
        return;
    // The copied record brings its source's number along, so a new one is set, again from the list
    // size before placing.
    s->SensorNumber = (int)list.GetSize();
    const int at = sensor_pages::PlaceEntry(list, std::move(s), FALSE, 0);
    ++Current().SensorNum;
    ShowEntry(at);
}

void CDlgTabSensors::RemoveSelectedSensor()
{
    CSensorRecordList& list = Working();
    const int count = (int)list.GetSize();
    if (count == 0) {
        AfxMessageBox(kNoneToRemove, MB_OK);
        return;
    }
    // The last sensor may go only where bus nodes remain to keep the logger occupied: with at
    // least one node the VW/TH list is emptied, otherwise the removal is refused. Models with one
    // group need two sensors.
    if (count < 2) {
        if (HasTwoSensorGroups()) {
            if (Current().m_BusNodeCount >= 1)
                RemoveAllVWTH(0);
            else
                Notice(_T("At least 1 channel required,\nVW,TH or IPI."));
        } else {
            Notice(kAtLeastTwo);
        }
        return;
    }
    // One-group models may remove from three sensors down to two, not from two down to one.
    if (count < 3 && !HasTwoSensorGroups()) {
        Notice(kAtLeastTwo);
        return;
    }
    if (!ReadyForListChange())
        return;
    const int sel = m_comboSensor.GetCurSel();
    if (sel < 0 || !SensorAt(m_nGroupStart + sel))
        return;
    m_nCurSel = sel;
    if (AfxMessageBox(_T("Do you want to permanently delete current sensor?"), MB_YESNO | MB_TOPMOST) != IDYES)
        return;
    // The same index is shown again after the removal, which is now the sensor that followed. If
    // the last one went, ShowEntry steps back to the new last one.
    const int index = m_nGroupStart + m_nCurSel;
    RemoveEntry(list, index);
    --Current().SensorNum;
    ShowEntry(index);
    UpdateData(TRUE);
}

void CDlgTabSensors::RemoveAll()
{
    if (Working().GetSize() == 0) {
        Notice(kNoneToRemove);
        return;
    }
    if (!HasTwoSensorGroups()) {
        if (AfxMessageBox(_T("Do you want to remove all but two first sensors?"),
                          MB_ICONQUESTION | MB_YESNO | MB_TOPMOST) == IDYES)
            RemoveAllButTwo();
        return;
    }
    // The bus nodes decide how much may go: with at least one node the whole VW/TH list can be
    // emptied, without one the first sensor has to stay.
    if (Current().m_BusNodeCount >= 1) {
        if (AfxMessageBox(_T("Do you want to remove all VW and TH sensors?"),
                          MB_ICONQUESTION | MB_YESNO | MB_TOPMOST) == IDYES)
            RemoveAllVWTH(0);
    } else if (AfxMessageBox(_T("Do you want to leave first sensor and remove the rest?"),
                             MB_ICONQUESTION | MB_YESNO | MB_TOPMOST) == IDYES) {
        RemoveAllVWTH(1);
    }
}

void CDlgTabSensors::RemoveAllButTwo()
{
    CSensorRecordList& list = Working();
    if (list.GetSize() <= 2) {
        Notice(kAtLeastTwo);
        return;
    }
    if (!ReadyForListChange())
        return;
    // The page moves to the first sensor, which survives, before the entries behind it are
    // removed.
    m_nCurSel = 0;
    m_nGroupStart = 0;
    ShowSensor(0);
    // Removal runs from the end, so the indexes still to be visited do not shift.
    for (int i = (int)list.GetSize() - 1; i >= 2; --i)
        RemoveEntry(list, i);
    Current().SensorNum = 2;
    const int type = DeviceType();
    if (!RemoveAllKeepsTwo(type))
        AfxMessageBox(_T("Unknown logger found."), MB_OK);
    else if (ShowsGroupsOfTen(type))
        ReloadSensorList40Chan();
    else
        ReloadSensorList();
}

void CDlgTabSensors::RemoveAllVWTH(int keepFirst)
{
    if (!ReadyForListChange())
        return;
    CSensorRecordList& list = Working();
    m_nCurSel = 0;
    m_nGroupStart = 0;
    // The bus nodes are only counted here; their list is not touched. Their number is needed for
    // the total below.
    const int nodes = BusNodeCount(m_pLogger->m_DesiredBusSensors);
    // An empty list has no first sensor to keep, so keep is 0 then even when the caller asked for
    // one.
    const int keep = keepFirst && list.GetSize() > 0 ? 1 : 0;
    for (int i = (int)list.GetSize() - 1; i >= keep; --i)
        RemoveEntry(list, i);
    // SensorNumVWT counts this list alone and SensorNum both groups: with 3 bus nodes and one
    // sensor kept they become 1 and 4.
    Current().SensorNumVWT = keep;
    Current().SensorNum = nodes + keep;
    ReloadSensorList();
}

void CDlgTabSensors::RemoveLastGroup()
{
    CSensorRecordList& list = Working();
    const int count = (int)list.GetSize();
    if (count <= 2) {
        Notice(kAtLeastTwo);
        return;
    }
    if (!ReadyForListChange())
        return;
    if (m_comboSensor.GetCurSel() < 0)
        return;
    // With ten sensors or fewer there is only the first group, which cannot go completely, so it
    // is cut down to two sensors.
    if (count <= kGroupSize) {
        RemoveAllButTwo();
        return;
    }
    // The sensors kept and the group item that goes: the last whole group below the count.
    const int kept = (count - 1) / kGroupSize * kGroupSize;
    // With 23 sensors, 20 are kept and item 2 goes. With exactly 20, the subtraction of 1 makes
    // kept 10, so a full last group is removed and not an empty one after it.
    const int removedGroup = kept / kGroupSize;
    // The group combo must show the group being removed; otherwise the page and the list disagree and nothing is
    // removed.
    if (m_comboGroup.GetCount() < removedGroup + 1) {
        AfxMessageBox(_T("Config Error."), MB_OK);
        return;
    }
    for (int i = count - 1; i >= kept; --i)
        RemoveEntry(list, i);
    Current().SensorNum = kept;
    // If the group on show was removed, the page moves to the new last group: with 20 kept and a
    // start of 20, it goes to 10. Otherwise the shown sensors still exist, and only the group
    // combo and the sensor count need refreshing.
    if (m_nGroupStart >= kept) {
        m_nGroupStart = kept - kGroupSize;
        FillGroupCombo(kept, m_nGroupStart / kGroupSize);
        ReloadSensorGroup(m_nGroupStart);
    } else {
        FillGroupCombo(kept, m_nGroupStart / kGroupSize);
        CString number;
        number.Format(_T("%d"), kept);
        m_staticNumber.SetWindowText(number);
    }
}

void CDlgTabSensors::OnSelchangeGroup()
{
    // A box that holds no number keeps the group on show (the box has said why).
    if (!UpdateData(TRUE)) {
        m_comboGroup.SetCurSel(m_nGroupStart / kGroupSize);
        return;
    }
    // The shown sensor's edits are kept before another group is shown.
    StoreSensorControls(m_nGroupStart + m_nCurSel);
    // The new group is read only after the store above, which still needs the old group start to
    // find the right sensor.
    const int sel = m_comboGroup.GetCurSel();
    // Items 1 to 3 give starts of 10, 20 and 30; any other value, also no selection, gives the
    // first group. A start at or beyond the list's end falls back to 0 as well.
    m_nGroupStart = (sel >= 1 && sel <= 3) ? sel * kGroupSize : 0;
    if (m_nGroupStart >= (int)Working().GetSize())
        m_nGroupStart = 0;
    ShowSensor(m_nGroupStart);
    FillSensorCombo(m_nGroupStart);
    m_nCurSel = 0;
    m_comboSensor.SetCurSel(0);
    m_comboSensor.m_nEditIndex = 0;
}

void CDlgTabSensors::OnSelchangeChannel()
{
    // A box that holds no number keeps the channel on show (the box has said why).
    if (!UpdateData(TRUE)) {
        m_comboChannel.SetCurSel(m_nCurSel);
        return;
    }
    // The store uses the old m_nCurSel, so it must come before the new channel is read from the
    // combo; otherwise the edits would land in the newly chosen channel.
    StoreSensorControls(m_nCurSel + m_nGroupStart);
    m_nCurSel = m_comboChannel.GetCurSel();
    if (m_nCurSel < 0)
        m_nCurSel = 0;
    ShowSensor(m_nCurSel + m_nGroupStart);
    UpdateData(FALSE);
}
