#pragma once
// What every part of the graph control shares: the pixel rounding, the decimal exponent, pen widths at a drawing
// scale, the dotted section names of the property file, the text-style record, and one table-driven reader and writer
// of property keys so that each part lists its keys once for both directions.
//
// Threads: the user-interface thread only (like the whole graph).

#include <vector>

#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

class CIniFile;

namespace graph {

/// floor(d) + 1 when the fraction is at least 0.5, else floor(d): halves go up.
double RoundPixel(double d);
/// floor(log10(|v|)) as an integer; 0 for v = 0 and for values that are not finite.
int Exponent(double v);
/// A pen width at a drawing scale: floor(scale / 2) times the base width when the scale is above 2.0, else the base.
int ScaledPenWidth(int nBaseWidth, double dScale);
/// True when [dMin, dMax] is a usable range: both finite and dMax above dMin.
bool IsValidRange(double dMin, double dMax);
/// The section of a part: its own name alone when the parent is empty, else parent + "." + own name.
CString SectionName(const CString& strParent, const CString& strOwn);
/// A point font of nPointSize x dScale x 10 tenths of a point (truncated) in the face; FALSE when it cannot be made.
/// Any font held before is deleted first.
BOOL MakePointFont(CFont& font, const CString& strFace, int nPointSize, double dScale);
/// Makes the font again with the same description, turned by nEscapement tenths of a degree.
BOOL RotateFont(CFont& font, int nEscapement);

/// One key of a property section. The value points at the member it reads into and writes from.
struct PropertyItem {
    enum Kind { Bool, Int, Color, Double, Text, TextList, WriteOnlyInt };
    const wchar_t* key;
    Kind kind;
    void* value;                     ///< BOOL*, int*, COLORREF*, double*, CString* or CStringArray*
    double dDefault = 0;             ///< read default of Bool, Int, Color and Double
    const wchar_t* pszDefault = L""; ///< read default of Text
};
typedef std::vector<PropertyItem> PropertyTable;

/// Reads every item of the table from the section: a missing or unreadable key takes its default (write-only items
/// are skipped). A null file gives every item its default.
void LoadProperties(CIniFile* pIni, const CString& strSection, const PropertyTable& table);
/// Writes every item in table order (booleans "TRUE"/"FALSE", integers and colours in decimal, doubles in exponent
/// form with nDigits after the point). Nothing happens for a null file; a file that is not open takes nothing.
void SaveProperties(CIniFile* pIni, const CString& strSection, const PropertyTable& table, int nDigits);

} // namespace graph

/// The style of one text element: the font object, its face and its size in points. The owner makes the font.
class CFontSpec {
public:
    CFontSpec() = default;
    CFontSpec(const CFontSpec&) = delete;
    CFontSpec& operator=(const CFontSpec&) = delete;

    /// Makes Font again from FaceName and PointSize at the scale; returns whether it could be made.
    BOOL Create(double dScale) { return graph::MakePointFont(Font, FaceName, PointSize, dScale); }

    CFont Font;
    CString FaceName;
    int PointSize = 8; ///< points, before the drawing scale
};
