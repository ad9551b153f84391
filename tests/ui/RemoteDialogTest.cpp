// The remote loggers dialog without the worker: remote.ini read, shown and written back (types, serial numbers,
// network ids and connection results that must survive), a hostile list file, the list's edits, the add dialog's
// checks, the refused requests and the download's overwrite question; the screenshots of the dialogs on both screens.

#include "RemoteTestSupport.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "controls/FileBrowseDlg.h"

using namespace remote_test;
using platform::test::AnswerNextMenu;
using platform::test::AnswerNextMessageBox;

using platform::test::Type;

namespace {

class RemoteDialogTest : public RemoteTest {};

// What each stored node must come back as after the dialog showed it and saved it (at OK and at its end).
TEST_F(RemoteDialogTest, ListRoundTrip_KeepsTypesResultsAndHiddenFields)
{
    WriteFile(RemoteIniPath(), RemoteIni(
                                   {
                                       {"0013A200", "41000001", "00123", DEVICE_TILT_L, "Crest", 0x2A, 1, 0},
                                       {"0013A200", "41000002", "1003", DEVICE_VQ3520B, "Pot A", -1, 2, 3},
                                       {"0013A200", "41000003", "1004", DEVICE_VQ3930, "Pot B", 5, 0, 0},
                                       {"0013A200", "41000004", "0", DEVICE_TILT_LOG, "Tilt", -1, 0, 0},
                                       {"0013A200", "41000005", "26114", DEVICE_VQ3520B, "Pile", 0x7FFF, 1, 0},
                                   },
                                   1));
    ConnectHub();
    ASSERT_TRUE(OpenRemote([&](Dlg& dlg) {
        ASSERT_EQ(Rows(dlg), 5);
        struct Shown {
            const wchar_t *type, *serial, *netId;
            COLORREF colour;
        } shown[] = {{L"TILT L", L"00123", L"  2A", Dlg::kRowSuccess},
                     {L"VQ3930", L"1003", L"---", Dlg::kRowFailure},
                     {L"VQ3930", L"1004", L"   5", Dlg::kRowNone},
                     {L"TILT L B", L"0", L"---", Dlg::kRowNone},
                     {L"VQ3520B", L"26114", L"7FFF", Dlg::kRowSuccess}};
        for (int r = 0; r < 5; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(Cell(dlg, r, dlg.m_nColType), CString(shown[r].type));
            EXPECT_EQ(Cell(dlg, r, dlg.m_nColSerial), CString(shown[r].serial));
            EXPECT_EQ(Cell(dlg, r, dlg.m_nColNetID), CString(shown[r].netId));
            EXPECT_EQ(dlg.m_listNodes.GetItemBkColor(r, 0), shown[r].colour);
            EXPECT_EQ(Cell(dlg, r, dlg.m_nColAddress),
                      CString(L"0013A200410000") + CString(L"0") + CString(std::to_wstring(r + 1).c_str()));
        }
        EXPECT_EQ(dlg.m_listNodes.GetNextItem(RSM_SELECTED, -1), 1) << "the row stored as selected";
        // The last row moves to the top with its colour and its record.
        SelectRow(dlg, 4);
        for (int i = 0; i < 4; ++i)
            dlg.SendMessage(WM_COMMAND, Dlg::IDC_UP, 0);
        EXPECT_EQ(Cell(dlg, 0, dlg.m_nColSerial), CString(L"26114"));
        EXPECT_EQ(dlg.m_listNodes.GetItemBkColor(0, 3), Dlg::kRowSuccess);
    }));
    const std::vector<CRemoteNodeRecord> stored = StoredNodes();
    ASSERT_EQ(stored.size(), 5u);
    struct Saved {
        const wchar_t* serial;
        int type, netId, result, autoDownload;
    } saved[] = {{L"26114", DEVICE_VQ3520B, 0x7FFF, 1, 0},
                 {L"123", DEVICE_TILT_L, 0x2A, 1, 0},
                 {L"1003", DEVICE_VQ3520B, -1, 2, 3},
                 {L"1004", DEVICE_VQ3930, 5, 0, 0},
                 {L"00000", DEVICE_TILT_LOG, -1, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored[i].SerialNum, CString(saved[i].serial));
        EXPECT_EQ(stored[i].LoggerID, saved[i].type);
        EXPECT_EQ(stored[i].NetID, saved[i].netId);
        EXPECT_EQ(stored[i].ConSuccess, saved[i].result) << "results survive the dialog's end";
        EXPECT_EQ(stored[i].AutoDownload, saved[i].autoDownload);
    }
}

// A damaged list: halves that are no radio address, a type no logger has, fewer sections than announced. Every entry
// is listed and kept, but none with a bad address is sent to the radio.
TEST_F(RemoteDialogTest, HostileList_IsListedButBadAddressesAreRefused)
{
    WriteFile(RemoteIniPath(), RemoteIni({{"12G4", "41000001", "501", 99, "Odd", -1, 0, 0},
                                          {"0013A2001", "4100\r\n", "502", DEVICE_VQ3460, "Long", -1, 0, 0},
                                          {"0013A200", "", "503", DEVICE_VQ3460, "Empty low", -1, 0, 0}},
                                         7, 4));
    ConnectHub();
    ASSERT_TRUE(OpenRemote([&](Dlg& dlg) {
        ASSERT_EQ(Rows(dlg), 4);
        EXPECT_EQ(Cell(dlg, 0, dlg.m_nColType), CString(L"Unknown"));
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(row);
            for (const int button : {Dlg::IDC_PING, Dlg::IDC_CONNECT, Dlg::IDC_DOWNLOAD}) {
                platform::test::ClearMessageBoxes();
                SelectRow(dlg, row);
                ASSERT_TRUE(platform::test::Click(&dlg, button));
                ASSERT_EQ(BoxTexts().size(), 1u);
                EXPECT_NE(BoxTexts()[0].Find(L"radio address"), -1);
                EXPECT_FALSE(L().IsRequestPending()) << "nothing went to the worker";
            }
        }
    }));
    const std::vector<CRemoteNodeRecord> stored = StoredNodes();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].LoggerID, 99) << "an unknown type is kept as it was";
    EXPECT_EQ(stored[0].RemoteSerialNumHigh, CString(L"12G4"));
}

