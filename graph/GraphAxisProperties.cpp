// The property keys of a graph axis: its defaults, its section, the full and the scale-only key sets, and the copies
// of one axis's settings onto another.

#include "graph/GraphAxis.h"

#include <cwchar>

#include "persist/IniFile.h"

using graph::PropertyItem;

// Fills the defaults alone; the live settings stay as they are until a load applies them. IsYAxis
// must already be right, because only the x axis is centred by default.
void CGraphAxis::SetDefaultValues()
{
    Defaults = CAxisDefaults();
    Defaults.CenterGraph = IsYAxis ? FALSE : TRUE;
}

// Axis 0 gives "XAxis0" as x axis and "YAxis0" as y axis, so the two kinds never share a name.
// Changing AxisIndex points later loads and saves at another section.
CString CGraphAxis::PropertySection(const CString& strParent) const
{
    CString own;
    own.Format(L"%sAxis%d", IsYAxis ? L"Y" : L"X", AxisIndex);
    return graph::SectionName(strParent, own);
}

graph::PropertyTable CGraphAxis::ScaleTable()
{
    // The scale keys, in the order the scale-only pair reads and writes them, with the full set's defaults.
    static const wchar_t* const kScaleKeys[] = {
        L"AxisAutoScaleMin", L"AxisAutoScaleMax", L"AxisMaximum",         L"AxisMinimum",
        L"CenterGraph",      L"CenterAutoPoint",  L"CenterAutoRange",     L"CenterPoint",
        L"CenterRange",      L"LabelText",        L"LabelAddUnitsString", L"LabelDisplayType",
        L"UnitsFormat",      L"UnitsPrecision",   L"UnitsAuto",           L"UnitsMappingMode"};
    // Entries are taken from the full table, so the type, address and default of a key are stated
    // in one place and the two sets cannot disagree.
    const graph::PropertyTable full = FullTable();
    graph::PropertyTable t;
    for (const wchar_t* key : kScaleKeys) {
        for (const PropertyItem& item : full) {
            // Compares the characters, not the pointers. A key spelled differently in the two
            // lists would drop out of the scale set without any error.
            if (wcscmp(item.key, key) == 0) {
                t.push_back(item);
                break;
            }
        }
    }
    return t;
}

