#pragma once
// Painting: device contexts (CDC, CPaintDC, CClientDC, memory contexts) and the drawing objects (CPen, CBrush, CFont,
// CBitmap, CRgn), with the handheld's pixel rules:
// - a line from A to B sets every pixel from A up to, but not including, B;
// - Rectangle, Ellipse and RoundRect cover left..right-1 and top..bottom-1 (the right and bottom edges lie outside);
//   with the null pen the filled area is one pixel smaller at the right and the bottom;
// - FillRect, FillSolidRect, FrameRect and InvertRect cover left..right-1 and top..bottom-1;
// - COLORREF is 0x00BBGGRR; a COLORREF with SYS_COLOR_INDEX_FLAG set names a system colour (COLOR_BTNFACE ...);
// - no antialiasing; text is drawn in the text colour, its cell filled with the background colour in OPAQUE mode.
// Coordinates are device pixels (MM_TEXT). GetDeviceCaps(LOGPIXELSX/LOGPIXELSY) gives the screen's resolution:
// 192 on the 480 x 640 screen, 96 on the 240 x 320 screen (see platform::SetScreenLogPixels).
//
// Threads: the user-interface thread only (drawing objects may be created on any thread, but a context and the objects
// selected into it are used by one thread at a time).
// Ownership: a C++ object (CPen, CFont ...) owns its handle and deletes it in its destructor. Selecting an object into
// a context keeps what the context needs, so deleting an object that is still selected never crashes: the context goes
// on drawing with it until something else is selected.

#include <vector>

#include "platform/Geometry.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

class CWnd;
class CDC;

// Handles. Each is an opaque pointer; the same declarations may appear elsewhere (the pattern is identical).
struct HDC__;
typedef HDC__* HDC;
struct HPEN__;
typedef HPEN__* HPEN;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HFONT__;
typedef HFONT__* HFONT;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
struct HRGN__;
typedef HRGN__* HRGN;
struct HICON__;
typedef HICON__* HICON;
typedef void* HGDIOBJ;

#define CLR_INVALID 0xFFFFFFFFu
#define CLR_NONE 0xFFFFFFFFu

// System colours. As on the handheld, the index constants carry SYS_COLOR_INDEX_FLAG, so a COLORREF given as
// COLOR_BTNFACE paints in the button-face colour wherever a colour is taken (brushes, pens, text and background).
#define SYS_COLOR_INDEX_FLAG 0x40000000u
#define COLOR_SCROLLBAR (0 | SYS_COLOR_INDEX_FLAG)
#define COLOR_BACKGROUND (1 | SYS_COLOR_INDEX_FLAG)
#define COLOR_ACTIVECAPTION (2 | SYS_COLOR_INDEX_FLAG)
#define COLOR_INACTIVECAPTION (3 | SYS_COLOR_INDEX_FLAG)
#define COLOR_MENU (4 | SYS_COLOR_INDEX_FLAG)
#define COLOR_WINDOW (5 | SYS_COLOR_INDEX_FLAG)
#define COLOR_WINDOWFRAME (6 | SYS_COLOR_INDEX_FLAG)
#define COLOR_MENUTEXT (7 | SYS_COLOR_INDEX_FLAG)
#define COLOR_WINDOWTEXT (8 | SYS_COLOR_INDEX_FLAG)
#define COLOR_CAPTIONTEXT (9 | SYS_COLOR_INDEX_FLAG)
#define COLOR_ACTIVEBORDER (10 | SYS_COLOR_INDEX_FLAG)
#define COLOR_INACTIVEBORDER (11 | SYS_COLOR_INDEX_FLAG)
#define COLOR_APPWORKSPACE (12 | SYS_COLOR_INDEX_FLAG)
#define COLOR_HIGHLIGHT (13 | SYS_COLOR_INDEX_FLAG)
#define COLOR_HIGHLIGHTTEXT (14 | SYS_COLOR_INDEX_FLAG)
#define COLOR_BTNFACE (15 | SYS_COLOR_INDEX_FLAG)
#define COLOR_BTNSHADOW (16 | SYS_COLOR_INDEX_FLAG)
#define COLOR_GRAYTEXT (17 | SYS_COLOR_INDEX_FLAG)
#define COLOR_BTNTEXT (18 | SYS_COLOR_INDEX_FLAG)
#define COLOR_INACTIVECAPTIONTEXT (19 | SYS_COLOR_INDEX_FLAG)
#define COLOR_BTNHIGHLIGHT (20 | SYS_COLOR_INDEX_FLAG)
#define COLOR_3DDKSHADOW (21 | SYS_COLOR_INDEX_FLAG)
#define COLOR_3DLIGHT (22 | SYS_COLOR_INDEX_FLAG)
#define COLOR_INFOTEXT (23 | SYS_COLOR_INDEX_FLAG)
#define COLOR_INFOBK (24 | SYS_COLOR_INDEX_FLAG)
#define COLOR_STATIC (25 | SYS_COLOR_INDEX_FLAG)
#define COLOR_STATICTEXT (26 | SYS_COLOR_INDEX_FLAG)
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT

