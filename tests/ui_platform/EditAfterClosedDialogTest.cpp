// A single-line edit in a dialog opened after another dialog has closed may be the closed dialog's edit taken again:
// it must then start as a new edit does, with none of the closed edit's text, style, colours or font, and what it
// shows and tells belongs to the new dialog only.

#include "UiTestSupport.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>

#include "platform/Controls.h"
#include "platform/qt/WindowBackend.h"

namespace {

namespace td = platform::test;
constexpr UINT kEditId = 1100;

// The notice dialog with one single-line edit of the given style, made when the dialog starts. It counts the edit's
// change notifications and the characters typed into it, and colours it when given a brush.
class CEditDlg : public CDialog {
public:
    explicit CEditDlg(DWORD editStyle = 0) : CDialog(uitest::IDD_NOTICE), m_editStyle(editStyle) {}
    CEdit m_edit;
    int m_nChanges = 0;
    int m_nChars = 0;
    CBrush* m_pBrush = nullptr;

    QLineEdit* Widget() const { return qobject_cast<QLineEdit*>(platform::qt::Find(m_edit.m_hWnd)->widget.data()); }
    QWidget* DialogWidget() const { return platform::qt::Find(m_hWnd)->widget; }

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | m_editStyle, CRect(4, 4, 120, 24), this,
                      kEditId);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_CHAR && pMsg->hwnd == m_edit.m_hWnd)
            ++m_nChars;
        return CDialog::PreTranslateMessage(pMsg);
    }
    afx_msg void OnEditChange() { ++m_nChanges; }
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd*, UINT nCtlColor)
    {
        if (!m_pBrush || nCtlColor != CTLCOLOR_EDIT)
            return nullptr;
        pDC->SetTextColor(RGB(255, 255, 0));
        return (HBRUSH)m_pBrush->GetSafeHandle();
    }
    DECLARE_MESSAGE_MAP()

private:
    DWORD m_editStyle;
};
BEGIN_MESSAGE_MAP(CEditDlg, CDialog)
ON_EN_CHANGE(kEditId, &CEditDlg::OnEditChange)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class EditAfterClosedDialogTest : public uitest::UiTest {};

