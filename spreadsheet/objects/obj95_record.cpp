#include "spreadsheet/objects/obj95_record.h"

#include <algorithm>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formula/ptg.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/recordbase/biff_string.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/name_records.h"

namespace dedodiv {

namespace {

[[noreturn]] void Invalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

}  // namespace

ZUzObj95::ZUzObj95(TBytes data, TDrawingWorkbook* workbook, std::unique_ptr<TContinueRecord>& continueRec,
                   TEncodingPtr encoding)
    : TxBaseRecord(RecordId, std::move(data), continueRec), xls(workbook), CodePage(std::move(encoding)) {}

TObjectType ZUzObj95::ObjType() const {
  const int32_t type = Word(4);
  if ((type >= 0 && type <= 9) || (type >= 11 && type <= 20)) return TObjectType(type);
  return TObjectType::Undefined;
}

TZozAnchorType ZUzObj95::AnchorType() const {
  const int32_t flags = DataSize() > 8 ? Data[8] : 0;
  if ((flags & 0x06) == 0x06) return TZozAnchorType::MoveAndResize;
  if ((flags & 0x04) != 0) return TZozAnchorType::MoveAndDontResize;
  return TZozAnchorType::DontMoveAndDontResize;
}

TClientAnchor ZUzObj95::Anchor() const {
  return TClientAnchor::Create(AnchorType(), Row1(), Dy1(), Col1(), Dx1(), Row2(), Dy2(), Col2(), Dx2());
}

int32_t ZUzObj95::Picture_cchNameWithPad() const {
  const int32_t code = DataSize() > 30 ? Data[30] : 0;
  if (code == 0) return 0;
  if (code == 1) return 4;
  return (code & ~1) + 2;
}

int32_t ZUzObj95::Picture_cchName() const {
  if (Picture_cchNameWithPad() == 0 || DataSize() <= 60) return 0;
  return Data[60];
}

UString ZUzObj95::ShapeName(const TEncoding* encoding, int32_t version) const {
  if (ObjType() != TObjectType::Picture || version <= 4) return UString();
  const int32_t count = Picture_cchName();
  if (count <= 0) return UString();
  if (61 + count > DataSize()) Invalid();
  return StrOps::GetBiff5String(false, Data, 61, count, encoding);
}

std::span<const uint8_t> ZUzObj95::PictureFormulaTokens() const {
  if (ObjType() != TObjectType::Picture || Picture_cbPictFmla() <= 0) return {};
  // The name, then the macro formula, then the picture formula: its token
  // byte count and, 6 bytes on, its tokens.
  const int64_t at = 60 + int64_t(Picture_cchNameWithPad()) + cbMacro();
  if (at + 6 > DataSize()) Invalid();
  const int64_t count = GetWord(int32_t(at));
  if (at + 6 + count > DataSize()) Invalid();
  return std::span<const uint8_t>(Data).subspan(size_t(at + 6), size_t(count));
}

std::unique_ptr<TObjFormula> ZUzObj95::GetObjectFormula(int32_t version, const TNameRecordList* names,
                                                        TFunctionCache* functionCache,
                                                        const TBiff5Converter& convert) const {
  if (ObjType() != TObjectType::Picture) return nullptr;
  if (version < 5) return GetObjectFormulaBiff34(names);
  if (!convert) return nullptr;
  const std::span<const uint8_t> tokens = PictureFormulaTokens();
  if (tokens.empty()) return nullptr;
  int32_t extra = 0;
  const TBytes converted = convert(tokens, extra);
  const int32_t size = int32_t(converted.size());
  if (extra < 0 || extra > size || size > 0xFFFF - 6) Invalid();
  // An object formula block: the size of what follows the size word (the
  // token count, 4 reserved bytes, the tokens and their data), the token
  // count, then the tokens.
  TBytes block(size_t(size) + 8, 0);
  const int32_t tokenBytes = size - extra;
  const int32_t blockSize = size + 6;
  block[0] = uint8_t(blockSize & 0xFF);
  block[1] = uint8_t(blockSize >> 8);
  block[2] = uint8_t(tokenBytes & 0xFF);
  block[3] = uint8_t(tokenBytes >> 8);
  std::copy(converted.begin(), converted.end(), block.begin() + 8);
  int32_t position = 0;
  return TObjFormula::Read(block, position, names, functionCache);
}

std::unique_ptr<TObjFormula> ZUzObj95::GetObjectFormulaBiff34(const TNameRecordList* names) const {
  const int32_t index = PictureNameIndex();
  if (index <= 0 || !names || index - 1 >= names->Count()) return nullptr;
  const TNameRecord& name = names->Item(index - 1);
  if (!name.FormulaData() || !name.HasFormulaData()) return nullptr;
  if (name.Name.size() > 1 && name.Name[0] == u'\x01')
    return std::make_unique<TObjFormula>(name.FormulaData()->Clone(false, nullptr));
  return std::make_unique<TObjFormula>(
      std::make_unique<TParsedTokenList>(std::vector<TBaseParsedToken*>{new TNameToken(Ptg::Name, index)}));
}

std::unique_ptr<TBaseRecord> ZUzObj95::DoCopyTo(TSheetInfo*) const {
  std::unique_ptr<TContinueRecord> chain = CloneChain();
  return std::make_unique<ZUzObj95>(Data, xls, chain, CodePage);
}

}  // namespace dedodiv