// The colour of a system colour index (with or without SYS_COLOR_INDEX_FLAG); 0 for an unknown index.
DWORD GetSysColor(int nIndex);
// A stock solid brush of that system colour (never deleted by DeleteObject); NULL for an unknown index.
HBRUSH GetSysColorBrush(int nIndex);

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0000000F

// Brush styles and hatches.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Binary raster operations (SetROP2).
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Ternary raster operations (BitBlt, StretchBlt, PatBlt): the ones with a meaning here.
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// Text alignment (SetTextAlign).
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

// ExtTextOut options.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawText formats.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000

// DrawEdge.
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_FLAT 0x4000

// Regions.
#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Device capabilities.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define RASTERCAPS 38
#define RC_BITBLT 1
#define RC_STRETCHBLT 0x0800

// Mapping modes: only MM_TEXT (device pixels) is supported.
#define MM_TEXT 1

// Fonts.
#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

struct LOGFONT {
    LONG lfHeight;      ///< < 0: character height in pixels; > 0: cell height; 0: the default size
    LONG lfWidth;       ///< average character width in pixels; 0: the font's own (other values are ignored)
    LONG lfEscapement;  ///< text direction, tenths of a degree counter-clockwise from the x axis
    LONG lfOrientation; ///< kept as given (glyphs follow lfEscapement)
    LONG lfWeight;      ///< FW_* (0..1000)
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONT* LPLOGFONT;
typedef LOGFONT LOGFONTW;

struct TEXTMETRIC {
    LONG tmHeight; ///< ascent + descent, pixels
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRIC* LPTEXTMETRIC;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth; ///< x holds the width in pixels
    COLORREF lopnColor;
};
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

// Win32's object functions on handles. DeleteObject returns FALSE for a null or unknown handle and TRUE (doing
// nothing) for a stock object; a bitmap still selected into a memory context is not deleted (FALSE), but goes as soon
// as the context lets it go, so it does not leak. GetObject fills a LOGPEN, LOGBRUSH, LOGFONT or BITMAP for the
// handle's kind and returns the bytes written (0 on failure or when cbBuffer is too small).
HGDIOBJ GetStockObject(int nObject);
BOOL DeleteObject(HGDIOBJ hObject);
int GetObject(HGDIOBJ hObject, int cbBuffer, LPVOID lpvObject);
HPEN CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
HBRUSH CreateSolidBrush(COLORREF crColor);
HFONT CreateFontIndirect(const LOGFONT* lpLogFont);
HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
// Destroys an icon made by the resource side; FALSE for a null or unknown handle.
BOOL DestroyIcon(HICON hIcon);

namespace platform {
// The screen's resolution in pixels per inch, as GetDeviceCaps(LOGPIXELSX/LOGPIXELSY) reports it and as point fonts
// are sized: 192 (the default, the 480 x 640 screen) or 96 (the 240 x 320 screen). Values outside 48..480 are
// refused (FALSE). Set it before fonts are created; fonts already created keep their pixel size.
BOOL SetScreenLogPixels(int nDpi);
int GetScreenLogPixels();

// Where LoadBitmap finds bitmap resources: the loader fills the bytes of an image file (BMP or PNG) for a resource
// id and returns TRUE, or returns FALSE when it has none. Set by the resource side at start-up; null removes it.
typedef BOOL (*BitmapResourceLoader)(UINT nResourceId, std::vector<BYTE>* pFileBytes);
void SetBitmapResourceLoader(BitmapResourceLoader pfnLoader);

// Writes what a context draws into (a window's backing image, or the bitmap selected into a memory context) as a
// PNG file; FALSE for a null context or when the file cannot be written. For tests and for looking at the screen.
BOOL SaveDCImage(CDC* pDC, LPCTSTR pszPngPath);
// The backing image of a window as a PNG file; FALSE when the window has none or the file cannot be written.
BOOL SaveWindowImage(CWnd* pWnd, LPCTSTR pszPngPath);
} // namespace platform

// ---------------------------------------------------------------------------------------------------------------
// Drawing objects.

class CGdiObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject();

