#pragma once
// CDlgRemoteXbee: the remote loggers behind a radio hub (template 184, "Remote"), opened by the Status tab's VQLink.
// It keeps the node list (CLogger::m_RemoteNodes) in "remote.ini" of the data folder, edits, moves, deletes and
// imports entries, and starts the radio operations on one node: discover, ping, connect, download, stop and
// disconnect, each a worker request polled on its own timer, with an animated status line.
//
// Rows and records. Every row of the list carries its CRemoteNodeRecord as item data (a record of
// CLogger::m_RemoteNodes): the type and the fields no cell shows (signal strength, AutoDownload, the connection
// result) always come from the record, never from a cell's text. Moves, deletes, merges and saves keep rows and
// records together; SaveNodeList puts the records in row order, so that afterwards the row index is the record's
// index (what the worker addresses with m_nCurrentNode). TypeFromName serves only a row without a record.
//
// Radio addresses become radio commands: Ping, Connect and Download refuse a node whose halves are not 1 to 8
// hexadecimal digits each (an entry loaded or imported that way is still listed).
//
// The opener builds it on its stack, sets m_pLogger and m_pRecord (the Status tab's working record, which the
// adjustments path writes) and runs DoModal; the result is not used.
//
// Threads: the user-interface thread only. The worker writes the status words of the current record (atomics), the
// records of m_RemoteNodes during its operations, and the discovered-node list, which is read as copies
// (CLogger::GetDiscoveredNode) once the worker's count has risen.

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/String.h"

#include "controls/ColorStatic.h"
#include "controls/EditableListCtrl.h"
#include "controls/FileBrowseDlg.h"
#include "controls/TimedMessageBoxDlg.h"
#include "logger/Logger.h"
#include "persist/ConfigFile.h"
#include "ui/radio/DlgRemoteXbeeAdd.h"

struct PollRow;

class CDlgRemoteXbee : public CDialog {
    DECLARE_DYNAMIC(CDlgRemoteXbee)
public:
    enum { IDD = 184 };
    enum {
        IDC_LIST = 1439,
        IDC_SETTINGS = 1421,
        IDC_EDIT = 1418,
        IDC_UP = 1066,
        IDC_DOWN = 1067,
        IDC_DISCONNECT = 1422,
        IDC_PING = 1416,
        IDC_STOP = 1417,
        IDC_APPEND = 1481,
        IDC_OVERWRITE = 1482,
        IDC_CONNECT = 1438,
        IDC_STATUS_CACHE = 1479,
        IDC_DISCOVER = 1419,
        IDC_DOWNLOAD = 1420,
        IDC_STATUS = 1444,
        IDC_LAMP = 1483,
    };
    enum { IDR_MENU_EDIT = 187, IDR_MENU_SETTINGS = 195 };
    enum {
        ID_EDIT_ADD = 32798,
        ID_EDIT_EDIT = 32800,
        ID_EDIT_DEL_SEL = 32802,
        ID_EDIT_DEL_ALL = 32804,
        ID_EDIT_IMPORT = 32806,
        ID_SETTINGS_SETTINGS = 32816,
        ID_SETTINGS_ADVANCED = 32817,
    };
    enum {
        kConnectTimer = 29,
        kPingTimer = 30,
        kDiscoverTimer = 32,
        kDownloadTimer = 36,
        kPollMs = 2000,
        kDiscoverPollMs = 200,
        kNoticeSeconds = 3,
        kSleepPauseMs = 500, ///< between "PDT 10" and "SLEEP"
    };
    /// CLoggerRecord::m_bNodeListChanged: which side last changed the node list.
    enum { LIST_AGREE = 0, LIST_WORKER_CHANGED = 1, LIST_DIALOG_CHANGED = 2, LIST_READ_FILE = 4 };

    // Row and status colours (COLORREF, 0x00BBGGRR).
    static constexpr COLORREF kRowSuccess = 0xB4FFB4; ///< light green
    static constexpr COLORREF kRowFailure = 0xB4B4FF; ///< light red
    static constexpr COLORREF kRowNone = 0xFFFFFF;
    static constexpr COLORREF kRowDiscovered = 0xB3FFFF; ///< light yellow, also the running step's background
    static constexpr COLORREF kRowImported = 0xFFFF80;   ///< light cyan, also a discovery that ended early
    static constexpr COLORREF kLampOn = 0x3E3EFF;

    explicit CDlgRemoteXbee(CWnd* pParent = nullptr);
    ~CDlgRemoteXbee() override;

    // ---- The node list ----------------------------------------------------------------------------------------
    /// Reads remote.ini into CLogger::m_RemoteNodes and fills the list (an empty list when there is no file or none
    /// that can be read, which is kept aside).
    void LoadNodeList();
    /// Fills the list from CLogger::m_RemoteNodes.
    void FillNodeList();
    /// Puts CLogger::m_RemoteNodes in row order (each row's record; a row without one gets a record built from its
    /// cells), normalises the serial numbers and writes remote.ini. keepResults 0 writes every result as 0. 1 when the
    /// file was written, else 0.
    int SaveNodeList(int keepResults);
    /// Writes CLogger::m_RemoteNodes as they stand; 1 or 0.
    int SaveNodeRecords(int keepResults);
    /// An unreadable list file goes aside as "remote.ini.damaged" ("...damaged2" when that exists), and the user is
    /// told; when it cannot be moved, nothing overwrites it.
    void KeepListAside(const CString& path);
    /// Adds a record (the dialog's, now the list's) to CLogger::m_RemoteNodes under its lock.
    void AddRecord(CRemoteNodeRecord* node);
    /// Merges the nodes the worker discovered since the last merge into the list.
    void MergeDiscoveredNodes();
    /// The model name the list shows for a record.
    static CString TypeName(const CRemoteNodeRecord& node);
    /// The LoggerDeviceType a model name stands for (0 when none).
    static int TypeFromName(CString name);
    /// A serial number without its leading zeros; "00000" when nothing remains.
    static CString SerialWithoutZeros(const CString& serial);
    /// The "Net ID" cell: "%4X", or "---" for a negative id.
    static CString NetIdText(int netId);
    /// The path of remote.ini: the DataFileFolder setting's folder.
    static CString RemoteListPath();

