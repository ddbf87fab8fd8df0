#pragma once
// Descriptor of one built-in worksheet function: its number in the BIFF8
// formula format, its name, its argument counts, whether it is volatile, the
// class of its result and of each argument, and the prefix its name needs in
// file formats that predate it.

#include <cstdint>
#include <string>

#include "spreadsheet/core/object_base.h"

namespace dedodiv {

using UString = std::u16string;

// The operand class a formula, a function result or an argument asks for.
enum class TFmReturnType : uint8_t { Value = 0, Ref = 1, Array = 2 };

enum class TFunctionAvailableInExcel : uint8_t { Available = 0, NotAvailable = 1 };

class TCellFunctionData : public TDedoDivObject {
 public:
  // The first seven arguments of every constructor. `dependsOnArgsOnly` is
  // false for functions such as RAND, NOW and TODAY, whose result may change
  // although their arguments do not. `paramType` holds one letter per
  // argument class (V value, R reference, A array, "-" no argument) with an
  // optional repeating group in parentheses at its end.
  TCellFunctionData(int32_t index, UString name, int32_t minArgCount, int32_t maxArgCount,
                    bool dependsOnArgsOnly, TFmReturnType returnType, UString paramType);
  TCellFunctionData(int32_t index, UString name, int32_t minArgCount, int32_t maxArgCount,
                    bool dependsOnArgsOnly, TFmReturnType returnType, UString paramType,
                    bool doesNotAlterArray);
  TCellFunctionData(int32_t index, UString name, int32_t minArgCount, int32_t maxArgCount,
                    bool dependsOnArgsOnly, TFmReturnType returnType, UString paramType,
                    bool doesNotAlterArray, TFunctionAvailableInExcel availableInExcel);
  TCellFunctionData(int32_t index, UString name, int32_t minArgCount, int32_t maxArgCount,
                    bool dependsOnArgsOnly, TFmReturnType returnType, UString paramType,
                    bool futureInXls, bool futureInXlsx);
  TCellFunctionData(int32_t index, UString name, int32_t minArgCount, int32_t maxArgCount,
                    bool dependsOnArgsOnly, TFmReturnType returnType, UString paramType,
                    bool futureInXls, bool futureInXlsx, bool hasXlws);
  TCellFunctionData(int32_t index, UString name, int32_t minArgCount, int32_t maxArgCount,
                    bool dependsOnArgsOnly, TFmReturnType returnType, UString paramType,
                    TFunctionAvailableInExcel availableInExcel);

  int32_t Get_Index() const { return FIndex; }
  const UString& Get_Name() const { return FName; }
  int32_t Get_MinArgCount() const { return FMinArgCount; }
  // The most arguments; at most 30 while the 97-2003 limits are in force.
  int32_t Get_MaxArgCount() const;
  bool Get_Volatile() const { return FVolatile; }
  bool Get_DoesNotAlterArray() const { return FDoesNotAlterArray; }
  TFmReturnType Get_ReturnType() const { return FReturnType; }
  const UString& Get_ParamTypeStr() const { return FParamType; }
  // The prefixed name for older formats, or empty when none is needed.
  UString Get_FutureName() const;

  // The class of the argument at a 0-based position. Raises ErrInternal for
  // a letter that names no class.
  TFmReturnType ParamType(int32_t position) const;

  TFunctionAvailableInExcel AvailableInExcel = TFunctionAvailableInExcel::Available;
  bool FutureInXls = false;
  bool FutureInXlsx = false;
  bool HasXlws = false;

 private:
  int32_t FIndex;
  UString FName;
  int32_t FMinArgCount;
  int32_t FMaxArgCount;
  bool FVolatile;
  TFmReturnType FReturnType;
  UString FParamType;
  bool FDoesNotAlterArray = false;
};

}  // namespace dedodiv
