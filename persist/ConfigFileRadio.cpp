// CConfigFile: the radio settings file and the remote-logger list "remote.ini".

#include "persist/ConfigFile.h"
#include "model/RadioModules.h"
#include "persist/ConfigFileKeys.h"
#include "platform/MessageBox.h"

using namespace persist::keys;

// Writes pRecord to m_strPath. The key set follows the module type of the logger's current record,
// not that of pRecord, and LoadRadioSettings chooses in the same way, so both sides agree on which
// keys belong in the file.
BOOL CConfigFile::SaveRadioSettings(CRadioNetworkRecord* pRecord)
{
    // Both pointers are dereferenced below, so their test goes in with the open call and a null
    // one ends the save here.
    if (!OpenIfArgs(m_strPath, TRUE, FALSE, pRecord && m_View.pCurrentRecord))
        return FALSE;
    const CRadioNetworkRecord& x = *pRecord;
    // The hopping modules share one key set; every other type takes the 2.4 GHz set.
    const bool a = RadioModule(m_View.pCurrentRecord->m_Radio.ModuleType).hoppingKeys;
    const CString s = kRadioSettings;
    // The type has a section of its own, which LoadRadioSettings checks before it reads any
    // setting.
    SetInt(kRadioModule, L"ModuleType", static_cast<int>(x.ModuleType));
    SetString(s, L"BaseSerialNumHigh", x.xBeeBaseSerialNumHigh);
    SetString(s, L"BaseSerialNumLow", x.xBeeBaseSerialNumLow);
    if (a) {
        SetIntPadded(s, L"HP900FreqHigh", x.HP900FreqHigh);
        SetIntPadded(s, L"HP900FreqLow", x.HP900FreqLow);
        SetIntPadded(s, L"HP900MaskHigh", x.HP900MaskHigh);
        SetIntPadded(s, L"HP900MaskLow", x.HP900MaskLow);
    } else {
        SetInt(s, L"XBP24Freq", static_cast<int>(x.XBP24Freq));
    }
    SetInt(s, L"NetworkID", x.NetworkID);
    if (a)
        SetInt(s, L"PreambleID", static_cast<int>(x.PreambleID));
    SetInt(s, L"RetryNum", static_cast<int>(x.RetryNum));
    SetInt(s, L"PowerLevel", static_cast<int>(x.PowerLevel));
    SetInt(s, L"CharTimeOut", static_cast<int>(x.CharTimeOut));
    SetInt(s, L"APIMode", static_cast<int>(x.APIMode));
    if (a) {
        SetInt(s, L"MultiTransmit", x.MultiTransmit);
        SetInt(s, L"NetHops", static_cast<int>(x.NetHops));
        SetInt(s, L"APIRXInd", static_cast<int>(x.APIRXInd));
        SetInt(s, L"TXOptions", static_cast<int>(x.TXOptions));
    } else {
        SetInt(s, L"NonRouting", x.NonRouting);
        SetInt(s, L"EndDevice", static_cast<int>(x.EndDevice));
    }
    SetInt(s, L"DelaySlot", static_cast<int>(x.DelaySlot));
    // The result of the save is that of Close; the single Set calls above are not checked.
    return Close(TRUE);
}

