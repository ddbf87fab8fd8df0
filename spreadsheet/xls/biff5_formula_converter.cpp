// BIFF8 formula bytes to the Pocket Excel (BIFF5) token layout, and the
// registered converter's use of it.

#include "spreadsheet/xls/biff5_formula_converter.h"

#include <span>

#include "platform/code_pages.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/recordbase/record_globals.h"
#include "spreadsheet/recordbase/record_references.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/xls/biff8_formula_converters.h"
#include "spreadsheet/xls/formula_bytes.h"

namespace dedodiv {

namespace {

constexpr int32_t MaxBiff5Row = 0x3FFF;

using FormulaBytes::PutChars;

// A BIFF8 row and column word as the older row word (14 bits of row, the
// two relative flags on top) and column byte; false past row 16383.
bool RowWord(int32_t row, int32_t colWord, int32_t& word) {
  if (row > MaxBiff5Row) return false;
  word = row | (colWord & 0xC000);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- extern sheets

int32_t TExternSheetList::AddExternSheet(int32_t firstSheet, int32_t lastSheet) {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i].Local && FList[i].FirstSheet == firstSheet && FList[i].LastSheet == lastSheet) return int32_t(i);
  TEntry e;
  e.FirstSheet = firstSheet;
  e.LastSheet = lastSheet;
  FList.push_back(e);
  return int32_t(FList.size() - 1);
}

int32_t TExternSheetList::AddExternSheet(const UString& fileName, const UString& firstSheet,
                                         const UString& lastSheet) {
  const auto same = [](const UString& a, const UString& b) {
    return String_Equals(a, b, StringComparison::OrdinalIgnoreCase);
  };
  for (size_t i = 0; i < FList.size(); ++i) {
    const TEntry& e = FList[i];
    if (!e.Local && same(e.FileName, fileName) && same(e.FirstSheetName, firstSheet) &&
        same(e.LastSheetName, lastSheet))
      return int32_t(i);
  }
  TEntry e;
  e.Local = false;
  e.FileName = fileName;
  e.FirstSheetName = firstSheet;
  e.LastSheetName = lastSheet;
  FList.push_back(e);
  return int32_t(FList.size() - 1);
}

bool TExternSheetInFileList::IsRefToLocalSheet(int32_t index) const {
  if (!InBounds(index)) return false;
  const UString& n = FList[size_t(index)];
  return n.size() == 1 && (n[0] == 0x02 || n[0] == 0x00);
}

bool TExternSheetInFileList::IsAddin(int32_t index) const {
  if (!InBounds(index)) return false;
  const UString& n = FList[size_t(index)];
  return n.size() >= 2 && n[0] == 0x01 && n[1] == u':';
}

UString TExternSheetInFileList::FileName(int32_t index) const {
  if (!InBounds(index)) return UString();
  const UString& n = FList[size_t(index)];
  if (n.empty()) return UString();
  return n[0] >= 0x0A ? n : n.substr(1);
}

UString TExternSheetInFileList::SheetName(int32_t index) const {
  if (!InBounds(index) || FList[size_t(index)].size() <= 1) return UString();
  UString file = FileName(index);
  const size_t slash = file.find_last_of(u"\\/:");
  if (slash != UString::npos) file.erase(0, slash + 1);
  const size_t dot = file.rfind(u'.');
  return dot == UString::npos ? file : file.substr(0, dot);
}

// ---------------------------------------------------------------- older layouts to BIFF8

namespace {

class TBiff5Reader {
 public:
  TBiff5Reader(std::span<const uint8_t> data, int32_t fPos, TExternSheetList* externSheets,
               const TExternSheetInFileList* inFile, TPxlVersion pxlVersion, int32_t codePage, int32_t biffVersion,
               bool force3D)
      : In{data, fPos, 0}, Extra{data, int32_t(data.size()), 0}, ExtraPos(fPos), ExternSheets(externSheets),
        InFile(inFile), PxlVersion(pxlVersion), CodePage(codePage), Biff(biffVersion), Force3D(force3D) {}

