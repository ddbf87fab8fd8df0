// The reference table and its supporting books: building and finding
// entries, sheet renumbering, the sheet prefixes of formula text, and the
// SUPBOOK / EXTERNNAME / EXTERNSHEET records written and read back.

#include "spreadsheet/model/references.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/trace.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/formula/named_range.h"
#include "spreadsheet/records/records_test_support.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::ChainOf;
using testing_support::SplitRecords;
using testing_support::TMemoryDataStream;
using testing_support::XlsErrorOf;

class TNames : public ISheetNameSource {
 public:
  explicit TNames(std::vector<UString> names) : Names(std::move(names)) {}
  std::vector<UString> Names;
  int32_t SheetCount() const override { return int32_t(Names.size()); }
  UString GetSheetName(int32_t sheet) const override { return Names[size_t(sheet)]; }
};

// Reads the records a table wrote into a fresh table, as the loader does.
std::unique_ptr<TReferences> Reload(const std::vector<uint8_t>& bytes) {
  auto refs = std::make_unique<TReferences>();
  auto recs = SplitRecords(bytes);
  for (size_t i = 0; i < recs.size(); ++i) {
    std::vector<TBytes> parts{recs[i].second};
    while (i + 1 < recs.size() && recs[i + 1].first == Xlr::CONTINUE) parts.push_back(recs[++i].second);
    auto raw = ChainOf(recs[i - parts.size() + 1].first, parts);
    switch (raw->Id) {
      case Xlr::SUPBOOK:
        refs->AddSupBook(std::make_unique<TSupBookRecord>(raw->Id, raw->Data, raw->ContinueRec));
        break;
      case Xlr::EXTERNNAME:
        refs->AddExternName(std::make_unique<TExternNameRecord>(raw->Id, raw->Data, raw->ContinueRec));
        break;
      case Xlr::EXTERNSHEET:
        refs->AddExternRef(*raw);
        break;
      default:
        ADD_FAILURE() << "unexpected record " << raw->Id;
    }
  }
  return refs;
}

std::vector<uint8_t> Saved(TReferences& refs) {
  TMemoryDataStream stream;
  TSaveData saveData;
  const int32_t size = refs.TotalSize();
  refs.SaveToStream(stream, saveData);
  EXPECT_EQ(size, int32_t(stream.Bytes.size()));
  return stream.Bytes;
}

TEST(SupBook, KindsAndTheirBytes) {
  auto local = TSupBookRecord::Create(3);
  EXPECT_EQ(local->Data, (TBytes{3, 0, 1, 4}));
  EXPECT_TRUE(local->IsLocal());
  auto addin = TSupBookRecord::CreateAddin();
  EXPECT_EQ(addin->Data, (TBytes{1, 0, 1, 0x3A}));
  EXPECT_TRUE(addin->IsAddin());
  for (auto* b : {local.get(), addin.get()}) {
    EXPECT_EQ(b->BookName(), u"");
    EXPECT_EQ(b->OleOrDdeLink(), u"");
  }
  TSupBookRecord other(Xlr::SUPBOOK, TBytes{3, 0, 2, 4});
  EXPECT_FALSE(other.IsLocal());
  EXPECT_FALSE(other.IsAddin());
  EXPECT_EQ(XlsErrorOf([&] { addin->InsertSheets(1); }), TXlsErr::ErrExcelInvalid);
  EXPECT_EQ(XlsErrorOf([&] { local->InsertSheets(65530); }), TXlsErr::ErrTooManySheets);
  EXPECT_EQ(local->SheetCount(), 3);
}

