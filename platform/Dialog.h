#pragma once
// Dialogs and dialog data exchange: CDialog (modal and modeless, from the templates of the current resources),
// CDataExchange, the DDX_ and DDV_ functions.
//
// A dialog is built from its template (platform/Resources.h): the template's place and sizes are in dialog units,
// converted to pixels from the template's font as the platform does (base units from the font's average character
// width and its height: x px = x du * width / 4, y px = y du * height / 8). A modal dialog disables its owner while
// its loop runs; the loop keeps dispatching the thread's timers and posted messages, so handlers of other windows run
// while it is up, and loops nest. DoModal called on another thread runs the dialog on the user-interface thread and
// waits for it; when the calling thread is told to stop (platform::SetThreadStopFlag) the wait ends with IDCANCEL: a
// dialog not shown yet never appears, one that is up is closed by the user-interface thread first.
//
// Threads: the user-interface thread, except DoModal as said.

#include "platform/Window.h"

class CDataExchange;

// Thrown by CDataExchange::Fail; UpdateData catches it and returns FALSE.
class CUserException {};

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    // A modal dialog of the template; pParentWnd null: the application's main window is the owner.
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Creates the dialog from its template, runs it until EndDialog and destroys it again. Returns the code given to
    // EndDialog, or -1 when the template is missing or the window could not be made.
    virtual INT_PTR DoModal();
    // Creates a modeless dialog (a child page when the template has WS_CHILD). Visible only when the template says
    // WS_VISIBLE. FALSE when the template is missing; the dialog's OnInitDialog has run when it returns TRUE.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    // Ends a modal dialog's loop with nResult (DoModal's result); a modeless dialog is only hidden.
    void EndDialog(int nResult);

    // Overridables. OnInitDialog runs once the controls exist: the base exchanges the data toward the controls
    // (UpdateData(FALSE)) and returns TRUE (the first tab-stop control gets the focus). OnOK takes the data in and
    // ends with IDOK when that succeeds; OnCancel ends with IDCANCEL.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnSetFont(CFont*) {}

    // Dialog data exchange: DoDataExchange moves data between the members and the controls (bSaveAndValidate TRUE:
    // from the controls, with validation). FALSE when a DDX/DDV check failed (the user was told by a message box and
    // the control got the focus).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Keyboard focus among the controls.
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const; ///< MAKELONG(id, DC_HASDEFID), 0 when there is none
    // Converts a rectangle from this dialog's units to pixels.
    void MapDialogRect(LPRECT lpRect) const;
    // The dialog's base units in pixels (average character width, character height) of its template font.
    CSize GetBaseUnits() const;

    // Modal dialogs on the handheld fill the screen's work area unless this is cleared before DoModal; the template's
    // own size is then kept.
    BOOL m_bFullScreen = TRUE;

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;       ///< the template's resource id (0 when named)
    CString m_strTemplateName;    ///< the template's name when it has no number
    CWnd* m_pParentWnd = nullptr; ///< the owner given to the constructor or to Create

protected:
    DECLARE_MESSAGE_MAP()
    virtual void DoDataExchange(CDataExchange* pDX);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);

    friend class CDataExchange;

private:
    BOOL CreateFromTemplate(CWnd* pParentWnd, BOOL bModal);
    UINT m_nDefID = IDOK;
    bool m_bModal = false; ///< DoModal is running (from before OnInitDialog until the window is gone)
};

#define DC_HASDEFID 0x534B

// The state of one data exchange, handed to DoDataExchange.
class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    BOOL m_bSaveAndValidate; ///< TRUE: controls to members, with validation
    CWnd* m_pDlgWnd;         ///< the dialog

    // The control with the id; a missing control throws CUserException (the program's templates and its DDX lists
    // disagree), after a message naming the id on standard error.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Gives the last prepared control the focus (an edit gets its text selected) and throws CUserException.
    [[noreturn]] void Fail();

    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
};

// Binds a control of the dialog to a control object (subclasses it once; later exchanges do nothing).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// The text of a control and a member. Numbers are written and read in the C locale: integers as decimals, float with
// 6 and double with 15 significant digits ("%.*g"). A text that is not a number of the kind is refused on saving
// with a message box ("Please enter an integer." ...), and the exchange fails.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value); ///< also DWORD (the same type here)
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
// A check box's state (BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE).
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The index of the checked radio button in the group that starts at nIDC (the buttons up to the next WS_GROUP);
// -1 when none is checked. Writing -1 clears them all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// A combo box's selected index (-1: none).
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// A combo box's text (its edit field, or the selected entry's text); writing selects the first entry that starts
// with the text, or for an editable combo puts the text into its field.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
// Writing selects the entry whose text is exactly the value (case-insensitive).
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);

// Range checks, on saving only, of the value exchanged just before: outside the range a message box
// ("Please enter an integer between 1 and 10." / "Please enter a number between ...") and the exchange fails.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal);
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);
// Limits the edit to nChars when writing; refuses a longer text when saving ("Please enter no more than 8
// characters.").
void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars);
