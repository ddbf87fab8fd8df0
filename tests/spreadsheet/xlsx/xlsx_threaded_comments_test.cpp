// Threaded comments kept as read beside the notes: the part, its
// relationship from the sheet and its content type come back with the
// comments' uids that link each thread to its note; a thread follows its
// note's cell and goes (with a trace entry) with the note or with what the
// note said. xmllint checks every part of each copy.

#include "spreadsheet/xlsx/xlsx_threaded_comments.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/apivalues/comment_properties.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/package/zip_test_support.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

namespace T = XlsxThreadedComments;

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

const std::string Threads =
    "<ThreadedComments xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments\">"
    "<threadedComment ref=\"C2\" id=\"{A}\"><text>a</text></threadedComment>"
    "<threadedComment ref=\"C2\" id=\"{R}\" parentId=\"{A}\"><text>r</text></threadedComment>"
    "<threadedComment ref=\"D5\" id=\"{B}\"/></ThreadedComments>";

TEST(XlsxThreadedComments, EachThreadFollowsItsNoteOrGoesWithIt) {
  struct Case {
    const char* name;
    std::map<UString, UString> cells;
    std::string expected;
    int32_t threads, leftOut;
  } cases[] = {
      {"in place", {{u"{A}", u"C2"}, {u"{B}", u"D5"}}, Threads, 3, 0},
      {"moved, the reply too",
       {{u"{A}", u"C3"}, {u"{B}", u"D5"}},
       "<ThreadedComments xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments\">"
       "<threadedComment ref=\"C3\" id=\"{A}\"><text>a</text></threadedComment>"
       "<threadedComment ref=\"C3\" id=\"{R}\" parentId=\"{A}\"><text>r</text></threadedComment>"
       "<threadedComment ref=\"D5\" id=\"{B}\"/></ThreadedComments>",
       3, 0},
      {"an empty thread gone",
       {{u"{A}", u"C2"}},
       "<ThreadedComments xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments\">"
       "<threadedComment ref=\"C2\" id=\"{A}\"><text>a</text></threadedComment>"
       "<threadedComment ref=\"C2\" id=\"{R}\" parentId=\"{A}\"><text>r</text></threadedComment>"
       "</ThreadedComments>",
       2, 1},
      {"a thread gone with its reply",
       {{u"{B}", u"D5"}, {u"{R}", u"E1"}},
       "<ThreadedComments xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments\">"
       "<threadedComment ref=\"D5\" id=\"{B}\"/></ThreadedComments>",
       1, 2},
      {"no note left", {}, "", 0, 3},
  };
  const std::vector<uint8_t> data(Threads.begin(), Threads.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<T::TEdited> edited = T::ForNotes(data, c.cells);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->Threads, c.threads);
    EXPECT_EQ(edited->LeftOut, c.leftOut);
    if (c.threads > 0) EXPECT_EQ(std::string(edited->Data.begin(), edited->Data.end()), c.expected);
  }
  // Text the scanner cannot follow is written as read.
  const std::vector<uint8_t> utf16 = {0xFF, 0xFE, '<', 0, 'a', 0, '/', 0, '>', 0};
  EXPECT_FALSE(T::ForNotes(utf16, {}));
  const std::string broken = "<ThreadedComments><threadedComment ref=\"C2\" id=\"{A}\"><text>";
  EXPECT_FALSE(T::ForNotes(std::vector<uint8_t>(broken.begin(), broken.end()), {}));
}

TEST(XlsxThreadedComments, AThreadLeftOutGoesWholeWithWhatItHolds) {
  const auto edit = [](const std::string& part, const std::map<UString, UString>& cells) {
    return T::ForNotes(std::vector<uint8_t>(part.begin(), part.end()), cells);
  };
  // A reply nested in its thread goes with it (and is counted), up to the
  // thread's own end tag: no stray end tag is left behind.
  const std::optional<T::TEdited> nested = edit(
      "<ThreadedComments><threadedComment ref=\"C2\" id=\"{A}\">"
      "<threadedComment ref=\"C2\" id=\"{R}\" parentId=\"{A}\"><text>r</text></threadedComment>"
      "<text>a</text></threadedComment><threadedComment ref=\"D5\" id=\"{B}\"/></ThreadedComments>",
      {{u"{B}", u"D6"}});
  ASSERT_TRUE(nested);
  EXPECT_EQ(std::string(nested->Data.begin(), nested->Data.end()),
            "<ThreadedComments><threadedComment ref=\"D6\" id=\"{B}\"/></ThreadedComments>");
  EXPECT_EQ(nested->Threads, 1);
  EXPECT_EQ(nested->LeftOut, 2);
  // A thread closed by another element's end tag cannot be cut out whole:
  // the part is written as read.
  EXPECT_FALSE(edit("<ThreadedComments><threadedComment id=\"{A}\"><text>a</threadedComment></text></ThreadedComments>",
                    {}));
  // A part whose elements do not nest elsewhere is written as read too,
  // though the thread the edit touches is whole.
  EXPECT_FALSE(edit("<ThreadedComments><threadedComment ref=\"C2\" id=\"{A}\"/><x></ThreadedComments>",
                    {{u"{A}", u"C3"}}));
}

std::unique_ptr<DAziZada> OpenBytes(const TBytes& bytes) {
  auto xls = std::make_unique<DAziZada>();
  TMemoryStream in;
  StreamWriteAll(in, bytes.data(), int64_t(bytes.size()));
  in.Seek(0, TSeekOrigin::soBeginning);
  xls->Open(in, TFileFormats::Xlsx);
  return xls;
}

