#pragma once
// The backing image of a window and what the window side needs of the painting layer (private to platform/qt).
//
// Every window keeps one Surface: an RGB32 image of its client size. CPaintDC and CClientDC draw into it, so a window
// can be drawn on outside WM_PAINT; the window's Qt paint event shows it. The image is made when something first draws
// on it (until then the surface is white): most controls are drawn by Qt and never need theirs, and a window that
// erases before it paints makes its image straight in the background colour. The window side:
//  1. holds a Surface per window and keeps it at the client size (Resize);
//  2. registers once, before the first CPaintDC/CClientDC, a resolver from CWnd* to its Surface (SetSurfaceResolver);
//  3. in its paint event: erases (Fill with the background) when WM_ERASEBKGND asks for it, sends WM_PAINT (the
//     handler's CPaintDC draws into the surface) and then calls Surface::Paint with the widget's painter;
//  4. sets a changed callback (SetChangedCallback) that schedules a repaint of the widget (QWidget::update); it runs
//     when a CClientDC or a DC from OpenSurfaceDC is released, never from a CPaintDC;
//  5. for owner-drawn controls (WM_DRAWITEM) and CWnd::GetDC: OpenSurfaceDC / CloseSurfaceDC.
// Threads: the user-interface thread only.

#include <functional>

#include <QFont>
#include <QImage>

#include "platform/Gdi.h"

class QPainter;
class QRect;
class QString;

namespace platform::qt {

class Surface {
public:
    Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface();

    // Sets the size in pixels (sizes below 1 count as 1); what overlaps the old image is kept, new pixels are white.
    void Resize(int cx, int cy);
    int Width() const { return m_cx; }
    int Height() const { return m_cy; }
    // Fills the whole image with a colour (COLORREF, system colour indices accepted); a surface without an image yet
    // keeps the colour and makes its image when something else draws.
    void Fill(COLORREF cr);
    void FillRgb(QRgb rgb); ///< the same with a Qt colour
    // The image that contexts draw into (Format_RGB32), made white at the surface's size when first asked for.
    QImage& Image();
    // Draws the image (or the part in `dirty`, widget coordinates = client coordinates) with the painter; white where
    // nothing was drawn yet.
    void Paint(QPainter& painter, const QRect& dirty) const;
    // Writes the image as a PNG file; false when it cannot be written.
    bool SavePng(const QString& path) const;

    void SetChangedCallback(std::function<void()> fn) { m_changed = std::move(fn); }
    // Runs the changed callback, except while a CPaintDC is open on the surface: a window's paint handler may draw
    // through a CClientDC too, and the window shows the surface after WM_PAINT anyway (no repaint loop).
    void NotifyChanged() const
    {
        if (m_paintDepth == 0 && m_changed)
            m_changed();
    }
    // CPaintDC's bracket around the paint handling.
    void BeginPaint() { ++m_paintDepth; }
    void EndPaint()
    {
        if (m_paintDepth > 0)
            --m_paintDepth;
    }
    bool InPaint() const { return m_paintDepth > 0; }

private:
    // Makes the image at the surface's size, unfilled; false when there is no memory for it.
    bool MakeImage();

    QImage m_image;            ///< null until something draws other than a fill
    QRgb m_fill = 0xFFFFFFFFu; ///< without an image: the colour of the last fill, shown within m_filled
    QSize m_filled;            ///< without an image: the part the last fill covers (white beyond it)
    int m_cx = 1, m_cy = 1;
    std::function<void()> m_changed;
    int m_paintDepth = 0;
};

// The window side's lookup: the Surface of a window, null when the window has none (not created or destroyed).
typedef Surface* (*SurfaceResolver)(CWnd* pWnd);
void SetSurfaceResolver(SurfaceResolver pfn);
Surface* SurfaceOf(CWnd* pWnd); ///< through the resolver; null without one

// A context drawing into a surface (all of it, no clip region, default objects). The surface must outlive it.
// CloseSurfaceDC deletes it and calls the surface's changed callback. CDC::FromHandle gives its CDC.
HDC OpenSurfaceDC(Surface* pSurface);
void CloseSurfaceDC(HDC hDC);

// Makes sure a QApplication exists (tests and tools that paint without windows); sets LC_NUMERIC back to "C".
void EnsureApplication();

// Conversions for the window side.
QColor ToQColor(COLORREF cr); ///< system colour indices resolved
QFont FontOf(HFONT hFont);    ///< the Qt font drawn for a font handle; the default GUI font for null/unknown
bool BrushColorOf(HBRUSH hBrush, COLORREF* pColor); ///< false for a null, hollow or unknown brush
// Icons: an icon handle over a copy of an image (alpha = transparency); DestroyIcon frees it. IconImage gives a null
// image for an unknown handle.
HICON CreateIconFromImage(const QImage& image);
QImage IconImage(HICON hIcon);
// A copy of a bitmap's pixels (RGB32), for static controls showing a bitmap; a null image for an unknown handle.
QImage BitmapImage(HBITMAP hBitmap);
// An image file held in memory (`size` bytes at `data`): its pixels, a null image where it is no image or is broken;
// its picture's size from its header, an empty size where it is no image. A PNG or BMP file, known by its signature,
// goes straight to Qt's own decoder: left to find a format out, Qt first loads every image-format plugin to ask each
// whether it knows the file.
QImage DecodeImageFile(const void* data, size_t size);
QSize ImageFileSize(const void* data, size_t size);

} // namespace platform::qt