TEST(SupBook, FileNamesEncodeAndDecode) {
  struct Case {
    UString path;
    UString encoded;
  };
  const Case cases[] = {
      {u"C:\\dir\\Book.xls", u"\x01\x01" u"Cdir\x03" u"Book.xls"},
      {u"\\\\server\\share\\Book.xls", u"\x01\x01@server\x03share\x03" u"Book.xls"},
      {u"..\\dir\\Book.xls", u"\x01\x04" u"dir\x03" u"Book.xls"},
      {u"\\dir\\Book.xls", u"\x01\x02" u"dir\x03" u"Book.xls"},
      {u"C:\\Book.xls", u"\x01\x01" u"CBook.xls"},
      {u"Book.xls", u"\x01" u"Book.xls"},
      // A URL keeps its slashes behind its length (36 characters: "$").
      {u"http://example.com/marks/airline.xls", u"\x01\x05" u"$" u"http://example.com/marks/airline.xls"},
      {u"HTTPS://example.com/x.xls", u"\x01\x05\x19" u"HTTPS://example.com/x.xls"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TSupBookRecord::EncodeFileName(c.path), c.encoded);
    EXPECT_EQ(TSupBookRecord::DecodeFileName(c.encoded.substr(1)), c.path);
  }
  EXPECT_EQ(TSupBookRecord::EncodeFileName(u"#REF!"), u"#REF!");
  EXPECT_EQ(TSupBookRecord::EncodeFileName(u"  "), u"");
  EXPECT_EQ(TSupBookRecord::EncodeFileName(u"C:/dir/Book.xls"), u"\x01\x01" u"Cdir\x03" u"Book.xls");
}

TEST(SupBook, ExternalSheetsAndLinks) {
  auto book = TSupBookRecord::CreateExternalRef(u"C:\\dir\\Book.xls", u"Data");
  EXPECT_EQ(book->BookName(), u"C:\\dir\\Book.xls");
  EXPECT_EQ(book->OleOrDdeLink(), u"");
  EXPECT_EQ(book->SheetCount(), 1);
  EXPECT_EQ(book->EnsureExternalSheet(u"DATA"), 0);
  EXPECT_EQ(book->EnsureExternalSheet(u"a/b"), 1);
  EXPECT_EQ(book->SheetName(1, nullptr), u"a_b");
  EXPECT_EQ(book->SheetName(2, nullptr), u"#REF!");
  EXPECT_EQ(book->SheetName(-1, nullptr), u"#REF!");
  const TBytes before = book->Data;
  EXPECT_EQ(book->EnsureExternalSheet(u""), 65534);
  EXPECT_EQ(book->Data, before);
  EXPECT_EQ(TSupBookRecord::CreateExternalRef(u"B.xls", u"")->SheetCount(), 0);

  book->SetBookName(u"D:\\other\\New.xls");
  EXPECT_EQ(book->BookName(), u"D:\\other\\New.xls");
  EXPECT_EQ(book->SheetName(0, nullptr), u"Data");
  EXPECT_EQ(XlsErrorOf([&] { book->SetBookName(u""); }), TXlsErr::ErrStringEmpty);

  auto dde = TSupBookRecord::CreateOleOrDdeLink(u"Srv", u"System");
  EXPECT_EQ(dde->OleOrDdeLink(), u"Srv\x03System");
  auto ole = TSupBookRecord::CreateOleOrDdeLink(u"Excel.Sheet", u"C:\\dir\\Book.xls");
  EXPECT_EQ(ole->OleOrDdeLink(), u"Excel.Sheet\x03" u"file:///C:\\dir\\Book.xls");
  EXPECT_TRUE(ole->NeedsSavingXlsx());
  EXPECT_FALSE(TSupBookRecord::CreateAddin()->NeedsSavingXlsx());
}

TEST(ExternName, Creators) {
  auto addin = TExternNameRecord::CreateAddin(u"EUROCONVERT");
  EXPECT_EQ(addin->OptionFlags(), 0);
  EXPECT_EQ(addin->Name(), u"EUROCONVERT");
  EXPECT_EQ(TBytes(addin->Data.end() - 4, addin->Data.end()), (TBytes{2, 0, 0x1C, 0x17}));
  auto ext = TExternNameRecord::CreateExternName(2, u"Rate");
  EXPECT_EQ(ext->SheetIndexInOtherFile(), 2);
  EXPECT_EQ(ext->NameLength(), 4);
  EXPECT_EQ(TExternNameRecord::CreateOleLink(u"x", false, false, false)->OptionFlags(), 0x7FF0);
  auto dde = TExternNameRecord::CreateDdeLink(u"x", false, false, false);
  EXPECT_EQ(dde->OptionFlags(), 0x7FE0);
  EXPECT_TRUE(dde->IsDdeLink());
  EXPECT_EQ(TExternNameRecord::CreateOleLink(u"x", true, true, true)->OptionFlags(), 0xFFF6);
}