// Reads the file in stages: the module type is checked first, then the settings go into a copy,
// and the caller's record is assigned once they have passed. Each refusal closes the file before
// its message box, so it isn't held open while the user reads.
BOOL CConfigFile::LoadRadioSettings(CRadioNetworkRecord* pRecord)
{
    if (!OpenIfArgs(m_strPath, FALSE, TRUE, pRecord && m_View.pCurrentRecord))
        return FALSE;
    const CRadioModule& module = RadioModule(m_View.pCurrentRecord->m_Radio.ModuleType);
    // A file without ModuleType counts as type 1, so it passes only for a module whose range
    // includes 1.
    int fileType = 1;
    GetInt(kRadioModule, L"ModuleType", &fileType, 1);

    // A logger's own range widened to its decade (or hundred) is accepted: 0-9, 20-29, 80-89, 200-299.
    if (module.fileTypeLast < module.fileTypeFirst) {
        Close(FALSE);
        AfxMessageBox(L"Unknown Module", MB_OK);
        return FALSE;
    }
    // With a range of 20 to 29, a file type of 24 is accepted and 30 is refused.
    if (fileType < module.fileTypeFirst || fileType > module.fileTypeLast) {
        Close(FALSE);
        AfxMessageBox(L"Module Type mismatch.", MB_OK);
        return FALSE;
    }

    // The values go into a copy: a value out of its range refuses the whole file and leaves the record as it was.
    CRadioNetworkRecord x = *pRecord;
    const bool a = module.hoppingKeys;
    const CString s = kRadioSettings;
    const wchar_t* badKey = nullptr;
    int badValue = 0, badMost = 0;
    // A missing key reads its default; a value outside 0..most (the module's range of that setting) is refused.
    auto geti = [&](const wchar_t* key, int def, int most) {
        int v = def;
        GetInt(s, key, &v, def);
        // The first bad key is kept for the message and later ones don't replace it. A negative
        // most switches the check off, which the masks need because -1 is a valid value there.
        if (!badKey && most >= 0 && (v < 0 || v > most)) {
            badKey = key;
            badValue = v;
            badMost = most;
        }
        // A bad value is returned as well, and the BYTE casts below may cut it: 300 becomes 44.
        // That does no harm, since badKey then makes the whole copy be dropped.
        return v;
    };
    constexpr int kAny = -1; // a 32-bit mask: every value is one
    GetString(s, L"BaseSerialNumHigh", x.xBeeBaseSerialNumHigh, CString());
    GetString(s, L"BaseSerialNumLow", x.xBeeBaseSerialNumLow, CString());
    if (a) {
        x.HP900FreqHigh = geti(L"HP900FreqHigh", -1, kAny);
        x.HP900FreqLow = geti(L"HP900FreqLow", -1, kAny);
        x.HP900MaskHigh = geti(L"HP900MaskHigh", -1, kAny);
        // As a 32-bit pattern -524289 is 0xFFF7FFFF, every bit set except bit 19, whereas the -1
        // defaults above have them all set.
        x.HP900MaskLow = geti(L"HP900MaskLow", -524289, kAny);
    } else {
        x.XBP24Freq = static_cast<BYTE>(geti(L"XBP24Freq", 12, 0xFF));
    }
    // The default 32767 is 0x7FFF, the top of the hopping range and also inside the wider one. A
    // value of 40000 is refused for a hopping module and accepted for the others.
    x.NetworkID = geti(L"NetworkID", 32767, a ? 0x7FFF : 0xFFFF);
    if (a)
        x.PreambleID = static_cast<BYTE>(geti(L"PreambleID", 0, 7));
    x.RetryNum = static_cast<BYTE>(geti(L"RetryNum", 1, 0xA));
    x.PowerLevel = static_cast<BYTE>(geti(L"PowerLevel", 4, 4));
    x.CharTimeOut = static_cast<BYTE>(geti(L"CharTimeOut", 10, 0xFF));
    x.APIMode = static_cast<BYTE>(geti(L"APIMode", 1, 2));
    if (a) {
        x.MultiTransmit = geti(L"MultiTransmit", 3, 3);
        x.NetHops = static_cast<BYTE>(geti(L"NetHops", 0, 0x20));
        x.APIRXInd = static_cast<BYTE>(geti(L"APIRXInd", 0, 0xFF));
        x.TXOptions = static_cast<BYTE>(geti(L"TXOptions", 0, 0xFF));
    } else {
        x.NonRouting = geti(L"NonRouting", 0, 6);
        x.EndDevice = static_cast<BYTE>(geti(L"EndDevice", 0, 0xF));
    }
    x.DelaySlot = static_cast<BYTE>(geti(L"DelaySlot", 0, 5));
    // Tested once after the last read, before *pRecord is touched. RetryNum=12 gives "RetryNum=12
    // is out of range (0 - 10)."
    if (badKey) {
        Close(FALSE);
        CString text;
        text.Format(L"%s=%d is out of range (0 - %d).", badKey, badValue, badMost);
        AfxMessageBox(text, MB_OK);
        return FALSE;
    }
    *pRecord = x;
    Close(TRUE); // the rewrite in normalised form; the values are read whatever it gives
    return TRUE;
}

// ---- Remote-logger list
// -----------------------------------------------------------------------------------------------

namespace {

// Sections count from 0, so a list of three uses REMOTE_NODE_0 to REMOTE_NODE_2. Saving and
// loading both take the name from here.
CString NodeSection(int i)
{
    CString s;
    s.Format(L"REMOTE_NODE_%d", i);
    return s;
}

// Opens a list file for reading and gets its NodeNumber into *pCount. FALSE (the file closed) when it cannot be
// opened, !bListOk, NodeNumber is missing or not a number, or above kMaxFileRecords.
BOOL OpenNodeList(CIniFile& ini, const CString& strPath, bool bListOk, int* pCount)
{
    if (!ini.Open(strPath, FALSE, TRUE))
        return FALSE;
    // The list test comes after the open, so a null list also passes through the Close below. A
    // count of 2000 is accepted and 2001 refused; a negative one passes, and the callers' loops
    // then run zero times.
    if (!bListOk || !ini.GetInt(kRemoteHeader, L"NodeNumber", pCount, 0) || *pCount > kMaxFileRecords) {
        ini.Close(FALSE);
        return FALSE;
    }
    return TRUE;
}

} // namespace

