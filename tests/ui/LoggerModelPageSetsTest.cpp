// The main dialog's page sets: for each page-set code the worker reports (and the choices the logger's record and the
// settings leave), the tabs between Status and Exit as pages, captions and images.

#include "ShellTestSupport.h"

#include <string>

using namespace shell_test;

namespace {

// Creates the main dialog before each test, since Tabs reads its tab control and pages.
class PageSetsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        CreateMain();
    }
    // Each tab as "caption:page:image", the page as its index among the dialog's pages.
    std::string Tabs()
    {
        // The whole tab row becomes one string, such as "Status:0:0 Exit:18:1", so a single
        // comparison covers order, captions, pages and images, and a failure prints the full row.
        std::string out;
        CLockableTabCtrl& tab = m_main->TabCtrl();
        for (int i = 0; i < tab.GetItemCount(); ++i) {
            // The buffer is zeroed and one character longer than the limit given to GetItem, so
            // the caption stays terminated.
            TCHAR buf[64] = {};
            TCITEM item{};
            // GetItem fills in only what the mask asks for, and it needs the text buffer set
            // beforehand.
            item.mask = TCIF_TEXT | TCIF_IMAGE;
            item.pszText = buf;
            item.cchTextMax = 63;
            tab.GetItem(i, &item);
            // Stays -1 when the tab's page is none of the dialog's pages, so a wrong page shows up
            // in the string instead of being passed over.
            int page = -1;
            for (int k = 0; k < m_main->PageCount(); ++k)
                if (m_main->Page(k) == tab.GetTabPage(i))
                    page = k;
            out +=
                (i ? " " : "") + CString(buf).ToUtf8() + ":" + std::to_string(page) + ":" + std::to_string(item.iImage);
        }
        return out;
    }
};