TEST(References, LocalEntriesAreSharedAndRenumbered) {
  TReferences refs;
  EXPECT_EQ(refs.TotalSize(), 0);
  EXPECT_TRUE(Saved(refs).empty());
  EXPECT_EQ(refs.AddSheet(6, 2), 0);
  EXPECT_EQ(refs.AddSheet(6, 2, 2), 0);
  EXPECT_EQ(refs.LocalSupBook(), 0);
  EXPECT_EQ(refs.Supbooks()[0]->SheetCount(), 6);
  const int32_t r14 = refs.AddSheet(6, 1, 4);
  const int32_t r45 = refs.AddSheet(6, 4, 5);
  const int32_t r00 = refs.AddSheet(6, 0);
  const int32_t ext = refs.AddSheetFromExternalFile(u"C:\\x\\B.xls", u"S1", u"S3");
  refs.InsertSheets(2, -2);
  auto sheets = [&](int32_t i) {
    return std::pair<int32_t, int32_t>(refs.ExternRef(i).FirstSheet, refs.ExternRef(i).LastSheet);
  };
  EXPECT_EQ(sheets(0), std::make_pair(65535, 65535));
  EXPECT_EQ(sheets(r14), std::make_pair(1, 2));
  EXPECT_EQ(sheets(r45), std::make_pair(2, 3));
  EXPECT_EQ(sheets(r00), std::make_pair(0, 0));
  EXPECT_EQ(sheets(ext), std::make_pair(0, 1));
  EXPECT_EQ(refs.Supbooks()[0]->SheetCount(), 4);

  refs.InsertSheets(0, 1);
  EXPECT_EQ(sheets(r00), std::make_pair(1, 1));
  EXPECT_EQ(sheets(0), std::make_pair(65535, 65535));
  EXPECT_EQ(refs.GetJustOneSheet(r00), 1);
  EXPECT_EQ(refs.GetJustOneSheet(r14), -1);
  EXPECT_EQ(refs.GetAllSheets(ext).LastSheet, -1);
  EXPECT_EQ(XlsErrorOf([&] { refs.IsLocalSheet(99); }), TXlsErr::ErrXlsIndexOutBounds);
}

TEST(References, AddinNamesAndExternNames) {
  TReferences refs;
  int32_t sheet1 = -1, name1 = -1, sheet2 = -1, name2 = -1;
  refs.AddAddinExternalName(u"EuroConvert", sheet1, name1);
  refs.AddAddinExternalName(u"EUROCONVERT", sheet2, name2);
  EXPECT_EQ(sheet1, sheet2);
  EXPECT_EQ(name1, name2);
  EXPECT_TRUE(refs.IsAddinSheet(sheet1));
  const int32_t ext = refs.AddSheetFromExternalFile(u"C:\\x\\B.xls", u"S1", u"S1");
  EXPECT_EQ(refs.EnsureExternName(ext, u"rate"), 0);
  EXPECT_EQ(refs.EnsureExternName(ext, u"RATE"), 0);
  UString bookName;
  int32_t sheetInOther = -1;
  EXPECT_EQ(refs.GetExternName(ext, 1, bookName, sheetInOther), u"RATE");
  EXPECT_EQ(bookName, u"C:\\x\\B.xls");
  EXPECT_EQ(sheetInOther, 1);
  EXPECT_EQ(XlsErrorOf([&] { refs.EnsureExternAddin(1, u"x"); }), TXlsErr::ErrInternal);
  EXPECT_EQ(XlsErrorOf([&] { TReferences().AddExternName(TExternNameRecord::CreateAddin(u"x")); }),
            TXlsErr::ErrExcelInvalid);
}

