// OBJ record data from untrusted input: loaded into its subrecords, its
// formulas read, values read and written, a column inserted before D, and
// the record written back. A loaded record writes back within one BIFF
// record or is refused; malformed data is the library's error, nothing else.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/zoz_consts.h"
#include "spreadsheet/objects/obj_record.h"
#include "spreadsheet/recordbase/base_record_test_support.h"
#include "spreadsheet/recordbase/save_data.h"
#include "spreadsheet/recordbase/sheet_info.h"
#include "spreadsheet/values/cell_range.h"
#include "spreadsheet/apivalues/object_properties.h"
#include "support/fuzz_input.h"

using namespace dedodiv;
using testing_support::TMemoryDataStream;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  const std::vector<uint8_t> bytes = in.Rest();
  std::unique_ptr<TObjRecord> r;
  try {
    r = TObjRecord::Load(bytes, nullptr, nullptr);
  } catch (const EDedoDivException&) {
    return 0;
  }
  (void)r->ObjType();
  (void)r->GetCheckbox();
  (void)r->Get_Obj3D();
  (void)r->IsCamera();
  (void)r->IsOleObject();
  if (mode & 1) r->Set_Obj3D(mode & 2);
  if (mode & 4) r->SetCheckbox(TCheckboxState::Checked);
  TSheetInfo info(0, 0, 0, nullptr, nullptr, nullptr, nullptr, false);
  try {
    if (mode & 8) r->ArrangeInsertRange(TXlsCellRange::Create(0, 3, TZozConsts::Max_Rows(), 3), 0, 1, info);
    std::unique_ptr<TObjRecord> copy = r->Copy(&info);
    TMemoryDataStream out;
    TSaveData saveData;
    saveData.FixPage = mode & 16;
    saveData.ObjectHeight = mode;
    copy->SaveToStream(out, saveData, 0);
    if (out.Bytes.size() > size_t(TObjRecord::MaxDataSize) + 4) std::abort();
    // What was written loads again.
    std::vector<uint8_t> again(out.Bytes.begin() + 4, out.Bytes.end());
    TObjRecord::Load(again, nullptr, nullptr);
  } catch (const EDedoDivException&) {
  }
  return 0;
}
