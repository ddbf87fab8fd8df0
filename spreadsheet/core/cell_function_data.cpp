#include "spreadsheet/core/cell_function_data.h"

#include <utility>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_consts.h"

namespace dedodiv {

namespace {

[[noreturn]] void RaiseInternalError() { TZozMessages::ThrowException(TZozErr::ErrInternal); }

}  // namespace

TCellFunctionData::TCellFunctionData(int32_t index, UString name, int32_t minArgCount, int32_t maxArgCount,
                                     bool dependsOnArgsOnly, TFmReturnType returnType, UString paramType)
    : FIndex(index),
      FName(std::move(name)),
      FMinArgCount(minArgCount),
      FMaxArgCount(maxArgCount),
      FVolatile(!dependsOnArgsOnly),
      FReturnType(returnType),
      FParamType(std::move(paramType)) {}

TCellFunctionData::TCellFunctionData(int32_t index, UString name, int32_t minArgCount, int32_t maxArgCount,
                                     bool dependsOnArgsOnly, TFmReturnType returnType, UString paramType,
                                     bool doesNotAlterArray)
    : TCellFunctionData(index, std::move(name), minArgCount, maxArgCount, dependsOnArgsOnly, returnType,
                        std::move(paramType)) {
  FDoesNotAlterArray = doesNotAlterArray;
}

TCellFunctionData::TCellFunctionData(int32_t index, UString name, int32_t minArgCount, int32_t maxArgCount,
                                     bool dependsOnArgsOnly, TFmReturnType returnType, UString paramType,
                                     bool doesNotAlterArray, TFunctionAvailableInExcel availableInExcel)
    : TCellFunctionData(index, std::move(name), minArgCount, maxArgCount, dependsOnArgsOnly, returnType,
                        std::move(paramType)) {
  FDoesNotAlterArray = doesNotAlterArray;
  AvailableInExcel = availableInExcel;
}

TCellFunctionData::TCellFunctionData(int32_t index, UString name, int32_t minArgCount, int32_t maxArgCount,
                                     bool dependsOnArgsOnly, TFmReturnType returnType, UString paramType,
                                     bool futureInXls, bool futureInXlsx)
    : TCellFunctionData(index, std::move(name), minArgCount, maxArgCount, dependsOnArgsOnly, returnType,
                        std::move(paramType)) {
  FutureInXls = futureInXls;
  FutureInXlsx = futureInXlsx;
}

TCellFunctionData::TCellFunctionData(int32_t index, UString name, int32_t minArgCount, int32_t maxArgCount,
                                     bool dependsOnArgsOnly, TFmReturnType returnType, UString paramType,
                                     bool futureInXls, bool futureInXlsx, bool hasXlws)
    : TCellFunctionData(index, std::move(name), minArgCount, maxArgCount, dependsOnArgsOnly, returnType,
                        std::move(paramType)) {
  FutureInXls = futureInXls;
  FutureInXlsx = futureInXlsx;
  HasXlws = hasXlws;
}

TCellFunctionData::TCellFunctionData(int32_t index, UString name, int32_t minArgCount, int32_t maxArgCount,
                                     bool dependsOnArgsOnly, TFmReturnType returnType, UString paramType,
                                     TFunctionAvailableInExcel availableInExcel)
    : TCellFunctionData(index, std::move(name), minArgCount, maxArgCount, dependsOnArgsOnly, returnType,
                        std::move(paramType)) {
  AvailableInExcel = availableInExcel;
}

int32_t TCellFunctionData::Get_MaxArgCount() const {
  if (TZozConsts::Get_ExcelVersion() == TExcelVersion::v97_2003 && FMaxArgCount > 30) return 30;
  return FMaxArgCount;
}

UString TCellFunctionData::Get_FutureName() const {
  if (HasXlws) return u"_xlfn._xlws." + FName;
  if (FutureInXls) return u"_xlfn." + FName;
  return UString();
}

TFmReturnType TCellFunctionData::ParamType(int32_t position) const {
  const int64_t length = static_cast<int64_t>(FParamType.size());
  const size_t open = FParamType.find(u'(');
  const int64_t p = open == UString::npos ? -1 : static_cast<int64_t>(open);
  int64_t i = position;
  int64_t last = length - 1;
  if (i < 0 || length == 0) RaiseInternalError();
  if (p >= 0 && i >= p) {
    ++i;   // skip the "("
    --last;  // leave out the closing ")"
  }
  if (i > last) {
    if (p < 0) {
      i = length - 1;  // the last letter repeats
    } else {
      const int64_t groupLength = length - p - 2;
      if (groupLength <= 0) RaiseInternalError();  // an empty or unclosed group
      i = p + 1 + (i - p - 1) % groupLength;
    }
  }
  if (i < 0 || i >= length) RaiseInternalError();
  switch (FParamType[static_cast<size_t>(i)]) {
    case u'V':
    case u'-':
      return TFmReturnType::Value;
    case u'R':
      return TFmReturnType::Ref;
    case u'A':
      return TFmReturnType::Array;
    default:
      RaiseInternalError();
  }
}

}  // namespace dedodiv
