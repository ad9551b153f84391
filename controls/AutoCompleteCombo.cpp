#include "controls/AutoCompleteCombo.h"

#include "platform/Clock.h"

IMPLEMENT_DYNAMIC(CAutoCompleteCombo, CComboBox)

BEGIN_MESSAGE_MAP(CAutoCompleteCombo, CComboBox)
ON_CONTROL_REFLECT_EX(CBN_SELCHANGE, &CAutoCompleteCombo::OnSelChange)
ON_CONTROL_REFLECT(CBN_CLOSEUP, &CAutoCompleteCombo::OnCloseUp)
ON_CONTROL_REFLECT(CBN_EDITUPDATE, &CAutoCompleteCombo::OnEditUpdate)
END_MESSAGE_MAP()

namespace {
// Pause between the steps of a rename, as the handheld's list needs to settle after a deletion.
const DWORD kSettleMs = 10;
} // namespace

CAutoCompleteCombo::CAutoCompleteCombo() = default;

CAutoCompleteCombo::~CAutoCompleteCombo() = default;

CWnd* CAutoCompleteCombo::EditField()
{
    CWnd* pEdit = GetWindow(GW_CHILD);
    return pEdit ? pEdit : this;
}

int CAutoCompleteCombo::AddItem(CString text)
{
    const int index = AddString(text);
    if (index == 0) {
        EditField()->SetWindowText(text);
        SetCurSel(0);
    }
    return index;
}

BOOL CAutoCompleteCombo::OnSelChange()
{
    EditField()->SendMessage(EM_SETREADONLY, FALSE);
    return FALSE; // the parent sees the selection change too
}

void CAutoCompleteCombo::OnCloseUp()
{
    const int sel = GetCurSel();
    m_nEditIndex = sel == CB_ERR ? 0 : sel;
}

void CAutoCompleteCombo::RestoreField(CWnd* pEdit, const CString& text)
{
    CString now;
    pEdit->GetWindowText(now);
    if (now.Compare(text) == 0)
        return;
    pEdit->SetWindowText(text);
    if (pEdit == this) {
        SetEditSel(text.GetLength(), text.GetLength());
    } else {
        pEdit->SendMessage(EM_SETSEL, static_cast<WPARAM>(text.GetLength()), static_cast<LPARAM>(text.GetLength()));
        pEdit->SendMessage(EM_SCROLLCARET);
    }
}

void CAutoCompleteCombo::OnEditUpdate()
{
    CWnd* pEdit = EditField();
    CString text;
    pEdit->GetWindowText(text);

    // Only an entry that exists is replaced: an index left over from a longer list must not make the list grow by
    // one entry per keystroke.
    const int index = m_nEditIndex;
    const bool replace = index > -1 && index < GetCount();
    if (replace)
        DeleteString(static_cast<UINT>(index));
    Sleep(kSettleMs);

    // Deleting the chosen entry may clear the edit field or show another entry there; the typed text goes back, with
    // the caret at its end.
    RestoreField(pEdit, text);
    Sleep(kSettleMs);

    if (replace) {
        InsertString(index, text);
        RestoreField(pEdit, text);
    }
}
