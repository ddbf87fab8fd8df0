// Sheet and workbook protection: options, allow-edit ranges, and what is
// written to and read back from a record stream.
#include "spreadsheet/model/protection.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/records/records_test_support.h"
#include "spreadsheet/records/encryption_engines.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::SplitRecords;
using testing_support::TMemoryDataStream;

TZozErr ZozErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDedoDivCoreException& e) {
    return e.ErrorCode();
  }
  ADD_FAILURE() << "no exception";
  return TZozErr{};
}

TXlsCellRange Cells(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return TXlsCellRange::Create(top, left, bottom, right);
}

TProtectedRange Range(const UString& name, const UString& hash = u"") {
  TProtectedRange r;
  r.Name = name;
  r.SetRanges({Cells(1, 2, 3, 4)});
  r.SetPasswordHash(hash);
  return r;
}

// Reads the records a sheet wrote into a new sheet protection, as the loader
// routes them.
std::unique_ptr<TSheetProtection> LoadSheet(const std::vector<uint8_t>& bytes) {
  auto p = std::make_unique<TSheetProtection>();
  std::unique_ptr<TContinueRecord> none;
  for (auto& [id, data] : SplitRecords(bytes)) {
    switch (id) {
      case Xlr::PROTECT: p->Protect = std::make_unique<TProtectRecord>(id, data, none); break;
      case Xlr::SCENPROTECT: p->ScenProtect = std::make_unique<TScenProtectRecord>(id, data, none); break;
      case Xlr::OBJPROTECT: p->ObjProtect = std::make_unique<TObjProtectRecord>(id, data, none); break;
      case Xlr::PASSWORD: p->Password = std::make_unique<TPasswordRecord>(id, data, none); break;
      case Xlr::FEATHDR: p->SheetProtect = std::make_unique<TSheetProtectRecord>(id, data, none); break;
      case Xlr::FEAT: p->ProtectedRanges->AddLoaded(TSheetProtectUserRangesRecord::GetProtectedRange(data)); break;
      default: ADD_FAILURE() << "unexpected record " << id;
    }
  }
  return p;
}

std::vector<uint8_t> SaveSheet(const TSheetProtection& p) {
  TMemoryDataStream first, second;
  TSaveData saveData;
  p.SaveFirstPart(first, saveData);
  p.SaveSecondPart(second, saveData);
  EXPECT_EQ(static_cast<int32_t>(first.Bytes.size()), p.TotalSizeFirst());
  EXPECT_EQ(static_cast<int32_t>(second.Bytes.size()), p.TotalSizeSecond());
  first.Bytes.insert(first.Bytes.end(), second.Bytes.begin(), second.Bytes.end());
  return first.Bytes;
}

std::vector<uint16_t> Ids(const std::vector<uint8_t>& bytes) {
  std::vector<uint16_t> ids;
  for (auto& [id, data] : SplitRecords(bytes)) ids.push_back(id);
  return ids;
}

TEST(SheetProtection, NewSheetReadsTheDefaultOptions) {
  TSheetProtection p;
  TSheetProtectionOptions expected;
  expected.Objects = expected.Scenarios = true;  // their records are missing
  expected.SelectLockedCells = expected.SelectUnlockedCells = true;
  EXPECT_EQ(p.GetSheetProtectionOptions(), expected);
  EXPECT_TRUE(SaveSheet(p).empty());
}

TEST(SheetProtection, OptionsRoundTripThroughTheRecords) {
  TSheetProtectionOptions all{true, true, true, true, true, true, true, true,
                              true, true, true, true, true, true, true, true};
  TSheetProtectionOptions alternate{true,  false, true,  false, true,  false, true,  false,
                                    true,  false, true,  false, true,  false, true,  false};
  TSheetProtectionOptions others{false, true, false, true, false, true, false, true,
                                 false, true, false, true, false, true, false, true};
  for (const auto& options : {all, alternate, others}) {
    TSheetProtection p;
    p.SetSheetProtectionOptions(options);
    EXPECT_EQ(p.GetSheetProtectionOptions(), options);
    EXPECT_EQ(LoadSheet(SaveSheet(p))->GetSheetProtectionOptions(), options);
  }
}