    CLogger* m_pLogger = nullptr;       ///< set by the opener; not owned
    CLoggerRecord* m_pRecord = nullptr; ///< the Status tab's working record (adjustments); not owned
    CTimedMessageBoxDlg m_msgBox;
    CConfigFile m_config;
    CDlgRemoteXbeeAdd m_dlgAdd;
    CFileBrowseDlg m_dlgBrowse;
    CString m_strStatus;           ///< the status line's text, also the current animation frame
    CRemoteNodeList m_importNodes; ///< filled by Import; owned
    CEditableListCtrl m_listNodes;
    CButton m_btnSettings, m_btnEdit, m_btnUp, m_btnDown, m_btnDisconnect, m_btnPing, m_btnStop, m_btnAppend,
        m_btnOverwrite, m_btnConnect, m_chkStatusCache, m_btnDiscover, m_btnDownload, m_btnCancel;
    CColorStatic m_staticStatus, m_staticLamp;
    int m_nMergedCount = 0;   ///< discovered nodes already merged into the list
    BOOL m_bListKept = FALSE; ///< the list file could not be read nor moved aside: it is never overwritten
    int m_nColFound = 0, m_nColType = 1, m_nColSerial = 2, m_nColDownloadTime = 3, m_nColLabel = 4, m_nColRecords = 5,
        m_nColAddress = 6, m_nColNetID = 7;
    CMenu m_menuSettings, m_menuEdit;
    int m_bListShown = 0; ///< the ping's result was put into the list once

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnBnClickedEdit();
    afx_msg void OnBnClickedPing();
    afx_msg void OnBnClickedStop();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnBnClickedDiscover();
    afx_msg void OnClose();
    afx_msg void OnItemChangedList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBnClickedUp();
    afx_msg void OnBnClickedDown();
    afx_msg void OnDestroy();
    afx_msg void OnBnClickedConnect();
    afx_msg void OnBnClickedDownload();
    afx_msg void OnBnClickedAppend();
    afx_msg void OnBnClickedOverwrite();
    afx_msg void OnBnClickedSettings();
    afx_msg void OnBnClickedDisconnect();
    afx_msg void OnBnClickedStatusCache();
    DECLARE_MESSAGE_MAP()

private:
    /// What changed the buttons (a row of the button table).
    enum ButtonEvent {
        EVENT_DISCOVER,
        EVENT_PING,
        EVENT_CONNECT,
        EVENT_DOWNLOAD,
        EVENT_STOP,
        EVENT_DISCONNECT,
        EVENT_CONNECT_ENDED,
        EVENT_PING_ENDED,
        EVENT_DISCOVER_ENDED,
        EVENT_DOWNLOAD_ENDED,
    };
    /// The enabled state of the start and list buttons, to give them back after a refused request.
    struct ButtonStates {
        BOOL enabled[14] = {};
    };
    CLoggerRecord& Rec() const { return m_pLogger->m_CurrentRecord; }
    CRemoteNodeRecord* RowRecord(int row) const;
    void SetRow(int row, const CRemoteNodeRecord& node, const CString& typeText);
    void InsertRow(int row, CRemoteNodeRecord* node, const CString& typeText, COLORREF colour);
    static COLORREF ResultColour(int result);
    void SetButtons(ButtonEvent event);
    ButtonStates SaveButtons();
    void RestoreButtons(const ButtonStates& states);
    void ResetStatus();
    void SetStatus(const CString& text, COLORREF bk);
    void SetStatusText(const CString& text);
    /// The first selected row, or the row count when none is selected.
    int ChosenRow() const;
    /// The chosen row when it can be addressed; -1 after its refusal message.
    int AddressableRow();
    /// "PDT 10", the pause, "SLEEP" to the connected logger, under the port lock.
    void PutLoggerToSleep();
    /// Starts timerId and posts request; a refusal shows the busy notice, kills the timer and gives states back.
    BOOL StartOperation(UINT_PTR timerId, UINT period, DWORD request, const ButtonStates& before);
    /// Ping, Connect or Download (event) on the chosen row: the list saved, the row checked, the logger put to sleep,
    /// the post.
    void StartNodeOperation(ButtonEvent event);
    /// Writes result into the addressed node's record.
    void SetNodeResult(int result);
    CRemoteNodeRecord* AddressedNode() const;
    /// The next frame of an animation cycle after the status text (entry frame for any other text), with the reply
    /// suffix when withReply.
    void Animate(const TCHAR* const* frames, int count, COLORREF bk, bool keepBk, bool withReply);
    /// Shows one row of a poll's table on the status line and writes its result into the node.
    void ShowPollRow(const PollRow& row);
    void OnConnectTick();
    void OnPingTick();
    void OnDiscoverTick();
    void OnDownloadTick();
    void KillOperationTimers(bool includeDownload);
    void StoreDownloadMode();
    void EditAdd();
    void EditEdit();
    void EditDeleteSelected();
    void EditDeleteAll();
    void EditImport();
    BOOL SerialListed(const CString& serial) const;
    UINT TrackMenu(CMenu& menu, CButton& button);
};
