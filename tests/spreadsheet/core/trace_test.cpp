#include "spreadsheet/core/trace.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

// A record that tells when it is freed.
class TracedRecord : public TDedoDivErrorInfo {
 public:
  TracedRecord(UString message, bool& freed)
      : TDedoDivErrorInfo(TDedoDivError::Undefined, std::move(message)), freed_(freed) {}
  ~TracedRecord() override { freed_ = true; }

 private:
  bool& freed_;
};

// Leaves the process-wide trace as it found it: enabled, no handler.
class TraceTest : public ::testing::Test {
 protected:
  void TearDown() override {
    TDedoDivTrace::Set_OnError(nullptr);
    TDedoDivTrace::Set_Enabled(true);
  }
};

TEST_F(TraceTest, WithoutHandlerRecordsAreOnlyFreed) {
  EXPECT_TRUE(TDedoDivTrace::Get_Enabled());
  EXPECT_FALSE(TDedoDivTrace::Get_HasListeners());
  bool freed = false;
  TDedoDivTrace::Write(std::make_unique<TracedRecord>(u"x", freed));
  EXPECT_TRUE(freed);
  TDedoDivTrace::Write(nullptr);  // nothing to report
}

TEST_F(TraceTest, TheInstalledHandlerAloneReceivesEachRecord) {
  std::vector<UString> first, second;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) { first.push_back(info.Get_Message()); });
  EXPECT_TRUE(TDedoDivTrace::Get_HasListeners());
  TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(TDedoDivError::XlsxMissingPart, u"one"));

  // Installing a second handler replaces the first: it hears nothing more.
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo& info) { second.push_back(info.Get_Message()); });
  bool freed = false;
  TDedoDivTrace::Write(std::make_unique<TracedRecord>(u"two", freed));
  EXPECT_TRUE(freed);
  EXPECT_EQ(first, std::vector<UString>{u"one"});
  EXPECT_EQ(second, std::vector<UString>{u"two"});

  TDedoDivTrace::Set_OnError(nullptr);
  EXPECT_FALSE(TDedoDivTrace::Get_HasListeners());
  TDedoDivTrace::Write(std::make_unique<TDedoDivErrorInfo>(TDedoDivError::Undefined, u"three"));
  EXPECT_EQ(second.size(), 1u);
}

TEST_F(TraceTest, DisabledTraceSkipsTheHandler) {
  int calls = 0;
  TDedoDivTrace::Set_OnError([&](TDedoDivErrorInfo&) { ++calls; });
  TDedoDivTrace::Set_Enabled(false);
  EXPECT_FALSE(TDedoDivTrace::Get_HasListeners());
  bool freed = false;
  TDedoDivTrace::Write(std::make_unique<TracedRecord>(u"x", freed));
  EXPECT_TRUE(freed);
  EXPECT_EQ(calls, 0);
}

TEST_F(TraceTest, HandlerExceptionReachesTheCallerAfterTheRecordIsFreed) {
  TDedoDivTrace::Set_OnError([](TDedoDivErrorInfo&) { throw std::runtime_error("stop"); });
  bool freed = false;
  EXPECT_THROW(TDedoDivTrace::Write(std::make_unique<TracedRecord>(u"x", freed)), std::runtime_error);
  EXPECT_TRUE(freed);
}

TEST_F(TraceTest, DerivedRecordsCarryTheirKindAndValues) {
  const TRecoveryInvalidFormat fmt(u"bad format", u"book.xlsx", u"0.0\"");
  EXPECT_EQ(fmt.Get_Error(), TDedoDivError::RecoveryInvalidFormat);
  EXPECT_EQ(static_cast<int>(fmt.Get_Error()), 1538);
  EXPECT_EQ(fmt.Get_Message(), u"bad format");
  EXPECT_EQ(fmt.Get_FileName(), u"book.xlsx");
  EXPECT_EQ(fmt.Get_InvalidFormat(), u"0.0\"");

  const TRecoveryInvalidNameError name(u"m", u"f", 7, u"why");
  EXPECT_EQ(name.Get_Error(), TDedoDivError::RecoveryInvalidName);
  EXPECT_EQ(name.Get_NameIndex(), 7);
  EXPECT_EQ(name.Get_ExceptionMsg(), u"why");

  const TXlsxInvalidNameError xname(u"m", u"f", u"Name1", u"=A1+");
  EXPECT_EQ(static_cast<int>(xname.Get_Error()), 258);
  EXPECT_EQ(xname.Get_Definition(), u"=A1+");
  EXPECT_EQ(TXlsxMissingPartError(u"m", u"f", u"/xl/x.xml").Get_PartName(), u"/xl/x.xml");
  EXPECT_EQ(TPdfFontNotFoundError(u"m", u"A", u"B").Get_ReplacementFontName(), u"B");
  EXPECT_EQ(TRenderMetafileError(u"m").Get_Error(), TDedoDivError::RenderMetafile);
  EXPECT_EQ(TXlsTooManyPageBreaksError(u"m", u"f").Get_Error(), TDedoDivError::XlsTooManyPageBreaks);
  EXPECT_EQ(TRecoveryInvalidFormulaTokens(u"m", u"f").Get_Error(), TDedoDivError::RecoveryInvalidFormulaTokens);
}

} }  // namespace
}  // namespace dedodiv
