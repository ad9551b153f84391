/*
 * Measures and draws a one-line title and multi-line header or footer blocks, and moves their
 * settings to and from an ini file. Both classes draw with a GDI font built from face, size and
 * scale, which SetFont, LoadProperties and a changed scale rebuild. For a header or footer the
 * order is scale, CalcLayout, Draw: the layout measures with the scaled font, and Draw paints into
 * the BlockRect it leaves. The title needs no layout pass, as its Draw works out the rectangle
 * from ClientRect.
 */
#include "graph/GraphTitle.h"

#include <cmath>

#include "persist/IniFile.h"
#include "platform/Gdi.h"

using graph::PropertyItem;

namespace {

const wchar_t* const kTitlePresets[] = {L"Axis - A", L"Axis - B", L"Displacement vs. Time",
                                        L"Movement - Magnitude and Direction"};

// Either pointer may be null when the caller wants just one value; CopyFont follows the same rule.
void CopyColors(COLORREF crText, COLORREF crBack, int* pText, int* pBack)
{
    if (pText)
        *pText = (int)crText;
    if (pBack)
        *pBack = (int)crBack;
}

void CopyFont(const CString& strFace, int nSize, CString* pFace, int* pSize)
{
    if (pFace)
        *pFace = strFace;
    if (pSize)
        *pSize = nSize;
}

// Turns a margin into pixels: 0.25 inch at 96 pixels per inch gives 24.
int RoundInches(double dInches, int nPixelsPerInch)
{
    return (int)graph::RoundPixel(dInches * nPixelsPerInch);
}

} // namespace

// ---- Title

CGraphTitle::CGraphTitle()
{
    // The face has to be set first, because MakeFont builds the font from it.
    Font.FaceName = L"Arial";
    MakeFont();
}

CGraphTitle::~CGraphTitle() = default;

// An empty text still takes up the pad and margins, with width 0. With a pad of 2 and no margins,
// text 13 pixels high gives 15.
CSize CGraphTitle::GetHeight(CDC* pDC)
{
    if (!Visible || !pDC)
        return CSize(0, 0);
    CFont* pOld = pDC->SelectObject(&Font.Font);
    CSize s(0, HeightPad + TopMargin + BottomMargin);
    if (!Text.IsEmpty()) {
        const CSize e = pDC->GetTextExtent(Text);
        s = CSize(e.cx, e.cy + HeightPad + TopMargin + BottomMargin);
    }
    // GDI cannot delete a font that is still selected into a device context, so the old one goes
    // back in.
    pDC->SelectObject(pOld);
    return s;
}

void CGraphTitle::Draw(CDC* pDC)
{
    if (!Visible || !pDC || !ClientRect)
        return;
    CFont* pOldFont = pDC->SelectObject(&Font.Font);
    const COLORREF crOldText = pDC->SetTextColor(TextColor);
    const COLORREF crOldBk = pDC->SetBkColor(BackColor);
    const CSize e = pDC->GetTextExtent(Text);
    const int top = Top + TopMargin;
    // The left edge is placed so that the measured text is centred, hence DT_LEFT below. A plot
    // from 50 to 450 and text 100 wide give 200, so the text spans 200 to 300.
    TextRect =
        CRect((ClientRect->left + ClientRect->right - e.cx) / 2, top, ClientRect->right, top + e.cy + BottomMargin);
    if (!ShowFrame)
        pDC->DrawText(Text, &TextRect, DT_LEFT | DT_TOP | DT_NOCLIP);
    else
        pDC->Rectangle(&TextRect);
    pDC->SelectObject(pOldFont);
    pDC->SetTextColor(crOldText);
    pDC->SetBkColor(crOldBk);
}

// An empty face or a size of 0 or less keeps the current setting, so either can be changed alone.
void CGraphTitle::SetFont(const CString& strFace, int nSize)
{
    if (!strFace.IsEmpty())
        Font.FaceName = strFace;
    if (nSize > 0)
        FontSize = nSize;
    MakeFont();
}

void CGraphTitle::GetFont(CString* pFace, int* pSize) const
{
    CopyFont(Font.FaceName, FontSize, pFace, pSize);
}

double CGraphTitle::SetScale(double dScale)
{
    const double dOld = Scale;
    if (dScale != Scale) {
        Scale = dScale;
        MakeFont();
    }
    return dOld;
}

void CGraphTitle::GetColors(int* pText, int* pBack) const
{
    CopyColors(TextColor, BackColor, pText, pBack);
}

void CGraphTitle::SetTitle(const CString& strText, int nPreset)
{
    // Hiding discards Text, so after Visible is turned on again SetTitle has to be called to bring
    // a title back.
    if (!Visible) {
        Text.Empty();
        return;
    }
    if (TitleType == 0) {
        // A number outside 0 to 3 leaves Text as it was. The bound 4 is the length of
        // kTitlePresets and must change with it.
        if (nPreset >= 0 && nPreset < 4)
            Text = kTitlePresets[nPreset];
    } else if (TitleType == 1) {
        Text = strText;
    } else {
        Text = TitleText;
    }
}