TEST(References, SheetPrefixesOfFormulaText) {
  TNames names({u"Sheet1", u"My Sheet", u"Third"});
  TReferences refs;
  const int32_t first = refs.AddSheet(3, 0);
  const int32_t range = refs.AddSheet(3, 1, 2);
  refs.AddSupBook(TSupBookRecord::CreateAddin());
  const int32_t ext = refs.AddSheetFromExternalFile(u"C:\\dir\\Book.xls", u"Sheet1", u"Sheet1");
  EXPECT_EQ(refs.GetSheetName(first, &names, false, false, false), u"Sheet1!");
  EXPECT_EQ(refs.GetSheetName(range, &names, false, false, false), u"'My Sheet:Third'!");
  EXPECT_EQ(refs.GetSheetName(ext, &names, false, false, false), u"'C:\\dir\\[Book.xls]Sheet1'!");
  // The add-in book is not saved as an external link, so Book.xls is link 1.
  EXPECT_EQ(refs.GetSheetName(ext, &names, true, false, false), u"[1]Sheet1!");
  EXPECT_EQ(refs.GetSheetName(ext, &names, true, true, false), u"'C:\\dir\\[Book.xls]Sheet1'!");
}

TEST(References, SheetNamesOfTheWorkbookGlobals) {
  TWorkbookGlobals globals(nullptr);
  globals.EnsureRequiredRecords(true);
  globals.InsertSheets(0, 0, u"Sheet", 2);
  globals.SetSheetName(1, u"Data 2");
  TGlobalsSheetNames names(globals);
  TReferences refs;
  const int32_t ref = refs.AddSheet(names.SheetCount(), 1);
  EXPECT_EQ(refs.GetSheetName(ref, &names, false, false, false), u"'Data 2'!");
  EXPECT_EQ(refs.Supbooks()[0]->SheetCount(), 2);
  // A sheet beyond the workbook reads as a deleted one.
  EXPECT_EQ(refs.Supbooks()[0]->SheetName(5, &names), u"#REF!");
}

TEST(References, WrittenAndReadBackKeepingSheetNames) {
  TNames names({u"A", u"B"});
  TReferences refs;
  refs.AddSheet(2, 1);
  const int32_t ext = refs.AddSheetFromExternalFile(u"C:\\dir\\Book.xls", u"Costs", u"Sales 2");
  refs.EnsureExternName(refs.AddSheetFromExternalFile(u"C:\\dir\\Book.xls", u"", u""), u"Total");
  int32_t s = 0, n = 0;
  refs.AddAddinExternalName(u"FN", s, n);
  auto loaded = Reload(Saved(refs));
  ASSERT_EQ(loaded->ExternRefsCount(), refs.ExternRefsCount());
  EXPECT_EQ(loaded->LocalSupBook(), 0);
  UString s1, s2;
  loaded->GetSheetNames(ext, &names, s1, s2);
  EXPECT_EQ(s1, u"Costs");
  EXPECT_EQ(s2, u"Sales 2");
  EXPECT_EQ(loaded->BookName(1), u"C:\\dir\\Book.xls");
  EXPECT_EQ(loaded->Supbooks()[1]->ExternNames()[0]->Name(), u"TOTAL");
  EXPECT_TRUE(loaded->IsAddinSheet(s));
  EXPECT_EQ(Saved(*loaded), Saved(refs));
}

TEST(References, ExternSheetSplitsAfter1370Entries) {
  for (int32_t count : {1370, 1371}) {
    TReferences refs;
    for (int32_t i = 0; i < count; ++i) refs.AddSheet(2000, i);
    auto bytes = Saved(refs);
    auto recs = SplitRecords(bytes);
    ASSERT_EQ(recs.size(), count == 1370 ? 2u : 3u);
    EXPECT_EQ(recs[1].first, Xlr::EXTERNSHEET);
    EXPECT_EQ(recs[1].second.size(), 8222u);
    if (count == 1371) {
      EXPECT_EQ(recs[2].second.size(), 6u);
    }
    auto loaded = Reload(bytes);
    ASSERT_EQ(loaded->ExternRefsCount(), count);
    EXPECT_EQ(loaded->ExternRef(count - 1).FirstSheet, count - 1);
  }
}

