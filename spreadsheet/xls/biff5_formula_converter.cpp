// BIFF8 formula bytes to the Pocket Excel (BIFF5) token layout, and the
// registered converter's use of it.

#include "spreadsheet/xls/biff5_formula_converter.h"

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/xls/biff8_formula_converters.h"
#include "spreadsheet/xls/formula_bytes.h"

namespace dedodiv {

namespace {

constexpr int32_t MaxBiff5Row = 0x3FFF;

void Put16(TBytes& out, int32_t v) {
  out.push_back(uint8_t(v & 0xFF));
  out.push_back(uint8_t((v >> 8) & 0xFF));
}

// A BIFF8 row and column word as the older row word (14 bits of row, the
// two relative flags on top) and column byte; false past row 16383.
bool RowWord(int32_t row, int32_t colWord, int32_t& word) {
  if (row > MaxBiff5Row) return false;
  word = row | (colWord & 0xC000);
  return true;
}

}  // namespace

std::optional<TFormulaErrorValue> TBiff5FormulaConverter::LoadBiff8(std::span<const uint8_t> data,
                                                                     int32_t formulaLength) {
  FConverted.clear();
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
        Put16(out, in.U16(p + 1));
        out.insert(out.end(), 12, 0);
        in.Need(p, 5);
        p += 5;
        break;
      case Ptg::NameX:
        out.push_back(id);
        Put16(out, 0xFFFF);
        out.insert(out.end(), 8, 0);
        Put16(out, in.U16(p + 3));
        out.insert(out.end(), 12, 0);
        in.Need(p, 7);
        p += 7;
        break;
      case Ptg::Ref: case Ptg::RefN: {
        int32_t word = 0;
        if (!RowWord(in.U16(p + 1), in.U16(p + 3), word)) return fail();
        out.push_back(id);
        Put16(out, word);
        out.push_back(uint8_t(in.U16(p + 3) & 0xFF));
        p += 5;
        break;
      }
      case Ptg::Area: case Ptg::AreaN: {
        int32_t word1 = 0, word2 = 0;
        if (!RowWord(in.U16(p + 1), in.U16(p + 5), word1) || !RowWord(in.U16(p + 3), in.U16(p + 7), word2))
          return fail();
        out.push_back(id);
        Put16(out, word1);
        Put16(out, word2);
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
  TBiff5FormulaConverter converter;
  if (converter.LoadBiff8(biff8, formulaLength)) return false;
  converted = converter.Converted();
  return true;
}

}  // namespace dedodiv
