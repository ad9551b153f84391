/*
 * Defines how a logger record and two of its sub-records are copied. Assigning a logger record
 * saves the target's own working state, overwrites the whole field block from the source, then
 * puts the saved state back. The ZELK settings follow the same save, copy, restore order for their
 * two kept members. The logger record's copy constructor goes through the assignment, so both ways
 * of copying obey one rule.
 */
#include "model/LoggerRecord.h"

#include <algorithm>
#include <iterator>

CCustomUnitsRecord& CCustomUnitsRecord::operator=(const CCustomUnitsRecord& src)
{
    m_Factor = src.m_Factor;
    m_Label = src.m_Label;
    return *this;
}

CZELKSettingsRecord& CZELKSettingsRecord::operator=(const CZELKSettingsRecord& src)
{
    if (this == &src) {
        return *this;
    }
    // The base assignment below overwrites all the fields, so the two kept ones must be saved
    // before it runs.
    char chars[3];
    std::copy(std::begin(m_Chars), std::end(m_Chars), chars);
    const DWORD extra7 = m_Extra7;
    CZELKSettingsFields::operator=(src);
    std::copy(std::begin(chars), std::end(chars), m_Chars);
    m_Extra7 = extra7;
    return *this;
}

// The field base starts from its defaults, so the assignment finds zeros and empty texts to keep:
// a copy of a record with m_NodeCursor 5 has m_NodeCursor 0.
CLoggerRecord::CLoggerRecord(const CLoggerRecord& src) : CObject(), CLoggerRecordFields()
{
    *this = src;
}

namespace {

// The members of a logger record that belong to their holder and survive an assignment: counters and working
// state that only one side (the worker or a page) writes.
struct KeptMembers {
    // The index order is shared by the constructor and RestoreInto: resets[3] is ResetBO in both.
    BYTE resets[6];
    DWORD aux8, aux9, aux10, statusWord2, aux17, aux32, aux33, aux39;
    CString text5, text8, remotePrefix, cacheStampText, terminalText, text11;
    BYTE loadCellPending;
    int radioOpValues[9];
    int nodeCursor, nodeArgument, modBusHighest, aux38;
    BOOL modBusNodesPresent;

    // A further kept member needs a field here, an initializer and a line in RestoreInto; without
    // that last line the source's value stays in the target.
    explicit KeptMembers(const CLoggerRecordFields& r)
        : resets{r.ResetWD, r.ResetPO, r.ResetEXT, r.ResetBO, r.ResetSW, r.ResetPDI}, aux8(r.m_Aux8), aux9(r.m_Aux9),
          aux10(r.m_Aux10), statusWord2(r.m_StatusWord2), aux17(r.m_Aux17), aux32(r.m_Aux32), aux33(r.m_Aux33),
          aux39(r.m_Aux39), text5(r.m_Text5), text8(r.m_Text8), remotePrefix(r.m_RemotePrefix),
          cacheStampText(r.m_CacheStampText), terminalText(r.m_TerminalText), text11(r.m_Text11),
          loadCellPending(r.m_LoadCellPending), radioOpValues{}, nodeCursor(r.m_NodeCursor),
          nodeArgument(r.m_NodeArgument), modBusHighest(r.ModBusCurrHighestAddress), aux38(r.m_Aux38),
          modBusNodesPresent(r.ModBusNodesPresent)
    {
        // An array cannot be initialized from another array in the initializer list, so it starts
        // zeroed and is filled here.
        std::copy(std::begin(r.m_RadioOpValues), std::end(r.m_RadioOpValues), radioOpValues);
    }

    void RestoreInto(CLoggerRecordFields& r) const
    {
        r.ResetWD = resets[0];
        r.ResetPO = resets[1];
        r.ResetEXT = resets[2];
        r.ResetBO = resets[3];
        r.ResetSW = resets[4];
        r.ResetPDI = resets[5];
        r.m_Aux8 = aux8;
        r.m_Aux9 = aux9;
        r.m_Aux10 = aux10;
        r.m_StatusWord2 = statusWord2;
        r.m_Aux17 = aux17;
        r.m_Aux32 = aux32;
        r.m_Aux33 = aux33;
        r.m_Aux39 = aux39;
        r.m_Text5 = text5;
        r.m_Text8 = text8;
        r.m_RemotePrefix = remotePrefix;
        r.m_CacheStampText = cacheStampText;
        r.m_TerminalText = terminalText;
        r.m_Text11 = text11;
        r.m_LoadCellPending = loadCellPending;
        std::copy(std::begin(radioOpValues), std::end(radioOpValues), r.m_RadioOpValues);
        r.m_NodeCursor = nodeCursor;
        r.m_NodeArgument = nodeArgument;
        r.ModBusCurrHighestAddress = modBusHighest;
        r.m_Aux38 = aux38;
        r.ModBusNodesPresent = modBusNodesPresent;
    }
};

} // namespace

CLoggerRecord& CLoggerRecord::operator=(const CLoggerRecord& src)
{
    if (this == &src) {
        return *this;
    }
    // Must precede the copy: with m_NodeCursor 4 here and 9 in src, the copy writes 9 and the
    // restore brings back 4.
    const KeptMembers kept(*this);
    // Member-wise copy; the sub-records (calibration, sweep, custom units, ZELK settings, radio) apply their own
    // assignment rules. m_TerminalLines is not touched.
    CLoggerRecordFields::operator=(src);
    kept.RestoreInto(*this);
    return *this;
}