  TBytes Tokens;
  TBytes NewExtra;

  void Run(int32_t pos, int32_t fPos) {
    int32_t p = pos;
    while (p < fPos) {
      const uint8_t id = In.Data[size_t(p)];
      In.Id = id;
      Extra.Id = id;
      p = Token(p, id, FormulaBytes::BaseIdOf(id));
    }
    // Extra data no token claimed stays behind the converted constants.
    if (ExtraPos < Extra.Limit) NewExtra.insert(NewExtra.end(), Extra.Data.begin() + ExtraPos, Extra.Data.end());
  }

 private:
  FormulaBytes::TCheckedBytes In;
  FormulaBytes::TCheckedBytes Extra;
  int32_t ExtraPos;
  TExternSheetList* ExternSheets;
  const TExternSheetInFileList* InFile;
  TPxlVersion PxlVersion;
  int32_t CodePage;
  int32_t Biff;
  bool Force3D;
  int32_t Sheet = -1;  // the 0-based EXTERNSHEET of an open Sheet bracket

  [[noreturn]] void Bad(int32_t id) const { XlsMessages::ThrowException(TXlsErr::ErrBadToken, {id}); }
  bool ThreeD() const { return Force3D || Sheet >= 0; }
  void Put(uint8_t b) { Tokens.push_back(b); }
  void Put16(int32_t v) { FormulaBytes::PutU16(Tokens, v); }
  int32_t Copy(int32_t p, int32_t size) {
    In.Need(p, size);
    Tokens.insert(Tokens.end(), In.Data.begin() + p, In.Data.begin() + p + size);
    return p + size;
  }
  int32_t Skip(int32_t p, int32_t size) const {
    In.Need(p, size);
    return p + size;
  }

