#pragma once
// What the radio dialog tests share: the main dialog (its worker started against the simulated logger with its radio
// network answers, or not started at all), the radio dialogs run modally with a script, the access-code prompt
// answered, the dialogs' notices caught, and pictures of a dialog on both screens.

#include "ToolDialogsTestSupport.h"

#include <functional>
#include <string>
#include <vector>

#include "controls/ColorEdit.h"
#include "controls/ColorStatic.h"
#include "tests/sim/SimRadio.h"
#include "ui/tools/DlgPsw.h"

namespace radio_test {

using platform::test::Click;
using platform::test::Text;
using platform::test::Type;

inline BOOL Visible(CWnd* parent, int id)
{
    CWnd* w = parent->GetDlgItem(id);
    return w && w->IsWindowVisible();
}
inline BOOL Enabled(CWnd* parent, int id)
{
    CWnd* w = parent->GetDlgItem(id);
    return w && w->IsWindowEnabled();
}
inline COLORREF Bk(CWnd* parent, int id)
{
    CWnd* w = parent->GetDlgItem(id);
    if (auto* e = dynamic_cast<CColorEdit*>(w))
        return e->GetBkColor();
    if (auto* s = dynamic_cast<CColorStatic*>(w))
        return s->GetBkColor();
    return CLR_INVALID;
}
inline COLORREF TextColor(CWnd* parent, int id)
{
    CWnd* w = parent->GetDlgItem(id);
    if (auto* e = dynamic_cast<CColorEdit*>(w))
        return e->GetTextColor();
    if (auto* s = dynamic_cast<CColorStatic*>(w))
        return s->GetTextColor();
    return CLR_INVALID;
}
inline BOOL ReadOnly(CWnd* parent, int id)
{
    CWnd* w = parent->GetDlgItem(id);
    return w && (w->GetStyle() & ES_READONLY) != 0;
}

/// Answers the next access-code prompt with `code` (OK), or cancels it (null).
inline void AnswerAccessCode(const wchar_t* code)
{
    platform::test::OnNextModal([code](CWnd* pDlg) {
        if (!code) {
            Click(pDlg, IDCANCEL);
            return;
        }
        Type(pDlg, CDlgPsw::IDC_CODE, code);
        Click(pDlg, IDOK);
    });
}

/// Runs a radio settings host modally for logger and its working record with tab shown, script on that tab's page
/// (the host's member page), then Exit.
template <class Host, class Page>
void OnHostPage(CLogger& logger, CLoggerRecord& record, int tab, Page* Host::*page,
                const std::function<void(Page*)>& script)
{
    Host host;
    host.m_pLogger = &logger;
    host.m_pRecord = &record;
    platform::test::OnNextModal([&](CWnd* pDlg) {
        Host* h = dynamic_cast<Host*>(pDlg);
        ASSERT_TRUE(h && platform::test::PickTab(h, Host::IDC_TAB, tab));
        platform::test::Run(0);
        script(h->*page);
        Click(h, IDCANCEL);
    });
    host.DoModal();
}

/// The main dialog without a worker (the mailbox accepts requests that nobody takes), a logger whose settings are read.
class RadioDialogTest : public tools_test::ToolDialogTest {
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        Prepare();
    }
    void Prepare()
    {
        CreateMain();
        L().m_Serial.m_nDeviceType = DEVICE_VQ3520;
        L().m_Serial.m_bConnected = 1;
        L().m_CurrentRecord.m_bLoggerReady = 1;
        platform::test::ClearMessageBoxes();
    }
    CLogger& L() { return m_main->Logger(); }
    CRadioNetworkRecord& Cur() { return L().m_CurrentRecord.m_Radio; }

    /// Runs dlg modally with script inside it; the dialog's result.
    template <class Dlg> int RunModal(Dlg& dlg, const std::function<void(Dlg*)>& script)
    {
        platform::test::OnNextModal([&](CWnd* pDlg) { script(dynamic_cast<Dlg*>(pDlg)); });
        return static_cast<int>(dlg.DoModal());
    }
    /// The same with the access-code prompt answered first (null: cancelled).
    template <class Dlg> int RunModalAfterCode(Dlg& dlg, const wchar_t* code, const std::function<void(Dlg*)>& script)
    {
        AnswerAccessCode(code);
        return RunModal(dlg, script);
    }
};

