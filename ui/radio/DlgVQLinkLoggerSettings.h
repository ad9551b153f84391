#pragma once
// CDlgVQLinkLoggerSettings: the connected logger's hub-radio settings ("VQLink Logger Settings", template 282), opened
// by the wireless settings' "VQLink Settings". The opener sets the CLogger and its working record before DoModal; the
// result is not used. Two pages: "Addr" (CDlgVQLinkLoggerAddressTab) and "Adv" (CDlgVQLinkLoggerAdvancedTab).
//
// Threads: the user-interface thread only.

#include "ui/radio/RadioDialog.h"

class CDlgVQLinkLoggerAddressTab;
class CDlgVQLinkLoggerAdvancedTab;

class CDlgVQLinkLoggerSettings : public CRadioTabHost {
    DECLARE_DYNAMIC(CDlgVQLinkLoggerSettings)
public:
    enum { IDD = 282, IDC_TAB = 1449 };
    explicit CDlgVQLinkLoggerSettings(CWnd* pParent = nullptr);
    ~CDlgVQLinkLoggerSettings() override;

    CDlgVQLinkLoggerAddressTab* m_pAddrPage = nullptr; ///< owned by the host
    CDlgVQLinkLoggerAdvancedTab* m_pAdvPage = nullptr; ///< owned by the host

protected:
    BOOL OnInitDialog() override;
};