TEST(References, ExternSheetEntriesSplitAnywhereAndShortRecords) {
  TReferences refs;
  // The book the entries name comes before them, as in a file.
  refs.AddSupBook(TSupBookRecord::Create(4));
  // Two entries, the second split in the middle of a value across a CONTINUE part.
  auto rec = ChainOf(Xlr::EXTERNSHEET, {TBytes{2, 0, 0, 0, 1, 0, 1, 0, 0}, TBytes{0, 2, 0, 3, 0}});
  refs.AddExternRef(*rec);
  ASSERT_EQ(refs.ExternRefsCount(), 2);
  EXPECT_EQ(refs.ExternRef(1).FirstSheet, 2);
  EXPECT_EQ(refs.ExternRef(1).LastSheet, 3);
  for (const TBytes& bad : {TBytes{}, TBytes{3, 0, 0, 0, 1, 0, 1, 0}}) {
    TReferences r;
    r.AddSupBook(TSupBookRecord::Create(4));
    EXPECT_EQ(XlsErrorOf([&] { r.AddExternRef(TxBaseRecord(Xlr::EXTERNSHEET, bad)); }), TXlsErr::ErrExcelInvalid);
    EXPECT_EQ(r.ExternRefsCount(), 0);
  }
  // An entry naming a book past the file's list is damage: every formula
  // through it would meet it as a range check.
  TReferences noBook;
  EXPECT_EQ(XlsErrorOf([&] { noBook.AddExternRef(TxBaseRecord(Xlr::EXTERNSHEET, TBytes{1, 0, 0, 0, 1, 0, 1, 0})); }),
            TXlsErr::ErrExcelInvalid);
}

TEST(References, LongSupBookContinuesBetweenStrings) {
  TReferences refs;
  std::vector<UString> many;
  for (int32_t i = 0; i < 400; ++i) many.push_back(u"Sheet number " + UString(1, char16_t(u'A' + i % 26)) + u"\x4E00" + UString(10, u'x'));
  refs.AddSheetFromExternalFile(u"C:\\dir\\Book.xls", u"First", u"First");
  refs.Supbooks()[0]->AddExternalSheets(many);
  auto bytes = Saved(refs);
  auto recs = SplitRecords(bytes);
  ASSERT_GE(recs.size(), 3u);
  EXPECT_EQ(recs[0].first, Xlr::SUPBOOK);
  EXPECT_EQ(recs[1].first, Xlr::CONTINUE);
  for (auto& r : recs) EXPECT_LE(r.second.size(), 8224u);
  auto loaded = Reload(bytes);
  EXPECT_EQ(loaded->Supbooks()[0]->SheetCount(), 401);
  EXPECT_EQ(loaded->Supbooks()[0]->SheetName(400, nullptr), many.back());
  // A name added to a book that was read in parts goes behind the others.
  EXPECT_EQ(loaded->Supbooks()[0]->EnsureExternalSheet(u"Late"), 401);
  EXPECT_EQ(loaded->Supbooks()[0]->SheetName(401, nullptr), u"Late");
  EXPECT_EQ(loaded->Supbooks()[0]->SheetName(0, nullptr), u"First");
}