// Add, Edit, Del Sel and Del All through the Edit menu; a type the add dialog does not offer survives an edit.
TEST_F(RemoteDialogTest, EditMenu_AddEditDelete)
{
    WriteFile(RemoteIniPath(), RemoteIni({{"0013A200", "41000001", "1004", DEVICE_VQ3930, "A", 5, 0, 0},
                                          {"0013A200", "41000002", "202", DEVICE_TILT_L, "B", 5, 0, 0},
                                          {"0013A200", "41000003", "303", DEVICE_VQ3460, "C", 5, 0, 0},
                                          {"0013A200", "41000004", "404", DEVICE_VQ3460, "D", 5, 0, 0}}));
    ConnectHub();
    ASSERT_TRUE(OpenRemote([&](Dlg& dlg) {
        // Add with row 3 selected: the new row goes to index 3, then row 0 is selected.
        SelectRow(dlg, 3);
        platform::test::OnNextModal([](CWnd* pAdd) {
            Type(pAdd, CDlgRemoteXbeeAdd::IDC_ADDR_HIGH, L"13a2");
            Type(pAdd, CDlgRemoteXbeeAdd::IDC_ADDR_LOW, L"FFFF");
            Type(pAdd, CDlgRemoteXbeeAdd::IDC_SERIAL, L"000777");
            platform::test::Pick(pAdd, CDlgRemoteXbeeAdd::IDC_TYPE, L"VQL480B-2B");
            platform::test::Click(pAdd, IDOK);
        });
        AnswerNextMenu(Dlg::ID_EDIT_ADD);
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_EDIT));
        ASSERT_EQ(Rows(dlg), 5);
        EXPECT_EQ(Cell(dlg, 3, dlg.m_nColSerial), CString(L"777"));
        EXPECT_EQ(Cell(dlg, 3, dlg.m_nColAddress), CString(L"000013a20000FFFF"));
        EXPECT_EQ(Cell(dlg, 3, dlg.m_nColNetID), CString(L"2A"));
        EXPECT_EQ(Cell(dlg, 3, dlg.m_nColType), L().DeviceTypeName(DEVICE_TILT_LOG));
        EXPECT_EQ(dlg.m_listNodes.GetNextItem(RSM_SELECTED, -1), 0);

        // Edit of the VQ3930 (a type the add dialog does not list): only the address changes.
        platform::test::OnNextModal([](CWnd* pAdd) {
            EXPECT_EQ(platform::test::Text(pAdd, CDlgRemoteXbeeAdd::IDC_TYPE), CString(L"Unknown"));
            Type(pAdd, CDlgRemoteXbeeAdd::IDC_ADDR_LOW, L"41000009");
            platform::test::Click(pAdd, IDOK);
        });
        AnswerNextMenu(Dlg::ID_EDIT_EDIT);
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_EDIT));
        EXPECT_EQ(Cell(dlg, 0, dlg.m_nColAddress), CString(L"0013A20041000009"));

        // Del Sel with the last row selected selects the new last row.
        SelectRow(dlg, 4);
        AnswerNextMenu(Dlg::ID_EDIT_DEL_SEL);
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_EDIT));
        ASSERT_EQ(Rows(dlg), 4);
        EXPECT_EQ(dlg.m_listNodes.GetNextItem(RSM_SELECTED, -1), 3);

        // Del All answered No changes nothing.
        AnswerNextMessageBox(IDNO);
        AnswerNextMenu(Dlg::ID_EDIT_DEL_ALL);
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_EDIT));
        EXPECT_EQ(Rows(dlg), 4);
    }));
    const std::vector<CRemoteNodeRecord> stored = StoredNodes();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].LoggerID, DEVICE_VQ3930) << "the edit kept the type";
    EXPECT_EQ(stored[0].RemoteSerialNumLow, CString(L"41000009"));
    EXPECT_EQ(stored[1].LoggerID, DEVICE_TILT_L);
    EXPECT_EQ(stored[3].SerialNum, CString(L"777"));
    EXPECT_EQ(stored[3].LoggerID, DEVICE_TILT_LOG);
}