// The entries hold addresses of this axis's members, so a table is valid for this object alone and
// must not outlive it. The type named in an entry has to match the member it points to. A key
// added here is loaded and saved by the full pair; the scale pair needs it in its own list too.
graph::PropertyTable CGraphAxis::FullTable()
{
    // A reference to the member, not a local copy, so the GetString pointers below do not dangle
    // when this method returns.
    const CAxisDefaults& d = Defaults;
    return {
        {L"AxisAutoScaleMin", PropertyItem::Bool, &AxisAutoScaleMin, (double)d.AxisAutoScaleMin},
        {L"AxisAutoScaleMax", PropertyItem::Bool, &AxisAutoScaleMax, (double)d.AxisAutoScaleMax},
        {L"AxisMaximum", PropertyItem::Double, &AxisMaximum, d.AxisMaximum},
        {L"AxisMinimum", PropertyItem::Double, &AxisMinimum, d.AxisMinimum},
        {L"CenterGraph", PropertyItem::Bool, &Center.CenterGraph, (double)d.CenterGraph},
        {L"CenterAutoPoint", PropertyItem::Bool, &Center.CenterAutoPoint, (double)d.CenterAutoPoint},
        {L"CenterAutoRange", PropertyItem::Bool, &Center.CenterAutoRange, (double)d.CenterAutoRange},
        {L"CenterPoint", PropertyItem::Double, &Center.CenterPoint, d.CenterPoint},
        {L"CenterRange", PropertyItem::Double, &Center.CenterRange, d.CenterRange},
        {L"AxisBackGroundColor", PropertyItem::Color, &AxisBackGroundColor, 0xFFFFFF},
        {L"AxisVisible", PropertyItem::Bool, &AxisVisible, 1},
        {L"AxisColor", PropertyItem::Color, &AxisColor, 0},
        {L"AxisSpace", PropertyItem::WriteOnlyInt, &AxisSpace},
        {L"ShowFixedLine", PropertyItem::Bool, &ShowFixedLine, (double)d.ShowFixedLine},
        {L"FixedLineLocation", PropertyItem::Double, &FixedLineLocation, d.FixedLineLocation},
        {L"FixedLineWidth", PropertyItem::Int, &FixedLineWidth, (double)d.FixedLineWidth},
        {L"FixedLineColor", PropertyItem::Color, &FixedLineColor, (double)d.FixedLineColor},
        {L"LabelTextColor", PropertyItem::Color, &Label.LabelTextColor, (double)d.LabelTextColor},
        {L"LabelFontSize", PropertyItem::Int, &Label.Font.PointSize, (double)d.LabelFontSize},
        {L"LabelFontName", PropertyItem::Text, &Label.Font.FaceName, 0, d.LabelFontName.GetString()},
        {L"LabelText", PropertyItem::Text, &Label.LabelText, 0, d.LabelText.GetString()},
        {L"LabelVisible", PropertyItem::Bool, &Label.LabelVisible, (double)d.LabelVisible},
        {L"LabelAddUnitsString", PropertyItem::Bool, &Label.LabelAddUnitsString, (double)d.LabelAddUnitsString},
        {L"LabelDisplayType", PropertyItem::Int, &Label.LabelDisplayType, (double)d.LabelDisplayType},
        {L"UnitsTextColor", PropertyItem::Color, &Units.UnitsTextColor, (double)d.UnitsTextColor},
        {L"UnitsFontSize", PropertyItem::Int, &Units.Font.PointSize, (double)d.UnitsFontSize},
        {L"UnitsFontName", PropertyItem::Text, &Units.Font.FaceName, 0, d.UnitsFontName.GetString()},
        {L"UnitsTextOrientation", PropertyItem::Int, &Units.UnitsTextOrientation, (double)d.UnitsTextOrientation},
        {L"UnitsTextAutoSize", PropertyItem::Int, &Units.UnitsTextAutoSize, (double)d.UnitsTextAutoSize},
        {L"UnitsVisible", PropertyItem::Bool, &Units.UnitsVisible, (double)d.UnitsVisible},
        {L"UnitsFormat", PropertyItem::Int, &Units.UnitsFormat, (double)d.UnitsFormat},
        {L"UnitsPrecision", PropertyItem::Int, &Units.UnitsPrecision, (double)d.UnitsPrecision},
        {L"UnitsAuto", PropertyItem::Bool, &Units.UnitsAuto, (double)d.UnitsAuto},
        {L"UnitsMappingMode", PropertyItem::Int, &Units.UnitsMappingMode, (double)d.UnitsMappingMode},
    };
}

// Values go straight into the members, past the check in SetRange, and the plots are not told; the
// range reaches them at the next SetRange or AutoScale.
void CGraphAxis::LoadProperties(CIniFile* pIni, const CString& strParent)
{
    const CString section = PropertySection(strParent);
    graph::LoadProperties(pIni, section, FullTable());
    // Loading changes just the face names and sizes, so both fonts are built again. This has to
    // follow the load, because the turn of the unit labels is read from it as well.
    SetUnitsFont(L"", -1);
    SetLabelFont(L"", -1);
    // The ticks get this axis's section as their parent, which keeps the ticks of different axes
    // apart.
    Ticks.LoadProperties(pIni, section);
}

// Uses the same section and table as LoadProperties, so what is written under a key is read back
// into the same member, except for AxisSpace, which is marked write-only.
void CGraphAxis::SaveProperties(CIniFile* pIni, const CString& strParent)
{
    const CString section = PropertySection(strParent);
    graph::SaveProperties(pIni, section, FullTable(), 7);
    Ticks.SaveProperties(pIni, section);
}

