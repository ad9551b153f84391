#pragma once
// What the radio settings dialogs and their pages share: CRadioDialog (the logger, the opener's working record, the
// short-notice box, the connection guard, posting a request with its poll timer, the progress bar and the status
// line) and the texts and checks of the radio fields (module types, bands, strict number and address parsing, keys).
//
// The pages never talk to a radio: they post to the CLogger's mailbox and poll result words of the current record
// (the CLogger's m_CurrentRecord, which the worker fills) and of the working record (m_pRecord, the opener's).
//
// Threads: the user-interface thread only.

#include <memory>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"

#include "controls/ColorEdit.h"
#include "controls/ColorStatic.h"
#include "controls/FontHolder.h"
#include "controls/LockableTabCtrl.h"
#include "controls/TimedMessageBoxDlg.h"
#include "model/LoggerRecord.h"

class CLogger;
class CLockableTabCtrl;

namespace radio_ui {

// Colours of the radio pages.
constexpr COLORREF kTextWorking = RGB(0, 0, 127);
constexpr COLORREF kGreen = RGB(0, 255, 64);
constexpr COLORREF kGreenText = RGB(0, 100, 0); ///< success text: kGreen does not read on the button face
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kHintRed = RGB(255, 62, 62); ///< "Modified", hints, the host's update error
constexpr COLORREF kLightGreen = RGB(180, 255, 180);
constexpr COLORREF kLightRed = RGB(255, 180, 180);
constexpr COLORREF kLightBlue = RGB(180, 180, 255);
constexpr COLORREF kMutedRed = RGB(218, 182, 182);
constexpr COLORREF kLightYellow = RGB(255, 255, 179);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

constexpr UINT kPollMs = 2000;    ///< every result poll of the radio pages
constexpr int kNoticeSeconds = 3; ///< short notices
constexpr int kProgressMax = 10;  ///< progress bars run 0..10 in steps of 2, then start again
constexpr int kProgressStep = 2;
constexpr int kAnswerRows = 14; ///< rows of the parameter lists; later lines go to the next column
constexpr int kAnswerColumns = 4;

/// The module types the pages offer and show: combo text, code written to ModuleType, text for a code read back.
struct ModuleTypeEntry {
    const TCHAR* combo;
    int code; ///< -1: "Undefined", no code
    const TCHAR* shown;
};
constexpr int kModuleTypeCount = 14;
extern const ModuleTypeEntry kModuleTypes[kModuleTypeCount];

/// The radio option byte's fixed-region 900 MHz modules.
constexpr int REGION_AUSTRALIA = 2;
constexpr int REGION_BRAZIL = 3;

/// Table index of a module code (0, "Undefined", when it is not in the table).
int ModuleTypeIndex(int code);
/// The text shown for a code: the table's, the number when it is not there, "900 Australia" / "900 Brazil" for the
/// fixed-region modules.
CString ModuleTypeText(int code, int region);
/// "2.4G", "868MHz", "900MHz" or "???" for the band in MHz.
CString BandText(float mhz);
/// Fills a module-type combo with the table's texts, index 0 selected.
void FillModuleCombo(CComboBox& combo);

/// A 2.4 GHz channel as "%d MHz" (2405 + 5 x (channel - 11)).
CString ChannelText(int channel);

/// A number as the fields show it: format takes one int ("%d", "%.2X", ...).
CString NumberText(const TCHAR* format, int v);
inline CString DecText(int v)
{
    return NumberText(_T("%d"), v);
}
/// Hexadecimal, at least two digits.
inline CString Hex2Text(int v)
{
    return NumberText(_T("%.2X"), v);
}

/// Strict number parsing: the whole text (blanks around it allowed) is one number, or nothing is taken. Hexadecimal
/// with at most maxDigits digits ("0x" not allowed), or decimal with an optional "-". FALSE for anything else.
BOOL ParseHex(const CString& text, int maxDigits, long long& value);
BOOL ParseDec(const CString& text, long long& value);

/// A typed address half: 1 to 8 hexadecimal digits, padded on the left with "0" to 8.
enum AddressCheck { ADDRESS_OK, ADDRESS_TOO_LONG, ADDRESS_NOT_HEX };
AddressCheck CheckAddressHalf(const CString& typed, CString& padded);
/// The default base serial number: high "00000000" with low "0000FFFF".
BOOL IsDefaultBaseSerial(const CString& high, const CString& low);

/// Keys: no blank, at most 16 characters; a data key is hexadecimal, a module key letters and digits; never empty.
enum KeyCheck { KEY_OK, KEY_BLANK, KEY_TOO_LONG, KEY_BAD_CHARACTER };
KeyCheck CheckDataKey(const CString& key);
KeyCheck CheckModuleKey(const CString& key);
/// The message of a refused key (KEY_OK: empty).
CString KeyCheckText(KeyCheck check, BOOL bModuleKey);
/// Overwrites a key text before it is emptied.
void WipeText(CString& text);

/// The spinner of the long radio operations: "/" -> "--" -> "\" -> "/"; anything else becomes "/".
CString NextSpinner(const CString& spinner);

/// The answer lines of a radio query in a list of four columns of 14 rows (line j: row j mod 14, column j div 14);
/// lines past the fourth column are left out.
void FillAnswerList(CListCtrl& list, const CStringArray& lines, int width);

} // namespace radio_ui

