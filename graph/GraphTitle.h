#pragma once
// CGraphTitle: the one-line title block at the top of the graph control, centred over the plot area's width; its
// settings live in their own property section. CGraphHeaderFooter: a block of text lines at the top (header) or the
// bottom (footer) of the graph area, with margins in inches, a background and an alignment.
//
// Threads: the user-interface thread only.

#include "graph/GraphCommon.h"
#include "platform/Collections.h"
#include "platform/Geometry.h"

class CDC;
class CIniFile;

/// Sets the two colours of a text block: -1 keeps the text colour, 0xFFFFFFFF keeps the background.
inline void SetBlockColors(COLORREF* pText, COLORREF* pBack, int nText, COLORREF crBack)
{
    if (nText != -1)
        *pText = (COLORREF)nText;
    if (crBack != 0xFFFFFFFF)
        *pBack = crBack;
}

class CGraphTitle {
public:
    CGraphTitle();
    virtual ~CGraphTitle();
    CGraphTitle(const CGraphTitle&) = delete;
    CGraphTitle& operator=(const CGraphTitle&) = delete;

    void SetClientRect(CRect* pRect) { ClientRect = pRect; }
    /// (0, 0) when hidden; otherwise the text extent with the pad and margins added to its height.
    CSize GetHeight(CDC* pDC);
    void Draw(CDC* pDC);
    void SetFont(const CString& strFace, int nSize);
    void GetFont(CString* pFace, int* pSize) const;
    double SetScale(double dScale);
    void SetColors(int nText, COLORREF crBack) { SetBlockColors(&TextColor, &BackColor, nText, crBack); }
    void GetColors(int* pText, int* pBack) const;
    /// Chooses Text by TitleType: 0 the preset of that number, 1 the given text, other TitleText; empty when hidden.
    void SetTitle(const CString& strText, int nPreset);
    void SaveProperties(CIniFile* pIni, const CString& strParent);
    void LoadProperties(CIniFile* pIni, const CString& strParent);

    BOOL ShowFrame = FALSE;
    CRect TextRect;
    int HeightPad = 2;
    CString TitleText;
    int TitleType = 0;
    BOOL Visible = TRUE;
    int Top = 0;
    int TopMargin = 0;
    int BottomMargin = 0;
    CString Text = L"Graphical Monitor";
    double Scale = 1.0;
    CFontSpec Font;
    int FontSize = 8;
    BOOL FontCreated = FALSE;
    COLORREF BackColor = 0xFFFFFF;
    COLORREF TextColor = 0x000000;
    CRect* ClientRect = nullptr; ///< the graph's plot rectangle; not owned

private:
    graph::PropertyTable PropertyKeys();
    void MakeFont() { FontCreated = graph::MakePointFont(Font.Font, Font.FaceName, FontSize, Scale); }
};

/// Four margins in inches.
class CMarginRect {
public:
    virtual ~CMarginRect() = default;
    void SetAll(double v) { Top = Left = Bottom = Right = v; }

    double Top = 0, Left = 0, Bottom = 0, Right = 0;
};

class CGraphHeaderFooter {
public:
    enum { KIND_HEADER = 2, KIND_FOOTER = 3 };

    CGraphHeaderFooter();
    virtual ~CGraphHeaderFooter();
    CGraphHeaderFooter(const CGraphHeaderFooter&) = delete;
    /// Copies the visibility, the alignment, the margins, the lines, both colours, the font size and face.
    CGraphHeaderFooter& operator=(const CGraphHeaderFooter& src);

    void SetKind(int nKind)
    {
        Kind = nKind;
        Visible = TRUE;
    }
    /// Lays the block out against rect; returns its height (0 when hidden, BlockRect then untouched).
    double CalcLayout(CDC* pDC, CRect rect);
    void Draw(CDC* pDC);
    double SetScale(double dScale, BOOL bPrinting);
    void SetFont(const CString& strFace, int nSize);
    void GetFont(CString* pFace, int* pSize) const;
    void SetColors(int nText, COLORREF crBack) { SetBlockColors(&TextColor, &BackColor, nText, crBack); }
    void GetColors(int* pText, int* pBack) const;
    /// Lines := the text split at each CR LF pair.
    void SetText(const CString& strText);
    CString GetText() const;
    BOOL HitTest(CPoint pt) const { return BlockRect.PtInRect(pt); }
    int PrintBlock(CDC* pDC, CRect rect, double dScale, COLORREF crBack);
    void SaveProperties(CIniFile* pIni, const CString& strParent);
    void LoadProperties(CIniFile* pIni, const CString& strParent);

    BOOL DrawOutline = TRUE;
    BOOL Visible = FALSE;
    BOOL Printing = FALSE;
    CStringArray Lines;
    int Height = 0;
    int TextAlignment = 1; ///< DrawText format of every line: 1 centred, 0 left, 2 right
    CMarginRect Margins;
    int Kind = -1;
    CRect BlockRect;
    double Scale = 1.0;
    CFontSpec Font;
    int FontSize = 8;
    BOOL FontCreated = FALSE;
    COLORREF BackColor = 0xFFFFFF;
    COLORREF TextColor = 0x000000;

private:
    CString Section(const CString& strParent) const;
    graph::PropertyTable PropertyKeys();
    void MakeFont() { FontCreated = graph::MakePointFont(Font.Font, Font.FaceName, FontSize, Scale); }
};