TEST(SheetProtection, AllFalseWritesScenProtectAndTheHeaderOnly) {
  TSheetProtection p;
  p.SetSheetProtectionOptions({});
  const auto records = SplitRecords(SaveSheet(p));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].first, Xlr::SCENPROTECT);
  EXPECT_EQ(records[0].second, (TBytes{0, 0}));
  EXPECT_EQ(records[1].first, Xlr::FEATHDR);
  ASSERT_EQ(records[1].second.size(), 23u);
  EXPECT_EQ(records[1].second[19], 0x03);  // objects and scenarios editable, nothing else allowed
  EXPECT_EQ(records[1].second[20], 0x00);
}

TEST(SheetProtection, SettingOptionsKeepsUnknownHeaderBitsAndThePassword) {
  TSheetProtection p;
  p.SheetProtect = std::make_unique<TSheetProtectRecord>();
  p.SheetProtect->SetProtect(15, true);
  p.Password = std::make_unique<TPasswordRecord>(0x1234);
  p.SetSheetProtectionOptions({});
  EXPECT_TRUE(p.SheetProtect->GetProtect(15));
  EXPECT_EQ(p.Password->GetHash(), 0x1234);
}

TEST(SheetProtection, ProtectedSheetRoundTripsWithItsHashes) {
  TSheetProtection p;
  TSheetProtectionOptions options;
  options.Contents = options.Objects = true;
  options.InsertRows = options.SelectUnlockedCells = true;
  p.SetSheetProtectionOptions(options);
  p.Password = std::make_unique<TPasswordRecord>();
  p.Password->SetPassword(u"abc");
  TProtectedRange a = Range(u"Marks", u"0ABC");
  a.SetRanges({Cells(0, 0, 9, 1), Cells(20, 3, 20, 3)});
  a.SetSecurityDescriptorXLS({1, 2, 3});
  p.ProtectedRanges->Add(a);
  p.ProtectedRanges->Add(Range(u"Open cells"));

  const auto bytes = SaveSheet(p);
  EXPECT_EQ(Ids(bytes), (std::vector<uint16_t>{Xlr::PROTECT, Xlr::SCENPROTECT, Xlr::OBJPROTECT, Xlr::PASSWORD,
                                              Xlr::FEATHDR, Xlr::FEAT, Xlr::FEAT}));
  auto loaded = LoadSheet(bytes);
  EXPECT_EQ(loaded->GetSheetProtectionOptions(), options);
  EXPECT_EQ(loaded->Password->GetHash(), TXorEncryption::CalcHash(u"abc"));
  ASSERT_EQ(loaded->ProtectedRanges->Count(), 2);
  EXPECT_EQ(loaded->ProtectedRanges->Item(0), a);
  EXPECT_EQ(loaded->ProtectedRanges->Item(1).PasswordHash, u"");  // hash 0 reads back as none
  EXPECT_EQ(SaveSheet(*loaded), bytes);
}

TEST(SheetProtection, WritesOnlyWhatProtectsOrHasAnXlsHash) {
  TSheetProtection p;
  p.Protect = std::make_unique<TProtectRecord>(false);
  p.ObjProtect = std::make_unique<TObjProtectRecord>(false);
  p.Password = std::make_unique<TPasswordRecord>(u"SHA-512", u"aGFzaA==", u"c2FsdA==", 100000);
  EXPECT_TRUE(SaveSheet(p).empty());

  // A dialog sheet writes its PROTECT and PASSWORD only.
  p.Protect->Set_Protected(true);
  p.ObjProtect->Set_Protected(true);
  p.ScenProtect = std::make_unique<TScenProtectRecord>(true);
  p.Password->SetPassword(u"x");
  TMemoryDataStream dialog;
  TSaveData saveData;
  p.SaveDialogSheetProtect(dialog, saveData);
  EXPECT_EQ(Ids(dialog.Bytes), (std::vector<uint16_t>{Xlr::PROTECT, Xlr::PASSWORD}));
  EXPECT_EQ(static_cast<int32_t>(dialog.Bytes.size()), p.TotalSizeDialogSheet());
}

