#pragma once
// The OBJ record (0x5D) of BIFF2 to BIFF5 files: one drawing object in a
// fixed layout, read on demand from the record's bytes. Only pictures are
// taken into the workbook (through the IMDATA record after them), with the
// anchor, the name and the picture formula given here.
//
// Every offset is checked against the record: a name, macro or formula
// that would lie past the end of the record raises ErrExcelInvalid; fields
// of a record too short to hold them read as 0.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "spreadsheet/core/encodings.h"
#include "spreadsheet/drawing/shape_properties.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/drawing/client_anchor.h"

namespace dedodiv {

class TDrawingWorkbook;
class TObjFormula;
class TNameRecordList;
class TFunctionCache;

class ZUzObj95 : public TxBaseRecord {
 public:
  static constexpr int32_t RecordId = 0x005D;

  // Takes the chain of continuation records over.
  ZUzObj95(TBytes data, TDrawingWorkbook* workbook, std::unique_ptr<TContinueRecord>& continueRec,
           TEncodingPtr encoding);

  TDrawingWorkbook* xls;
  TEncodingPtr CodePage;

  // Object types 0 to 9 and 11 to 20; Undefined for any other number.
  TObjectType ObjType() const;
  // The type word as stored.
  int32_t ObjTypeWord() const { return Word(4); }
  // Placement flags at 8: 0x04 moves with the cells, 0x02 also sizes.
  TZozAnchorType AnchorType() const;
  int32_t Col1() const { return Word(10); }
  int32_t Dx1() const { return Word(12); }
  int32_t Row1() const { return Word(14); }
  int32_t Dy1() const { return Word(16); }
  int32_t Col2() const { return Word(18); }
  int32_t Dx2() const { return Word(20); }
  int32_t Row2() const { return Word(22); }
  int32_t Dy2() const { return Word(24); }
  TClientAnchor Anchor() const;
  int32_t cbMacro() const { return DataSize() > 26 ? Word(26) : 0; }
  // The room a picture's name takes: 0 for code 0, 4 for 1, else the code
  // rounded down to even plus 2.
  int32_t Picture_cchNameWithPad() const;
  int32_t Picture_cbPictFmla() const { return DataSize() > 50 ? Word(50) : 0; }
  int32_t Picture_cchName() const;
  // The name of a BIFF5 picture, empty otherwise.
  UString ShapeName(const TEncoding* encoding, int32_t version) const;
  // The BIFF5 token bytes of a picture's formula, empty when it has none.
  std::span<const uint8_t> PictureFormulaTokens() const;
  // BIFF3 and BIFF4: the 1-based index of the defined name that holds the
  // picture formula, 0 when none.
  int32_t PictureNameIndex() const { return DataSize() > 59 ? Data[59] : 0; }

  // Converts BIFF5 formula tokens to their BIFF8 form: the converted bytes,
  // of which the last extraSize are data after the tokens.
  using TBiff5Converter = std::function<TBytes(std::span<const uint8_t> tokens, int32_t& extraSize)>;
  // The picture formula of a picture as an object formula, none for other
  // objects and pictures without one. BIFF5 pictures hold BIFF5 tokens,
  // converted through convert. BIFF3 and BIFF4 pictures name a defined name
  // instead (PictureNameIndex): a hidden name whose text starts with U+0001
  // lends a copy of its tokens, any other name is referred to by a name
  // token; an index past the names, or a name without a formula, gives none.
  std::unique_ptr<TObjFormula> GetObjectFormula(int32_t version, const TNameRecordList* names,
                                                TFunctionCache* functionCache, const TBiff5Converter& convert) const;

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;

 private:
  std::unique_ptr<TObjFormula> GetObjectFormulaBiff34(const TNameRecordList* names) const;
  int32_t Word(int32_t pos) const { return DataSize() >= pos + 2 ? GetWord(pos) : 0; }
};

}  // namespace dedodiv
