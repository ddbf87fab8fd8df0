#pragma once
// The namespaces of the 2010 extension blocks of a worksheet (conditional
// formats, data validation): x14 elements, and the xm elements that hold
// their formulas and cell ranges; the x15 elements of the later blocks
// (timelines); transitional and strict packages use the same ones. A block
// is read with x14 (or x15) as the reader's main namespace, so its elements
// come back by their local names; the guard puts the reader's own main
// namespace back on every way out.

#include "spreadsheet/package/open_xml_reader.h"

namespace dedodiv {

inline constexpr char16_t X14Namespace[] = u"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
inline constexpr char16_t X15Namespace[] = u"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main";
inline constexpr char16_t XmNamespace[] = u"http://schemas.microsoft.com/office/excel/2006/main";
// The revision namespace, whose "uid" attributes give comments (and other
// elements) ids of their own.
inline constexpr char16_t RevisionNamespace[] = u"http://schemas.microsoft.com/office/spreadsheetml/2014/revision";

class TDefaultNamespaceGuard {
 public:
  TDefaultNamespaceGuard(TOpenXmlReader& r, const UString& ns) : FReader(r), FSaved(r.DefaultNamespace) {
    r.DefaultNamespace = ns;
  }
  ~TDefaultNamespaceGuard() { FReader.DefaultNamespace = FSaved; }
  TDefaultNamespaceGuard(const TDefaultNamespaceGuard&) = delete;
  TDefaultNamespaceGuard& operator=(const TDefaultNamespaceGuard&) = delete;

 private:
  TOpenXmlReader& FReader;
  UString FSaved;
};

}  // namespace dedodiv