// The parts of the saved package (xmllint checks each), and the trace
// entries of the save.
std::map<std::string, std::string> SavedParts(DAziZada& xls, std::vector<std::string>& traced) {
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) {
    const std::u16string& m = e.Get_Message();
    traced.emplace_back(m.begin(), m.end());
  });
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  capture.Stop();
  return ziptest::CheckPackage(out.Data());
}

// The part the sheet relates to by the type, "" when none.
std::string RelatedPart(std::map<std::string, std::string>& parts, const std::string& type) {
  const std::string& rels = parts["xl/worksheets/_rels/sheet1.xml.rels"];
  const size_t at = rels.find("relationships/" + type + "\"");
  if (at == std::string::npos) return "";
  const size_t start = rels.rfind("<Relationship ", at);
  const size_t target = rels.find("Target=\"", start) + 8;
  std::string name = rels.substr(target, rels.find('"', target) - target);
  if (name.starts_with("../")) name = "xl/" + name.substr(3);
  return name;
}

const std::string Thread = "{9FE0EFFC-F649-7D41-B909-522703F4B7ED}";

TEST(XlsxThreadedComments, ThePartAndItsLinksComeBack) {
  const TBytes original = api_test::ReadBytes(api_test::Fixture("xlsx_threaded_comments.xlsx"));
  std::unique_ptr<DAziZada> xls = OpenBytes(original);
  std::vector<std::string> traced;
  std::map<std::string, std::string> parts = SavedParts(*xls, traced);
  EXPECT_EQ(traced, std::vector<std::string>{});
  const std::string name = RelatedPart(parts, "threadedComment");
  ASSERT_FALSE(name.empty()) << parts["xl/worksheets/_rels/sheet1.xml.rels"];
  std::map<std::string, std::string> source = ziptest::CheckPackage(original);
  EXPECT_EQ(parts[name], source["xl/threadedComments/threadedComment1.xml"]) << "unchanged, byte for byte";
  EXPECT_TRUE(Has(parts["[Content_Types].xml"],
                  "PartName=\"/" + name + "\" ContentType=\"application/vnd.ms-excel.threadedcomments+xml\""))
      << parts["[Content_Types].xml"];
  const std::string& comments = parts[RelatedPart(parts, "comments")];
  EXPECT_TRUE(Has(comments, "mc:Ignorable=\"xr\"")) << comments;
  EXPECT_TRUE(Has(comments, "<comment ref=\"C2\" authorId=\"0\" xr:uid=\"" + Thread + "\">")) << comments;
  EXPECT_TRUE(Has(comments, "<comment ref=\"B3\" authorId=\"1\" xr:uid=\"{9AED5473-1036-D041-91B5-66DDCFDD57D3}\">"))
      << comments;
  EXPECT_EQ(parts["xl/persons/person.xml"], source["xl/persons/person.xml"]);

  // A second copy of the copy is the same.
  std::unique_ptr<DAziZada> again = OpenBytes([&] {
    TMemoryStream out;
    xls->Save(out, TFileFormats::Xlsx);
    return out.Data();
  }());
  std::map<std::string, std::string> twice = SavedParts(*again, traced);
  EXPECT_EQ(twice[RelatedPart(twice, "threadedComment")], source["xl/threadedComments/threadedComment1.xml"]);
}

TEST(XlsxThreadedComments, AThreadFollowsItsNoteAndGoesWhenTheNoteSaysSomethingElse) {
  const TBytes original = api_test::ReadBytes(api_test::Fixture("xlsx_threaded_comments.xlsx"));
  std::unique_ptr<DAziZada> xls = OpenBytes(original);
  // A row above moves the note and its thread to C3.
  xls->InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1,
                          TZozInsertMode::ShiftRowDown, TRangeCopyMode::None);
  std::vector<std::string> traced;
  std::map<std::string, std::string> parts = SavedParts(*xls, traced);
  EXPECT_EQ(traced, std::vector<std::string>{});
  const std::string& moved = parts[RelatedPart(parts, "threadedComment")];
  EXPECT_TRUE(Has(moved, "ref=\"C3\" dT=\"2026-12-01T10:00:00.00\"")) << moved;
  EXPECT_TRUE(Has(moved, "ref=\"C3\" dT=\"2026-12-01T11:00:00.00\"")) << moved;
  EXPECT_FALSE(Has(moved, "ref=\"C2\"")) << moved;

  // Only the box of the note changes: the thread stays.
  const IImageProperties box = xls->GetCommentProperties(3, 3);
  xls->SetCommentProperties(3, 3, box);
  traced.clear();
  parts = SavedParts(*xls, traced);
  EXPECT_FALSE(RelatedPart(parts, "threadedComment").empty());

  // The note says something else: the thread goes, and the trace says so.
  xls->SetComment(3, 3, TRichString(UString(u"Rewritten")), u"", nullptr, false);
  traced.clear();
  parts = SavedParts(*xls, traced);
  EXPECT_EQ(RelatedPart(parts, "threadedComment"), "");
  EXPECT_FALSE(Has(parts["[Content_Types].xml"], "threadedcomments+xml"));
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_TRUE(Has(traced[0], "2 threaded comment(s)")) << traced[0];
  EXPECT_FALSE(Has(parts[RelatedPart(parts, "comments")], "xr:uid=\"" + Thread));
}

} }  // namespace
}  // namespace dedodiv
