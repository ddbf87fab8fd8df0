#pragma once
// The namespaces of the 2010 extension blocks of a worksheet (conditional
// formats, data validation): x14 elements, and the xm elements that hold
// their formulas and cell ranges. Transitional and strict packages use the
// same ones.

namespace dedodiv {

inline constexpr char16_t X14Namespace[] = u"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
inline constexpr char16_t XmNamespace[] = u"http://schemas.microsoft.com/office/excel/2006/main";

}  // namespace dedodiv
