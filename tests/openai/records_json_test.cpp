#include "openai/json_converter.h"

#include <gtest/gtest.h>

#include "openai/exceptions.h"

namespace {

using namespace openai;

std::unique_ptr<TChatCompletionRequestMessage> Message(const char* role, const char* content) {
  auto m = std::make_unique<TChatCompletionRequestMessage>();
  m->Role = role;
  m->Content = content;
  return m;
}

TEST(ChatRecords, RequestTextHasItsKeysInMemberOrder) {
  TJsonConverter c;
  TCreateChatCompletionRequest request;
  EXPECT_EQ(c.TCreateChatCompletionRequestToJson(&request), R"({"model":"","messages":[]})");

  // What the chat path sends.
  request.Model = "gpt-4o";
  request.GetMessages()->push_back(Message("system", "You are a helpful assistant."));
  request.GetMessages()->push_back(Message("user", "日本語で \"答えて\"\r\n"));
  request.SetMaxTokens(2048);
  EXPECT_EQ(c.TCreateChatCompletionRequestToJson(&request),
            R"({"model":"gpt-4o","messages":[{"role":"system","content":"You are a helpful assistant."},)"
            R"({"role":"user","content":"日本語で \"答えて\"\r\n"}],"max_completion_tokens":2048})");

  // Every optional member, in order; a flag cleared after setting withdraws it.
  request.GetMessages()->clear();
  request.GetMessages()->push_back(nullptr);
  request.SetUser("u");
  request.SetLogitBias(std::make_unique<TCreateChatCompletionRequestLogitBias>());
  request.SetFrequencyPenalty(0.5);
  request.SetPresencePenalty(0);
  request.SetStop("");
  request.SetStream(false);
  request.SetN(1);
  request.SetTopP(1);
  request.SetTemperature(0.2);
  request.SetMaxTokens(0);
  EXPECT_EQ(c.TCreateChatCompletionRequestToJson(&request),
            R"({"model":"gpt-4o","messages":[null],"temperature":0.2,"top_p":1,"n":1,"stream":false,"stop":"",)"
            R"("max_completion_tokens":0,"presence_penalty":0,"frequency_penalty":0.5,"logit_bias":{},"user":"u"})");
  request.SetMaxTokensHasValue(false);
  request.SetMessages(nullptr);
  request.SetLogitBias(nullptr);
  EXPECT_EQ(request.GetMaxTokens(), 0);
  EXPECT_EQ(c.TCreateChatCompletionRequestToJson(&request),
            R"({"model":"gpt-4o","messages":null,"temperature":0.2,"top_p":1,"n":1,"stream":false,"stop":"",)"
            R"("presence_penalty":0,"frequency_penalty":0.5,"user":"u"})");
  EXPECT_EQ(c.TCreateChatCompletionRequestToJson(nullptr), "null");

  auto named = Message("user", "x");
  named->SetName("");
  EXPECT_EQ(c.TChatCompletionRequestMessageToJson(named.get()), R"({"role":"user","content":"x","name":""})");
}

TEST(ChatRecords, SettingTheChildAlreadyHeldKeepsIt) {
  TCreateChatCompletionRequest request;
  request.GetMessages()->push_back(Message("user", "a"));
  TChatCompletionRequestMessageList* held = request.GetMessages();
  request.SetMessages(std::unique_ptr<TChatCompletionRequestMessageList>(held));
  ASSERT_EQ(request.GetMessages(), held);
  EXPECT_EQ(held->at(0)->Content, "a");
  request.SetMessages(std::make_unique<TChatCompletionRequestMessageList>());  // frees the old list (ASan checks)
  EXPECT_TRUE(request.GetMessages()->empty());
}

