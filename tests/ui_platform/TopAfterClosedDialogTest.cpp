// A top-level dialog opened after a modal dialog has closed may show in the closed dialog's own top-level widget,
// taken again: it must then appear as a new dialog does, at its own size and place, with its own caption, active,
// with the focus and the keys, and a dialog left open meanwhile keeps what it has.

#include "UiTestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "platform/Controls.h"
#include "platform/qt/WindowBackend.h"

namespace {

namespace td = platform::test;
using uitest::IDC_NAME;
using uitest::IDD_FORM;
using uitest::IDD_NOTICE;

QWidget* TopOf(CWnd* w)
{
    return platform::qt::Find(w->m_hWnd)->widget;
}

// What a person sees of a dialog just opened, and where a key pressed then goes.
struct Seen {
    QPointer<QWidget> top;
    QRect geometry;
    QString caption;
    bool visible = false;
    bool active = false;
    bool focusOnName = false;
    bool qtFocusInDialog = false;
    CString typed;
};

Seen Look(CWnd* d)
{
    Seen s;
    QWidget* top = TopOf(d);
    s.top = top;
    s.geometry = top->geometry();
    s.caption = top->windowTitle();
    s.visible = top->isVisible();
    s.active = QApplication::activeWindow() == top;
    CWnd* focus = CWnd::GetFocus();
    s.focusOnName = focus && focus->GetDlgCtrlID() == IDC_NAME;
    s.qtFocusInDialog = QApplication::focusWidget() && QApplication::focusWidget()->window() == top;
    td::PressKey('K');
    td::PressKey('7');
    d->GetDlgItemText(IDC_NAME, s.typed);
    return s;
}

// Opens the dialog of the template modally, runs `script` in it, then closes it.
void OpenModal(UINT idd, const std::function<void(CWnd*)>& script)
{
    CDialog dlg(idd);
    td::OnNextModal([&](CWnd* d) {
        script(d);
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    dlg.DoModal();
}

void ExpectSameAsNew(const Seen& taken, const Seen& made)
{
    EXPECT_EQ(taken.geometry, made.geometry) << "the template's size, centred as a new dialog";
    EXPECT_EQ(taken.caption, made.caption);
    EXPECT_TRUE(taken.visible);
    EXPECT_EQ(taken.active, made.active);
    EXPECT_TRUE(taken.focusOnName) << "the first control has the focus";
    EXPECT_EQ(taken.qtFocusInDialog, made.qtFocusInDialog);
    EXPECT_EQ(taken.typed, made.typed) << "the keys reach the first control";
}

class TopAfterClosedDialogTest : public uitest::UiTest {};

// Inside two running dialogs (which hold any tops kept before), the form opens in a new top; a notice then takes that
// top, is moved, renamed and disabled; the form opened after it takes the top again and is seen as the new form was.
// The dialog running all along keeps its place, caption and widget.
TEST_F(TopAfterClosedDialogTest, TakenTopShowsAsANewDialog)
{
    OpenModal(IDD_NOTICE, [](CWnd*) {
        OpenModal(IDD_NOTICE, [](CWnd* outer) {
            QWidget* outerTop = TopOf(outer);
            const QRect outerGeometry = outerTop->geometry();
            Seen made, taken;
            QPointer<QWidget> noticeTop;
            OpenModal(IDD_FORM, [&](CWnd* d) { made = Look(d); });
            ASSERT_FALSE(made.top.isNull()) << "the closed form's top is kept";
            EXPECT_EQ(made.typed, CString(L"k7"));
            OpenModal(IDD_NOTICE, [&](CWnd* d) {
                noticeTop = TopOf(d);
                EXPECT_EQ(TopOf(d)->windowTitle(), QString("Message"));
                d->MoveWindow(3, 5, 70, 40);
                d->SetWindowText(L"Changed");
                d->EnableWindow(FALSE);
            });
            EXPECT_EQ(noticeTop, made.top) << "the notice took the closed form's top";
            OpenModal(IDD_FORM, [&](CWnd* d) { taken = Look(d); });
            EXPECT_EQ(taken.top, made.top) << "the form took the top again";
            ExpectSameAsNew(taken, made);

            EXPECT_EQ(TopOf(outer), outerTop);
            EXPECT_TRUE(outerTop->isVisible());
            EXPECT_EQ(outerTop->geometry(), outerGeometry);
            EXPECT_EQ(outerTop->windowTitle(), QString("Message"));
        });
    });
}

// A modeless dialog opened after a modal one has closed may take the kept top and shows as a new modeless one; a
// modal dialog opened and closed while it is up neither takes nor disturbs it, and its top is not kept.
TEST_F(TopAfterClosedDialogTest, ModelessDialogTakesTheTopAndIsLeftAlone)
{
    QRect madeGeometry;
    {
        CDialog first, made; // while the first is up, the second is surely made new
        ASSERT_TRUE(first.Create(IDD_FORM, nullptr));
        ASSERT_TRUE(made.Create(IDD_FORM, nullptr));
        made.ShowWindow(SW_SHOW);
        td::Run(0); // the platform places the shown window
        madeGeometry = TopOf(&made)->geometry();
        first.DestroyWindow();
        made.DestroyWindow();
    }
    QPointer<QWidget> closedTop;
    OpenModal(IDD_FORM, [&](CWnd* d) { closedTop = TopOf(d); });
    ASSERT_FALSE(closedTop.isNull());

    CDialog modeless;
    ASSERT_TRUE(modeless.Create(IDD_FORM, nullptr));
    modeless.ShowWindow(SW_SHOW);
    td::Run(0);
    QPointer<QWidget> modelessTop = TopOf(&modeless);
    EXPECT_EQ(modelessTop, closedTop) << "the modeless dialog took the kept top";
    EXPECT_EQ(modelessTop->geometry(), madeGeometry);
    EXPECT_EQ(modelessTop->windowTitle(), QString("Form"));
    EXPECT_TRUE(modelessTop->isVisible());

    QPointer<QWidget> noticeTop;
    OpenModal(IDD_NOTICE, [&](CWnd* d) {
        noticeTop = TopOf(d);
        EXPECT_NE(noticeTop, modelessTop);
    });
    EXPECT_EQ(TopOf(&modeless), modelessTop.data());
    EXPECT_TRUE(modelessTop->isVisible());
    EXPECT_EQ(modelessTop->geometry(), madeGeometry);
    EXPECT_EQ(modelessTop->windowTitle(), QString("Form"));
    EXPECT_TRUE(td::Type(&modeless, IDC_NAME, L"still here"));
    CString text;
    modeless.GetDlgItemText(IDC_NAME, text);
    EXPECT_EQ(text, CString(L"still here"));

    modeless.DestroyWindow();
    OpenModal(IDD_FORM, [&](CWnd* d) {
        EXPECT_EQ(TopOf(d), noticeTop.data())
            << "the next dialog takes the closed notice's top, not the modeless one's";
        EXPECT_TRUE(Look(d).focusOnName);
    });
}

} // namespace