    HGDIOBJ m_hObject = nullptr;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    // Takes ownership of a handle; FALSE (and nothing attached) when one is attached already or the handle is null.
    BOOL Attach(HGDIOBJ hObject);
    // Gives the handle up without deleting it; returns it.
    HGDIOBJ Detach();
    // Deletes the handle; FALSE when none is attached.
    BOOL DeleteObject();
    // Attaches a stock object (not deleted later); FALSE for an unknown index or when one is attached already.
    BOOL CreateStockObject(int nIndex);
    int GetObject(int nCount, LPVOID lpObject) const { return ::GetObject(m_hObject, nCount, lpObject); }
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    // A pen of the style (PS_*), width in pixels (0 and 1 give the one-pixel pen) and colour. FALSE when a handle is
    // attached already or the style is unknown. Dashed and dotted styles are one pixel wide; wider ones draw solid.
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL CreatePenIndirect(const LOGPEN* pLogPen);
    int GetLogPen(LOGPEN* pLogPen) const { return GetObject(sizeof(LOGPEN), pLogPen); }
    operator HPEN() const { return reinterpret_cast<HPEN>(m_hObject); }
    // A temporary, non-owning object for a handle (kept until the process ends; one per handle).
    static CPen* FromHandle(HPEN hPen);
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
    BOOL CreateSolidBrush(COLORREF crColor);
    // A hatched brush (HS_*): the hatch lines in the colour, the gaps in the context's background colour (OPAQUE) or
    // left as they are (TRANSPARENT).
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
    BOOL CreateBrushIndirect(const LOGBRUSH* pLogBrush);
    BOOL CreateSysColorBrush(int nIndex);
    int GetLogBrush(LOGBRUSH* pLogBrush) const { return GetObject(sizeof(LOGBRUSH), pLogBrush); }
    operator HBRUSH() const { return reinterpret_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH hBrush);
};

class CFont : public CGdiObject {
public:
    // Faces "MS Sans Serif", "MS Shell Dlg", "Arial", "Tahoma", "System" and an empty face are drawn with Liberation
    // Sans (metric-compatible with Arial); "Courier New" with Liberation Mono, "Times New Roman" with Liberation Serif.
    // Each returns FALSE when a handle is attached already.
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
    // A font of nPointSize tenths of a point at the screen's resolution (pDC is only checked for null): lfHeight
    // becomes -(nPointSize x LOGPIXELSY / 720), rounded.
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = nullptr);
    // As CreatePointFont, taking lfHeight of the description as tenths of a point.
    BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC = nullptr);
    // The description the font was made from (lfHeight as stored); 0 when no font is attached.
    int GetLogFont(LOGFONT* pLogFont) const { return GetObject(sizeof(LOGFONT), pLogFont); }
    operator HFONT() const { return reinterpret_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT hFont);
};

class CBitmap : public CGdiObject {
public:
    // A colour bitmap of nWidth x nHeight pixels, black. FALSE for a size below 1 or beyond 8192 pixels.
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    // A bitmap from raw rows: 32 bits per pixel (0x00RRGGBB words) or 1 bit per pixel (MSB first, rows padded to 16
    // bits, set bits white); lpBits may be null (black). FALSE for other depths or sizes.
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
    // A bitmap resource through the loader of platform::SetBitmapResourceLoader; FALSE when there is none.
    BOOL LoadBitmap(UINT nIDResource);
    // Width, height and depth (bmBitsPixel 32); 0 when no bitmap is attached.
    int GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
    CSize GetBitmapDimension() const;
    operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP hBitmap);
};