TEST(ChatRecords, ReplyWithMissingNullAndWrongTypedMembers) {
  TJsonConverter c;
  auto r = c.TCreateChatCompletionResponseFromJson(
      R"({"id":7,"object":null,"created":1700000000.5,"extra":{"x":1},"choices":[)"
      R"({"index":0,"message":{"role":"assistant","content":null},"finish_reason":null},)"
      R"(3,{"message":"text"}]})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Id, "7");
  EXPECT_EQ(r->Object, "");
  EXPECT_EQ(r->Created, 0);  // a fraction reads as 0
  EXPECT_EQ(r->Model, "");
  EXPECT_EQ(r->GetUsage(), nullptr);
  ASSERT_EQ(r->GetChoices()->size(), 3u);
  const auto& first = *r->GetChoices()->at(0);
  EXPECT_TRUE(first.GetIndexHasValue());
  EXPECT_EQ(first.GetMessage()->Role, "assistant");
  EXPECT_EQ(first.GetMessage()->Content, "");
  EXPECT_TRUE(first.GetFinishReasonHasValue());
  EXPECT_EQ(first.GetFinishReason(), "");
  EXPECT_EQ(r->GetChoices()->at(1), nullptr);
  EXPECT_EQ(r->GetChoices()->at(2)->GetMessage(), nullptr);
  EXPECT_FALSE(r->GetChoices()->at(2)->GetIndexHasValue());
  // Written back: "usage" is left out, the choices keep only what was set.
  EXPECT_EQ(c.TCreateChatCompletionResponseToJson(r.get()),
            R"({"id":"7","object":"","created":0,"model":"","choices":[{"index":0,"message":)"
            R"({"role":"assistant","content":""},"finish_reason":""},null,{}]})");

  EXPECT_EQ(c.TCreateChatCompletionResponseFromJson(R"({"choices":[]})")->GetChoices()->size(), 0u);
  EXPECT_NE(c.TCreateChatCompletionResponseFromJson(R"({})")->GetChoices(), nullptr);
  EXPECT_EQ(c.TCreateChatCompletionResponseFromJson(R"({"choices":null})")->GetChoices(), nullptr);
  EXPECT_EQ(c.TCreateChatCompletionResponseFromJson(R"({"choices":{}})")->GetChoices(), nullptr);
  auto usage = c.TCreateChatCompletionResponseFromJson(R"({"usage":{"prompt_tokens":3,"total_tokens":5}})");
  EXPECT_EQ(usage->GetUsage()->PromptTokens, 3);
  EXPECT_EQ(usage->GetUsage()->CompletionTokens, 0);
  EXPECT_EQ(usage->GetUsage()->TotalTokens, 5);
  for (const char* notAnObject : {"", "not json", "null", "[]", "\"x\"", "1", "true"}) {
    EXPECT_EQ(c.TCreateChatCompletionResponseFromJson(notAnObject), nullptr) << notAnObject;
  }
}

TEST(ChatRecords, TimesBeyond2038AreHeldAndBadIntegersFailTheWholeReply) {
  TJsonConverter c;
  auto r = c.TCreateChatCompletionResponseFromJson(R"({"created":4102444800,"choices":[]})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Created, 4102444800);
  EXPECT_EQ(c.TCreateChatCompletionResponseToJson(r.get()),
            R"({"id":"","object":"","created":4102444800,"model":"","choices":[]})");
  // An int32 member out of range, or written with an exponent, raises and no record results.
  EXPECT_THROW(c.TCreateChatCompletionResponseFromJson(R"({"choices":[{"index":2147483648}]})"), EConvertError);
  EXPECT_THROW(c.TCreateChatCompletionResponseFromJson(R"({"usage":{"total_tokens":1e3}})"), EConvertError);
}

TEST(OtherRecords, RequiredAndOptionalChildren) {
  TJsonConverter c;
  TCreateAnswerRequest answer;
  EXPECT_EQ(c.TCreateAnswerRequestToJson(&answer), R"({"model":"","question":"","examples":[],"examples_context":""})");
  answer.SetMaxTokens(5);
  answer.GetExamples()->push_back(std::make_unique<stringList>(stringList{"q", "a"}));
  answer.GetExamples()->push_back(nullptr);
  EXPECT_EQ(c.TCreateAnswerRequestToJson(&answer),
            R"({"model":"","question":"","examples":[["q","a"],null],"examples_context":"",)"
            R"("max_completion_tokens":5})");
  TCreateClassificationRequest classification;
  EXPECT_EQ(c.TCreateClassificationRequestToJson(&classification), R"({"model":"","query":""})");
  TCreateCompletionRequest completion;
  completion.SetMaxTokens(16);
  EXPECT_EQ(c.TCreateCompletionRequestToJson(&completion), R"({"model":"","max_completion_tokens":16})");
  EXPECT_EQ(c.TCreateCompletionRequestFromJson(R"({"max_completion_tokens":9,"max_tokens":1})")->GetMaxTokens(), 9);
  TCreateSearchResponse search;
  EXPECT_EQ(c.TCreateSearchResponseToJson(&search), "{}");

  auto tune = c.TFineTuneFromJson(R"({"id":"ft","created_at":4102444800,"hyperparams":{"n_epochs":4}})");
  ASSERT_TRUE(tune);
  EXPECT_EQ(tune->GetEvents(), nullptr);
  EXPECT_EQ(tune->CreatedAt, 4102444800);
  EXPECT_EQ(c.TFineTuneToJson(tune.get()),
            R"({"id":"ft","object":"","created_at":4102444800,"updated_at":0,"model":"","fine_tuned_model":"",)"
            R"("organization_id":"","status":"","hyperparams":{},"training_files":[],"validation_files":[],)"
            R"("result_files":[]})");
}

TEST(OtherRecords, ModerationKeysAndEmbeddingLists) {
  TJsonConverter c;
  auto item = c.TCreateModerationResponseResultsItemFromJson(R"({"flagged":true})");
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->GetCategories()->Hate);
  auto scored = c.TCreateModerationResponseResultsItemFromJson(
      R"({"categories":{"hate/threatening":true,"self-harm":true,"sexual/minors":true,"violence/graphic":true,)"
      R"("violence":"yes"},"category_scores":{"self-harm":0.25}})");
  const auto* cat = scored->GetCategories();
  EXPECT_TRUE(cat->HateThreatening && cat->SelfHarm && cat->SexualMinors && cat->ViolenceGraphic);
  EXPECT_FALSE(cat->Violence);
  EXPECT_DOUBLE_EQ(scored->GetCategoryScores()->SelfHarm, 0.25);

  auto data = c.TCreateEmbeddingResponseDataItemFromJson(R"({"index":1,"embedding":[0.5,-1,"x",2e-3]})");
  ASSERT_TRUE(data);
  EXPECT_EQ(*data->GetEmbedding(), (DoubleList{0.5, -1, 0, 0.002}));
  EXPECT_EQ(c.TCreateEmbeddingResponseDataItemFromJson(R"({"embedding":{}})")->GetEmbedding(), nullptr);
  EXPECT_EQ(*c.stringListFromJson(R"([1.50,true,"s",null])"), (stringList{"1.50", "", "s", ""}));
  EXPECT_EQ(*c.IntegerListFromJson(R"([1,2.5,"3"])"), (IntegerList{1, 0, 0}));
  auto nested = c.stringListListFromJson(R"([["a"],"b",[]])");
  ASSERT_EQ(nested->size(), 3u);
  EXPECT_EQ(nested->at(1), nullptr);
  EXPECT_EQ(c.stringListListToJson(nested.get()), R"([["a"],null,[]])");
  EXPECT_EQ(c.DoubleListToJson(nullptr), "null");

  auto file = c.TOpenAIFileFromJson(R"({"bytes":5000000000,"status_details":{"a":1}})");
  EXPECT_EQ(file->Bytes, 5000000000);
  EXPECT_NE(file->GetStatusDetails(), nullptr);
  EXPECT_EQ(c.TOpenAIFileStatusDetailsFromJson("[]"), nullptr);
}

}  // namespace
