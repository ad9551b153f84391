#pragma once
// CDlgKAVEXAdvTab: the "Adv" page of the radio network settings (template 172). Query asks the worker for the radio
// module's parameters (REQUEST_RADIO_REPORT) and shows them with labels by module family; an authorised user changes
// them within their ranges and writes them with one radio operation (1 for the 900 MHz modules, 2 for the 2.4 GHz
// ones); Freq chooses the channels; File saves or loads the parameters as a radio settings file (".ini" in the
// configuration folder of the cfgFileFolder setting, both ways).
//
// Typed values are hexadecimal and taken only when the whole text is one number; each range is checked on the value
// as typed.
//
// Threads: the user-interface thread only.

#include "platform/Menu.h"

#include "ui/radio/RadioDialog.h"

class CDlgKAVEXAdvTab : public CRadioDialog {
    DECLARE_DYNAMIC(CDlgKAVEXAdvTab)
public:
    enum {
        IDD = 172,
        IDC_NET_ID = 1388,
        IDC_PREAMBLE = 1380, ///< the 2.4 GHz channel as a frequency
        IDC_RETRY = 1381,
        IDC_POWER = 1399,
        IDC_CHAR_TIMEOUT = 1387,
        IDC_API_MODE = 1400,
        IDC_DELAY_SLOTS = 1386,
        IDC_MULTI = 1382, ///< 2.4 GHz: non routing
        IDC_HOPS = 1383,  ///< 2.4 GHz: end device association
        IDC_API_RX = 1384,
        IDC_TX_OPTIONS = 1385,
        IDC_FREQUENCIES = 1389,
        IDC_SPARE = 1390,
        IDC_LABEL_PREAMBLE = 1407,
        IDC_LABEL_MULTI = 1401,
        IDC_LABEL_HOPS = 1402,
        IDC_LABEL_API_RX = 1403,
        IDC_LABEL_TX_OPTIONS = 1404,
        IDC_LABEL_FREQUENCIES = 1405,
        IDC_LABEL_SPARE = 1406,
        IDC_QUERY = 1354,
        IDC_UPDATE = 1353,
        IDC_FREQ = 1355,
        IDC_FILE = 1118,
        IDC_PROGRESS = 1364,
        IDC_STATUS = 1346,
    };
    enum { IDR_FILE_MENU = 138, ID_SAVE_TO_FILE = 32776, ID_LOAD_FROM_FILE = 32778 };
    enum { TIMER_QUERY = 16, TIMER_UPDATE = 17 };

    CDlgKAVEXAdvTab() : CRadioDialog(IDD, nullptr) {}

    /// The radio settings files' folder (the cfgFileFolder setting, ending with a backslash) and extension.
    static CString RadioFileFolder();
    static constexpr const TCHAR* kRadioFileExt = _T("ini");

    CRadioNetworkRecord m_radioBefore; ///< the current radio settings when Update was pressed
    CColorEdit m_edits[13];
    CColorStatic m_status;
    CProgressCtrl m_progress;
    CMenu m_menuFile;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnBnClickedUpdate();
    afx_msg void OnBnClickedQuery();
    afx_msg void OnBnClickedFreq();
    afx_msg void OnBnClickedFile();
    DECLARE_MESSAGE_MAP()

private:
    enum Family { PARAMS_OTHER, PARAMS_900, PARAMS_24 };
    Family ModuleFamily() const;
    CColorEdit& Edit(int id);
    void SetLabels(Family family);
    /// The parameters of src on the page (refresh: the current record; file load: the working record).
    void ShowParameters(const CRadioNetworkRecord& src, BOOL bRefresh);
    /// The input checks into the working record; FALSE after the first failing one's message.
    BOOL CheckInputs();
    /// After a radio operation: each changed value light green when the operation's count says it was written, else
    /// light red.
    void MarkWritten();
    void SaveToFile();
    void LoadFromFile();
};