  int32_t Token(int32_t p, uint8_t id, int32_t base) {
    switch (base) {
      case Ptg::Exp: case Ptg::Tbl:
        if (Biff == 2) {
          In.Need(p, 4);
          Copy(p, 4);
          Put(0);
          return p + 4;
        }
        return Copy(p, 5);
      case Ptg::Str: return Str(p, id);
      case Ptg::Attr: return Attr(p, id);
      case Ptg::Sheet:
        if (Biff == 2) {
          Sheet = In.U16(p + 5) - 1;
          return Skip(p, 8);
        }
        if (Biff == 3 || Biff == 4) {
          Sheet = In.U16(p + 7) - 1;
          return Skip(p, 11);
        }
        Bad(id);
      case Ptg::EndSheet:
        Sheet = -1;
        if (Biff == 2) return Skip(p, 4);
        if (Biff == 3 || Biff == 4) return Skip(p, 5);
        Bad(id);
      case Ptg::Err: case Ptg::Bool: return Copy(p, 2);
      case Ptg::Int: return Copy(p, 3);
      case Ptg::Num: return Copy(p, 9);
      case Ptg::Array: {
        const int32_t reserved = Biff == 2 ? 6 : 7;
        if (Biff < 2 || Biff > 5) XlsMessages::ThrowException(TXlsErr::ErrInternal);
        In.Need(p, 1 + reserved);
        Put(id);
        Tokens.insert(Tokens.end(), 7, 0);
        FixArrayValues();
        return p + 1 + reserved;
      }
      case Ptg::Func:
        if (Biff == 2 || Biff == 3) {
          In.Need(p, 2);
          Copy(p, 2);
          Put(0);
          return p + 2;
        }
        CheckVersion();
        return Copy(p, 3);
      case Ptg::FuncVar:
        if (Biff == 2 || Biff == 3) {
          In.Need(p, 3);
          Copy(p, 3);
          Put(0);
          return p + 3;
        }
        CheckVersion();
        return Copy(p, 4);
      case Ptg::Name: return Name(p, id, base);
      case Ptg::NameX: {
        In.Need(p, 25);
        Put(id);
        Put16(0);
        Put16(In.U16(p + 11));
        Put16(0);
        return p + 25;
      }
      case Ptg::Ref: case Ptg::RefN: {
        In.Need(p, 4);
        if (ThreeD()) {
          Put(uint8_t(id - base + Ptg::Ref3d));
          Put16(Convert2D5To3D8());
        } else {
          Put(id);
        }
        RefOperand(p + 1, base == Ptg::RefN);
        return p + 4;
      }
      case Ptg::Area: case Ptg::AreaN: {
        In.Need(p, 7);
        if (ThreeD()) {
          Put(uint8_t(id - base + Ptg::Area3d));
          Put16(Convert2D5To3D8());
        } else {
          Put(id);
        }
        AreaOperand(p + 1, base == Ptg::AreaN);
        return p + 7;
      }
      case Ptg::RefErr:
        In.Need(p, 4);
        if (ThreeD()) {
          Put(uint8_t(id - base + Ptg::Ref3dErr));
          Put16(0xFFFF);
        } else {
          Put(id);
        }
        Tokens.insert(Tokens.end(), 4, 0);
        return p + 4;
      case Ptg::AreaErr:
        In.Need(p, 7);
        if (ThreeD()) {
          Put(uint8_t(id - base + Ptg::Area3dErr));
          Put16(0xFFFF);
        } else {
          Put(id);
        }
        Tokens.insert(Tokens.end(), 8, 0);
        return p + 7;
      case Ptg::MemArea: {
        const int32_t next = Skip(p, Biff == 2 ? 5 : 7);
        DropMemAreaList();
        return next;
      }
      case Ptg::MemErr: case Ptg::MemNoMem: return Skip(p, Biff == 2 ? 5 : 7);
      case Ptg::MemFunc: case Ptg::MemAreaN: case Ptg::MemNoMemN: return Skip(p, Biff == 2 ? 2 : 3);
      case Ptg::Ref3d: case Ptg::Ref3dErr: {
        In.Need(p, 18);
        Convert3D5To8(p, id, base);
        RefOperand(p + 15, false);
        return p + 18;
      }
      case Ptg::Area3d: case Ptg::Area3dErr: {
        In.Need(p, 21);
        Convert3D5To8(p, id, base);
        AreaOperand(p + 15, false);
        return p + 21;
      }
      default:
        if (base >= Ptg::Add && base <= Ptg::MissArg) return Copy(p, 1);
        Bad(id);
    }
  }

  void CheckVersion() const {
    if (Biff < 2 || Biff > 5) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  }

  int32_t Str(int32_t p, uint8_t id) {
    const int32_t count = In.U8(p + 1);
    if (PxlVersion != TPxlVersion::v10) {
      const uint8_t options = In.U8(p + 2);
      return Copy(p, 3 + count * ((options & 0x01) != 0 ? 2 : 1));
    }
    In.Need(p + 2, count);
    const UString text = Decode(In, p + 2, count);
    Put(id);
    Put(uint8_t(text.size()));
    PutChars(Tokens, text);
    return p + 2 + count;
  }

  // 8-bit characters in the file's code page (code page 1200: 8-bit or
  // UTF-16LE, as the bytes show).
  UString Decode(const FormulaBytes::TCheckedBytes& from, int32_t p, int32_t count) const {
    if (count == 0) return UString();
    from.Need(p, count);
    if (CodePage == 1200)
      return StrOps::GetBiff5TextOfCodePage1200(std::span<const uint8_t>(from.Data.data() + p, size_t(count)));
    try {
      platform::CodePageConverter converter(CodePage);
      return converter.Decode(from.Data.data() + p, size_t(count));
    } catch (const std::exception& e) {
      RaisePlatformError(e);
    }
  }

