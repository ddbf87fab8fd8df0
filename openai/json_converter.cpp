#include "openai/json_converter.h"

#include <type_traits>

#include "openai/record_members.h"

namespace openai {

namespace {

using records::TChildMember;
using records::TOptionalScalar;
using records::TRequiredScalar;
using records::TypeTag;

// Scalars go through the converter's value forms, so an override of one of
// them applies to every record.
TJsonValuePtr ScalarToValue(TJsonConverter& c, const std::string& v) { return c.StringToJsonValue(v); }
TJsonValuePtr ScalarToValue(TJsonConverter& c, int32_t v) { return c.IntegerToJsonValue(v); }
TJsonValuePtr ScalarToValue(TJsonConverter& c, int64_t v) { return c.Int64ToJsonValue(v); }
TJsonValuePtr ScalarToValue(TJsonConverter& c, double v) { return c.DoubleToJsonValue(v); }
TJsonValuePtr ScalarToValue(TJsonConverter& c, bool v) { return c.BooleanToJsonValue(v); }

template <class T>
T ScalarFromValue(TJsonConverter& c, const TJsonValue* v) {
  if constexpr (std::is_same_v<T, std::string>) return c.StringFromJsonValue(v);
  else if constexpr (std::is_same_v<T, bool>) return c.BooleanFromJsonValue(v);
  else if constexpr (std::is_same_v<T, int32_t>) return c.IntegerFromJsonValue(v);
  else if constexpr (std::is_same_v<T, int64_t>) return c.Int64FromJsonValue(v);
  else {
    static_assert(std::is_same_v<T, double>);
    return c.DoubleFromJsonValue(v);
  }
}

// Records; the specialisations below handle the lists.
template <class T>
struct TConv {
  static TJsonValuePtr ToValue(TJsonConverter& c, const T* record);
  static std::unique_ptr<T> FromValue(TJsonConverter& c, const TJsonValue* value);
};

// Items of a list: a record (or nested list) through its own conversion, a
// scalar through the primitive forms.
template <class T>
TJsonValuePtr ItemToValue(TJsonConverter& c, const std::unique_ptr<T>& item) {
  return TConv<T>::ToValue(c, item.get());
}
template <class T>
TJsonValuePtr ItemToValue(TJsonConverter& c, const T& item) {
  return ScalarToValue(c, item);
}

template <class T>
struct TItemReader {
  static T Read(TJsonConverter& c, const TJsonValue* v) { return ScalarFromValue<T>(c, v); }
};
template <class T>
struct TItemReader<std::unique_ptr<T>> {
  static std::unique_ptr<T> Read(TJsonConverter& c, const TJsonValue* v) { return TConv<T>::FromValue(c, v); }
};

// Lists: one element per item, in order, a null item as JSON null. Reading,
// each element gives one item (a null one when its kind is wrong), so the
// counts always agree; a value that is not an array gives no list.
template <class Item>
struct TConv<std::vector<Item>> {
  using List = std::vector<Item>;
  static TJsonValuePtr ToValue(TJsonConverter& c, const List* list) {
    if (list == nullptr) return c.Json().CreateNull();
    TJsonValuePtr array = c.Json().CreateArray();
    for (const Item& item : *list) c.Json().ArrayAdd(*array, ItemToValue(c, item));
    return array;
  }
  static std::unique_ptr<List> FromValue(TJsonConverter& c, const TJsonValue* value) {
    if (!c.Json().IsArray(value)) return nullptr;
    auto list = std::make_unique<List>();
    const int32_t n = c.Json().ArrayLength(value);
    list->reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) list->push_back(TItemReader<Item>::Read(c, c.Json().ArrayGet(value, i)));
    return list;
  }
};

template <class C, class T>
void WriteMember(TJsonConverter& c, TJsonValue& obj, const C& record, const TRequiredScalar<C, T>& m) {
  c.Json().ObjAddProp(obj, m.Key, ScalarToValue(c, record.*m.Field));
}

template <class C, class G, class H, class S>
void WriteMember(TJsonConverter& c, TJsonValue& obj, const C& record, const TOptionalScalar<C, G, H, S>& m) {
  if ((record.*m.Has)()) c.Json().ObjAddProp(obj, m.Key, ScalarToValue(c, (record.*m.Get)()));
}

template <class C, class G, class S>
void WriteMember(TJsonConverter& c, TJsonValue& obj, const C& record, const TChildMember<C, G, S>& m) {
  using Child = std::remove_pointer_t<std::invoke_result_t<G, const C&>>;
  const Child* child = (record.*m.Get)();
  if (child != nullptr || m.Required) c.Json().ObjAddProp(obj, m.Key, TConv<Child>::ToValue(c, child));
}

template <class C, class T>
void ReadMember(TJsonConverter& c, const TJsonValue& value, C& record, const TRequiredScalar<C, T>& m) {
  const TJsonValue* member;
  if (c.Json().ObjContains(&value, m.Key, member)) record.*m.Field = ScalarFromValue<T>(c, member);
}

template <class C, class G, class H, class S>
void ReadMember(TJsonConverter& c, const TJsonValue& value, C& record, const TOptionalScalar<C, G, H, S>& m) {
  using T = std::decay_t<std::invoke_result_t<G, const C&>>;
  const TJsonValue* member;
  if (c.Json().ObjContains(&value, m.Key, member)) (record.*m.Set)(ScalarFromValue<T>(c, member));
}

template <class C, class G, class S>
void ReadMember(TJsonConverter& c, const TJsonValue& value, C& record, const TChildMember<C, G, S>& m) {
  using Child = std::remove_pointer_t<std::invoke_result_t<G, const C&>>;
  const TJsonValue* member;
  if (c.Json().ObjContains(&value, m.Key, member)) (record.*m.Set)(TConv<Child>::FromValue(c, member));
}

template <class T>
TJsonValuePtr TConv<T>::ToValue(TJsonConverter& c, const T* record) {
  if (record == nullptr) return c.Json().CreateNull();
  TJsonValuePtr obj = c.Json().CreateObject();
  std::apply([&](const auto&... m) { (WriteMember(c, *obj, *record, m), ...); }, records::Members(TypeTag<T>{}));
  return obj;
}

template <class T>
std::unique_ptr<T> TConv<T>::FromValue(TJsonConverter& c, const TJsonValue* value) {
  if (!c.Json().IsObject(value)) return nullptr;
  auto record = std::make_unique<T>();
  std::apply([&](const auto&... m) { (ReadMember(c, *value, *record, m), ...); }, records::Members(TypeTag<T>{}));
  return record;
}

}  // namespace

// What is built so far is owned by std::unique_ptr all along, so an exception
// part-way frees it on the way out.
#define OPENAI_DEFINE_CONVERSIONS(C)                                                      \
  TJsonValuePtr TJsonConverter::C##ToJsonValue(const C* Value) {                           \
    return TConv<C>::ToValue(*this, Value);                                                \
  }                                                                                        \
  std::string TJsonConverter::C##ToJson(const C* Value) {                                  \
    return JsonValueToJson(C##ToJsonValue(Value).get());                                   \
  }                                                                                        \
  std::unique_ptr<C> TJsonConverter::C##FromJsonValue(const TJsonValue* Value) {           \
    return TConv<C>::FromValue(*this, Value);                                              \
  }                                                                                        \
  std::unique_ptr<C> TJsonConverter::C##FromJson(std::string_view Value) {                 \
    return C##FromJsonValue(JsonToJsonValue(Value).get());                                 \
  }
OPENAI_RECORD_CLASSES(OPENAI_DEFINE_CONVERSIONS)
#undef OPENAI_DEFINE_CONVERSIONS

}  // namespace openai
