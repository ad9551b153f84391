#include "ui/radio/RadioDialog.h"

#include <cwctype>

#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "model/RadioModules.h"
#include "ui/tools/DlgPsw.h"

namespace radio_ui {

const ModuleTypeEntry kModuleTypes[kModuleTypeCount] = {
    {_T("Undefined"), -1, nullptr},
    {_T("HP900 USA/Canada"), MODULE_HP900_US, _T("HP900 Canada/US")},
    {_T("HP900 Australia"), MODULE_HP900_AUSTRALIA, _T("HP900 Australia")},
    {_T("HP900 Brazil"), MODULE_HP900_BRAZIL, _T("HP900 Brazil")},
    {_T("HP900 Singapore"), MODULE_HP900_SINGAPORE, _T("HP900 Singapore")},
    {_T("XBP24"), MODULE_XBP24, _T("XBP24")},
    {_T("XBEE3"), MODULE_XBEE3, _T("XBEE3")},
    {_T("868LP 10k"), MODULE_868LP_10K, _T("868LP 10k")},
    {_T("868LP 80k"), MODULE_868LP_80K, _T("868LP 80k")},
    {_T("868LP SX"), MODULE_868LP_SX, _T("868LP SX")},
    {_T("HP900 200k USA/Canada"), MODULE_HP900_200K_US, _T("HP900 200k Canada/US")},
    {_T("HP900 200k Australia"), MODULE_HP900_200K_AUSTRALIA, _T("HP900 200k Australia")},
    {_T("HP900 200k Brazil"), MODULE_HP900_200K_BRAZIL, _T("HP900 200k Brazil")},
    {_T("HP900 200k Singapore"), MODULE_HP900_200K_SINGAPORE, _T("HP900 200k Singapore")},
};

int ModuleTypeIndex(int code)
{
    for (int i = 1; i < kModuleTypeCount; ++i)
        if (kModuleTypes[i].code == code)
            return i;
    return 0;
}

CString ModuleTypeText(int code, int region)
{
    if (region == REGION_AUSTRALIA)
        return _T("900 Australia");
    if (region == REGION_BRAZIL)
        return _T("900 Brazil");
    const int index = ModuleTypeIndex(code);
    if (index > 0)
        return kModuleTypes[index].shown;
    CString s;
    s.Format(_T("%d"), code);
    return s;
}

CString BandText(float mhz)
{
    if (mhz == 2400.0f)
        return _T("2.4G");
    if (mhz == 868.0f)
        return _T("868MHz");
    if (mhz == 900.0f)
        return _T("900MHz");
    return _T("???");
}

void FillModuleCombo(CComboBox& combo)
{
    combo.ResetContent();
    for (const ModuleTypeEntry& e : kModuleTypes)
        combo.AddString(e.combo);
    combo.SetCurSel(0);
}

CString ChannelText(int channel)
{
    CString s;
    s.Format(_T("%d MHz"), 2405 + 5 * (channel - 11));
    return s;
}

CString NumberText(const TCHAR* format, int v)
{
    CString s;
    s.Format(format, v);
    return s;
}

namespace {

CString Trimmed(const CString& text)
{
    CString t = text;
    t.Trim();
    return t;
}

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

} // namespace

BOOL ParseHex(const CString& text, int maxDigits, long long& value)
{
    const CString t = Trimmed(text);
    if (t.IsEmpty() || t.GetLength() > maxDigits)
        return FALSE;
    long long v = 0;
    for (int i = 0; i < t.GetLength(); ++i) {
        const int d = HexDigit(t[i]);
        if (d < 0)
            return FALSE;
        v = v * 16 + d;
    }
    value = v;
    return TRUE;
}

BOOL ParseDec(const CString& text, long long& value)
{
    const CString t = Trimmed(text);
    int i = 0;
    const bool negative = !t.IsEmpty() && t[0] == L'-';
    if (negative)
        i = 1;
    // Ten digits are more than any field takes; longer texts are refused rather than overflowing.
    if (i >= t.GetLength() || t.GetLength() - i > 10)
        return FALSE;
    long long v = 0;
    for (; i < t.GetLength(); ++i) {
        if (t[i] < L'0' || t[i] > L'9')
            return FALSE;
        v = v * 10 + (t[i] - L'0');
    }
    value = negative ? -v : v;
    return TRUE;
}

AddressCheck CheckAddressHalf(const CString& typed, CString& padded)
{
    if (typed.GetLength() > 8)
        return ADDRESS_TOO_LONG;
    if (typed.IsEmpty())
        return ADDRESS_NOT_HEX;
    for (int i = 0; i < typed.GetLength(); ++i)
        if (HexDigit(typed[i]) < 0)
            return ADDRESS_NOT_HEX;
    padded = typed;
    while (padded.GetLength() < 8)
        padded = CString(_T("0")) + padded;
    padded.MakeUpper();
    return ADDRESS_OK;
}

BOOL IsDefaultBaseSerial(const CString& high, const CString& low)
{
    return low == _T("0000FFFF") && high == _T("00000000");
}

namespace {

KeyCheck CheckKey(const CString& key, bool moduleKey)
{
    if (key.Find(L' ') >= 0)
        return KEY_BLANK;
    if (key.GetLength() > 16)
        return KEY_TOO_LONG;
    if (key.IsEmpty())
        return KEY_BAD_CHARACTER;
    for (int i = 0; i < key.GetLength(); ++i) {
        const wchar_t c = key[i];
        const bool ok = moduleKey ? ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'))
                                  : HexDigit(c) >= 0;
        if (!ok)
            return KEY_BAD_CHARACTER;
    }
    return KEY_OK;
}

} // namespace

KeyCheck CheckDataKey(const CString& key)
{
    return CheckKey(key, false);
}

KeyCheck CheckModuleKey(const CString& key)
{
    return CheckKey(key, true);
}

CString KeyCheckText(KeyCheck check, BOOL bModuleKey)
{
    switch (check) {
    case KEY_BLANK:
        return _T("No spaces allowed in encryption key.");
    case KEY_TOO_LONG:
        return _T("Maximum 16 characters in encryption key.");
    case KEY_BAD_CHARACTER:
        return bModuleKey ? _T("The module key takes 1 to 16 letters or digits.")
                          : _T("The encryption key takes 1 to 16 hexadecimal digits (0-9, A-F).");
    default:
        return CString();
    }
}

void WipeText(CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        text.SetAt(i, L'0');
    text.Empty();
}

CString NextSpinner(const CString& spinner)
{
    if (spinner == _T("/"))
        return _T("--");
    if (spinner == _T("--"))
        return _T("\\");
    return _T("/");
}

void FillAnswerList(CListCtrl& list, const CStringArray& lines, int width)
{
    list.DeleteAllItems();
    while (list.DeleteColumn(0)) {
    }
    for (int c = 0; c < kAnswerColumns; ++c)
        list.InsertColumn(c, _T(" "), LVCFMT_LEFT, width);
    const int n = static_cast<int>(lines.GetSize());
    for (int j = 0; j < n && j < kAnswerRows * kAnswerColumns; ++j) {
        if (j < kAnswerRows)
            list.InsertItem(j, lines.GetAt(j));
        else
            list.SetItemText(j % kAnswerRows, j / kAnswerRows, lines.GetAt(j));
    }
}

} // namespace radio_ui

