// Pictures of the picture store and the sheet background from untrusted
// bytes. The first byte chooses what the rest is: a BSE body whose picture
// is extracted, a picture of some kind put into an entry and taken out
// again, or a BITMAP payload (cut into records by the second byte) read and
// made ready for writing. Malformed bytes are the library's error.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/picture_store.h"
#include "spreadsheet/package/compressor.h"
#include "spreadsheet/records/bg_pic_record.h"
#include "support/fuzz_input.h"

using namespace dedodiv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::TFuzzInput in(data, size);
  const uint8_t kind = in.Byte();
  const uint8_t cut = in.Byte();
  const std::vector<uint8_t> bytes = in.Rest();
  try {
    switch (kind % 3) {
      case 0: {
        TMemoryStream out;
        TXlsImgType type = TXlsImgType::Unknown;
        TEscherBSERecord::SaveGraphicToStream(bytes, &out, type);
        break;
      }
      case 1: {
        static const TXlsImgType Types[] = {TXlsImgType::Emf, TXlsImgType::Wmf, TXlsImgType::Jpeg, TXlsImgType::Png,
                                            TXlsImgType::Bmp, TXlsImgType::Tiff, TXlsImgType::Gif};
        const TXlsImgType type = Types[cut % 7];
        TEscherDwgGroupCache group;
        TEscherDwgCache cache;
        auto entry = EscherGraphToBSE::Convert(bytes, type, &group, &cache);
        TXlsImgType back = TXlsImgType::Unknown;
        const TBytes out = entry->GraphicBytes(back);
        if (back != type) std::abort();
        // Pictures stored as they are come back as they went in.
        if ((type == TXlsImgType::Png || type == TXlsImgType::Jpeg || type == TXlsImgType::Emf) && out != bytes)
          std::abort();
        break;
      }
      default: {
        const size_t step = size_t(cut) * 61 + 1;
        TBytes first(bytes.begin(), bytes.begin() + long(std::min(step, bytes.size())));
        std::unique_ptr<TContinueRecord> chain;
        TContinueRecord* last = nullptr;
        for (size_t from = step; from < bytes.size(); from += step) {
          auto part = std::make_unique<TContinueRecord>(
              Xlr::CONTINUE, TBytes(bytes.begin() + long(from), bytes.begin() + long(std::min(bytes.size(), from + step))));
          TContinueRecord* raw = part.get();
          if (last)
            last->AddContinue(std::move(part));
          else
            chain = std::move(part);
          last = raw;
        }
        TBgPicRecord record(TBgPicRecord::RecordId, first, chain.get());
        if (record.TotalSizeNoHeaders() != int32_t(bytes.size())) std::abort();
        (void)TBgPicRecord::FlattenToCoreDib(bytes);
        break;
      }
    }
  } catch (const EDedoDivException&) {
  }
  return 0;
}
