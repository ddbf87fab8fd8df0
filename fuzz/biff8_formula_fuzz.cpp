// libFuzzer target for BIFF8 formula bytes: the input's first byte picks the
// reader's options (relative 3-D references, the formula of a drawing
// object) and, in its high nibble, how many four-byte groups at the end are
// extra data rather than tokens; the list read is written back and
// converted to the Pocket Excel layout. The same bytes are also read as a
// formula of the older layouts (BIFF version 2 to 5 from bits 2 and 3 of the
// first byte) and the result read as BIFF8. A name list with a plain name and
// the add-in name of a newer function stands behind the reader. Only the
// library's exceptions are expected.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/xls/biff5_formula_converter.h"
#include "spreadsheet/xls/biff8_formula_converters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dedodiv;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  const int32_t cut = int32_t(bytes.size()) - 4 * (mode >> 4);
  const int32_t length = cut < 0 ? 0 : cut;
  TFunctionCache cache;
  TNameRecordList names(nullptr);
  names.AddAddin(u"Rate", false);
  names.AddAddin(u"_xlfn.CONCAT", true);
  try {
    TFormulaConvertBiff8ToInternal reader;
    bool subtotal = false, aggregate = false;
    std::unique_ptr<TParsedTokenList> tokens = reader.ParseRPN(&names, 0, 0, bytes, 0, length, (mode & 1) != 0,
                                                               subtotal, aggregate, (mode & 2) != 0, &cache);
    int32_t written = 0;
    const TBytes again = TFormulaConvertInternalToBiff8::GetTokenData(&names, *tokens, TFormulaType::Normal, written);
    TBytes pxl;
    TBiff8FormulaConverter().ConvertToPxl(again, written, pxl);
  } catch (const Exception&) {
    // Malformed bytes are refused with the library's exception.
  }
  try {
    TExternSheetList sheets;
    TExternSheetInFileList inFile;
    inFile.Add(u"\u0002");
    inFile.Add(u"\u0001a.xls");
    TBiff5FormulaConverter older;
    older.LoadBiff5(bytes, 0, length, &sheets, &inFile, TPxlVersion::v10, 1252, 2 + ((mode >> 2) & 3),
                    (mode & 1) != 0);
    TFormulaConvertBiff8ToInternal reader;
    reader.ParseRPN(&names, 0, 0, older.Converted(), 0, older.Size() - older.ExtraSize(), false, &cache);
  } catch (const Exception&) {
  }
  return 0;
}