using namespace radio_ui;

IMPLEMENT_DYNAMIC(CRadioDialog, CDialog)

BEGIN_MESSAGE_MAP(CRadioDialog, CDialog)
ON_CONTROL_RANGE(EN_SETFOCUS, 1000, 1999, &CRadioDialog::OnEditSetFocus)
ON_CONTROL_RANGE(EN_KILLFOCUS, 1000, 1999, &CRadioDialog::OnEditKillFocus)
END_MESSAGE_MAP()

CRadioDialog::CRadioDialog(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent), m_msgBox(this) {}

CRadioDialog::~CRadioDialog() = default;

LRESULT CRadioDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

void CRadioDialog::OnEditSetFocus(UINT)
{
    SipShowIM(SIPF_ON);
}

void CRadioDialog::OnEditKillFocus(UINT)
{
    SipShowIM(SIPF_OFF);
}

CLoggerRecord& CRadioDialog::Current()
{
    return m_pLogger->m_CurrentRecord;
}

void CRadioDialog::SeedFromCurrent()
{
    // The opener's record was never read from the logger: the pages' edits go on top of what the logger holds, and
    // an edit abandoned in an earlier opening is gone.
    if (m_pLogger && m_pRecord)
        WorkRadio() = CurRadio();
}

BOOL CRadioDialog::LoggerReady() const
{
    return m_pLogger && m_pLogger->m_CurrentRecord.m_bLoggerReady;
}

BOOL CRadioDialog::Calibration() const
{
    return m_pLogger && m_pLogger->m_CurrentRecord.m_HasCalibrationIni;
}

BOOL CRadioDialog::AccessAccepted() const
{
    return m_pLogger && m_pLogger->m_bAccessCodeAccepted.load();
}

void CRadioDialog::Notice(LPCTSTR text)
{
    m_msgBox.Show(kNoticeSeconds, text);
}