// Writes the header and one section per node, and returns 1 or 0 from Close. Without bKeepResults,
// ConSuccess is cleared in the caller's records too, not just in the file.
int CConfigFile::SaveRemoteNodes(CRemoteNodeListRef list, const CString& strPath, int nLastSel, BOOL bKeepResults)
{
    if (!OpenIfArgs(strPath, TRUE, FALSE, !list.IsNull()))
        return 0;
    const int n = list.GetSize();
    SetInt(kRemoteHeader, L"NodeNumber", n);
    SetInt(kRemoteHeader, L"LastSel", nLastSel);
    SetInt(kRemoteHeader, L"NetIDlastUsed", m_View.pCurrentRecord ? m_View.pCurrentRecord->m_Radio.NetIDlastUsed : 0);
    for (int i = 0; i < n; ++i) {
        CRemoteNodeRecord* p = list.GetAt(i);
        // A null entry leaves a gap but still counts in NodeNumber. With entry 1 of 3 null,
        // sections 0 and 2 are written, and loading makes a record of defaults for the middle one,
        // so the later nodes keep their positions.
        if (!p)
            continue;
        const CString sec = NodeSection(i);
        SetInt(sec, L"Node", i);
        SetString(sec, L"RemoteSerialNumHigh", p->RemoteSerialNumHigh);
        SetString(sec, L"RemoteSerialNumLow", p->RemoteSerialNumLow);
        SetString(sec, L"SerialNum", p->SerialNum);
        SetInt(sec, L"LoggerID", p->LoggerID);
        SetString(sec, L"DownloadTime", p->DownloadTime);
        SetString(sec, L"Label", p->Label);
        SetInt(sec, L"NetID", p->NetID);
        SetInt(sec, L"AutoDownload", p->AutoDownload);
        if (!bKeepResults)
            p->ConSuccess = 0;
        SetInt(sec, L"ConSuccess", p->ConSuccess);
    }
    return Close(TRUE) ? 1 : 0;
}

// Fills the fields that loading and importing share. ConSuccess is left out because the two
// callers treat it differently.
void CConfigFile::ReadRemoteNode(const CString& sec, CRemoteNodeRecord& node)
{
    GetString(sec, L"RemoteSerialNumHigh", node.RemoteSerialNumHigh, CString());
    GetString(sec, L"RemoteSerialNumLow", node.RemoteSerialNumLow, CString());
    GetString(sec, L"SerialNum", node.SerialNum, CString());
    GetInt(sec, L"LoggerID", &node.LoggerID, 0);
    GetString(sec, L"DownloadTime", node.DownloadTime, CString());
    GetString(sec, L"Label", node.Label, CString());
    GetInt(sec, L"NetID", &node.NetID, -1);
    GetInt(sec, L"AutoDownload", &node.AutoDownload, 0);
}

// Replaces the list with the file's nodes. When OpenNodeList refuses, the list, *pLastSel and the
// current record are all left as they were.
int CConfigFile::LoadRemoteNodes(CRemoteNodeListRef list, const CString& strPath, int* pLastSel, BOOL bReadResults)
{
    int n = 0;
    if (!OpenNodeList(*this, strPath, !list.IsNull(), &n))
        return 0;
    int lastSel = 0;
    GetInt(kRemoteHeader, L"LastSel", &lastSel, 0);
    if (pLastSel)
        *pLastSel = lastSel;
    int netId = 0;
    GetInt(kRemoteHeader, L"NetIDlastUsed", &netId, 0);
    if (CLoggerRecord* cur = m_View.pCurrentRecord) {
        cur->m_Radio.NetIDlastUsed = netId;
        // A negative count from the file is kept out of the record, though the list is still
        // cleared and 1 returned.
        if (n >= 0)
            cur->m_nRemoteNodeCount = n;
    }
    list.Clear();
    for (int i = 0; i < n; ++i) {
        CRemoteNodeRecord* p = new CRemoteNodeRecord();
        const CString sec = NodeSection(i);
        ReadRemoteNode(sec, *p);
        if (bReadResults)
            GetInt(sec, L"ConSuccess", &p->ConSuccess, 0);
        else
            p->ConSuccess = 0;
        // The list receives the pointer itself, and nothing here deletes the record afterwards.
        list.Add(p);
    }
    Close(FALSE);
    return 1;
}

// Adds the file's nodes to those already in the list: 3 present and 2 in the file give 5.
// Duplicates are not looked for, LastSel and NetIDlastUsed are not read, and ConSuccess keeps the
// value the constructor gave it.
int CConfigFile::ImportRemoteNodes(CRemoteNodeListRef list, const CString& strPath)
{
    int n = 0;
    if (!OpenNodeList(*this, strPath, !list.IsNull(), &n))
        return 0;
    for (int i = 0; i < n; ++i) {
        CRemoteNodeRecord* p = new CRemoteNodeRecord();
        ReadRemoteNode(NodeSection(i), *p);
        list.Add(p);
    }
    Close(FALSE);
    return 1;
}