// The cases run one after another on the same dialog, so each also checks that the tabs of the
// case before it are replaced.
TEST_F(PageSetsTest, EveryPageSet_ItsTabsPagesAndImages)
{
    // clang-format off
    const struct {
        // The code alone does not settle the tabs. Under the VQ3520 code, variant 2 moves Sensors
        // from page 11 to page 13, and under the VQ3690 code the device type decides between
        // monitor pages 8 and 7.
        int code, type, variant;
        // The VQ3690 rows sit on both sides of a limit: 3.49 gives VQBus page 15 and 3.5 gives
        // page 16.
        float firmware;
        // When both are set on a VQ3460, loadCell wins over pick and the tab is "Mon LC". Families
        // such as VQ3170 and VQ5280 ignore both. The skinny flag adds the VWT and IPI tabs to a
        // VQ3810.
        BOOL loadCell, pick, skinny;
        // Images mostly number the tabs from left to right, but not in the Modbus row, where Exit
        // is the fifth tab and has image 5 instead of 4.
        const char* tabs;
    } cases[] = {
        {STATUS_PAGES_NONE,    DEVICE_NONE,     0, 3.2f,  0, 0, 0,
         "Status:0:0 Exit:18:1"},
        {STATUS_PAGES_REMOTE,  DEVICE_REMOTE,   0, 3.2f,  0, 0, 0,
         "Status:0:0 Exit:18:1"},
        {STATUS_PAGES_VQ3520,  DEVICE_VQ3520,   0, 3.2f,  0, 0, 0,
         "Status:0:0 Monitor:1:1 Logging:10:2 Sensors:11:3 Exit:18:4"},
        {STATUS_PAGES_VQ3520,  DEVICE_VQ3520,   0, 3.2f,  1, 0, 0,
         "Status:0:0 Mon LC:2:1 Logging:10:2 Sensors:11:3 Exit:18:4"},
        {STATUS_PAGES_VQ3520,  DEVICE_VQ3520B,  2, 3.2f,  0, 0, 0,
         "Status:0:0 Monitor:1:1 Logging:10:2 Sensors:13:3 Exit:18:4"},
        {STATUS_PAGES_VQ3520,  DEVICE_VQ3930,   2, 3.2f,  0, 0, 0,
         "Status:0:0 Monitor:1:1 Logging:10:2 Sensors:13:3 Exit:18:4"},
        {STATUS_PAGES_VQ3520,  DEVICE_VQ3520B,  1, 3.2f,  0, 1, 0,
         "Status:0:0 Monitor:1:1 Logging:10:2 Sensors:11:3 Exit:18:4"},
        {STATUS_PAGES_VQ3460,  DEVICE_VQ3460,   0, 3.2f,  0, 0, 0,
         "Status:0:0 Monitor:1:1 Logging:10:2 Sensors:11:3 Exit:18:4"},
        {STATUS_PAGES_VQ3460,  DEVICE_VQ3460,   0, 3.2f,  0, 1, 0,
         "Status:0:0 Mon Pick:5:1 Logging:10:2 Sensors:11:3 Exit:18:4"},
        {STATUS_PAGES_VQ3460,  DEVICE_VQ3460,   0, 3.2f,  1, 1, 0,
         "Status:0:0 Mon LC:2:1 Logging:10:2 Sensors:11:3 Exit:18:4"},
        {STATUS_PAGES_VQ3170,  DEVICE_VQ3170,   0, 3.2f,  1, 1, 0,
         "Status:0:0 Monitor:6:1 Logging:10:2 Sensors:11:3 Exit:18:4"},
        {STATUS_PAGES_VQ3170B, DEVICE_VQ3170B,  0, 3.2f,  0, 0, 0,
         "Status:0:0 Monitor:6:1 Logging:10:2 Sensors:11:3 Exit:18:4"},
        {STATUS_PAGES_TILT,    DEVICE_TILT_LOG, 0, 3.2f,  1, 0, 0,
         "Status:0:0 Monitor:3:1 Logging:10:2 Sensors:12:3 Exit:18:4"},
        {STATUS_PAGES_ZELK,    DEVICE_ZELK_C,   0, 3.2f,  0, 0, 0,
         "Status:0:0 Monitor:4:1 Logging:10:2 Sensors:13:3 Exit:18:4"},
        {STATUS_PAGES_VQ5280,  DEVICE_VQ5280,   0, 3.2f,  1, 1, 0,
         "Status:0:0 Monitor:1:1 Logging:10:2 Sensors:14:3 Exit:18:4"},
        {STATUS_PAGES_VQ3690,  DEVICE_VQ3690,   0, 3.49f, 0, 0, 0,
         "Status:0:0 Monitor:8:1 Logging:10:2 VQBus:15:3 Exit:18:4"},
        {STATUS_PAGES_VQ3690,  DEVICE_VQ3690,   0, 3.5f,  0, 0, 0,
         "Status:0:0 Monitor:8:1 Logging:10:2 VQBus:16:3 Exit:18:4"},
        {STATUS_PAGES_VQ3690,  DEVICE_VQ3810,   0, 3.49f, 0, 0, 0,
         "Status:0:0 Monitor:7:1 Logging:10:2 VQBus:15:3 Exit:18:4"},
        {STATUS_PAGES_VQ3810,  DEVICE_VQ3810,   0, 3.2f,  0, 0, 0,
         "Status:0:0 Monitor:9:1 Logging:10:2 Exit:18:3"},
        {STATUS_PAGES_VQ3810,  DEVICE_VQ3810,   0, 3.2f,  0, 0, 1,
         "Status:0:0 Monitor:9:1 Logging:10:2 VWT:11:3 IPI:15:4 Exit:18:5"},
        {STATUS_PAGES_MODBUS,  DEVICE_VQ3690,   0, 3.2f,  0, 0, 1,
         "Status:0:0 Monitor:9:1 Logging:10:2 VQBus:16:3 Exit:18:5"},
        {STATUS_PAGES_VQ3740,  DEVICE_VQ3740,   0, 3.2f,  1, 1, 0,
         "Status:0:0 Monitor:4:1 Logging:10:2 Sensors:17:3 Exit:18:4"},
    };
    // clang-format on
    CLoggerRecord& rec = m_main->Logger().m_CurrentRecord;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " type " << c.type << " variant " << c.variant);
        // All inputs are assigned in each pass, so nothing carries over from the previous case,
        // and they are in place before Status reports the code that makes the dialog choose its
        // tabs.
        m_main->Logger().m_Serial.m_nDeviceType = c.type;
        rec.m_Variant = (signed char)c.variant;
        rec.Firmware = c.firmware;
        rec.m_bLoadCellShown = c.loadCell;
        rec.m_HasSkinnyIni = c.skinny;
        // This choice comes from the application's settings; the others belong to the logger's
        // record.
        m_app->m_settings.MonitorPick = c.pick;
        Status(c.code, 0);
        // Tabs returns a std::string, so the comparison is by content and not by pointer.
        EXPECT_EQ(c.tabs, Tabs());
    }
    // The acoustic array logger's code is no page set: the tabs stay as they are.
    const std::string before = Tabs();
    // The tabs at this point are the five of the last case, so a code wrongly handled as an empty
    // page set would leave only Status and Exit and be noticed.
    Status(STATUS_PAGES_JEX5930, 0);
    EXPECT_EQ(before, Tabs());
}

} // namespace
