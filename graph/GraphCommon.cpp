/*
 * Supplies the small numeric, font and property helpers that the graph code shares. The functions
 * keep no state between calls; results go to the return value, the caller's font or the members a
 * property table points at. LoadProperties and SaveProperties walk the same kind of table, so one
 * list of keys serves both directions, and a new item kind needs a case in each of the two
 * switches.
 */
#include "graph/GraphCommon.h"

#include <cmath>

#include "persist/IniFile.h"

namespace graph {

double RoundPixel(double d)
{
    const double f = std::floor(d);
    // Halves go up for negative values too: -2.5 has the floor -3 and the fraction 0.5, so it
    // gives -2.
    return d - f >= 0.5 ? f + 1.0 : f;
}

int Exponent(double v)
{
    // The logarithm of zero is minus infinity, and converting that or a NaN to int is undefined,
    // so these values leave early.
    if (v == 0.0 || !std::isfinite(v))
        return 0;
    // Floor rather than truncation matters below 1: 0.05 has the logarithm -1.3 and gives -2,
    // where a plain cast would give -1.
    return (int)std::floor(std::log10(std::fabs(v)));
}

int ScaledPenWidth(int nBaseWidth, double dScale)
{
    // The factor grows in whole steps: scales up to just under 4 keep the base width, and scale 5
    // doubles it.
    if (dScale > 2.0)
        return nBaseWidth * (int)std::floor(dScale / 2.0);
    return nBaseWidth;
}

bool IsValidRange(double dMin, double dMax)
{
    // A NaN or infinite bound is refused, and so is an empty range, so a caller may divide by the
    // span.
    return std::isfinite(dMin) && std::isfinite(dMax) && dMax > dMin;
}

CString SectionName(const CString& strParent, const CString& strOwn)
{
    if (strParent.IsEmpty())
        return strOwn;
    return strParent + L"." + strOwn;
}

BOOL MakePointFont(CFont& font, const CString& strFace, int nPointSize, double dScale)
{
    font.DeleteObject();
    // CreatePointFont takes tenths of a point: size 8 at scale 1.5 asks for 120.
    return font.CreatePointFont((int)(nPointSize * dScale * 10.0), strFace);
}

BOOL RotateFont(CFont& font, int nEscapement)
{
    LOGFONT lf{};
    if (!font.GetLogFont(&lf))
        return FALSE;
    // The description is read before the font is deleted; if reading fails, the old font is still
    // there.
    font.DeleteObject();
    lf.lfEscapement = nEscapement;
    // GDI's default graphics mode expects orientation and escapement to be equal, so both get the
    // angle.
    lf.lfOrientation = nEscapement;
    return font.CreateFontIndirect(&lf);
}

void LoadProperties(CIniFile* pIni, const CString& strSection, const PropertyTable& table)
{
    // The casts from void* are unchecked: an item's kind must match the type of the member it
    // points at, or the wrong bytes are written.
    for (const PropertyItem& item : table) {
        switch (item.kind) {
        case PropertyItem::Bool: {
            BOOL* p = static_cast<BOOL*>(item.value);
            if (pIni)
                pIni->GetBool(strSection, item.key, p, item.dDefault != 0.0);
            else
                *p = item.dDefault != 0.0;
            break;
        }
        case PropertyItem::Int: {
            int* p = static_cast<int*>(item.value);
            if (pIni)
                pIni->GetInt(strSection, item.key, p, (int)item.dDefault);
            else
                *p = (int)item.dDefault;
            break;
        }
        case PropertyItem::Color: {
            COLORREF* p = static_cast<COLORREF*>(item.value);
            if (pIni)
                pIni->GetInt(strSection, item.key, p, (DWORD)item.dDefault);
            else
                *p = (DWORD)item.dDefault;
            break;
        }
        case PropertyItem::Double: {
            double* p = static_cast<double*>(item.value);
            if (pIni)
                pIni->GetDouble(strSection, item.key, p, item.dDefault);
            else
                *p = item.dDefault;
            break;
        }
        case PropertyItem::Text: {
            CString* p = static_cast<CString*>(item.value);
            if (pIni)
                pIni->GetString(strSection, item.key, *p, item.pszDefault);
            else
                *p = item.pszDefault;
            break;
        }
        case PropertyItem::TextList: {
            CStringArray* p = static_cast<CStringArray*>(item.value);
            // A list has no default in the table, so it is emptied first and stays empty without a
            // file.
            p->RemoveAll();
            if (pIni)
                pIni->GetStringList(strSection, item.key, *p);
            break;
        }
        case PropertyItem::WriteOnlyInt:
            break;
        }
    }
}

void SaveProperties(CIniFile* pIni, const CString& strSection, const PropertyTable& table, int nDigits)
{
    if (!pIni)
        return;
    for (const PropertyItem& item : table) {
        switch (item.kind) {
        case PropertyItem::Bool:
            pIni->SetBool(strSection, item.key, *static_cast<const BOOL*>(item.value));
            break;
        case PropertyItem::Int:
        // Write-only items are saved like any other integer; only loading passes them over.
        case PropertyItem::WriteOnlyInt:
            pIni->SetInt(strSection, item.key, *static_cast<const int*>(item.value));
            break;
        case PropertyItem::Color:
            // Colours are written as signed decimal integers, the way they are read back.
            pIni->SetInt(strSection, item.key, (int)*static_cast<const COLORREF*>(item.value));
            break;
        case PropertyItem::Double:
            pIni->SetDouble(strSection, item.key, *static_cast<const double*>(item.value), nDigits);
            break;
        case PropertyItem::Text:
            pIni->SetString(strSection, item.key, *static_cast<const CString*>(item.value));
            break;
        case PropertyItem::TextList:
            pIni->SetStringList(strSection, item.key, *static_cast<const CStringArray*>(item.value));
            break;
        }
    }
}

} // namespace graph
