#pragma once
// The channel dialogs of the radio modules, each run modally by a radio page that fills its inputs and, on IDOK only,
// takes its outputs back into the working record (nothing is written to a radio here):
// - CDlgFrequencies ("HP900 Frequencies", template 181): the 900 MHz modules, up to 64 channels from 902.4 MHz in
//   0.4 MHz steps as a grid of check cells, four channels a row; the result is a 64-bit mask in two halves, with a
//   minimum count.
// - CDlgFreq868 (template 294): the 868 MHz modules, 30 channels in the same grid, a 30-bit mask, a minimum count.
// - CDlgFreqXBP24 ("XBP24 Frequencies", template 182): the 2.4 GHz modules, one channel of 12 to 22 from a list.
// OK asks for the program's access code (skipped once it was accepted, and in calibration mode); a cancelled or
// refused code ends the dialog with IDCANCEL, so the opener keeps its values.
//
// Threads: the user-interface thread only.

#include "platform/Grid.h"

#include "ui/radio/RadioDialog.h"

/// What the two channel grids share: the grid of check cells, Default, Clear All, the minimum count, read-only mode,
/// Enter and Escape handed to the focused control, and the resize that keeps the grid and the buttons in place.
class CChannelGridDialog : public CRadioDialog {
    DECLARE_DYNAMIC(CChannelGridDialog)
public:
    enum { IDC_GRID = 1411, IDC_DEFAULT = 1413, IDC_CLEAR_ALL = 1414 };
    static constexpr COLORREF kCellBackground = RGB(255, 255, 224);
    /// Channels a grid row holds: four frequency labels with their check boxes fit the 240-pixel screen.
    static constexpr int kColumns = 4;

    CChannelGridDialog(UINT nIDTemplate, CWnd* pParent);

    int m_bReadOnly = 0;      ///< nonzero: the channels are shown, nothing can be changed, OK is disabled
    BYTE m_byMinChannels = 0; ///< the least number of ticked channels that OK accepts
    CGridCtrl m_grid;
    CSize m_sizeLast{-1, -1}; ///< client size at the last layout

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnBnClickedDefault();
    afx_msg void OnBnClickedClearAll();
    DECLARE_MESSAGE_MAP()

    // The channel table of the dialog.
    virtual int Rows() const = 0;
    virtual int Channels() const = 0;
    virtual CString Label(int channel) const = 0;
    virtual BOOL Offered(int channel) const = 0;
    virtual BOOL Enabled(int channel) const = 0;
    /// Mask handling: clear, set one channel, and the masks of Default.
    virtual void ClearMask() = 0;
    virtual void SetChannel(int channel) = 0;
    virtual void SetDefaultMask() = 0;

    /// Rebuilds the grid from the masks (offered channels as check cells, the rest as plain labels).
    void BuildGrid();

private:
    static BOOL MoveChild(CWnd* pChild, LPARAM lParam);
    CSize m_moveBy;
};

class CDlgFrequencies : public CChannelGridDialog {
    DECLARE_DYNAMIC(CDlgFrequencies)
public:
    enum { IDD = 181 };
    explicit CDlgFrequencies(CWnd* pParent = nullptr) : CChannelGridDialog(IDD, pParent) {}

    DWORD m_dwAvailHigh = 0; ///< input: channels 32-63 the module offers (bit n-32 = channel n)
    DWORD m_dwAvailLow = 0;  ///< input: channels 0-31 the module offers
    DWORD m_dwMaskHigh = 0;  ///< input and output: enabled channels 32-63
    DWORD m_dwMaskLow = 0;   ///< input and output: enabled channels 0-31
    int m_bFirmwareFlag = 0; ///< the logger's firmware is below 3.3 (handed over; the grid is the same)

    /// "%.1f" of 902.4 + 0.4 x n, advanced cell by cell in single precision as the module's table is.
    static CString FrequencyLabel(int channel);

protected:
    int Rows() const override { return 16; }
    int Channels() const override { return 64; }
    CString Label(int channel) const override { return FrequencyLabel(channel); }
    BOOL Offered(int channel) const override;
    BOOL Enabled(int channel) const override;
    void ClearMask() override { m_dwMaskHigh = m_dwMaskLow = 0; }
    void SetChannel(int channel) override;
    void SetDefaultMask() override;
};

class CDlgFreq868 : public CChannelGridDialog {
    DECLARE_DYNAMIC(CDlgFreq868)
public:
    enum { IDD = 294 };
    static constexpr DWORD kAllChannels = 0x3FFFFFFF;
    explicit CDlgFreq868(CWnd* pParent = nullptr) : CChannelGridDialog(IDD, pParent) { m_byMinChannels = 2; }

    DWORD m_dwMask = kAllChannels; ///< input and output: bit n = channel n, n 0 to 29

    static CString FrequencyLabel(int channel);

protected:
    int Rows() const override { return 8; }
    int Channels() const override { return 30; }
    CString Label(int channel) const override { return FrequencyLabel(channel); }
    BOOL Offered(int) const override { return TRUE; }
    BOOL Enabled(int channel) const override { return (m_dwMask >> channel) & 1u; }
    void ClearMask() override { m_dwMask = 0; }
    void SetChannel(int channel) override { m_dwMask |= 1u << channel; }
    void SetDefaultMask() override { m_dwMask = kAllChannels; }
};

class CDlgFreqXBP24 : public CRadioDialog {
    DECLARE_DYNAMIC(CDlgFreqXBP24)
public:
    enum { IDD = 182, IDC_CHANNEL = 1397 };
    explicit CDlgFreqXBP24(CWnd* pParent = nullptr) : CRadioDialog(IDD, pParent) {}

    BYTE m_byChannel = 12; ///< input and output: the module channel
    CComboBox m_comboChannel;
    int m_nFirstChannel = 12;
    int m_nEndChannel = 23;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};

namespace radio_ui {

/// The channel dialog a radio page opens for its module.
enum ChannelFamily { FAMILY_NONE, FAMILY_900, FAMILY_868, FAMILY_24 };

/// What a page hands to the channel dialog besides the working record's masks and channel.
struct ChannelChoice {
    DWORD availHigh = 0, availLow = 0; ///< 900 MHz: the channels the module offers
    BYTE minChannels = 25;             ///< 900 MHz: the fewest channels OK accepts
    int firmwareFlag = 0;              ///< 900 MHz: the logger's firmware is below 3.3
    BYTE min868 = 2;                   ///< 868 MHz: the fewest channels OK accepts
};

/// The 900 MHz channels from the working record, or those a fixed-region module offers whatever the record says:
/// Australia high FFFFFFFE low 0, Brazil high FFFFFFFE low 00000FFF, 25 channels at least.
ChannelChoice HopperChannels(const CRadioNetworkRecord& working, int region);

/// Runs the family's channel dialog on the working record's channels (HP900MaskHigh/Low, Mask868, XBP24Freq) and
/// takes the choice back on IDOK. Returns the dialog's result; 0 for FAMILY_NONE (nothing shown).
int ChooseChannels(CWnd* pParent, CLogger* pLogger, ChannelFamily family, const ChannelChoice& choice,
                   CRadioNetworkRecord& working);

} // namespace radio_ui