TEST(References, CopyingFormulasBetweenWorkbooks) {
  TNames sourceNames({u"A", u"B", u"C"});
  TNames destNames({u"X", u"B", u"C", u"Y"});
  TReferences source;
  const int32_t self = source.AddSheet(3, 0);
  const int32_t bc = source.AddSheet(3, 1, 2);
  const int32_t ac = source.AddSheet(3, 0, 2);
  const int32_t ext = source.AddSheetFromExternalFile(u"C:\\B.xls", u"S", u"S");
  TReferences dest;
  const int32_t copiedSelf = dest.CopySheet(self, source, sourceNames, destNames, 0, 3);
  EXPECT_EQ(dest.GetJustOneSheet(copiedSelf), 3);
  const int32_t copiedBc = dest.CopySheet(bc, source, sourceNames, destNames, 0, 3);
  EXPECT_EQ(dest.GetAllSheets(copiedBc).FirstSheet, 1);
  EXPECT_EQ(dest.GetAllSheets(copiedBc).LastSheet, 2);
  EXPECT_EQ(dest.CopySheet(ac, source, sourceNames, destNames, 1, 3), -1);
  const int32_t copiedExt = dest.CopySheet(ext, source, sourceNames, destNames, 0, 3);
  EXPECT_EQ(dest.BookName(dest.GetSupBook(copiedExt)), u"C:\\B.xls");
  EXPECT_EQ(dest.CopySheet(ext, source, sourceNames, destNames, 0, 3), copiedExt);
  EXPECT_EQ(dest.CopySheet(70000, source, sourceNames, destNames, 0, 3), 70000);
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(References, NamesAndTheSheetsTheyBelongTo) {
  TWorkbookGlobals globals(nullptr);
  globals.EnsureRequiredRecords(true);
  globals.InsertSheets(0, 0, u"Sheet", 2);
  globals.SetSheetName(1, u"Data 2");
  auto names = std::make_unique<TNameRecordList>(nullptr);
  names->Add(TNameRecord::CreateTempName(u"Rate", -1));
  names->Add(TNameRecord::CreateTempName(u"Local", 1));
  names->Add(TNameRecord::CreateTempName(u"two words", -1));
  names->Add(TNameRecord::CreateTempName(TXlsNamedRange::GetInternalName(TInternalNameRange::Filter_DataBase), 0));
  globals.Names = std::move(names);
  TReferences refs;
  refs.EnsureLocalSupBook(2);
  const int32_t local = refs.AddSheet(2, 0);
  const int32_t ext = refs.AddSheetFromExternalFile(u"C:\\x\\B.xls", u"S1", u"S1");
  ASSERT_EQ(refs.EnsureExternName(ext, u"rate"), 0);

  EXPECT_EQ(refs.GetName(-1, 0, globals, false), u"Rate");
  EXPECT_EQ(refs.GetName(local, 1, globals, false), u"Local");
  EXPECT_EQ(refs.GetName(local, 2, globals, false), u"'two words'");
  EXPECT_EQ(refs.GetName(local, 3, globals, true), u"_xlnm._FilterDatabase");
  EXPECT_EQ(refs.GetName(ext, 0, globals, false), u"RATE");  // external names are kept in capitals
  EXPECT_EQ(refs.GetSheetFromName(-1, 0, globals), u"");
  EXPECT_EQ(refs.GetSheetFromName(local, 1, globals), u"Data 2");
  EXPECT_EQ(refs.GetSheetFromName(ext, 0, globals), u"S1");

  EXPECT_EQ(XlsErrorOf([&] { refs.GetName(-1, 4, globals, false); }), TXlsErr::ErrXlsIndexOutBounds);
  EXPECT_EQ(XlsErrorOf([&] { refs.GetName(ext, 1, globals, false); }), TXlsErr::ErrXlsIndexOutBounds);
  EXPECT_EQ(XlsErrorOf([&] { refs.GetSheetFromName(99, 0, globals); }), TXlsErr::ErrXlsIndexOutBounds);
}

// A SUPBOOK that declares two sheets but holds the name of none.
TEST(SupBook, UnreadableSheetNamesAreInvalidInRecoveryMode) {
  class TRecovering : public TNames {
   public:
    using TNames::TNames;
    bool Recovery = false;
    bool RecoveryMode() const override { return Recovery; }
  } names({u"Sheet1"});
  const TSupBookRecord book(Xlr::SUPBOOK, TBytes{2, 0, 1, 0, 0, 'B'});
  EXPECT_ANY_THROW(book.SheetName(1, &names));
  names.Recovery = true;
  std::vector<UString> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) { traced.push_back(e.Get_Message()); });
  EXPECT_EQ(book.SheetName(1, &names), u"INVALID");
  capture.Stop();
  EXPECT_EQ(traced, std::vector<UString>{u"The file has an invalid name."});
}

} }  // namespace
}  // namespace dedodiv