/// Base of the radio dialogs and pages.
class CRadioDialog : public CDialog {
    DECLARE_DYNAMIC(CRadioDialog)
public:
    CRadioDialog(UINT nIDTemplate, CWnd* pParent);
    ~CRadioDialog() override;

    CLockableTabCtrl* m_pTabCtrl = nullptr; ///< the host's tab control (pages; not read)
    CLogger* m_pLogger = nullptr;           ///< borrowed
    CLoggerRecord* m_pRecord = nullptr;     ///< the opener's working record (borrowed)

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    /// Every edit of a radio dialog shows the soft input panel while it has the focus.
    afx_msg void OnEditSetFocus(UINT nID);
    afx_msg void OnEditKillFocus(UINT nID);
    DECLARE_MESSAGE_MAP()

    CLoggerRecord& Current();
    CRadioNetworkRecord& CurRadio() { return Current().m_Radio; }
    CRadioNetworkRecord& WorkRadio() { return m_pRecord->m_Radio; }
    /// The working record's radio part := the current record's (the operation code, region and status stay).
    void SeedFromCurrent();
    BOOL LoggerReady() const;
    BOOL Calibration() const;
    BOOL AccessAccepted() const;
    /// FALSE and the 3-second guard notice ("Communication in progress..." or "Logger is not connected") while the
    /// logger's settings are not read.
    BOOL ReadyOrNotice();
    void Notice(LPCTSTR text);
    /// Asks for the program's access code unless the access or the calibration flag is set; an accepted code is
    /// remembered for the run. FALSE when cancelled or refused ("Invalid password" shown).
    BOOL AskAccess();

    /// Starts the poll timer, then posts code (a request) or, for REQUEST_SETTINGS_WRITE, the working record under
    /// UPLOAD_RADIO. A refused post stops the timer again, hides pProgress and shows "Communication in
    /// progress.\nPlease wait..."; FALSE then.
    BOOL PostWithPoll(DWORD code, UINT_PTR timerId, CProgressCtrl* pProgress);
    /// The working record's radio operation: count and result cleared, xBeeCapable set, then PostWithPoll.
    BOOL PostRadioOperation(int operation, UINT_PTR timerId, CProgressCtrl* pProgress);
    /// The posted radio operation's count and result as the worker left them, copied into the working record's
    /// m_nOperationCount and m_nOperationResult; returns the result (0 running, 1 done, 2 failed).
    int PollOperation();
    /// One poll of a posted radio query on its timer: returns the current record's query result as found. Done: query
    /// state 1, the record copied into the working record, the result word back to running, xBeeCapable set. Running:
    /// state 0, progress stepped. Failed: state 2. Done and failed hide the progress and kill the timer; the caller
    /// shows the status and, when done, the values.
    int PollRadioQuery(UINT_PTR timerId, CProgressCtrl& progress);

    void ShowItem(int id, BOOL bShow);
    void EnableItem(int id, BOOL bEnable);
    static void SetStatus(CColorStatic& status, LPCTSTR text, COLORREF textColor, COLORREF bk);
    static void SetStatusText(CColorStatic& status, LPCTSTR text, COLORREF textColor);
    static void SetStatusBk(CColorStatic& status, LPCTSTR text, COLORREF bk);
    static void ResetProgress(CProgressCtrl& progress, BOOL bShow);
    static void StepProgress(CProgressCtrl& progress);
    /// Read-only state and background of an edit: editable ones go on white.
    static void SetEditable(CColorEdit& edit, BOOL bEditable, COLORREF readOnlyBk);
    /// Reads the typed base serial number into w: each half 1 to 8 hexadecimal digits, padded to 8 (a refused half is
    /// named in a message box). The default base serial number turns both edits red and asks whether to go on anyway.
    /// FALSE when a half is refused or the user does not go on; w may then hold the halves read so far.
    static BOOL ReadBaseSerial(CColorEdit& high, CColorEdit& low, CRadioNetworkRecord& w);
    /// A typed number checked before it goes out: hexadecimal (at most 8 digits) within 0..max, or decimal within
    /// min..max, into v. FALSE with the message box notNumber when the text is not one number, outOfRange (with the
    /// stop icon) when it lies outside.
    static BOOL CheckHexField(const CString& text, long long max, LPCTSTR notNumber, LPCTSTR outOfRange, long long& v);
    static BOOL CheckDecField(const CString& text, long long min, long long max, LPCTSTR notNumber, LPCTSTR outOfRange,
                              long long& v);

    CTimedMessageBoxDlg m_msgBox;
};

/// Base of the three radio settings hosts: a modal dialog with a lockable tab control whose pages it creates in its
/// initialisation (each given the tab control, the logger and the working record), owns and destroys; "Exit" ends it
/// with IDCANCEL.
class CRadioTabHost : public CRadioDialog {
    DECLARE_DYNAMIC(CRadioTabHost)
public:
    CRadioTabHost(UINT nIDTemplate, UINT nTabId, CWnd* pParent);
    ~CRadioTabHost() override;

    CFontHolder m_font{_T("Arial"), 10};
    CLockableTabCtrl m_tabCtrl;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    /// Creates the page from its template inside the tab control and adds its tab; the page is the host's.
    CRadioDialog* AddPage(std::unique_ptr<CRadioDialog> page, UINT nIDTemplate, LPCTSTR caption);
    /// The pages' windows go; the page objects stay until the host object goes.
    void DestroyPages();

    std::vector<std::unique_ptr<CRadioDialog>> m_pages;

private:
    UINT m_nTabId;
};