// Import browses the DataFileFolder setting's folder and adds the entries not listed yet, light cyan.
TEST_F(RemoteDialogTest, Import_BrowsesTheDataFolderAndAddsNewSerialsOnly)
{
    m_app->m_settings.DataFileFolder = L"\\My Documents\\Field";
    CreateDirectory(L"\\My Documents\\Field", nullptr);
    WriteFile(RemoteIniPath(), RemoteIni({{"0013A200", "41000001", "101", DEVICE_VQ3460, "A", 5, 0, 0}}));
    WriteFile(platform::ToLinuxPath(L"\\My Documents\\Field\\site2.ini"),
              RemoteIni({{"0013A200", "41000001", "00101", DEVICE_VQ3460, "A again", 5, 0, 0},
                         {"0013A200", "41000002", "102", DEVICE_VQ5280, "B", 5, 0, 0}}));
    ConnectHub();
    ASSERT_TRUE(OpenRemote([&](Dlg& dlg) {
        CString folder;
        platform::test::OnNextModal([&](CWnd* pBrowse) {
            folder = dynamic_cast<CFileBrowseDlg*>(pBrowse)->m_strFolder;
            platform::test::Pick(pBrowse, CFileBrowseDlg::IDC_FILE_LIST, L"remote");
            platform::test::Pick(pBrowse, CFileBrowseDlg::IDC_FILE_LIST, L"site2");
            platform::test::Click(pBrowse, IDOK);
        });
        AnswerNextMenu(Dlg::ID_EDIT_IMPORT);
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_EDIT));
        EXPECT_EQ(folder, CString(L"\\My Documents\\Field\\"));
        ASSERT_EQ(Rows(dlg), 2);
        EXPECT_EQ(Cell(dlg, 1, dlg.m_nColSerial), CString(L"102"));
        EXPECT_EQ(dlg.m_listNodes.GetItemBkColor(1, 2), Dlg::kRowImported);
    }));
    ASSERT_EQ(StoredNodes().size(), 2u);
    EXPECT_EQ(StoredNodes()[1].LoggerID, DEVICE_VQ5280);
}

