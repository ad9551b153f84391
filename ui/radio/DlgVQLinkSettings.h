#pragma once
// CDlgVQLinkSettings: the radio hub's own module settings ("VQLink Hub Settings", template 281), opened by the remote
// loggers dialog while the hub is the connected device. The opener sets the CLogger and its working record
// (m_pLogger, m_pRecord) before DoModal; the result is not used. Two pages: "Addr" (CDlgVQLinkAddressTab) and "Adv"
// (CDlgVQLinkAdvTab).
//
// Threads: the user-interface thread only.

#include "ui/radio/RadioDialog.h"

class CDlgVQLinkAddressTab;
class CDlgVQLinkAdvTab;

class CDlgVQLinkSettings : public CRadioTabHost {
    DECLARE_DYNAMIC(CDlgVQLinkSettings)
public:
    enum { IDD = 281, IDC_TAB = 1137 };
    explicit CDlgVQLinkSettings(CWnd* pParent = nullptr);
    ~CDlgVQLinkSettings() override;

    CDlgVQLinkAddressTab* m_pAddrPage = nullptr; ///< owned by the host
    CDlgVQLinkAdvTab* m_pAdvPage = nullptr;      ///< owned by the host

protected:
    BOOL OnInitDialog() override;
};