TEST(SheetProtection, CloneIsIndependent) {
  TSheetProtection p;
  p.SetSheetProtectionOptions({true});
  p.Password = std::make_unique<TPasswordRecord>(0x4321);
  p.ProtectedRanges->Add(Range(u"A"));
  auto copy = TSheetProtection::Clone(&p, nullptr);
  p.Protect->Set_Protected(false);
  p.ProtectedRanges->Clear();
  EXPECT_TRUE(copy->GetSheetProtectionOptions().Contents);
  EXPECT_EQ(copy->Password->GetHash(), 0x4321);
  EXPECT_EQ(copy->ProtectedRanges->Count(), 1);
  EXPECT_EQ(SaveSheet(*TSheetProtection::Clone(nullptr, nullptr)).size(), 0u);
}

TEST(WorkbookProtection, RoundTripsInOrderWithItsHashes) {
  TWorkbookProtection w;
  w.Prot4RevPass = std::make_unique<TProt4RevPassRecord>();
  w.Prot4RevPass->SetPassword(u"share");
  w.Prot4Rev = std::make_unique<TProt4RevRecord>(true);
  w.Password = std::make_unique<TPasswordRecord>();
  w.Password->SetPassword(u"book");
  w.Protect = std::make_unique<TProtectRecord>(true);
  w.WindowProtect = std::make_unique<TWindowProtectRecord>(false);  // written whatever its flag

  TMemoryDataStream s;
  TSaveData saveData;
  w.SaveToStream(s, saveData);
  EXPECT_EQ(static_cast<int32_t>(s.Bytes.size()), w.TotalSize());
  const auto records = SplitRecords(s.Bytes);
  EXPECT_EQ(Ids(s.Bytes), (std::vector<uint16_t>{Xlr::WINDOWPROTECT, Xlr::PROTECT, Xlr::PASSWORD, Xlr::PROT4REV,
                                                Xlr::PROT4REVPASS}));
  std::unique_ptr<TContinueRecord> none;
  EXPECT_FALSE(TWindowProtectRecord(Xlr::WINDOWPROTECT, records[0].second, none).Get_Protected());
  EXPECT_TRUE(TProtectRecord(Xlr::PROTECT, records[1].second, none).Get_Protected());
  EXPECT_EQ(TPasswordRecord(Xlr::PASSWORD, records[2].second, none).GetHash(), TXorEncryption::CalcHash(u"book"));
  EXPECT_TRUE(TProt4RevRecord(Xlr::PROT4REV, records[3].second, none).Get_Protected());
  EXPECT_EQ(byte_fields::GetWord(records[4].second, 0), TXorEncryption::CalcHash(u"share"));

  TWorkbookProtection empty;
  TMemoryDataStream nothing;
  empty.SaveToStream(nothing, saveData);
  EXPECT_TRUE(nothing.Bytes.empty());
  EXPECT_EQ(empty.TotalSize(), 0);
}

