#pragma once
// The DrawingML theme part: read into a theme record's Theme and kept XML
// lists, and written back from them.
//
// The reader keeps what it does not interpret (object defaults, extra colour
// scheme lists, extension lists) in the record's six kept lists, and reads
// the format scheme's fill, line, effect and background-fill lists into the
// scheme, so a theme read is written back whole. The writer always writes a
// complete part: every style list gets at least three entries, the built-in
// styles standing in for missing ones. Every element is written with the
// prefix "a", whatever the writer's default prefix is; that prefix is put
// back afterwards.

#include <cstdint>
#include <span>
#include <string_view>

#include "spreadsheet/values/theme_colors.h"
#include "spreadsheet/formats/theme_record.h"

namespace dedodiv {

// The colour scheme's slots by element name, in the order the part holds them.
struct TThemeSlotName {
  std::u16string_view Name;
  TPrimaryThemeColor Slot;
};
inline constexpr TThemeSlotName ThemeColorSlots[] = {
    {u"dk1", TPrimaryThemeColor::Dark1},         {u"lt1", TPrimaryThemeColor::Light1},
    {u"dk2", TPrimaryThemeColor::Dark2},         {u"lt2", TPrimaryThemeColor::Light2},
    {u"accent1", TPrimaryThemeColor::Accent1},   {u"accent2", TPrimaryThemeColor::Accent2},
    {u"accent3", TPrimaryThemeColor::Accent3},   {u"accent4", TPrimaryThemeColor::Accent4},
    {u"accent5", TPrimaryThemeColor::Accent5},   {u"accent6", TPrimaryThemeColor::Accent6},
    {u"hlink", TPrimaryThemeColor::HyperLink},   {u"folHlink", TPrimaryThemeColor::FollowedHyperLink},
};

class TOpenXmlReader;
class TOpenXmlWriter;

class TXlsxThemeLoader : public IXlsxThemeLoader {
 public:
  // `bytes` is the package of a THEME record when `isPackage`, else the
  // theme part itself.
  void ReadTheme(TThemeRecord& record, std::span<const uint8_t> bytes, bool isPackage) override;

  // For the xlsx reader: reads the package's theme part into the record,
  // coming back to the part the reader stood on; a package without a theme
  // part leaves the record alone. With `fromPackage` false the reader stands
  // on a document of plain theme XML.
  static void ReadTheme(TOpenXmlReader& r, TThemeRecord& record, bool fromPackage);
};

class TXlsxThemeWriter : public IThemePackageWriter {
 public:
  // The package a THEME record holds: theme manager part and theme part.
  TBytes WriteThemePackage(const TThemeRecord& record, const TStyleWorkbook* workbook) override;

  // The theme manager part of a THEME record's package, related from the
  // package root.
  static void WriteThemeManager(TOpenXmlWriter& w);
  // The theme part: "/theme/theme/theme1.xml" related from the theme
  // manager when `forBiff8`, else "/xl/theme/theme1.xml" related from the
  // workbook part.
  static void WriteTheme(TOpenXmlWriter& w, const TThemeRecord& record, bool forBiff8);
};

// Installs this reader and writer with the theme record: the built-in
// default themes are read, and THEME records written, through them.
void RegisterThemePart();

}  // namespace dedodiv
