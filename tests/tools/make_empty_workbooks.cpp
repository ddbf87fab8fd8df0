// Writes the seven empty workbooks a new workbook starts from, one per Excel
// version, as .xls files saved by this library's own BIFF8 writer, into the
// folder named; each compound file also holds the summary and document
// summary property sets (code page, and the two times a save replaces).
// resources/empty_files/make_empty_files.py runs it and zips the files into
// resources/empty_files/EmptyFiles.zip.
//
//   make_empty_workbooks out_folder
// Exit status 0 on success; a failure prints the library's message.

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/table_style_records.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/drawing/theme.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/xls/ole2_file.h"
#include "spreadsheet/xls/ole2_properties.h"

namespace {

struct TEmptyWorkbook {
  const char* FileName;
  const char16_t* FontName;
  int32_t FontSize20;
  int32_t DefaultRowHeight;
  int32_t DefColWidthChars;  // DEFCOLWIDTH
  const char16_t* TitleFontName;  // the theme's heading font; none: no style beyond the number styles
  dedodiv::TExcelFileFormat Format;  // the version whose theme the workbook holds
  const char16_t* DefaultTableStyle;  // none: no table-style record
};

constexpr TEmptyWorkbook kEmptyWorkbooks[] = {
    {"EmptyWorkbook.xls", u"Arial", 200, 255, 10, nullptr, dedodiv::TExcelFileFormat::v2003, nullptr},
    {"EmptyWorkbook2007.xls", u"Calibri", 220, 300, 8, u"Cambria", dedodiv::TExcelFileFormat::v2007, u"TableStyleMedium9"},
    {"EmptyWorkbook2010.xls", u"Calibri", 220, 300, 8, u"Cambria", dedodiv::TExcelFileFormat::v2010, u"TableStyleMedium9"},
    {"EmptyWorkbook2013.xls", u"Calibri", 220, 300, 8, u"Calibri Light", dedodiv::TExcelFileFormat::v2013, u"TableStyleMedium2"},
    {"EmptyWorkbook2016.xls", u"Calibri", 220, 300, 8, u"Calibri Light", dedodiv::TExcelFileFormat::v2016, u"TableStyleMedium2"},
    {"EmptyWorkbook2019.xls", u"Calibri", 220, 285, 8, u"Calibri Light", dedodiv::TExcelFileFormat::v2019, u"TableStyleMedium2"},
    {"EmptyWorkbook2023.xls", u"Aptos Narrow", 220, 285, 8, u"Aptos Display", dedodiv::TExcelFileFormat::v2023, u"TableStyleMedium2"},
};

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void Add32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A property set of one section holding the code page (1252) and, for the
// summary information, the creation and last-saved times (2000-01-01 UTC),
// which a save replaces. Padded to 4096 bytes, so that it lies in regular
// sectors.
Bytes PropertySet(bool summary) {
  static const uint8_t summaryId[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                       0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
  static const uint8_t documentId[16] = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                         0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
  Bytes b = {0xFE, 0xFF, 0x00, 0x00, 0x05, 0x01, 0x02, 0x00};
  b.resize(24, 0);
  Add32(b, 1);
  const uint8_t* id = summary ? summaryId : documentId;
  b.insert(b.end(), id, id + 16);
  Add32(b, 48);
  const uint32_t count = summary ? 3 : 1;
  const uint32_t head = 8 + 8 * count;
  const uint32_t size = head + 8 + (summary ? 24 : 0);
  Add32(b, size);
  Add32(b, count);
  Add32(b, 1);
  Add32(b, head);
  if (summary) {
    Add32(b, 12);
    Add32(b, head + 8);
    Add32(b, 13);
    Add32(b, head + 20);
  }
  Add32(b, 2);  // VT_I2 1252
  Add32(b, 1252);
  const uint64_t time = dedodiv::TOle2Properties::FileTimeFromUnix(946684800);
  for (int k = 0; summary && k < 2; ++k) {
    Add32(b, 64);  // VT_FILETIME
    Add32(b, uint32_t(time));
    Add32(b, uint32_t(time >> 32));
  }
  b.resize(4096, 0);
  return b;
}

// The saved workbook again, in a compound file that holds its workbook
// stream and the two property sets: the directory in sector 0, the three
// streams, the FAT last.
void AddPropertySets(const std::string& path) {
  using namespace dedodiv;
  Bytes workbook;
  {
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto stream = TMemoryStream_Create(file);
    TOle2File ole(*stream);
    ole.SelectStream(u"Workbook");
    workbook.resize(size_t(ole.Length()));
    ole.Read(workbook.data(), int64_t(workbook.size()));
  }
  const Bytes streams[3] = {workbook, PropertySet(true), PropertySet(false)};
  const std::u16string names[3] = {u"Workbook", u"\x05SummaryInformation", u"\x05" u"DocumentSummaryInformation"};
  std::vector<uint32_t> fat = {0xFFFFFFFE};  // the directory
  uint32_t start[3] = {};
  for (int i = 0; i < 3; ++i) {
    const uint32_t sectors = uint32_t((streams[i].size() + 511) / 512);
    start[i] = uint32_t(fat.size());
    for (uint32_t k = 0; k < sectors; ++k) fat.push_back(k + 1 < sectors ? start[i] + k + 1 : 0xFFFFFFFE);
  }
  uint32_t fatSectors = 1;
  while ((fat.size() + fatSectors + 127) / 128 > fatSectors) ++fatSectors;
  const uint32_t fatStart = uint32_t(fat.size());
  for (uint32_t k = 0; k < fatSectors; ++k) fat.push_back(0xFFFFFFFD);
  fat.resize(size_t(fatSectors) * 128, 0xFFFFFFFF);

  Bytes out(512, 0);
  const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(signature, signature + 8, out.begin());
  const uint8_t fixed[10] = {0x3E, 0x00, 0x03, 0x00, 0xFE, 0xFF, 0x09, 0x00, 0x06, 0x00};
  std::copy(fixed, fixed + 10, out.begin() + 24);
  Put32(out, 44, fatSectors);
  Put32(out, 48, 0);
  Put32(out, 56, 4096);
  Put32(out, 60, 0xFFFFFFFE);
  Put32(out, 68, 0xFFFFFFFE);
  for (size_t k = 76; k < 512; ++k) out[k] = 0xFF;
  for (uint32_t k = 0; k < fatSectors; ++k) Put32(out, 76 + 4 * k, fatStart + k);

  // The directory: the root holds the summary information, with the
  // workbook stream to its left and the document summary to its right.
  Bytes dir(512, 0);
  auto entry = [&](int index, const std::u16string& name, uint8_t type, int32_t left, int32_t right, int32_t child,
                   uint32_t first, uint32_t size) {
    const size_t at = size_t(index) * 128;
    for (size_t i = 0; i < name.size(); ++i) Put16(dir, at + 2 * i, name[i]);
    Put16(dir, at + 64, uint32_t((name.size() + 1) * 2));
    dir[at + 66] = type;
    dir[at + 67] = 1;  // black
    Put32(dir, at + 68, uint32_t(left));
    Put32(dir, at + 72, uint32_t(right));
    Put32(dir, at + 76, uint32_t(child));
    Put32(dir, at + 116, first);
    Put32(dir, at + 120, size);
  };
  entry(0, u"Root Entry", 5, -1, -1, 2, 0xFFFFFFFE, 0);
  entry(1, names[0], 2, -1, -1, -1, start[0], uint32_t(streams[0].size()));
  entry(2, names[1], 2, 1, 3, -1, start[1], uint32_t(streams[1].size()));
  entry(3, names[2], 2, -1, -1, -1, start[2], uint32_t(streams[2].size()));
  out.insert(out.end(), dir.begin(), dir.end());
  for (const Bytes& s : streams) {
    Bytes padded = s;
    padded.resize((padded.size() + 511) / 512 * 512, 0);
    out.insert(out.end(), padded.begin(), padded.end());
  }
  for (uint32_t entryValue : fat) {
    const size_t at = out.size();
    out.resize(at + 4);
    Put32(out, at, entryValue);
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
}

// The table-style record of a workbook without styles of its own: the 144
// built-in table styles and the defaults for new tables and pivot tables.
void AddTableStyles(dedodiv::DAziZada& xls, std::u16string_view tableStyle) {
  using namespace dedodiv;
  const std::u16string_view pivotStyle = u"PivotStyleLight16";
  Bytes data(12, 0);
  Put16(data, 0, 0x088E);
  Add32(data, 144);
  const size_t at = data.size();
  data.resize(at + 4);
  Put16(data, at, uint32_t(tableStyle.size()));
  Put16(data, at + 2, uint32_t(pivotStyle.size()));
  for (std::u16string_view text : {tableStyle, pivotStyle})
    for (char16_t c : text) {
      data.push_back(uint8_t(c));
      data.push_back(uint8_t(c >> 8));
    }
  xls.Workbook().Globals().TableStyles->Add(std::make_unique<TTableStylesRecord>(0x088E, TBytes(data)));
}

// The built-in styles a new workbook lists: the number styles, and from
// 2007 on the heading, good/bad, data and accent styles too, each in the
// workbook's font (the title in the theme's heading font) at the style's
// own size, weight and colour.
void AddBuiltInStyles(dedodiv::DAziZada& xls, const TEmptyWorkbook& w) {
  using namespace dedodiv;
  std::vector<TBuiltInStyle> styles = {TBuiltInStyle::Comma, TBuiltInStyle::Comma0, TBuiltInStyle::Currency,
                                       TBuiltInStyle::Currency0, TBuiltInStyle::Percent};
  if (w.TitleFontName != nullptr) {
    for (int32_t id = int32_t(TBuiltInStyle::Note); id < TBuiltInStyles::Count; ++id) {
      const TBuiltInStyle style = TBuiltInStyle(id);
      if (style != TBuiltInStyle::Emphasis_1 && style != TBuiltInStyle::Emphasis_2 &&
          style != TBuiltInStyle::Emphasis_3)
        styles.push_back(style);
    }
  }
  const TZozFont normal = xls.GetFont(0);
  for (TBuiltInStyle style : styles) {
    const UString name = DAziZada::GetBuiltInStyleName(style, 1);
    TZozFormat format = xls.GetStyle(name);
    if (style == TBuiltInStyle::Title) {
      format.Font.FName = w.TitleFontName;
    } else {
      format.Font.FName = normal.FName;
      if (format.Font.FSize20 == 220) format.Font.FSize20 = normal.FSize20;
    }
    xls.SetStyle(name, format);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dedodiv;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_empty_workbooks out_folder\n");
    return 2;
  }
  try {
    for (const TEmptyWorkbook& w : kEmptyWorkbooks) {
      DAziZada xls;
      xls.NewFileWithoutTemplate(1);
      TZozFont font = xls.GetFont(0);
      font.FName = w.FontName;
      font.FSize20 = w.FontSize20;
      xls.SetFont(0, font);
      // The theme of the version (2003 and 2007 share the first one).
      std::unique_ptr<TThemeRecord> theme;
      if (TThemeRecord::TryGetTheme(TTheme::GetThemeVersion(w.Format), theme))
        xls.Workbook().Globals().ThemeRecord = std::move(theme);
      if (w.DefaultTableStyle != nullptr) AddTableStyles(xls, w.DefaultTableStyle);
      // Fonts 0 to 3 are the workbook's font, as older readers expect.
      for (int k = 1; k < 4; ++k)
        xls.Workbook().Globals().Fonts->AddNotReusableFont(std::make_unique<TFontRecord>(font, false));
      xls.Set_DefaultRowHeight(w.DefaultRowHeight);
      // The character count of DEFCOLWIDTH has no setter on the workbook
      // object (its default column width is in 1/256 characters).
      xls.Workbook().Sheets().Item(0).Columns->DefColWidthChars = w.DefColWidthChars;
      AddBuiltInStyles(xls, w);
      xls.Set_AllowOverwritingFiles(true);
      const std::string path = std::string(argv[1]) + "/" + w.FileName;
      xls.Save(UString(path.begin(), path.end()), TFileFormats::Xls);
      AddPropertySets(path);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
