#pragma once
// CSensorPageBase: what every "Sensors" tab page shares, the analog pages (through CSensorTabPage) and the digital-bus
// pages (CDlgTabSensorsBus): the CLogger's current record, the short notices and the refusals, the display-format,
// file and notice dialogs, the soft input panel of the edits, the File popup, the first steps of a focus gain (live
// monitoring ended), and leaving the page: once per visit, when the tab control's previous selection is this page
// (LeftThisTab), whether the page or one of its controls held the focus (hiding the page counts as leaving it),
// LeavePage runs.
//
// Threads: the user-interface thread only.

#include "platform/Menu.h"

#include "controls/FileBrowseDlg.h"
#include "controls/FileSaveDlg.h"
#include "controls/FontHolder.h"
#include "controls/LoggerTabPage.h"
#include "controls/TimedMessageBoxDlg.h"
#include "logger/Logger.h"
#include "persist/ConfigFile.h"
#include "ui/tools/SensorToolDialogs.h"

class CSensorPageBase : public CLoggerTabPage {
    DECLARE_DYNAMIC(CSensorPageBase)
public:
    enum { kNoticeSeconds = 3 };
    // The File button and its popup (138): "Save to file", "Load from File".
    enum { IDC_FILE = 1118, IDM_FILE = 138, ID_SAVE_FILE = 32776, ID_LOAD_FILE = 32778 };

    CSensorPageBase(UINT nIDTemplate, CWnd* pParent) : CLoggerTabPage(nIDTemplate, pParent) {}

    const CLoggerRecord& UploadRecord() const { return m_uploadRecord; }

    // The File popup's commands.
    virtual void SaveConfigFile() = 0;
    virtual void LoadConfigFile() = 0;
    // "\My Documents\Morvane\CfgFiles\"
    static CString ConfigFolder();
    // The logger holds VW/TH sensors and bus nodes as two groups: they share its room, the VW page writes both and a
    // .cfg file carries both.
    static BOOL HasTwoSensorGroups(int type);

    CDlgPrecisionSensors m_dlgPrecision;
    CFileBrowseDlg m_dlgLoad;
    CFileSaveDlg m_dlgSave;
    CTimedMessageBoxDlg m_msgBox;

protected:
    CLoggerRecord& Current() const { return m_pLogger->m_CurrentRecord; }
    int DeviceType() const;
    BOOL HasTwoSensorGroups() const { return HasTwoSensorGroups(DeviceType()); }
    // The logger offers a custom unit (its label is not "unsup"); and its label can name an output unit (not empty,
    // no blank).
    BOOL CustomUnitsSupported() const;
    BOOL CustomLabelUsable() const;
    // The 3-second notice.
    void Notice(LPCTSTR text);
    // The busy or not-connected notice of a refusal.
    void RefusalNotice();
    // FALSE after the "<most> sensors maximum." notice: a list change that would pass the page's limit.
    BOOL SensorLimitReached(int most);
    // FALSE (after the notice) when the logger is not ready or a request is pending: the working list and the record
    // the worker would write must not change then.
    BOOL ReadyForListChange();
    // Apply's first step: FALSE without a logger, and after the refusal notice when the logger is not ready.
    BOOL ReadyToApply();

    // The first steps of a focus gain, after CLoggerTabPage's: the next leave counts again, and with a logger whose
    // pages are set up, live monitoring that a monitor page left on ends (postStop: by the stop request). Returns the
    // current record then, null when the page has nothing to show (no logger, or its pages are not set up).
    CLoggerRecord* FocusStart(bool postStop);
    // The page was left (see the header); the page stores the shown sensor and may show the unsaved-changes notice.
    virtual void LeavePage() = 0;
    // The tab control's previous selection is this page (asked with a logger and a tab control).
    virtual BOOL LeftThisTab() const = 0;
    // The page got the focus: the next leave counts again.
    void PageShown() { m_bLeft = FALSE; }

    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnEditSetFocus();
    afx_msg void OnEditKillFocus();
    // Opens the File popup under its button and runs the chosen command.
    afx_msg void OnBnClickedFile();
    DECLARE_MESSAGE_MAP()

    CFontHolder m_font{_T("Arial"), 10};
    CLoggerRecord m_uploadRecord; ///< what Apply hands to the worker; read by it until the write ends
    CConfigFile m_cfgFile;
    CMenu m_menuFile; ///< popup IDM_FILE, loaded by the page's initialisation

private:
    void Leave();

    BOOL m_bLeft = FALSE; ///< LeavePage ran since the page was last shown
};