class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    BOOL CreateRectRgnIndirect(LPCRECT lpRect);
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
    BOOL CreateEllipticRgnIndirect(LPCRECT lpRect);
    // Makes this region the union, intersection ... (RGN_*) of the two. Returns the kind of the result (NULLREGION,
    // SIMPLEREGION, COMPLEXREGION) or RGN_ERROR (this region is created first when needed).
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
    int CopyRgn(const CRgn* pRgnSrc);
    void SetRectRgn(int x1, int y1, int x2, int y2);
    void SetRectRgn(LPCRECT lpRect) { SetRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    int OffsetRgn(int x, int y);
    int OffsetRgn(POINT pt) { return OffsetRgn(pt.x, pt.y); }
    int GetRgnBox(LPRECT lpRect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT pt) const { return PtInRegion(pt.x, pt.y); }
    BOOL RectInRegion(LPCRECT lpRect) const;
    BOOL EqualRgn(const CRgn* pRgn) const;
    operator HRGN() const { return reinterpret_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN hRgn);
};

// ---------------------------------------------------------------------------------------------------------------
// Device contexts.

class CDC {
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC(); // deletes the context when it owns one (CreateCompatibleDC)

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    // A temporary, non-owning CDC for a handle (valid as long as the context); null for a null handle.
    static CDC* FromHandle(HDC hDC);
    BOOL Attach(HDC hDC);
    HDC Detach();

    // A memory context whose default bitmap is 1 x 1; pDC may be null. FALSE when this CDC holds a context already.
    BOOL CreateCompatibleDC(CDC* pDC);
    // Deletes a context made by CreateCompatibleDC; FALSE otherwise.
    BOOL DeleteDC();

    // Saves the whole state (objects, colours, modes, clip, position); returns the level (>0), 0 on failure.
    int SaveDC();
    // Restores level nSavedDC (-1: the last one saved); FALSE when there is no such level.
    BOOL RestoreDC(int nSavedDC);

    int GetDeviceCaps(int nIndex) const;

