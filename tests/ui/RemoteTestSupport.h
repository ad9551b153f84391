#pragma once
// What the remote-logger and wireless dialogs' tests share: the main dialog with the radio hub (or a logger) as the
// connected device, remote.ini written and read back in the data folder, the remote dialog opened from the Status
// tab's VQLink as a user opens it, and the short notices caught as they are shown.

#include "LoggingTestSupport.h"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "controls/TimedMessageBoxDlg.h"
#include "logger/Logger.h"
#include "persist/ConfigFile.h"
#include "ui/radio/DlgRemoteXbee.h"
#include "ui/radio/DlgRemoteXbeeAdd.h"
#include "ui/radio/DlgWireless.h"

namespace remote_test {

// On the Logging tab's fixture: its logger set-up, notices and message-box records serve these dialogs too.
class RemoteTest : public logging_test::LoggingTest {
public:
    using Dlg = CDlgRemoteXbee;

protected:
    // The radio hub as the connected device: the Status tab shows VQLink.
    void ConnectHub()
    {
        if (!m_main)
            CreateMain();
        L().m_Serial.m_nDeviceType = DEVICE_REMOTE;
        L().m_Serial.m_bConnected = 1;
        Cur().m_Radio.NetworkID = 0x2A;
        Status(STATUS_CONNECTED, CONNECTED_LOGGER);
        platform::test::Run(0);
    }
    // Opens the remote dialog from the Status tab and runs script inside it, then presses OK (unless the dialog is
    // to close by itself: a dialog that then stays open aborts the test); false when it did not open.
    bool OpenRemote(const std::function<void(Dlg& dlg)>& script, bool pressOk = true)
    {
        bool opened = false;
        platform::test::OnNextModal([&](CWnd* pDlg) {
            Dlg* dlg = dynamic_cast<Dlg*>(pDlg);
            opened = dlg != nullptr;
            if (dlg)
                script(*dlg);
            if (pressOk)
                pDlg->SendMessage(WM_COMMAND, IDOK, 0);
        });
        EXPECT_TRUE(platform::test::Click(m_main->StatusPage(), CDlgTabStatus::IDC_VQLINK));
        return opened;
    }

    static std::string RemoteIniPath() { return platform::ToLinuxPath(CDlgRemoteXbee::RemoteListPath()); }
    static void WriteFile(const std::string& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    // The nodes remote.ini holds now (results as stored).
    std::vector<CRemoteNodeRecord> StoredNodes()
    {
        CRemoteNodeList list;
        CConfigFile cfg;
        int lastSel = 0;
        cfg.LoadRemoteNodes(CRemoteNodeListRef(list), CDlgRemoteXbee::RemoteListPath(), &lastSel, TRUE);
        std::vector<CRemoteNodeRecord> out;
        for (INT_PTR i = 0; i < list.GetSize(); ++i) {
            out.push_back(*list.GetAt(i));
            out.back().m_nRecordCount = list.GetAt(i)->m_nRecordCount;
        }
        CRemoteNodeListRef(list).Clear();
        return out;
    }

    static CString Cell(Dlg& dlg, int row, int column) { return dlg.m_listNodes.GetItemText(row, column); }
    static int Rows(Dlg& dlg) { return dlg.m_listNodes.GetItemCount(); }
    static void SelectRow(Dlg& dlg, int row) { platform::test::ClickListItem(&dlg, Dlg::IDC_LIST, row); }
    static bool Enabled(CWnd* parent, int id)
    {
        CWnd* w = parent->GetDlgItem(id);
        return w && w->IsWindowEnabled();
    }
    // Clicks button while the mailbox is busy: the busy notice alone is shown; then six seconds pass.
    void ClickRefused(CWnd* dlg, int button)
    {
        m_notices.clear();
        CatchNotice();
        ASSERT_TRUE(platform::test::Click(dlg, button));
        EXPECT_EQ(m_notices, (std::vector<CString>{kBusyNotice}));
        platform::test::Run(6000);
    }
    static CString StatusText(Dlg& dlg) { return platform::test::Text(&dlg, Dlg::IDC_STATUS); }
};

/// A remote.ini of the layout the program writes: nodes as key lines, one section each.
struct IniNode {
    std::string high, low, serial;
    int type;
    std::string label;
    int netId = -1;
    int result = 0;
    int autoDownload = 0;
};
inline std::string RemoteIni(const std::vector<IniNode>& nodes, int lastSel = 0, int declared = -1)
{
    std::string s = "[REMOTE_NODE_NUMBER]\r\nNodeNumber=" +
                    std::to_string(declared >= 0 ? declared : static_cast<int>(nodes.size())) +
                    "\r\nLastSel=" + std::to_string(lastSel) + "\r\nNetIDlastUsed=0\r\n";
    for (size_t i = 0; i < nodes.size(); ++i) {
        const IniNode& n = nodes[i];
        s += "[REMOTE_NODE_" + std::to_string(i) + "]\r\nNode=" + std::to_string(i) +
             "\r\nRemoteSerialNumHigh=" + n.high + "\r\nRemoteSerialNumLow=" + n.low + "\r\nSerialNum=" + n.serial +
             "\r\nLoggerID=" + std::to_string(n.type) + "\r\nDownloadTime=\r\nLabel=" + n.label +
             "\r\nNetID=" + std::to_string(n.netId) + "\r\nAutoDownload=" + std::to_string(n.autoDownload) +
             "\r\nConSuccess=" + std::to_string(n.result) + "\r\n";
    }
    return s;
}

} // namespace remote_test