  // Attributes tested in the reader's order: SUM, blanks (kept from BIFF4
  // on), volatile; the jumps of IF, CHOOSE and GOTO are left out.
  int32_t Attr(int32_t p, uint8_t id) {
    const uint8_t options = In.U8(p + 1);
    const bool narrow = Biff == 2;
    const int32_t data = narrow ? In.U8(p + 2) : In.U16(p + 2);
    const int32_t size = narrow ? 3 : 4;
    bool keep = true;
    int32_t table = 0;
    if ((options & 0x10) != 0) {
    } else if ((options & 0x40) != 0) {
      keep = Biff >= 4;
    } else if ((options & 0x01) != 0) {
    } else if ((options & 0x02) != 0) {
      keep = false;
    } else if ((options & 0x04) != 0) {
      keep = false;
      table = (narrow ? 1 : 2) * (data + 1);
    } else if ((options & 0x08) != 0 || options == 0) {
      keep = false;
    }
    In.Need(p, size + table);
    if (keep) {
      Put(id);
      Put(options);
      Put16(data);
    }
    return p + size + table;
  }

  int32_t Name(int32_t p, uint8_t id, int32_t base) {
    const int32_t size = 1 + (Biff == 2 ? 7 : Biff == 5 ? 14 : 10);
    In.Need(p, size);
    const int32_t index = In.U16(p + 1);
    if (Sheet < 0) {
      Put(id);
      Put16(index);
      Put16(0);
    } else if (InFile != nullptr && ExternSheets != nullptr && !InFile->IsAddin(Sheet) &&
               InFile->IsRefToLocalSheet(Sheet)) {
      Put(uint8_t(id - base + Ptg::NameX));
      Put16(ExternSheets->AddExternSheet(0, 0));
      Put16(index);
      Put16(0);
    } else {
      Put(uint8_t(id - base + Ptg::RefErr));
      Tokens.insert(Tokens.end(), 4, 0);
    }
    return p + size;
  }

  int32_t Convert2D5To3D8() {
    if (ExternSheets == nullptr) Bad(In.Id);
    if (InFile == nullptr || Sheet < 0 || InFile->IsRefToLocalSheet(Sheet)) return ExternSheets->AddExternSheet(0, 0);
    return ExternSheets->AddExternSheet(InFile->FileName(Sheet), InFile->SheetName(Sheet), InFile->SheetName(Sheet));
  }

  // The id and extern-sheet index of a BIFF5 3-D token: a sheet range of
  // this file gets its entry; another file is not supported, and the
  // token becomes its error form.
  void Convert3D5To8(int32_t p, uint8_t id, int32_t base) {
    const auto externRef = int16_t(In.U16(p + 1));
    if (externRef < 0) {
      if (ExternSheets == nullptr) Bad(id);
      Put(id);
      Put16(ExternSheets->AddExternSheet(In.U16(p + 11), In.U16(p + 13)));
      return;
    }
    if (base == Ptg::Ref3d) id = uint8_t(id - base + Ptg::Ref3dErr);
    if (base == Ptg::Area3d) id = uint8_t(id - base + Ptg::Area3dErr);
    Put(id);
    Put16(0);
  }

  // A row word of the older layouts: 14 bits of row, the flags on top. The
  // row of a relative token's relative row is a signed offset.
  static int32_t Row(uint16_t word, bool relative, bool last) {
    int32_t row = word & 0x3FFF;
    if (relative && (word & 0x8000) != 0 && (row & 0x2000) != 0) return (row | 0xC000) & 0xFFFF;
    if (last && row == 0x3FFF && !TZozConsts::Get_KeepMaxRowsAndColumnsWhenUpdating()) return 0xFFFF;
    return row;
  }

  void RefOperand(int32_t q, bool relative) {
    const uint16_t word = In.U16(q);
    Put16(Row(word, relative, false));
    Put16(In.U8(q + 2) | (word & 0xC000));
  }