BOOL CRadioDialog::ReadyOrNotice()
{
    if (LoggerReady())
        return TRUE;
    Notice(m_pLogger && m_pLogger->m_Serial.m_bConnected ? kBusyNotice : kNotConnectedNotice);
    return FALSE;
}

BOOL CRadioDialog::AskAccess()
{
    if (!m_pLogger)
        return FALSE;
    CAccessSite site;
    site.code1 = UiAccessCode();
    site.skipWhenAccepted = true;
    site.skipInCalibration = true;
    site.setsAccepted = true;
    return AskAccessCode(*m_pLogger, this, m_msgBox, site) == ACCESS_GRANTED;
}

BOOL CRadioDialog::PostWithPoll(DWORD code, UINT_PTR timerId, CProgressCtrl* pProgress)
{
    SetTimer(timerId, kPollMs, nullptr);
    const int posted = !m_pLogger                       ? 0
                       : code == REQUEST_SETTINGS_WRITE ? m_pLogger->PostCustomRequest(m_pRecord, UPLOAD_RADIO)
                                                        : m_pLogger->PostRequest(code);
    if (posted)
        return TRUE;
    // The worker is busy with another request: the poll would wait for an answer that never comes.
    KillTimer(timerId);
    if (pProgress)
        pProgress->ShowWindow(SW_HIDE);
    Notice(kBusyNotice);
    return FALSE;
}

BOOL CRadioDialog::PostRadioOperation(int operation, UINT_PTR timerId, CProgressCtrl* pProgress)
{
    CRadioNetworkRecord& w = WorkRadio();
    w.RadioOperationCode = operation;
    w.m_nOperationCount = 0;
    w.m_nOperationResult = 0;
    w.xBeeCapable = 1;
    if (m_pLogger) {
        m_pLogger->m_nRadioOperationCount = 0;
        m_pLogger->m_nRadioOperationResult = 0;
    }
    return PostWithPoll(REQUEST_SETTINGS_WRITE, timerId, pProgress);
}

int CRadioDialog::PollOperation()
{
    CRadioNetworkRecord& w = WorkRadio();
    if (m_pLogger) {
        w.m_nOperationResult = m_pLogger->m_nRadioOperationResult.load(std::memory_order_acquire);
        w.m_nOperationCount = m_pLogger->m_nRadioOperationCount.load(std::memory_order_acquire);
    }
    return w.m_nOperationResult;
}

int CRadioDialog::PollRadioQuery(UINT_PTR timerId, CProgressCtrl& progress)
{
    CRadioNetworkRecord& cur = CurRadio();
    const int result = cur.m_nQueryResult;
    if (result == RADIO_QUERY_RUNNING) {
        cur.m_nQueryState = 0;
        StepProgress(progress);
        return result;
    }
    if (result == RADIO_QUERY_DONE) {
        cur.m_nQueryState = 1;
        WorkRadio() = cur;
        cur.m_nQueryResult = RADIO_QUERY_RUNNING;
        cur.xBeeCapable = 1;
    } else {
        cur.m_nQueryState = 2;
    }
    progress.ShowWindow(SW_HIDE);
    KillTimer(timerId);
    return result;
}