// Every start with the mailbox busy: the busy notice, nothing left animating, the buttons as they were.
TEST_F(RemoteDialogTest, RefusedRequests_ShowTheNoticeAndGiveTheButtonsBack)
{
    WriteFile(RemoteIniPath(), RemoteIni({{"0013A200", "41000001", "101", DEVICE_VQ3460, "A", 5, 0, 0}}));
    ConnectHub();
    ASSERT_TRUE(L().PostRequest(REQUEST_NOTHING)) << "a request that nobody takes keeps the mailbox busy";
    ASSERT_TRUE(OpenRemote([&](Dlg& dlg) {
        for (const int button : {Dlg::IDC_DISCOVER, Dlg::IDC_PING, Dlg::IDC_CONNECT, Dlg::IDC_DOWNLOAD}) {
            SCOPED_TRACE(button);
            SelectRow(dlg, 0);
            ClickRefused(&dlg, button);
            EXPECT_EQ(StatusText(dlg), CString(L" ")) << "no status animates";
            for (const int id : {Dlg::IDC_DISCOVER, Dlg::IDC_PING, Dlg::IDC_CONNECT, Dlg::IDC_DOWNLOAD, Dlg::IDC_EDIT})
                EXPECT_TRUE(Enabled(&dlg, id)) << id;
            EXPECT_FALSE(Enabled(&dlg, Dlg::IDC_STOP));
        }
    }));
}

// With Overwrite chosen, only OK lets the download go (and later clear the logger's memory).
TEST_F(RemoteDialogTest, DownloadWithOverwrite_GoesOnlyAfterOk)
{
    WriteFile(RemoteIniPath(), RemoteIni({{"0013A200", "41000001", "101", DEVICE_VQ3460, "A", 5, 0, 0}}));
    m_app->m_settings.AutoDownloadOverwrite = 1;
    ConnectHub();
    ASSERT_TRUE(OpenRemote([&](Dlg& dlg) {
        EXPECT_TRUE(platform::test::Control(&dlg, Dlg::IDC_OVERWRITE)->SendMessage(BM_GETCHECK) == BST_CHECKED);
        SelectRow(dlg, 0);
        for (const int answer : {IDCANCEL, IDNO, IDABORT}) {
            AnswerNextMessageBox(answer);
            ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_DOWNLOAD));
            EXPECT_FALSE(L().IsRequestPending()) << answer;
        }
        AnswerNextMessageBox(IDOK);
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_DOWNLOAD));
        EXPECT_TRUE(L().IsRequestPending());
        EXPECT_EQ(L().m_Request.m_nRequestCode.load(), (DWORD)REQUEST_REMOTE_DOWNLOAD);
    }));
}

