// The fills and outlines that the shapes of binary workbooks of the corpus
// get from their property records agree with what LibreOffice made of the
// same files (recorded by tests/fixtures/make_xls_shape_looks_libreoffice.py).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/encodings.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/objects/shape_records.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

struct TLook {
  std::string File, Element, Name, Fill, FillColor, Stroke, StrokeColor;
  int32_t Sheet = 0;
  int64_t StrokeWidth = -1;
};

std::vector<TLook> Recorded() {
  std::ifstream in(std::string(MARKVANE_FIXTURES) + "/xls_shape_looks_libreoffice.txt");
  EXPECT_TRUE(in.good());
  std::vector<TLook> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string p; std::getline(fields, p, '|');) f.push_back(p);
    f.resize(9);
    TLook l{f[0], f[2], f[3], f[4], f[5], f[6], f[7]};
    l.Sheet = std::stoi(f[1]);
    if (!f[8].empty()) l.StrokeWidth = std::stoll(f[8]);
    out.push_back(l);
  }
  return out;
}

void CollectOpts(const TEscherContainerRecord* c, std::vector<const TEscherOPTRecord*>& out) {
  if (const auto* sp = dynamic_cast<const TEscherSpContainerRecord*>(c)) {
    if (sp->Opt()) out.push_back(sp->Opt());
  }
  for (int32_t i = 0; i < c->ContainedRecords().Count(); ++i) {
    if (const auto* child = dynamic_cast<const TEscherContainerRecord*>(c->ContainedRecords().Item(i))) {
      CollectOpts(child, out);
    }
  }
}

std::string Hex(TUIColor c) {
  char s[8];
  std::snprintf(s, sizeof s, "#%02X%02X%02X", c.Get_R(), c.Get_G(), c.Get_B());
  return s;
}

TEST(ExcelFileShapeLooks, FillsAndOutlinesAgreeWithLibreOffice) {
  const std::vector<TLook> recorded = Recorded();
  ASSERT_FALSE(recorded.empty());
  std::map<std::string, std::unique_ptr<DAziZada>> books;
  for (const TLook& look : recorded) {
    if (look.Element == "frame") continue;  // pictures and embedded objects
    SCOPED_TRACE(look.File + " sheet " + std::to_string(look.Sheet) + " " + look.Name);
    auto& book = books[look.File];
    if (!book) {
      book = std::make_unique<DAziZada>();
      book->Open(api_test::U16((std::filesystem::path(MARKVANE_FIXTURES) / ".." / "corpus" / "poi" / look.File)
                                   .string()));
    }
    TWorkbook& wb = book->Workbook();
    ASSERT_LT(look.Sheet, wb.Sheets().Count());
    const TDrawing* drawing = wb.Sheets().Item(look.Sheet).Notes->Drawing.get();
    ASSERT_TRUE(drawing && drawing->DgContainer());
    std::vector<const TEscherOPTRecord*> opts;
    CollectOpts(drawing->DgContainer(), opts);
    // A shape without a name of its own is called by its kind and its
    // shape id less 1024 ("AutoShape 7" is shape 1031).
    const size_t space = look.Name.rfind(' ');
    const int32_t number = space == std::string::npos ? -1 : std::atoi(look.Name.c_str() + space + 1);
    const TEscherOPTRecord* opt = nullptr;
    for (const TEscherOPTRecord* o : opts) {
      const std::vector<uint8_t> name = TEncoding::UTF8().GetBytes(o->ShapeName());
      if (name.empty() ? o->ShapeId() - 1024 == number : std::string(name.begin(), name.end()) == look.Name) opt = o;
    }
    ASSERT_NE(opt, nullptr);

    const IShapeFill fill = opt->GetFillColor(book.get(), true, true);
    ASSERT_NE(fill, nullptr);
    if (look.Fill == "none") {
      EXPECT_FALSE(fill->Get_HasFill());
    } else {
      EXPECT_TRUE(fill->Get_HasFill());
      const auto* solid = dynamic_cast<const TSolidFill*>(fill->Get_FillStyle().get());
      ASSERT_NE(solid, nullptr);
      EXPECT_EQ(Hex(solid->Get_Color().ToColor(book.get())), look.FillColor);
    }

    const IShapeLine line = opt->GetLine(book.get());
    if (look.Stroke == "none") {
      EXPECT_TRUE(!line || !line->Get_HasLine());
    } else {
      ASSERT_NE(line, nullptr);
      EXPECT_TRUE(line->Get_HasLine());
      const auto* solid = dynamic_cast<const TSolidFill*>(line->Get_LineStyle()->Get_Fill().get());
      ASSERT_NE(solid, nullptr);
      EXPECT_EQ(Hex(solid->Get_Color().ToColor(book.get())), look.StrokeColor);
      // The peer writes widths in ten-thousandths of an inch.
      EXPECT_NEAR(double(line->Get_LineStyle()->Get_Width().Value()), double(look.StrokeWidth), 300);
      EXPECT_EQ(line->Get_LineStyle()->Get_Dashing().Value() != TLineDashing::Solid, look.Stroke == "dash");
    }
  }
}

} }  // namespace
}  // namespace dedodiv
