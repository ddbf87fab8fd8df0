#include "openai/json.h"

#include <gtest/gtest.h>

#include "openai/exceptions.h"

namespace {

using openai::DefaultJsonWrapper;
using openai::TCustomJsonConverter;
using openai::TJsonValue;

TEST(JsonModel, KeepsNumberTextsMemberOrderDuplicatesAndNull) {
  const auto tree = TJsonValue::Parse(R"( {"z":2e10,"a":-0.50,"n":null,"z":1,"s":"\u65e5\ud83d\ude00\/"} )");
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->ToJson(), "{\"z\":2e10,\"a\":-0.50,\"n\":null,\"z\":1,\"s\":\"日😀/\"}");
  const openai::TJsonValue* n = nullptr;
  EXPECT_TRUE(DefaultJsonWrapper().ObjContains(tree.get(), "n", n));
  EXPECT_TRUE(DefaultJsonWrapper().IsNull(n));
  EXPECT_EQ(tree->Find("z")->Text(), "2e10");  // the first of equal names
  EXPECT_EQ(DefaultJsonWrapper().ObjContains(tree.get(), "Z", n), false);
}

TEST(JsonModel, InvalidTextGivesNoValue) {
  for (const char* text : {"", " ", "{", "[1,]", "{\"a\":1,}", "01", "1.", "-", "\"a", "\"\x01\"", "nul", "{} {}",
                           "[1] x", "{\"a\" 1}", "\"\\x\"", "\"\\u12G4\"", "+1", ".5", "1e"}) {
    EXPECT_EQ(TJsonValue::Parse(text), nullptr) << text;
  }
  std::string deep(100000, '[');
  EXPECT_EQ(TJsonValue::Parse(deep), nullptr);
  std::string fine = std::string(500, '[') + std::string(500, ']');
  EXPECT_NE(TJsonValue::Parse(fine), nullptr);
}

TEST(JsonModel, WritesControlCharactersEscapedAndNonAsciiAsItIs) {
  auto obj = TJsonValue::MakeObject();
  obj->Add("k\"", TJsonValue::MakeString("\"\\\b\f\n\r\t\x01/日本"));
  EXPECT_EQ(obj->ToJson(), "{\"k\\\"\":\"\\\"\\\\\\b\\f\\n\\r\\t\\u0001/日本\"}");
  // Ill-formed UTF-8 from outside becomes U+FFFD instead of passing through.
  EXPECT_EQ(TJsonValue::Parse("\"a\xFF\"")->Text(), "a\xEF\xBF\xBD");
  // A lone surrogate escape has no UTF-8 form either.
  EXPECT_EQ(TJsonValue::Parse("\"\\ud800x\"")->Text(), "\xEF\xBF\xBDx");
}

TEST(JsonWrapper, PrimitiveReaders) {
  auto& w = DefaultJsonWrapper();
  struct IntCase { const char* json; int32_t value; };
  for (const IntCase& c : {IntCase{"3", 3}, {"-3", -3}, {"3.0", 0}, {"1e-5", 0}, {"\"7\"", 0}, {"true", 0},
                           {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}}) {
    EXPECT_EQ(w.IntegerFromJsonValue(w.JsonToJsonValue(c.json).get()), c.value) << c.json;
  }
  for (const char* raising : {"2e10", "-1e-5", "2147483648", "1E+5"}) {
    EXPECT_THROW(w.IntegerFromJsonValue(w.JsonToJsonValue(raising).get()), openai::EConvertError) << raising;
  }
  EXPECT_EQ(w.Int64FromJsonValue(w.JsonToJsonValue("4102444800").get()), 4102444800);
  EXPECT_EQ(w.StringFromJsonValue(w.JsonToJsonValue("12").get()), "12");
  EXPECT_EQ(w.StringFromJsonValue(w.JsonToJsonValue("true").get()), "");
  EXPECT_EQ(w.StringFromJsonValue(nullptr), "");
  EXPECT_FALSE(w.BooleanFromJsonValue(w.JsonToJsonValue("\"true\"").get()));
  EXPECT_TRUE(w.BooleanFromJsonValue(w.JsonToJsonValue("true").get()));
  EXPECT_DOUBLE_EQ(w.DoubleFromJsonValue(w.JsonToJsonValue("-2.5e1").get()), -25);
  EXPECT_DOUBLE_EQ(w.DoubleFromJsonValue(w.JsonToJsonValue("1e-400").get()), 0);
  EXPECT_THROW(w.DoubleFromJsonValue(w.JsonToJsonValue("1e400").get()), openai::EConvertError);
  EXPECT_EQ(w.DoubleFromJsonValue(w.JsonToJsonValue("\"1\"").get()), 0);
  const auto arr = w.JsonToJsonValue("[1]");
  EXPECT_EQ(w.ArrayLength(arr.get()), 1);
  EXPECT_THROW(w.ArrayGet(arr.get(), 1), openai::EArgumentOutOfRangeException);
  EXPECT_THROW(w.ArrayGet(arr.get(), -1), openai::EArgumentOutOfRangeException);
}

TEST(JsonConverter, TextFormsGoThroughTheValueForms) {
  TCustomJsonConverter c;
  EXPECT_EQ(c.StringToJson("say \"hi\""), "\"say \\\"hi\\\"\"");
  EXPECT_EQ(c.IntegerToJson(42), "42");
  EXPECT_EQ(c.Int64ToJson(-4102444800), "-4102444800");
  EXPECT_EQ(c.DoubleToJson(0.1), "0.1");
  EXPECT_EQ(c.BooleanToJson(false), "false");
  EXPECT_THROW(c.DoubleToJson(std::numeric_limits<double>::infinity()), openai::EConvertError);
  EXPECT_EQ(c.IntegerFromJson("not json"), 0);
  EXPECT_EQ(c.StringFromJson("{"), "");
  EXPECT_EQ(c.TDateTimeFromJson("nope"), 0);
  EXPECT_EQ(c.TBytesToJson({'A'}), "\"QQ==\"");
  EXPECT_EQ(c.TBytesFromJson("\"QUI\""), (openai::TBytes{'A', 'B'}));
  EXPECT_EQ(c.TDateToJson(45356.75), "\"2024-03-05\"");
  EXPECT_EQ(c.TDateTimeToJson(45356.75), "\"2024-03-05T18:00:00.000Z\"");  // TZ is UTC in the tests
  EXPECT_DOUBLE_EQ(c.TDateTimeFromJson("\"2024-03-05T18:00:00.000Z\""), 45356.75);
  EXPECT_THROW(c.TDateTimeFromJson("\"2024-13-01\""), openai::EConvertError);

  // Overriding a value form changes its text form.
  struct Shouting : TCustomJsonConverter {
    openai::TJsonValuePtr StringToJsonValue(const std::string& v) override {
      return TCustomJsonConverter::StringToJsonValue(v + "!");
    }
  } s;
  EXPECT_EQ(s.StringToJson("a"), "\"a!\"");
}

}  // namespace
