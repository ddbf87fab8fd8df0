#pragma once
// Conversion of every OpenAI record, object list and scalar list to JSON and
// back. For each class C there are four operations: C##ToJsonValue and
// C##ToJson (a null C gives JSON null), C##FromJsonValue and C##FromJson (a
// value of another JSON kind, or text that is not JSON, gives null). The
// mapping follows from each class's members alone; scalars go through the
// base converter's overridable value forms.

#include <memory>
#include <string>
#include <string_view>

#include "openai/json.h"
#include "openai/records.h"

namespace openai {

class TJsonConverter : public TCustomJsonConverter {
 public:
  using TCustomJsonConverter::TCustomJsonConverter;

#define OPENAI_DECLARE_CONVERSIONS(C)                          \
  TJsonValuePtr C##ToJsonValue(const C* Value);                \
  std::string C##ToJson(const C* Value);                       \
  std::unique_ptr<C> C##FromJsonValue(const TJsonValue* Value); \
  std::unique_ptr<C> C##FromJson(std::string_view Value);
  OPENAI_RECORD_CLASSES(OPENAI_DECLARE_CONVERSIONS)
#undef OPENAI_DECLARE_CONVERSIONS
};

}  // namespace openai
