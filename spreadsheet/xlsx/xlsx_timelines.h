#pragma once
// Timelines of an xlsx package, carried whole: a sheet's extension block
// refers to its timeline parts, the workbook's to the timeline caches the
// timelines filter their pivot tables with. Both are read into the root
// element of each part they refer to, and written back as new parts that
// the blocks refer to again.

#include <string>
#include <string_view>
#include <vector>

namespace dedodiv {

using UString = std::u16string;

class TOpenXmlReader;

inline constexpr char16_t TimelineRefsExtUri[] = u"{7E03D99C-DC04-49d9-9315-930204A7B6E9}";
inline constexpr char16_t TimelineCacheRefsExtUri[] = u"{D0CA8CA8-9F24-4464-BF8E-62219DCF47F9}";
inline constexpr char16_t TimelinePivotCachesExtUri[] = u"{A2CB5862-8E78-49c6-8D9D-AF26E26ADB89}";
inline constexpr char16_t TimelineContentType[] = u"application/vnd.ms-excel.timeline+xml";
inline constexpr char16_t TimelineRelationshipType[] = u"http://schemas.microsoft.com/office/2011/relationships/timeline";

// Reads the "ext" the reader stands on, all of it: each `reference` of its
// `list` (x15 elements) names through its relationship "id" a part of the
// current part, whose root element is appended to `parts`. A part the
// package lacks raises the missing-part error.
void ReadTimelinePartRefs(TOpenXmlReader& r, std::u16string_view list, std::u16string_view reference,
                          std::vector<UString>& parts);

}  // namespace dedodiv