void CRadioDialog::ShowItem(int id, BOOL bShow)
{
    if (CWnd* w = GetDlgItem(id))
        w->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CRadioDialog::EnableItem(int id, BOOL bEnable)
{
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(bEnable);
}

void CRadioDialog::SetStatus(CColorStatic& status, LPCTSTR text, COLORREF textColor, COLORREF bk)
{
    status.SetTextColor(textColor);
    status.SetBkColor(bk);
    status.SetWindowText(text);
}

void CRadioDialog::SetStatusText(CColorStatic& status, LPCTSTR text, COLORREF textColor)
{
    status.SetTextColor(textColor);
    status.SetWindowText(text);
}

void CRadioDialog::SetStatusBk(CColorStatic& status, LPCTSTR text, COLORREF bk)
{
    status.SetBkColor(bk);
    status.SetWindowText(text);
}

void CRadioDialog::ResetProgress(CProgressCtrl& progress, BOOL bShow)
{
    progress.SetRange(0, kProgressMax);
    progress.SetPos(0);
    progress.SetStep(kProgressStep);
    progress.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CRadioDialog::StepProgress(CProgressCtrl& progress)
{
    const int pos = progress.GetPos() + kProgressStep;
    progress.SetPos(pos > kProgressMax ? 0 : pos);
}

void CRadioDialog::SetEditable(CColorEdit& edit, BOOL bEditable, COLORREF readOnlyBk)
{
    edit.EnableWindow(TRUE);
    edit.SetReadOnly(bEditable ? FALSE : TRUE);
    edit.SetBkColor(bEditable ? kWhite : readOnlyBk);
}

namespace {

/// The message box of a refused number; TRUE when it was taken. The caller parses first, so v is read only after the
/// parse has written it.
BOOL TellIfRefused(BOOL bParsed, long long v, long long min, long long max, LPCTSTR notNumber, LPCTSTR outOfRange)
{
    if (!bParsed) {
        AfxMessageBox(notNumber, MB_OK);
        return FALSE;
    }
    if (v < min || v > max) {
        AfxMessageBox(outOfRange, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    return TRUE;
}

} // namespace

BOOL CRadioDialog::CheckHexField(const CString& text, long long max, LPCTSTR notNumber, LPCTSTR outOfRange,
                                 long long& v)
{
    const BOOL bParsed = ParseHex(text, 8, v);
    return TellIfRefused(bParsed, v, 0, max, notNumber, outOfRange);
}

BOOL CRadioDialog::CheckDecField(const CString& text, long long min, long long max, LPCTSTR notNumber,
                                 LPCTSTR outOfRange, long long& v)
{
    const BOOL bParsed = ParseDec(text, v);
    return TellIfRefused(bParsed, v, min, max, notNumber, outOfRange);
}

BOOL CRadioDialog::ReadBaseSerial(CColorEdit& high, CColorEdit& low, CRadioNetworkRecord& w)
{
    struct Half {
        CColorEdit* edit;
        CString CRadioSettingsFields::*field;
        const TCHAR* tooLong;
        const TCHAR* notHex;
    } halves[] = {
        {&high, &CRadioSettingsFields::xBeeBaseSerialNumHigh, _T("Base Serial Num High maximum 8 characters."),
         _T("Base Serial Num High: 1 to 8 hexadecimal digits.")},
        {&low, &CRadioSettingsFields::xBeeBaseSerialNumLow, _T("Base Serial Num Low maximum 8 characters."),
         _T("Base Serial Num Low: 1 to 8 hexadecimal digits.")},
    };
    for (const Half& h : halves) {
        CString typed, padded;
        h.edit->GetWindowText(typed);
        const AddressCheck check = CheckAddressHalf(typed, padded);
        if (check != ADDRESS_OK) {
            AfxMessageBox(check == ADDRESS_TOO_LONG ? h.tooLong : h.notHex, MB_OK);
            return FALSE;
        }
        w.*h.field = padded;
    }
    if (IsDefaultBaseSerial(w.xBeeBaseSerialNumHigh, w.xBeeBaseSerialNumLow)) {
        high.SetTextColor(kRed);
        low.SetTextColor(kRed);
        if (AfxMessageBox(_T("Default Base Serial Number.\nDo you want to continue anyway?"), MB_YESNO) != IDYES)
            return FALSE;
    }
    return TRUE;
}

// ---- CRadioTabHost ----------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CRadioTabHost, CRadioDialog)

BEGIN_MESSAGE_MAP(CRadioTabHost, CRadioDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CRadioTabHost::CRadioTabHost(UINT nIDTemplate, UINT nTabId, CWnd* pParent)
    : CRadioDialog(nIDTemplate, pParent), m_nTabId(nTabId)
{
}

CRadioTabHost::~CRadioTabHost() = default;

void CRadioTabHost::DoDataExchange(CDataExchange* pDX)
{
    CRadioDialog::DoDataExchange(pDX);
    DDX_Control(pDX, static_cast<int>(m_nTabId), m_tabCtrl);
}

BOOL CRadioTabHost::OnInitDialog()
{
    CRadioDialog::OnInitDialog();
    SeedFromCurrent();
    // On the taller screen (the resource library loaded) the tabs take the host's larger font.
    if (AfxGetResourceHandle() != AfxGetInstanceHandle())
        m_tabCtrl.SetFont(&m_font.m_font);
    return TRUE;
}

CRadioDialog* CRadioTabHost::AddPage(std::unique_ptr<CRadioDialog> page, UINT nIDTemplate, LPCTSTR caption)
{
    page->m_pTabCtrl = &m_tabCtrl;
    page->m_pLogger = m_pLogger;
    page->m_pRecord = m_pRecord;
    CRadioDialog* p = page.get();
    m_pages.push_back(std::move(page));
    if (p->Create(nIDTemplate, &m_tabCtrl))
        m_tabCtrl.AddTab(p, caption, 0);
    return p;
}

void CRadioTabHost::DestroyPages()
{
    for (auto& p : m_pages)
        if (p->GetSafeHwnd())
            p->DestroyWindow();
}

void CRadioTabHost::OnDestroy()
{
    DestroyPages();
    CRadioDialog::OnDestroy();
}