// The add dialog's checks: each refusal keeps the dialog open; what OK stores.
TEST_F(RemoteDialogTest, AddDialog_ChecksAndNormalisesTheEntry)
{
    struct Case {
        const wchar_t *high, *low, *serial, *type;
        const wchar_t* message; // null: accepted
        const wchar_t *storedHigh, *storedLow;
        int storedType;
    } cases[] = {
        {L"1a2b", L"FFFF", L"", L"Unknown", nullptr, L"00001a2b", L"0000FFFF", DEVICE_NONE},
        {L"0013A200", L"41000001", L"00001234", L"VQL480B-2B", nullptr, L"0013A200", L"41000001", DEVICE_TILT_LOG},
        {L"12G4", L"1", L"1", L"VQ3460", L"Only Hex characters allowed in MAC Address.", nullptr, nullptr, 0},
        {L"12", L"12G4", L"1", L"VQ3460", L"Only Hex characters allowed in MAC Address.", nullptr, nullptr, 0},
        {L"123456789", L"1", L"1", L"VQ3460", L"MAC Address High maximum 8 characters.", nullptr, nullptr, 0},
        {L"1", L"123456789", L"1", L"VQ3460", L"MAC Address Low maximum 8 characters.", nullptr, nullptr, 0},
        {L"", L"1", L"1", L"VQ3460", L"Enter 1 to 8 Hex characters for MAC Address High.", nullptr, nullptr, 0},
        {L"1", L"", L"1", L"VQ3460", L"Enter 1 to 8 Hex characters for MAC Address Low.", nullptr, nullptr, 0},
        {L"1", L"1", L"123456789", L"VQ3460", L"Serial Number maximum 8 characters.", nullptr, nullptr, 0},
    };
    CreateMain();
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.high).ToUtf8() + "/" + CString(c.low).ToUtf8());
        CDlgRemoteXbeeAdd add(m_main.get());
        bool open = false;
        platform::test::OnNextModal([&](CWnd* p) {
            Type(p, CDlgRemoteXbeeAdd::IDC_ADDR_HIGH, c.high);
            Type(p, CDlgRemoteXbeeAdd::IDC_ADDR_LOW, c.low);
            Type(p, CDlgRemoteXbeeAdd::IDC_SERIAL, c.serial);
            platform::test::Pick(p, CDlgRemoteXbeeAdd::IDC_TYPE, c.type);
            platform::test::ClearMessageBoxes();
            platform::test::Click(p, IDOK);
            open = !platform::test::MessageBoxes().empty(); // a refusal leaves the dialog up
            if (open)
                platform::test::Click(p, IDCANCEL);
        });
        const INT_PTR result = add.DoModal();
        if (c.message) {
            EXPECT_TRUE(open);
            ASSERT_EQ(BoxTexts().size(), 1u);
            EXPECT_EQ(BoxTexts()[0], CString(c.message));
            EXPECT_EQ(result, IDCANCEL);
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(add.m_strAddrHigh, CString(c.storedHigh));
            EXPECT_EQ(add.m_strAddrLow, CString(c.storedLow));
            EXPECT_EQ(add.m_strSerial, CString(c.serial));
            EXPECT_EQ(add.m_nType, c.storedType);
        }
    }
    // Typing the eighth character of the high half moves on to the low half.
    CDlgRemoteXbeeAdd add(m_main.get());
    platform::test::OnNextModal([&](CWnd* p) {
        Type(p, CDlgRemoteXbeeAdd::IDC_ADDR_HIGH, L"0013A200");
        EXPECT_EQ(CWnd::GetFocus(), p->GetDlgItem(CDlgRemoteXbeeAdd::IDC_ADDR_LOW));
        platform::test::Click(p, IDCANCEL);
    });
    add.DoModal();
}

} // namespace

