#pragma once
// CDlgDecrSweep: "Decrement and Sweep Time" (dialog 141), opened by the VW sweep dialog's Sweep. For a wanted sweep
// time it offers, for 1 to 4 half cycles, the decrement rounded up and down with the exact sweep time each gives; OK
// hands the chosen half cycles and decrement back in the caller's sweep and the time in m_nSweepTime. The rows keep
// the last computed values from one run to the next.
//
// Threads: the user-interface thread only.

#include "controls/IconButton.h"
#include "model/SensorRecord.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"

class CDlgDecrSweep : public CDialog {
    DECLARE_DYNAMIC(CDlgDecrSweep)
public:
    enum { IDD = 141 };
    enum {
        IDC_FIRST_RADIO = 1081,
        IDC_FIRST_DECREMENT = 1089,
        IDC_FIRST_TIME = 1097,
        IDC_WANTED = 1105,
        IDC_RECALC = 1106
    };
    enum { kRows = 8 };
    static constexpr double kClockHz = 7372800.0; ///< the logger's excitation clock
    static constexpr int kMinWantedMs = 50;
    static constexpr int kMaxWantedMs = 700;
    static constexpr int kMaxTotalMs = 900;

    explicit CDlgDecrSweep(CWnd* pParent = nullptr) : CDialog(UINT(IDD), pParent) {}

    /// The decrement that gives about wanted ms with h half cycles from fs to fe Hz; 0 when a value is 0.
    static double EstimateDecrement(int wantedMs, int h, int fs, int fe);
    /// The sweep time in ms that a whole decrement d gives; -1 when d, fs or fe is not above 0.
    static int ExactSweepTime(int d, int h, int fs, int fe);
    /// Total time of a reading in ms: delay, sweep time and the receive pulses at the start frequency.
    static double TotalTime(int delayMs, int sweepMs, int pulses, int fs);

    CSweepRecord* m_pSweep = nullptr; ///< the sweep being edited (the caller's); its half cycles and decrement out
    int m_nSweepTime = 0;             ///< in: the caller's sweep time; out: the chosen row's
    int m_anDecrement[kRows] = {};    ///< the rows' decrements
    int m_anTime[kRows] = {};         ///< the rows' sweep times, ms
    CIconButton m_btnRecalc;
    CIconButton m_btnOK;
    CIconButton m_btnCancel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnBnClickedRecalc();
    afx_msg void OnBnClickedOk();
    afx_msg void OnEditSetFocus();
    afx_msg void OnEditKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    /// Fills the rows for the wanted time; refused (rows unchanged) outside 50-700 ms or on No to the total time.
    void Recalc(int wantedMs);
    void ShowRows();
};
