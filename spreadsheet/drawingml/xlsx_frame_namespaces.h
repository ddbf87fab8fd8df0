#pragma once
// The Office extension namespaces of graphic frames and of the wrappers
// the drawing part puts around them.

#include <string_view>

namespace dedodiv::drawingml_xml {

inline constexpr std::u16string_view kSlicer2010Namespace = u"http://schemas.microsoft.com/office/drawing/2010/slicer";
inline constexpr std::u16string_view kSlicer2012Namespace = u"http://schemas.microsoft.com/office/drawing/2012/slicer";
inline constexpr std::u16string_view kTimeslicerNamespace =
    u"http://schemas.microsoft.com/office/drawing/2012/timeslicer";
inline constexpr std::u16string_view kWebExtensionNamespace =
    u"http://schemas.microsoft.com/office/webextensions/webextension/2010/11";

}  // namespace dedodiv::drawingml_xml