    // Objects. Each returns the previously selected object of that kind (a temporary object; null on failure).
    // Selecting a bitmap works on memory contexts only (null on others and for a bitmap selected elsewhere).
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    // Makes a copy of the region the clip region; returns the kind of the new clip region or RGN_ERROR.
    int SelectObject(CRgn* pRgn);
    CGdiObject* SelectStockObject(int nIndex);
    // The handle form: returns the previous handle of the object's kind (for a region: the region kind as a value).
    HGDIOBJ SelectObject(HGDIOBJ hObject);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // Colours and modes. Each returns the previous value (CLR_INVALID / 0 on a context that is not open).
    COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const;
    int SetBkMode(int nBkMode);
    int GetBkMode() const;
    int SetROP2(int nDrawMode);
    int GetROP2() const;
    UINT SetTextAlign(UINT nFlags);
    UINT GetTextAlign() const;
    int SetMapMode(int nMapMode); ///< only MM_TEXT; returns the previous mode (MM_TEXT), 0 for another mode
    int GetMapMode() const { return MM_TEXT; }
    // A device-coordinate offset added to every coordinate drawn (the viewport origin); returns the previous one.
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT pt) { return SetViewportOrg(pt.x, pt.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;

    // Clipping. Rectangles are in logical coordinates; the results are NULLREGION, SIMPLEREGION, COMPLEXREGION or
    // RGN_ERROR. A null region removes the clip region.
    int SelectClipRgn(CRgn* pRgn);
    int SelectClipRgn(CRgn* pRgn, int nMode);
    int IntersectClipRect(int x1, int y1, int x2, int y2);
    int IntersectClipRect(LPCRECT lpRect)
    {
        return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    int ExcludeClipRect(int x1, int y1, int x2, int y2);
    int ExcludeClipRect(LPCRECT lpRect)
    {
        return ExcludeClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    int OffsetClipRgn(int x, int y);
    // The smallest rectangle around what may be drawn (the clip region within the surface).
    int GetClipBox(LPRECT lpRect) const;
    BOOL PtVisible(int x, int y) const;
    BOOL PtVisible(POINT pt) const { return PtVisible(pt.x, pt.y); }
    BOOL RectVisible(LPCRECT lpRect) const;

    // Lines (the current pen and ROP2). LineTo leaves out its end point and makes it the current position.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT pt) { return MoveTo(pt.x, pt.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT pt) { return LineTo(pt.x, pt.y); }
    CPoint GetCurrentPosition() const;
    // Lines through the points in order, as a MoveTo and LineTos (the last point left out). FALSE for nCount < 2.
    BOOL Polyline(const POINT* lpPoints, int nCount);
    BOOL PolylineTo(const POINT* lpPoints, int nCount);

    // Shapes: outlined with the current pen, filled with the current brush (ROP2 applies to both). Ellipses and
    // rounded rectangles are outlined solid whatever the pen's dash style.
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT lpRect) { return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(LPCRECT lpRect) { return Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    BOOL RoundRect(LPCRECT lpRect, POINT pt)
    {
        return RoundRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, pt.x, pt.y);
    }
    // A closed polygon (alternate fill); FALSE for nCount < 2.
    BOOL Polygon(const POINT* lpPoints, int nCount);

    // Fills and frames (no pen; ROP2 does not apply).
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    void FillSolidRect(LPCRECT lpRect, COLORREF clr); ///< also sets the background colour to clr, as the framework does
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    void InvertRect(LPCRECT lpRect);
    // A frame one pixel wide: top and left in clrTopLeft, right and bottom in clrBottomRight.
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    // The dotted focus frame, drawn by inverting (a second call removes it).
    void DrawFocusRect(LPCRECT lpRect);
    // A rubber band of the given thickness, drawn by inverting: erases lpRectLast's band (with sizeLast) and draws
    // lpRect's; a null or empty rectangle is not drawn. The brush is ignored (halftone in the framework).
    void DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush = nullptr,
                      CBrush* pBrushLast = nullptr);
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags);

    // Pixels. SetPixel returns the colour set, or CLR_INVALID outside the surface or the clip; GetPixel the colour
    // there or CLR_INVALID.
    COLORREF SetPixel(int x, int y, COLORREF crColor);
    COLORREF SetPixel(POINT pt, COLORREF crColor) { return SetPixel(pt.x, pt.y, crColor); }
    BOOL SetPixelV(int x, int y, COLORREF crColor) { return SetPixel(x, y, crColor) != CLR_INVALID; }
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT pt) const { return GetPixel(pt.x, pt.y); }

    // Text in the current font, text colour and alignment; in OPAQUE mode the text's cells are filled with the
    // background colour first. A rotated font (lfEscapement) turns the text about the reference point.
    BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
    BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str.GetString(), str.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount,
                    const int* lpDxWidths);
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, const int* lpDxWidths)
    {
        return ExtTextOut(x, y, nOptions, lpRect, str.GetString(), (UINT)str.GetLength(), lpDxWidths);
    }
    // Formats text in a rectangle (DT_*). Returns the height of the text; with DT_CALCRECT nothing is drawn and the
    // rectangle's right and bottom are set to fit the text. nCount -1: up to the terminating zero.
    int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
    {
        return DrawText(str.GetString(), str.GetLength(), lpRect, nFormat);
    }
    // Width and height of one line of text in the current font, unrotated (whatever lfEscapement says).
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const { return GetTextExtent(str.GetString(), str.GetLength()); }
    CSize GetOutputTextExtent(LPCTSTR lpszString, int nCount) const { return GetTextExtent(lpszString, nCount); }
    CSize GetOutputTextExtent(const CString& str) const { return GetTextExtent(str); }
    BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;
    int GetTextFace(int nCount, LPTSTR lpszFacename) const;

    // Bitmaps. Copies between contexts (the same context too); the raster operations are SRCCOPY, SRCPAINT,
    // SRCAND, SRCINVERT, SRCERASE, NOTSRCCOPY, NOTSRCERASE, MERGEPAINT, PATCOPY, PATINVERT, DSTINVERT,
    // BLACKNESS and WHITENESS (FALSE for others). Pixels outside the source read as black.
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop);
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
    // Draws an icon at its own size (its transparent pixels leave the background); FALSE for a null icon.
    BOOL DrawIcon(int x, int y, HICON hIcon);
    BOOL DrawIcon(POINT pt, HICON hIcon) { return DrawIcon(pt.x, pt.y, hIcon); }
    // Draws an icon scaled to cx x cy (0: its own size).
    BOOL DrawIconEx(int x, int y, HICON hIcon, int cx, int cy);

protected:
    bool m_bOwned = false; ///< this object deletes m_hDC
};

// The context of a window's client area during WM_PAINT: draws into the window's backing image, which is shown when
// the paint handling ends. m_ps.rcPaint is the whole client area.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps{};

protected:
    CWnd* m_pWnd = nullptr;
};

// The context of a window's client area at any time: draws into the window's backing image and has the window
// repainted when the context is released.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    CWnd* m_pWnd = nullptr;
};

// The whole window (here the same as the client area: windows draw no frame of their own).
class CWindowDC : public CClientDC {
public:
    explicit CWindowDC(CWnd* pWnd) : CClientDC(pWnd) {}
};
