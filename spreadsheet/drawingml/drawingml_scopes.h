#pragma once
// What the DrawingML readers and writers of drawing objects share: the
// Office 2010 drawing namespace with the extension ids they know, and the
// scopes that switch the reader's default namespace to DrawingML's, or the
// writer's default prefix, and put the old one back however the element ends.

#include <string_view>

#include "spreadsheet/package/open_xml_names.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/package/open_xml_writer.h"

namespace dedodiv::drawingml_xml {

inline constexpr std::u16string_view kA14Namespace = u"http://schemas.microsoft.com/office/drawing/2010/main";
// Extensions of spPr.
inline constexpr std::u16string_view kShadowObscuredUri = u"{53640926-AAD7-44D8-BBD7-CCE9431645EC}";
inline constexpr std::u16string_view kHiddenFillUri = u"{909E8E84-426E-40DD-AFC4-6F175D3DCCD1}";
inline constexpr std::u16string_view kHiddenLineUri = u"{91240B29-F687-4F45-9708-019B960494DF}";
// The legacy shape id of cNvPr, and the camera tool of cNvPicPr.
inline constexpr std::u16string_view kCompatUri = u"{63B3BB69-23CF-44E3-9099-C40C66FF867C}";
inline constexpr std::u16string_view kCameraToolUri = u"{84589F7E-364E-4C9E-8A38-B11213B215E9}";

// The current element is the Office 2010 drawing element of that local name.
inline bool IsA14Element(TOpenXmlReader& r, std::u16string_view local) {
  return r.RecordNamespace() == kA14Namespace && r.RecordLocalName() == local;
}

class TDrawingMLNamespaceScope {
 public:
  explicit TDrawingMLNamespaceScope(TOpenXmlReader& r) : FReader(r), FSaved(r.DefaultNamespace) {
    r.DefaultNamespace = r.OpenXmlNamespaces->DrawingNamespace;
  }
  ~TDrawingMLNamespaceScope() { FReader.DefaultNamespace = FSaved; }
  TDrawingMLNamespaceScope(const TDrawingMLNamespaceScope&) = delete;
  TDrawingMLNamespaceScope& operator=(const TDrawingMLNamespaceScope&) = delete;

 private:
  TOpenXmlReader& FReader;
  UString FSaved;
};

class TDrawingMLPrefixScope {
 public:
  TDrawingMLPrefixScope(TOpenXmlWriter& w, std::u16string_view prefix)
      : FWriter(w), FSaved(w.DefaultNamespacePrefix) {
    w.DefaultNamespacePrefix = UString(prefix);
  }
  ~TDrawingMLPrefixScope() { FWriter.DefaultNamespacePrefix = FSaved; }
  TDrawingMLPrefixScope(const TDrawingMLPrefixScope&) = delete;
  TDrawingMLPrefixScope& operator=(const TDrawingMLPrefixScope&) = delete;

 private:
  TOpenXmlWriter& FWriter;
  UString FSaved;
};

}  // namespace dedodiv::drawingml_xml
