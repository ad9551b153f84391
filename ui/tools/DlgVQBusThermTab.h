#pragma once
// CDlgVQBusThermTab: a child page (template 290, no caption or border) that names the output unit of a thermistor
// chain on the digital bus: "Deg Celsius", or "Deg Fahrenheit" when the program shows temperatures in Fahrenheit.
// An owner creates it inside its own window and calls RefreshLabel when it shows the page; Enter and Escape do not
// close it.
//
// Threads: the user-interface thread only.

#include "platform/Dialog.h"

class CLogger;

class CDlgVQBusThermTab : public CDialog {
    DECLARE_DYNAMIC(CDlgVQBusThermTab)
public:
    enum { IDD = 290 };
    enum { IDC_UNITS_LABEL = 1485 };

    explicit CDlgVQBusThermTab(CWnd* pParent = nullptr);
    ~CDlgVQBusThermTab() override;

    // Borrowed pointers for the owner; the page itself reads none of them.
    CWnd* m_pOwner = nullptr;
    CLogger* m_pLogger = nullptr;
    void* m_pEntry = nullptr;

    // The unit label from the program's Fahrenheit setting.
    void RefreshLabel();

protected:
    BOOL PreTranslateMessage(MSG* pMsg) override;
    DECLARE_MESSAGE_MAP()
};

// Enter and Escape reach a child page as key-downs; their key code is cleared so that the page never closes.
BOOL SwallowDialogKeys(MSG* pMsg);