// The closed dialog's edit, typed into and given a text, is taken by the next dialog's edit: it is empty, with no
// undo of the old text, and its typing (upper-cased by the new edit's style), its text and its change notifications
// are the new dialog's alone.
TEST_F(EditAfterClosedDialogTest, ShowsAndTellsOnlyTheNewDialog)
{
    CEditDlg first;
    QPointer<QLineEdit> closedEdit;
    QPointer<QWidget> closedDialog;
    td::OnNextModal([&](CWnd* d) {
        EXPECT_TRUE(td::Type(d, kEditId, L"old"));
        first.m_edit.SetWindowText(L"older");
        first.m_edit.SetSel(1, 3);
        closedEdit = first.Widget();
        closedDialog = first.DialogWidget();
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    first.DoModal();
    ASSERT_FALSE(closedEdit.isNull()) << "the closed dialog's edit is kept";
    EXPECT_TRUE(closedDialog.isNull() || (closedDialog->isHidden() && closedDialog->children().isEmpty()))
        << "the closed dialog's own widget is gone, or kept hidden and empty";
    const int firstChanges = first.m_nChanges;
    EXPECT_GT(firstChanges, 0);

    CEditDlg second(ES_UPPERCASE);
    td::OnNextModal([&](CWnd* d) {
        CEdit& edit = second.m_edit;
        QLineEdit* le = second.Widget();
        ASSERT_EQ(le, closedEdit.data()) << "the closed dialog's edit is taken again";
        EXPECT_EQ(le->window(), second.DialogWidget());
        CString text;
        edit.GetWindowText(text);
        EXPECT_EQ(text, CString());
        EXPECT_EQ(edit.GetWindowTextLength(), 0);
        EXPECT_EQ(edit.GetSel(), 0u);
        EXPECT_FALSE(edit.GetModify());
        EXPECT_FALSE(le->isUndoAvailable());
        le->undo();
        EXPECT_EQ(le->text(), QString()) << "undo brings nothing of the closed dialog back";

        EXPECT_TRUE(td::Type(d, kEditId, L"new"));
        edit.GetWindowText(text);
        EXPECT_EQ(text, CString(L"NEW"));
        EXPECT_EQ(second.m_nChars, 3) << "each key reaches the new window once";
        EXPECT_GT(second.m_nChanges, 0);
        const int typedChanges = second.m_nChanges;
        edit.SetWindowText(L"12.5");
        EXPECT_EQ(second.m_nChanges, typedChanges + 1);
        EXPECT_EQ(first.m_nChars, 3);
        EXPECT_EQ(first.m_nChanges, firstChanges) << "the closed dialog hears nothing more";
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    second.DoModal();
    EXPECT_EQ(first.m_nChanges, firstChanges);
}

// Whatever style, colours and font the closed dialog gave its edit, a plain edit that takes it types, shows and
// reads back plain text, in the new dialog's colours and font, with the cursor of a new edit.
TEST_F(EditAfterClosedDialogTest, TheClosedEditsStyleDoesNotCarryOver)
{
    CBrush red;
    red.CreateSolidBrush(RGB(255, 0, 0));
    CFont big;
    big.CreatePointFont(200, L"Arial");
    const struct {
        const char* what;
        DWORD style;
        std::function<void(CEditDlg&)> after; ///< what the closed dialog does to its edit once it is made
    } cases[] = {
        {"read-only", ES_READONLY, nullptr},
        {"read-only by message", 0, [](CEditDlg& d) { d.m_edit.SetReadOnly(TRUE); }},
        {"password", ES_PASSWORD, nullptr},
        {"password character", 0, [](CEditDlg& d) { d.m_edit.SetPasswordChar(L'*'); }},
        {"number-only", ES_NUMBER, nullptr},
        {"number-only by a style change", 0, [](CEditDlg& d) { d.m_edit.ModifyStyle(0, ES_NUMBER); }},
        {"upper-case", ES_UPPERCASE, nullptr},
        {"right-aligned", ES_RIGHT, nullptr},
        {"text limit", 0, [](CEditDlg& d) { d.m_edit.SetLimitText(2); }},
        {"disabled", 0, [](CEditDlg& d) { d.m_edit.EnableWindow(FALSE); }},
        {"not redrawn", 0, [](CEditDlg& d) { d.m_edit.SetRedraw(FALSE); }},
        {"colours", 0, [&](CEditDlg& d) { d.m_pBrush = &red; }},
        {"font", 0, [&](CEditDlg& d) { d.m_edit.SetFont(&big); }},
        {"cursor", 0,
         [](CEditDlg& d) {
             td::MovePointer(&d.m_edit, 5, 5);
             ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CEditDlg first(c.style);
        QPointer<QLineEdit> closedEdit;
        td::OnNextModal([&](CWnd* d) {
            if (c.after)
                c.after(first);
            first.m_edit.SetWindowText(L"ab");
            td::Run(50); // painted: the colours are on the widget
            closedEdit = first.Widget();
            d->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        first.DoModal();
        ::SetCursor(nullptr);

        CEditDlg second;
        td::OnNextModal([&](CWnd* d) {
            QLineEdit* le = second.Widget();
            ASSERT_EQ(le, closedEdit.data()) << "the closed dialog's edit is taken again";
            EXPECT_TRUE(td::Type(d, kEditId, L"ab123"));
            td::Run(50);
            CString text;
            second.m_edit.GetWindowText(text);
            EXPECT_EQ(text, CString(L"ab123"));
            EXPECT_EQ(le->displayText(), QStringLiteral("ab123")) << "shown as typed";
            EXPECT_EQ(le->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
            EXPECT_TRUE(le->isEnabled());
            EXPECT_TRUE(le->updatesEnabled());
            EXPECT_EQ(le->cursor().shape(), Qt::IBeamCursor);
            const QPalette& dialog = second.DialogWidget()->palette();
            EXPECT_EQ(le->palette().color(QPalette::Window), dialog.color(QPalette::Window));
            EXPECT_NE(le->palette().color(QPalette::Text), QColor(255, 255, 0));
            EXPECT_EQ(le->font(), second.DialogWidget()->font());
            d->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        second.DoModal();
    }
}

} // namespace