// No font key belongs to this set, so the fonts need no rebuilding. It does include the title's
// text and display type, which show only after the next SetLabelText.
void CGraphAxis::LoadScaleProperties(CIniFile* pIni, const CString& strParent)
{
    const CString section = PropertySection(strParent);
    graph::LoadProperties(pIni, section, ScaleTable());
    Ticks.LoadSpacingProperties(pIni, section);
}

void CGraphAxis::SaveScaleProperties(CIniFile* pIni, const CString& strParent)
{
    const CString section = PropertySection(strParent);
    graph::SaveProperties(pIni, section, ScaleTable(), 7);
    // Only the spacing of the ticks belongs to the scale, so the other tick settings are left out
    // here, as in the matching load.
    Ticks.SaveSpacingProperties(pIni, section);
}

// Carries over settings, not identity: the index, the plot bindings, the plot rectangle, the
// layout and Scale stay this axis's own. So do AxisSpace, AutoScaleFactor and the title's
// orientation. The range is assigned without SetRange, so the plots do not learn of it here.
void CGraphAxis::CopyFrom(const CGraphAxis& src, bool bVisibility)
{
    AxisAutoScaleMin = src.AxisAutoScaleMin;
    AxisAutoScaleMax = src.AxisAutoScaleMax;
    AxisMaximum = src.AxisMaximum;
    AxisMinimum = src.AxisMinimum;
    AxisBackGroundColor = src.AxisBackGroundColor;
    AxisVisible = src.AxisVisible;
    AxisColor = src.AxisColor;
    ShowFixedLine = src.ShowFixedLine;
    FixedLineLocation = src.FixedLineLocation;
    FixedLineWidth = src.FixedLineWidth;
    FixedLineColor = src.FixedLineColor;
    Label.LabelTextColor = src.Label.LabelTextColor;
    // Goes through the setter so that the font is built for this axis's Scale and turn, not the
    // source's.
    SetLabelFont(src.Label.Font.FaceName, src.Label.Font.PointSize);
    Label.LabelText = src.Label.LabelText;
    // A false bVisibility leaves both visibility flags, this one and the one for the unit labels,
    // as they are.
    if (bVisibility)
        Label.LabelVisible = src.Label.LabelVisible;
    Label.LabelAddUnitsString = src.Label.LabelAddUnitsString;
    Label.LabelDisplayType = src.Label.LabelDisplayType;
    Units.UnitsTextColor = src.Units.UnitsTextColor;
    Units.UnitsTextAutoSize = src.Units.UnitsTextAutoSize;
    // Must be copied before SetUnitsFont, which reads it to decide the turn.
    Units.UnitsTextOrientation = src.Units.UnitsTextOrientation;
    SetUnitsFont(src.Units.Font.FaceName, src.Units.Font.PointSize);
    if (bVisibility)
        Units.UnitsVisible = src.Units.UnitsVisible;
    Units.UnitsFormat = src.Units.UnitsFormat;
    Units.UnitsPrecision = src.Units.UnitsPrecision;
    Units.UnitsAuto = src.Units.UnitsAuto;
    Units.UnitsMappingMode = src.Units.UnitsMappingMode;
    Center = src.Center;
    Ticks = src.Ticks;
}

CGraphAxis& CGraphAxis::operator=(const CGraphAxis& src)
{
    // Copying an axis onto itself is skipped, and the shown title is not touched either way, as
    // DisplayedLabel is not among the copied settings.
    if (this != &src)
        CopyFrom(src, true);
    return *this;
}

void CGraphAxis::CopySettings(const CGraphAxis& src)
{
    // A y axis keeps its own choice of shown texts, so one axis's settings can be spread over
    // several without revealing labels that were hidden.
    if (this != &src)
        CopyFrom(src, !IsYAxis);
}