// The entries hold addresses of this object's members, so the table must not outlive the object.
graph::PropertyTable CGraphTitle::PropertyKeys()
{
    return {
        {L"TitleText", PropertyItem::Text, &TitleText, 0, L"Graphical Monitor"},
        {L"Visible", PropertyItem::Bool, &Visible, 1},
        {L"TopMargin", PropertyItem::Int, &TopMargin, 0},
        {L"BottomMargin", PropertyItem::Int, &BottomMargin, 5},
        {L"TitleType", PropertyItem::Int, &TitleType, 0},
        {L"BackGroundColor", PropertyItem::Color, &BackColor, 0xFFFFFF},
        {L"TextColor", PropertyItem::Color, &TextColor, 0},
        {L"FontSize", PropertyItem::Int, &FontSize, 8},
        {L"FontName", PropertyItem::Text, &Font.FaceName, 0, L"Arial"},
    };
}

void CGraphTitle::SaveProperties(CIniFile* pIni, const CString& strParent)
{
    graph::SaveProperties(pIni, graph::SectionName(strParent, L"Graphical Monitor"), PropertyKeys(), 6);
}

void CGraphTitle::LoadProperties(CIniFile* pIni, const CString& strParent)
{
    graph::LoadProperties(pIni, graph::SectionName(strParent, L"Graphical Monitor"), PropertyKeys());
    // The face and size may have changed under the existing font, so it is rebuilt.
    MakeFont();
}

// ---- Header and footer

CGraphHeaderFooter::CGraphHeaderFooter()
{
    Font.FaceName = L"Arial";
    MakeFont();
}

CGraphHeaderFooter::~CGraphHeaderFooter()
{
    Lines.RemoveAll();
}

CGraphHeaderFooter& CGraphHeaderFooter::operator=(const CGraphHeaderFooter& src)
{
    if (this == &src)
        return *this;
    Visible = src.Visible;
    TextAlignment = src.TextAlignment;
    Margins.Top = src.Margins.Top;
    Margins.Left = src.Margins.Left;
    Margins.Bottom = src.Margins.Bottom;
    Margins.Right = src.Margins.Right;
    Lines.Copy(src.Lines);
    TextColor = src.TextColor;
    BackColor = src.BackColor;
    FontSize = src.FontSize;
    Font.FaceName = src.Font.FaceName;
    return *this;
}

double CGraphHeaderFooter::CalcLayout(CDC* pDC, CRect rect)
{
    if (!Visible || !pDC) {
        Height = 0;
        return 0;
    }
    // The margins are summed before rounding up: 0.1 and 0.1 inch at 96 pixels per inch are 19.2,
    // so 20 pixels. The line heights are then added.
    Height = (int)std::ceil((Margins.Top + Margins.Bottom) * pDC->GetDeviceCaps(LOGPIXELSY));
    CFont* pOld = pDC->SelectObject(&Font.Font);
    // A blank line is measured as a space so that it takes a full line height. Draw makes the same
    // replacement, and the two must agree or the lines would not fit the block.
    for (INT_PTR i = 0; i < Lines.GetSize(); ++i)
        Height += pDC->GetTextExtent(Lines[i].IsEmpty() ? CString(L" ") : Lines[i]).cy;
    pDC->SelectObject(pOld);
    BlockRect = rect;
    // A header hangs from the top of rect and a footer stands on its bottom; with another Kind the
    // block keeps the whole of rect.
    if (Kind == KIND_HEADER)
        BlockRect.bottom = BlockRect.top + Height;
    else if (Kind == KIND_FOOTER)
        BlockRect.top = BlockRect.bottom - Height;
    return Height;
}

void CGraphHeaderFooter::Draw(CDC* pDC)
{
    if (!Visible || !pDC)
        return;
    // Clipping to the block plus one pixel on each side keeps long or surplus lines from painting
    // over what lies around it.
    CRect clip = BlockRect;
    clip.InflateRect(1, 1);
    CRgn rgn;
    rgn.CreateRectRgnIndirect(&clip);
    pDC->SelectClipRgn(&rgn);
    if (!Printing)
        pDC->FillSolidRect(&BlockRect, BackColor);
    const COLORREF crOldBk = pDC->SetBkColor(BackColor);
    const COLORREF crOldText = pDC->SetTextColor(TextColor);
    const int dpiX = pDC->GetDeviceCaps(LOGPIXELSX), dpiY = pDC->GetDeviceCaps(LOGPIXELSY);
    CRect text = BlockRect;
    text.left += RoundInches(Margins.Left, dpiX);
    text.top += RoundInches(Margins.Top, dpiY);
    text.right -= RoundInches(Margins.Right, dpiX);
    text.bottom -= RoundInches(Margins.Bottom, dpiY);
    CFont* pOldFont = pDC->SelectObject(&Font.Font);
    for (INT_PTR i = 0; i < Lines.GetSize(); ++i) {
        const CString line = Lines[i].IsEmpty() ? CString(L" ") : Lines[i];
        pDC->DrawText(line, &text, (UINT)TextAlignment);
        text.top += pDC->GetTextExtent(line).cy;
    }
    pDC->SelectObject(pOldFont);
    pDC->SetBkColor(crOldBk);
    pDC->SetTextColor(crOldText);
    rgn.DeleteObject();
}

