#pragma once
// The embedded objects of a binary workbook in the form a package carries
// them. An .xls keeps each object's data in a storage of its compound file
// ("MBD" and the object's storage number in eight hexadecimal digits); a
// package keeps it in an embedding part of its own, a compound file whose
// root holds what that storage holds.

#include <cstdint>
#include <string>
#include <vector>

namespace dedodiv {

using UString = std::u16string;

class TPicFmlaObjSubrecord;
class TWorkbook;

// Gives every embedded object of the workbook's sheets that has no package
// parts the data of its storage for the time of one package save, and takes
// it back when it goes. An object whose storage is missing keeps only its
// picture; the trace says so, naming the file, as it does for the ActiveX
// controls of an .xls, whose data no package carries.
class TLentOleEmbeddings {
 public:
  // Both borrowed; compoundFile may be null (a workbook not read from an
  // .xls, which lends nothing).
  TLentOleEmbeddings(TWorkbook& workbook, const std::vector<uint8_t>* compoundFile, const UString& fileName);
  ~TLentOleEmbeddings();
  TLentOleEmbeddings(const TLentOleEmbeddings&) = delete;
  TLentOleEmbeddings& operator=(const TLentOleEmbeddings&) = delete;

  // How many objects were lent their data.
  int32_t Count() const { return int32_t(FLent.size()); }

 private:
  std::vector<TPicFmlaObjSubrecord*> FLent;
};

}  // namespace dedodiv
