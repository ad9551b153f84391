#pragma once
// CGraphButtonBar and CStaticGraphCntrl: the three bitmap buttons (Cursor, Pan, Zoom) that select the graph
// control's mouse-mode family. A button shows the state of its family and posts WM_GRAPH_MODE_BUTTON to its parent
// when tapped; the graph draws the bar into its off-screen picture and hides it while it renders at a scale.
//
// Threads: the user-interface thread only.

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/Window.h"

/// Posted by a tapped mode button to its parent: wParam the bar's notify value, lParam the button kind.
#define WM_GRAPH_MODE_BUTTON (WM_USER + 101)

class CStaticGraphCntrl : public CStatic {
    DECLARE_DYNAMIC(CStaticGraphCntrl)
public:
    enum { KIND_CURSOR = 105, KIND_PAN = 106, KIND_ZOOM = 107 };

    CStaticGraphCntrl() = default;
    ~CStaticGraphCntrl() override = default;

    /// Loads the kind's four bitmaps and creates the static control (id = kind); FALSE for another kind.
    BOOL Create(CWnd* pParent, int nNotifyValue, int nKind);
    /// Shows the state when it belongs to the button's family, else the "off" bitmap (state 0).
    void SetState(int nState);
    void DrawBitmap(int x, int y, CDC* pDC);
    /// The resource id of the bitmap for a state of the kind (the "off" bitmap outside the family); 0 for another kind.
    static UINT BitmapIdFor(int nKind, int nState);
    /// True when the state is one of the kind's family.
    static bool InFamily(int nKind, int nState);

    CWnd* m_pNotifyWnd = nullptr;
    int m_nNotifyValue = -1;
    int m_nKind = 0;
    int m_nState = 0;

protected:
    afx_msg void OnClicked();
    DECLARE_MESSAGE_MAP()

private:
    CBitmap* BitmapFor(int nState);
    CBitmap m_bitmaps[12]; ///< four per kind; only the button's own kind is loaded
};

class CGraphButtonBar : public CWnd {
    DECLARE_DYNAMIC(CGraphButtonBar)
public:
    CGraphButtonBar() = default;
    ~CGraphButtonBar() override = default;

    void Create(CWnd* pParent, CRect* pHostRect, int nNotifyValue);
    /// Shows or hides the buttons; returns the previous visibility.
    BOOL Show(BOOL bShow);
    void SetMode(int nMode);
    int GetMode() const { return m_nBarMode; }
    void CalcRect();
    void MoveButtons();
    void Reposition();
    void Draw(CDC* pDC);

    CRect m_rectBar;
    BOOL m_bBarVisible = FALSE;
    int m_nBarMode = 7;
    CWnd* m_pBarParent = nullptr;
    CRect* m_pBarHostRect = nullptr;
    CStaticGraphCntrl m_btnZoom;
    CStaticGraphCntrl m_btnPan;
    CStaticGraphCntrl m_btnCursor;

protected:
    DECLARE_MESSAGE_MAP()
};
