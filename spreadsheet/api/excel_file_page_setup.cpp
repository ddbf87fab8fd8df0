// Page headers and footers, their pictures, print margins and the printer
// driver's settings of the active sheet through the workbook object.
//
// Header and footer texts keep their ampersand codes as they stand. Their
// split into left, centre and right sections reads "&&" as an escaped
// ampersand, never as the start of a section code, so a text such as
// "Q&&R" stays whole in its section.

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/sheetparts/page_setup.h"
#include "spreadsheet/model/row_col_props.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/apivalues/header_footer_image_properties.h"

namespace dedodiv {

namespace {

// The text from the code at p1 up to the nearer of the other two codes
// that follow it.
UString FindOnePart(const UString& text, int64_t p1, int64_t p2, int64_t p3) {
  if (p1 < 0) return UString();
  int64_t end = int64_t(text.size());
  if (p2 > p1 && p2 + 1 < end) end = p2;
  if (p3 > p1 && p3 + 1 < end) end = p3;
  const int64_t start = p1 + 2;
  return start < end ? text.substr(size_t(start), size_t(end - start)) : UString();
}

bool IsSectionCode(const UString& text, size_t i) {
  return i + 1 < text.size() && text[i] == u'&' && (text[i + 1] == u'L' || text[i + 1] == u'C' || text[i + 1] == u'R');
}

}  // namespace

THeaderAndFooter DAziZada::GetPageHeaderAndFooter() const {
  CheckConnected();
  return ActiveSheetObject().PageSetup->HeaderAndFooter;
}

void DAziZada::SetPageHeaderAndFooter(const THeaderAndFooter& value) {
  CheckConnected();
  ActiveSheetObject().PageSetup->HeaderAndFooter = value;
}

void DAziZada::FillPageHeaderOrFooter(const UString& fullText, UString& leftText, UString& centerText,
                                      UString& rightText) {
  const UString text = IsSectionCode(fullText, 0) ? fullText : u"&C" + fullText;
  // The first of each code, "&&" pairs passed over as text.
  int64_t l = -1, c = -1, r = -1;
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] != u'&') {
      ++i;
      continue;
    }
    const char16_t code = text[i + 1];
    int64_t* pos = code == u'L' ? &l : code == u'C' ? &c : code == u'R' ? &r : nullptr;
    if (pos != nullptr && *pos < 0) *pos = int64_t(i);
    i += 2;
  }
  leftText = FindOnePart(text, l, c, r);
  centerText = FindOnePart(text, c, l, r);
  rightText = FindOnePart(text, r, l, c);
}

UString DAziZada::GetPageHeaderOrFooterAsHtml(const UString& section, const UString& imageTag, int32_t pageNumber,
                                              int32_t pageCount, THtmlVersion htmlVersion, int32_t encoding,
                                              IHtmlFontEvent* onFont) const {
  CheckConnected();
  if (section.empty()) return UString();
  return TPageHeaderFooterRecord::AsHtml(this, section, imageTag, pageNumber, pageCount, htmlVersion, encoding,
                                         onFont);
}

namespace {

// The sheet's drawing of header and footer pictures when it holds them in a
// record tree (read from a binary file); null otherwise.
TDrawing* HeaderPictureTree(const TSheet& sheet) {
  TDrawing* images = sheet.Notes ? sheet.Notes->HeaderImages.get() : nullptr;
  return images && images->HasTree() ? images : nullptr;
}

const THeaderOrFooterPicture* FindPicture(const TSheet& sheet, THeaderAndFooterKind kind, THeaderAndFooterPos pos) {
  if (!sheet.Notes || !sheet.Notes->HeaderImages) return nullptr;
  for (const THeaderOrFooterPicture& p : sheet.Notes->HeaderImages->HeaderOrFooterPictures())
    if (p.Kind == kind && p.Pos == pos) return &p;
  return nullptr;
}

// The pictures of the header drawing but the one of that kind and section.
// A drawing read from a binary file holds its pictures in its record tree,
// which is kept as it is.
void RemoveHeaderPicture(TSheet& sheet, THeaderAndFooterKind kind, THeaderAndFooterPos pos) {
  if (FindPicture(sheet, kind, pos) == nullptr) return;
  TDrawing& images = *sheet.Notes->HeaderImages;
  if (images.HasTree()) return;
  auto rebuilt = std::make_unique<TDrawing>();
  for (const IObjectProperties& object : images.LegacyObjects())
    rebuilt->AddLegacyObject(std::static_pointer_cast<TObjectProperties>(object->Clone()));
  for (const THeaderOrFooterPicture& p : images.HeaderOrFooterPictures())
    if (p.Kind != kind || p.Pos != pos) rebuilt->AssignHeaderOrFooterDrawing(p.Kind, p.Pos, p.Data, p.ImageType, p.Properties);
  sheet.Notes->HeaderImages = std::move(rebuilt);
}

}  // namespace