double CGraphHeaderFooter::SetScale(double dScale, BOOL bPrinting)
{
    const double dOld = Scale;
    // Stored even when the scale is unchanged, since it decides by itself whether Draw fills the
    // background.
    Printing = bPrinting;
    if (dScale != Scale) {
        Scale = dScale;
        MakeFont();
    }
    return dOld;
}

void CGraphHeaderFooter::SetFont(const CString& strFace, int nSize)
{
    if (!strFace.IsEmpty())
        Font.FaceName = strFace;
    if (nSize > 0)
        FontSize = nSize;
    MakeFont();
}

void CGraphHeaderFooter::GetFont(CString* pFace, int* pSize) const
{
    CopyFont(Font.FaceName, FontSize, pFace, pSize);
}

void CGraphHeaderFooter::GetColors(int* pText, int* pBack) const
{
    CopyColors(TextColor, BackColor, pText, pBack);
}

// For "A\r\nB" the break is found at 1, "A" is added, and the search resumes at 3, leaving "B".
// The remainder is added even when empty, so empty text gives one blank line and a trailing break
// gives a blank last line.
void CGraphHeaderFooter::SetText(const CString& strText)
{
    Lines.RemoveAll();
    int nStart = 0;
    for (;;) {
        const int nBreak = strText.Find(L"\r\n", nStart);
        if (nBreak < 0) {
            Lines.Add(strText.Mid(nStart));
            break;
        }
        Lines.Add(strText.Mid(nStart, nBreak - nStart));
        nStart = nBreak + 2;
    }
}

// Breaks go between lines and not after the last, so the text passed to SetText comes back
// unchanged.
CString CGraphHeaderFooter::GetText() const
{
    CString text;
    for (INT_PTR i = 0; i < Lines.GetSize(); ++i) {
        if (i > 0)
            text += L"\r\n";
        text += Lines[i];
    }
    return text;
}

// BlockRect and Height keep the printed layout afterwards, so CalcLayout has to run again before
// the block is drawn on screen.
int CGraphHeaderFooter::PrintBlock(CDC* pDC, CRect rect, double dScale, COLORREF crBack)
{
    const COLORREF crOldBack = BackColor;
    BackColor = crBack;
    SetScale(dScale, TRUE);
    const int nHeight = (int)CalcLayout(pDC, rect);
    Draw(pDC);
    BackColor = crOldBack;
    SetScale(1.0, FALSE);
    return nHeight;
}

// Kind picks the section, so SetKind has to come before loading or saving.
CString CGraphHeaderFooter::Section(const CString& strParent) const
{
    const CString own = Kind == KIND_HEADER ? L"Header" : Kind == KIND_FOOTER ? L"Footer" : L"HeaderFooter";
    return graph::SectionName(strParent, own);
}

graph::PropertyTable CGraphHeaderFooter::PropertyKeys()
{
    return {
        {L"Visible", PropertyItem::Bool, &Visible, 1},
        {L"TextAlignment", PropertyItem::Int, &TextAlignment, 1},
        {L"MarginTop", PropertyItem::Double, &Margins.Top, 0},
        {L"MarginBottom", PropertyItem::Double, &Margins.Bottom, 0},
        {L"MarginLeft", PropertyItem::Double, &Margins.Left, 0},
        {L"MarginRight", PropertyItem::Double, &Margins.Right, 0},
        {L"Text", PropertyItem::TextList, &Lines},
        {L"BackGroundColor", PropertyItem::Color, &BackColor, 0xFFFFFF},
        {L"TextColor", PropertyItem::Color, &TextColor, 0},
        {L"FontSize", PropertyItem::Int, &FontSize, 8},
        {L"FontName", PropertyItem::Text, &Font.FaceName, 0, L"Arial"},
        {L"DrawOutline", PropertyItem::Bool, &DrawOutline, 1},
    };
}

void CGraphHeaderFooter::SaveProperties(CIniFile* pIni, const CString& strParent)
{
    graph::SaveProperties(pIni, Section(strParent), PropertyKeys(), 4);
}

void CGraphHeaderFooter::LoadProperties(CIniFile* pIni, const CString& strParent)
{
    graph::LoadProperties(pIni, Section(strParent), PropertyKeys());
    MakeFont();
}