/// The same with the worker against the simulated VQ3520 (radio network answers registered), connected from the
/// Status tab. The logger is radio capable with its module in KAVEX mode (EEPROM 464 and 465, "XBEE 2" answers a
/// module), so the settings read gives the current record its radio part; a test changes the radio settings the
/// logger holds through RadioImage before connecting. The working record is the opener's (the Logging tab's), which
/// nothing ever reads from the logger: each radio host seeds it when it opens.
class ConnectedRadioTest : public tools_test::ConnectedToolDialogTest {
protected:
    sim::SimSettingsFixture Fixture() override
    {
        sim::SimSettingsFixture f = ConnectedToolDialogTest::Fixture();
        for (int a = kAutoUpdate; a < kRadioBlockEnd; ++a)
            f.image.U8(a, 0);
        f.image.U8(kRadioCapable, 1).U8(kRadioMode, 1).U8(kModuleType, 1).U16(kNetworkId, 0x7FFF);
        RadioImage(f.image);
        return f;
    }
    /// The radio settings the simulated logger holds before the connection (EEPROM addresses as the reader takes them).
    virtual void RadioImage(sim::SimSettingsImage&) {}
    static constexpr int kAutoUpdate = 458;
    static constexpr int kDataId = 461;
    static constexpr int kRadioCapable = 464;
    static constexpr int kRadioMode = 465;
    static constexpr int kTxSlot = 472;
    static constexpr int kTxSlotRetry = 474;
    static constexpr int kNetworkId = 477;
    static constexpr int kBaseSerial = 488; ///< high half, then the low half at 492
    static constexpr int kModuleType = 500;
    static constexpr int kCounters = 507; ///< 507, 508, 509 and the word at 510
    static constexpr int kRadioBlockEnd = 512;

    void ConnectWithRadio(const sim::SimRadioNetwork& answers = sim::SimRadioNetwork{})
    {
        sim::RegisterRadioNetwork(Sim(), answers);
        Connect();
        WaitIdle();
        platform::test::ClearMessageBoxes();
        Sim().ClearCommands();
    }
    /// EEPROM bytes the simulated logger holds now.
    std::string Eeprom(int address, int count)
    {
        return Sim().GetBytes(sim::SimMemory::Eeprom, static_cast<uint32_t>(address), static_cast<uint32_t>(count));
    }
    /// Runs the clock until the worker has no request and the logger is ready again.
    bool WaitIdle()
    {
        return platform::test::Run(60000,
                                   [&] { return !L().IsRequestPending() && L().m_CurrentRecord.m_bLoggerReady; });
    }
    CRadioNetworkRecord& Cur() { return L().m_CurrentRecord.m_Radio; }
    CRadioNetworkRecord& Work() { return m_working.m_Radio; }
    /// The host's page at tab with script on it (OnHostPage on the working record), the worker idle before and after.
    template <class Host, class Page> void OnPage(int tab, Page* Host::*page, const std::function<void(Page*)>& script)
    {
        OnHostPage<Host, Page>(L(), m_working, tab, page, [&](Page* p) {
            ASSERT_TRUE(WaitIdle());
            script(p);
            ASSERT_TRUE(WaitIdle());
        });
    }
    template <class Dlg> int RunModal(Dlg& dlg, const std::function<void(Dlg*)>& script)
    {
        platform::test::OnNextModal([&](CWnd* pDlg) { script(dynamic_cast<Dlg*>(pDlg)); });
        return static_cast<int>(dlg.DoModal());
    }
    /// Runs the clock until the control's text is one of the outcome texts (a generous bound).
    bool RunUntilText(CWnd* dlg, int id, std::initializer_list<const wchar_t*> texts)
    {
        return platform::test::Run(600000, [&] {
            const CString t = Text(dlg, id);
            for (const wchar_t* s : texts)
                if (t == s)
                    return true;
            return false;
        });
    }
    bool SimSaw(const std::string& prefix)
    {
        for (const std::string& c : Sim().Commands())
            if (c.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    CLoggerRecord m_working; ///< the opener's working record
};

} // namespace radio_test