void DAziZada::GetHeaderOrFooterImage(THeaderAndFooterKind kind, THeaderAndFooterPos pos, TXlsImgType& imageType,
                                      TStream& outStream) const {
  CheckConnected();
  imageType = TXlsImgType::Unknown;
  const THeaderOrFooterPicture* picture = FindPicture(ActiveSheetObject(), kind, pos);
  if (picture == nullptr) {
    if (TDrawing* tree = HeaderPictureTree(ActiveSheetObject())) tree->GetDrawingFromStream(kind, pos, &outStream, imageType);
    return;
  }
  imageType = picture->ImageType;
  if (!picture->Data.empty()) outStream.WriteAll(picture->Data.data(), int64_t(picture->Data.size()));
}

std::shared_ptr<THeaderOrFooterImageProperties> DAziZada::GetHeaderOrFooterImageProperties(
    THeaderAndFooterKind kind, THeaderAndFooterPos pos) const {
  CheckConnected();
  const THeaderOrFooterPicture* picture = FindPicture(ActiveSheetObject(), kind, pos);
  if (picture != nullptr) return picture->Properties;
  const TDrawing* tree = HeaderPictureTree(ActiveSheetObject());
  return tree ? tree->GetHeaderOrFooterImageProperties(kind, pos) : nullptr;
}

void DAziZada::SetHeaderOrFooterImage(THeaderAndFooterKind kind, THeaderAndFooterPos pos,
                                      const std::vector<uint8_t>& data, TXlsImgType imageType,
                                      const std::shared_ptr<THeaderOrFooterImageProperties>& properties) {
  CheckConnected();
  TSheet& sheet = ActiveSheetObject();
  // Pictures read from a binary file stay in its record tree, where a save
  // to that format writes them.
  if (TDrawing* tree = HeaderPictureTree(sheet); tree && FindPicture(sheet, kind, pos) == nullptr) {
    if (data.empty())
      tree->DeleteHeaderOrFooterImage(kind, pos);
    else
      tree->AssignHeaderOrFooterImage(kind, pos, data, imageType, properties.get());
    return;
  }
  if (data.empty()) {
    RemoveHeaderPicture(sheet, kind, pos);
    return;
  }
  if (!sheet.Notes) sheet.Notes = std::make_unique<TNoteList>();
  sheet.Notes->EnsureHeaderImages().AssignHeaderOrFooterDrawing(
      kind, pos, data, imageType,
      properties ? properties : std::make_shared<THeaderOrFooterImageProperties>());
}

TXlsMargins DAziZada::GetPrintMargins() const {
  CheckConnected();
  return ActiveSheetObject().RowColProps().Get_Margins();
}

void DAziZada::SetPrintMargins(const TXlsMargins& margins) {
  CheckConnected();
  ActiveSheetObject().RowColProps().Set_Margins(margins);
}

TPrinterDriverSettings DAziZada::GetPrinterDriverSettings() const {
  CheckConnected();
  return ActiveSheetObject().RowColProps().Get_PrinterDriverSettings();
}

void DAziZada::SetPrinterDriverSettings(const TPrinterDriverSettings& settings) {
  CheckConnected();
  ActiveSheetObject().RowColProps().Set_PrinterDriverSettings(settings);
}

}  // namespace dedodiv