namespace {

// The dialogs with a realistic list, photographed on both screens as a new user meets them.
TEST_F(RemoteDialogTest, Pictures_OnBothScreens)
{
    OnBothScreens([&](bool small) {
        WriteFile(RemoteIniPath(),
                  RemoteIni({{"0013A200", "41000001", "35201", DEVICE_VQ3520B, "Pile cap north", 0x1234, 1, 0},
                             {"0013A200", "41000002", "34602", DEVICE_VQ3460, "Dam crest 2", 0x1234, 2, 0},
                             {"0013A200", "41000003", "1003", DEVICE_VQ3520B, "Tunnel pots", 0x1234, 0, 0},
                             {"0013A200", "41000004", "52804", DEVICE_VQ5280, "Piezo well", -1, 0, 0},
                             {"0013A200", "41000005", "36905", DEVICE_VQ3690, "IPI string", 0x1234, 0, 0}}));
        ConnectHub();
        const std::string suffix = small ? "_240x320" : "_480x640";
        ASSERT_TRUE(OpenRemote([&](Dlg& dlg) {
            SelectRow(dlg, 1);
            dlg.m_staticStatus.SetBkColor(Dlg::kRowSuccess);
            dlg.m_staticStatus.SetWindowText(L"RSSI -43 dB");
            Picture(&dlg, ("remote" + suffix).c_str());
            // Type and serial number show whole beside the row's mark, without scrolling.
            CRect inside;
            dlg.m_listNodes.GetClientRect(&inside);
            CClientDC dc(&dlg.m_listNodes);
            CFont* old = dc.SelectObject(dlg.m_listNodes.GetFont());
            int right = 0;
            const wchar_t* widest[] = {L"N/F", L"VQ3520B", L"35201"};
            for (int col = 0; col < 3; ++col) {
                right += dlg.m_listNodes.GetColumnWidth(col);
                EXPECT_LE(dc.GetTextExtent(widest[col]).cx + 4, dlg.m_listNodes.GetColumnWidth(col)) << col;
            }
            dc.SelectObject(old);
            EXPECT_LE(right, inside.Width());
            platform::test::OnNextModal([&](CWnd* pAdd) {
                Type(pAdd, CDlgRemoteXbeeAdd::IDC_ADDR_HIGH, L"0013A200");
                Type(pAdd, CDlgRemoteXbeeAdd::IDC_ADDR_LOW, L"41000006");
                Type(pAdd, CDlgRemoteXbeeAdd::IDC_SERIAL, L"37406");
                platform::test::Pick(pAdd, CDlgRemoteXbeeAdd::IDC_TYPE, L"VQ3740");
                Picture(pAdd, ("remote_add" + suffix).c_str());
                platform::test::Click(pAdd, IDCANCEL);
            });
            AnswerNextMenu(Dlg::ID_EDIT_ADD);
            ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_EDIT));
            ExpectLastPopupInside(&dlg);
            AnswerNextMenu(0);
            ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_SETTINGS));
            ExpectLastPopupInside(&dlg);
        }));
    });
}

} // namespace

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A list file whose header cannot be read opens as an empty list, is kept aside as it was and the user is told once;
// OK writes no entry of it away. An earlier opening's rows never come back when the file is damaged or gone.
TEST_F(RemoteDialogTest, UnreadableListHeader_KeptAsideOnce_EarlierRowsNotBack)
{
    const std::string two = RemoteIni({{"0013A200", "41000001", "1001", DEVICE_VQ3520B, "A", 5, 0, 0},
                                       {"0013A200", "41000002", "1002", DEVICE_VQ3520B, "B", 5, 0, 0}});
    auto header = [&](const std::string& line) {
        std::string s = two;
        const size_t at = s.find("NodeNumber=2\r\n");
        return s.replace(at, std::strlen("NodeNumber=2\r\n"), line);
    };
    struct Case {
        const char* name;
        std::string text; ///< empty: no file at all
        bool told;
    } cases[] = {
        {"count missing", header(""), true},
        {"count not a number", header("NodeNumber=two\r\n"), true},
        {"count too large", header("NodeNumber=2001\r\n"), true},
        {"file gone", "", false},
    };
    ConnectHub();
    const std::string aside = RemoteIniPath() + ".damaged";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier opening with both nodes.
        std::remove(aside.c_str());
        WriteFile(RemoteIniPath(), two);
        ASSERT_TRUE(OpenRemote([&](Dlg& dlg) { ASSERT_EQ(Rows(dlg), 2); }));
        if (c.text.empty())
            std::remove(RemoteIniPath().c_str());
        else
            WriteFile(RemoteIniPath(), c.text);
        platform::test::ClearMessageBoxes();
        ASSERT_TRUE(OpenRemote([&](Dlg& dlg) { EXPECT_EQ(Rows(dlg), 0); }));
        const auto boxes = platform::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_NE(boxes[0].text.Find(L"remote.ini.damaged"), -1) << boxes[0].text.ToUtf8();
            EXPECT_EQ(ReadFile(aside), c.text) << "the unreadable entries are kept as they were";
        }
        EXPECT_TRUE(StoredNodes().empty());
        // Opened again: nothing more to tell.
        platform::test::ClearMessageBoxes();
        ASSERT_TRUE(OpenRemote([&](Dlg& dlg) { EXPECT_EQ(Rows(dlg), 0); }));
        EXPECT_TRUE(platform::test::MessageBoxes().empty());
    }
}

} // namespace