TEST(ProtectedRangeList, TitlesAreCheckedBeforeAdding) {
  struct Case {
    UString name;
    bool valid;
  } cases[] = {{u"Range1", true},   {u"Two words", true}, {u"x", true},     {u"_under", true},
               {u"\u00E9t\u00E9", true}, {u"1abc", false},   {u".abc", false},  {u" abc", false},
               {u"?abc", false},    {u"a/b", false},      {u"a[1]", false},  {u"a@b", false},
               {u"\u00A0abc", false}, {u"", false}};
  for (const auto& c : cases) EXPECT_EQ(TProtectedRangeList::ValidateName(c.name), c.valid) << c.name.size();

  TProtectedRangeList list;
  list.Add(Range(u"Range1"));
  EXPECT_EQ(ZozErrorOf([&] { list.Add(Range(u"RANGE1")); }), TZozErr::ErrRangeNameAlreadyExists);
  EXPECT_EQ(ZozErrorOf([&] { list.Add(Range(u"1abc")); }), TZozErr::ErrInvalidName);
  EXPECT_EQ(ZozErrorOf([&] { list.Add(Range(u"")); }), TZozErr::ErrNullParameter);
  EXPECT_EQ(list.Count(), 1);  // refused ranges left it as it was
}

// A title that the API would refuse must not make a file unopenable, nor a
// copy of its sheet fail.
TEST(ProtectedRangeList, LoadedTitlesAreKeptAndRepeatsDropped) {
  std::vector<UString> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) { traced.push_back(e.Get_Message()); });
  TProtectedRangeList list;
  EXPECT_TRUE(list.AddLoaded(Range(u"1 odd/title")));
  EXPECT_TRUE(list.AddLoaded(Range(u"Marks")));
  EXPECT_FALSE(list.AddLoaded(Range(u"MARKS")));
  EXPECT_FALSE(list.AddLoaded(Range(u"")));
  capture.Stop();
  EXPECT_EQ(traced.size(), 2u);
  auto copy = list.Clone();
  ASSERT_EQ(copy->Count(), 2);
  EXPECT_EQ(copy->Item(0).Name, u"1 odd/title");
  EXPECT_EQ(ZozErrorOf([&] { copy->Add(Range(u"marks")); }), TZozErr::ErrRangeNameAlreadyExists);
}

TEST(ProtectedRangeList, DeleteKeepsOrderAndNames) {
  TProtectedRangeList list;
  for (const char16_t* n : {u"A", u"B", u"C"}) list.Add(Range(n));
  list.Delete(0);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(0).Name, u"B");
  EXPECT_EQ(list.Item(1).Name, u"C");
  EXPECT_EQ(ZozErrorOf([&] { list.Add(Range(u"c")); }), TZozErr::ErrRangeNameAlreadyExists);
  list.Add(Range(u"a"));  // the deleted title is free again
  EXPECT_THROW(list.Delete(3), ERangeError);
}

TEST(ProtectedRange, SettersCheckAndCopy) {
  TProtectedRange r;
  EXPECT_EQ(ZozErrorOf([&] { r.SetRanges({}); }), TZozErr::ErrNullParameter);
  EXPECT_EQ(ZozErrorOf([&] { r.SetRanges({Cells(0, 0, 0, 0), TXlsCellRange{}}); }), TZozErr::ErrNullParameter);
  try {
    r.SetRanges({Cells(0, 0, 0, 0), Cells(1, 1, 1, 1), TXlsCellRange{}});
    ADD_FAILURE() << "no exception";
  } catch (const EDedoDivCoreException& e) {
    EXPECT_NE(UString(e.Message()).find(u"aRanges[2]"), UString::npos);
  }
  EXPECT_TRUE(r.Ranges.empty());

  r.Password = u"secret";
  r.SetPasswordHash(u"CC1A");
  EXPECT_TRUE(r.Password.empty());

  TProtectedRange other = r;
  EXPECT_EQ(other, r);
  other.SecurityDescriptorXLSX = u"O:WD";
  EXPECT_FALSE(other == r);
  EXPECT_TRUE(TProtectedRange::SameRanges({}, {}));
  EXPECT_FALSE(TProtectedRange::SameRanges({Cells(0, 0, 1, 1)}, {Cells(0, 0, 1, 2)}));
}

} }  // namespace
}  // namespace dedodiv