  void AreaOperand(int32_t q, bool relative) {
    const uint16_t w1 = In.U16(q), w2 = In.U16(q + 2);
    Put16(Row(w1, relative, false));
    Put16(Row(w2, relative, true));
    Put16(In.U8(q + 4) | (w1 & 0xC000));
    Put16(In.U8(q + 5) | (w2 & 0xC000));
  }

  void DropMemAreaList() {
    if (ExtraPos >= Extra.Limit) return;  // older writers may leave it out
    const int32_t count = Extra.U16(ExtraPos);
    Extra.Need(ExtraPos + 2, count * 6);
    ExtraPos += 2 + count * 6;
  }

  void FixArrayValues() {
    int32_t cols = Extra.U8(ExtraPos);
    if (cols == 0) cols = 256;
    const int32_t rows = Extra.U16(ExtraPos + 1);
    if (rows == 0) Bad(In.Id);
    ExtraPos += 3;
    if (int64_t(rows) * cols * 2 > int64_t(Extra.Limit) - ExtraPos) Extra.Need(ExtraPos, Extra.Limit);
    NewExtra.push_back(uint8_t(cols - 1));
    FormulaBytes::PutU16(NewExtra, rows - 1);
    for (int64_t i = 0; i < int64_t(rows) * cols; ++i) {
      const uint8_t type = Extra.U8(ExtraPos);
      if (type == 0x00 || type == 0x01 || type == 0x04 || type == 0x10) {
        Extra.Need(ExtraPos, 9);
        NewExtra.insert(NewExtra.end(), Extra.Data.begin() + ExtraPos, Extra.Data.begin() + ExtraPos + 9);
        ExtraPos += 9;
      } else if (type == 0x02) {
        const int32_t count = Extra.U8(ExtraPos + 1);
        const UString text = Decode(Extra, ExtraPos + 2, count);
        NewExtra.push_back(0x02);
        FormulaBytes::PutU16(NewExtra, int32_t(text.size()));
        PutChars(NewExtra, text);
        ExtraPos += 2 + count;
      } else {
        XlsMessages::ThrowException(TXlsErr::ErrBadToken, {int32_t(type)});
      }
    }
  }
};

}  // namespace

void TBiff5FormulaConverter::LoadBiff5(std::span<const uint8_t> data, int32_t pos, int32_t fPos,
                                       TExternSheetList* externSheets, const TExternSheetInFileList* inFile,
                                       TPxlVersion pxlVersion, int32_t codePage, int32_t biffVersion, bool force3D) {
  if (pos < 0 || fPos < pos || size_t(fPos) > data.size()) throw ERangeError(u"Formula bytes outside their record");
  TBiff5Reader reader(data, fPos, externSheets, inFile, pxlVersion, codePage, biffVersion, force3D);
  reader.Run(pos, fPos);
  FConverted = std::move(reader.Tokens);
  FExtraSize = int32_t(reader.NewExtra.size());
  FConverted.insert(FConverted.end(), reader.NewExtra.begin(), reader.NewExtra.end());
}

std::optional<TFormulaErrorValue> TBiff5FormulaConverter::LoadBiff8(std::span<const uint8_t> data,
                                                                     int32_t formulaLength,
                                                                     const TLocalSheets& localSheets) {
  FConverted.clear();
  FExtraSize = 0;
  if (formulaLength < 0 || size_t(formulaLength) > data.size()) throw ERangeError(u"Formula length past its data");
  FormulaBytes::TCheckedBytes in{data, formulaLength, 0};
  TBytes& out = FConverted;
  int32_t p = 0;
  while (p < formulaLength) {
    const uint8_t id = data[size_t(p)];
    in.Id = id;
    const int32_t base = FormulaBytes::BaseIdOf(id);
    const auto fail = [&] { return std::optional<TFormulaErrorValue>(TFormulaErrorValue{id}); };
    const auto copy = [&](int32_t size) {
      in.Need(p, size);
      out.insert(out.end(), data.begin() + p, data.begin() + p + size);
      p += size;
    };
    switch (base) {
      case Ptg::Str: {
        const int32_t count = in.U8(p + 1);
        const uint8_t options = in.U8(p + 2);
        int32_t q = p + 3;
        int64_t tail = 0;
        if ((options & 0x08) != 0) {
          tail += 4 * int64_t(in.U16(q));
          q += 2;
        }
        if ((options & 0x04) != 0) {
          tail += int64_t(in.U16(q)) | (int64_t(in.U16(q + 2)) << 16);
          q += 4;
        }
        const int64_t size = int64_t(q - p) + int64_t(count) * ((options & 0x01) != 0 ? 2 : 1) + tail;
        if (size > formulaLength - p) in.Need(p, formulaLength - p + 1);
        copy(int32_t(size));
        break;
      }
      case Ptg::Attr: {
        const uint8_t options = in.U8(p + 1);
        const int32_t size = (options & 0x04) != 0 ? 4 + 2 * (in.U16(p + 2) + 1) : 4;
        if ((options & (0x02 | 0x04 | 0x08)) != 0 || options == 0) {
          in.Need(p, size);  // jumps no longer fit the shorter operands
          p += size;
        } else {
          copy(size);
        }
        break;
      }
      case Ptg::Err: case Ptg::Bool: copy(2); break;
      case Ptg::Int: copy(3); break;
      case Ptg::Num: copy(9); break;
      case Ptg::Func: copy(3); break;
      case Ptg::FuncVar: copy(4); break;
      case Ptg::Name:
        out.push_back(id);
        FormulaBytes::PutU16(out, in.U16(p + 1));
        out.insert(out.end(), 12, 0);
        in.Need(p, 5);
        p += 5;
        break;
      case Ptg::NameX:
        out.push_back(id);
        FormulaBytes::PutU16(out, 0xFFFF);
        out.insert(out.end(), 8, 0);
        FormulaBytes::PutU16(out, in.U16(p + 3));
        out.insert(out.end(), 12, 0);
        in.Need(p, 7);
        p += 7;
        break;
      case Ptg::Ref: case Ptg::RefN: {
        int32_t word = 0;
        if (!RowWord(in.U16(p + 1), in.U16(p + 3), word)) return fail();
        out.push_back(id);
        FormulaBytes::PutU16(out, word);
        out.push_back(uint8_t(in.U16(p + 3) & 0xFF));
        p += 5;
        break;
      }
      case Ptg::Area: case Ptg::AreaN: {
        int32_t word1 = 0, word2 = 0;
        if (!RowWord(in.U16(p + 1), in.U16(p + 5), word1) || !RowWord(in.U16(p + 3), in.U16(p + 7), word2))
          return fail();
        out.push_back(id);
        FormulaBytes::PutU16(out, word1);
        FormulaBytes::PutU16(out, word2);
        out.push_back(uint8_t(in.U16(p + 5) & 0xFF));
        out.push_back(uint8_t(in.U16(p + 7) & 0xFF));
        p += 9;
        break;
      }
      case Ptg::RefErr:
        in.Need(p, 5);
        out.push_back(id);
        out.insert(out.end(), 3, 0);
        p += 5;
        break;
      case Ptg::AreaErr:
        in.Need(p, 9);
        out.push_back(id);
        out.insert(out.end(), 6, 0);
        p += 9;
        break;
      case Ptg::Ref3d: case Ptg::Ref3dErr: case Ptg::Area3d: case Ptg::Area3dErr: {
        // The sheets of this workbook the extern-sheet entry spans, in
        // the older layout's own fields.
        const bool area = base == Ptg::Area3d || base == Ptg::Area3dErr;
        const bool error = base == Ptg::Ref3dErr || base == Ptg::Area3dErr;
        in.Need(p, area ? 11 : 7);
        int32_t first = 0, last = 0;
        if (!localSheets || !localSheets(in.U16(p + 1), first, last)) return fail();
        if (first == -1 && last == -1) {
          // A deleted sheet: #REF!, as a reference of this sheet.
          out.push_back(uint8_t((id & 0x60) | (area ? Ptg::AreaErr : Ptg::RefErr)));
          out.insert(out.end(), area ? 6 : 3, 0);
          p += area ? 11 : 7;
          break;
        }
        if (first < 0 || last < first || last >= 255) return fail();
        out.push_back(id);
        FormulaBytes::PutU16(out, 0xFFFF);
        out.insert(out.end(), 8, 0);
        FormulaBytes::PutU16(out, first);
        FormulaBytes::PutU16(out, last);
        if (error) {
          out.insert(out.end(), area ? 6 : 3, 0);
        } else if (area) {
          int32_t word1 = 0, word2 = 0;
          if (!RowWord(in.U16(p + 3), in.U16(p + 7), word1) || !RowWord(in.U16(p + 5), in.U16(p + 9), word2))
            return fail();
          FormulaBytes::PutU16(out, word1);
          FormulaBytes::PutU16(out, word2);
          out.push_back(uint8_t(in.U16(p + 7) & 0xFF));
          out.push_back(uint8_t(in.U16(p + 9) & 0xFF));
        } else {
          int32_t word = 0;
          if (!RowWord(in.U16(p + 3), in.U16(p + 5), word)) return fail();
          FormulaBytes::PutU16(out, word);
          out.push_back(uint8_t(in.U16(p + 5) & 0xFF));
        }
        p += area ? 11 : 7;
        break;
      }
      case Ptg::MemArea: {
        // Dropped, and so is its range list in the extra data.
        in.Need(p, 7);
        p += 7;
        break;
      }
      case Ptg::MemErr: case Ptg::MemNoMem: in.Need(p, 7); p += 7; break;
      case Ptg::MemFunc: case Ptg::MemAreaN: case Ptg::MemNoMemN: in.Need(p, 3); p += 3; break;
      default:
        if (base >= Ptg::Add && base <= Ptg::MissArg) {
          copy(1);
          break;
        }
        // Exp, Tbl, Array, the 3-D references and ids with no token.
        return fail();
    }
  }
  return std::nullopt;
}

bool TBiff8FormulaConverter::ConvertToPxl(std::span<const uint8_t> biff8, int32_t formulaLength, TBytes& converted) {
  return ConvertToPxl(biff8, formulaLength, converted, nullptr);
}

bool TBiff8FormulaConverter::ConvertToPxl(std::span<const uint8_t> biff8, int32_t formulaLength, TBytes& converted,
                                          const IRecordGlobals* globals, std::span<const int32_t> sheetPositions) {
  TBiff5FormulaConverter converter;
  const TBiff5FormulaConverter::TLocalSheets localSheets = [globals, sheetPositions](int32_t externSheet, int32_t& first,
                                                                                     int32_t& last) {
    if (!globals || !globals->ReferenceTable()) return false;
    const IRecordReferences& references = *globals->ReferenceTable();
    try {
      if (!references.IsLocalSheet(externSheet)) return false;
      const TSheetRange range = references.GetAllSheets(externSheet);
      first = range.FirstSheet;
      last = range.LastSheet;
    } catch (const EDedoDivException&) {
      return false;  // an entry the references do not hold
    }
    if (first == 0xFFFF && last == 0xFFFF) {
      first = last = -1;  // a deleted sheet
      return true;
    }
    if (first < 0 || last < first || last >= globals->Get_SheetCount()) return false;
    if (sheetPositions.empty()) return true;
    // Sheets the file leaves out sit between others: the ends must be there.
    if (last >= static_cast<int32_t>(sheetPositions.size())) return false;
    first = sheetPositions[static_cast<size_t>(first)];
    last = sheetPositions[static_cast<size_t>(last)];
    return first >= 0 && last >= first;
  };
  if (converter.LoadBiff8(biff8, formulaLength, localSheets)) return false;
  converted = converter.Converted();
  return true;
}

}  // namespace dedodiv
