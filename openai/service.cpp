#include "openai/service.h"

#include "openai/utils.h"

namespace openai {

std::unique_ptr<TCustomJsonConverter> TRestService::CreateConverter() { return std::make_unique<TJsonConverter>(); }

std::string TOpenAIService::Send(const TCall& Call) {
  const std::shared_ptr<IRestRequest> request = CreateRequest(Call.Path, Call.Method);
  for (const auto& [name, value] : Call.UrlParams) request->AddUrlParam(name, value);
  for (const auto& [name, value] : Call.QueryParams) request->AddQueryParam(name, value);
  if (Call.HasBody) {
    request->AddBody(Call.Body);
    request->AddHeader("Content-Type", "application/json");
  }
  request->AddHeader("Accept", "application/json");
  const std::shared_ptr<IRestResponse> response = request->Execute();
  CheckError(response);
  return response->ContentAsString();
}

#define OPENAI_GET(Path) TCall{Path, "GET", {}, {}, false, {}}
#define OPENAI_POST(Path, ToJson, Body) TCall{Path, "POST", {}, {}, true, Converter().ToJson(&Body)}

std::unique_ptr<TListEnginesResponse> TOpenAIService::ListEngines() {
  return Converter().TListEnginesResponseFromJson(Send(OPENAI_GET("/engines")));
}

std::unique_ptr<TEngine> TOpenAIService::RetrieveEngine(const std::string& EngineId) {
  return Converter().TEngineFromJson(Send({"/engines/{engine_id}", "GET", {{"engine_id", EngineId}}, {}, false, {}}));
}

std::unique_ptr<TCreateCompletionResponse> TOpenAIService::CreateCompletion(const TCreateCompletionRequest& Body) {
  return Converter().TCreateCompletionResponseFromJson(
      Send(OPENAI_POST("/completions", TCreateCompletionRequestToJson, Body)));
}

std::unique_ptr<TCreateChatCompletionResponse> TOpenAIService::CreateChatCompletion(
    const TCreateChatCompletionRequest& Body) {
  return Converter().TCreateChatCompletionResponseFromJson(
      Send(OPENAI_POST("/chat/completions", TCreateChatCompletionRequestToJson, Body)));
}

std::unique_ptr<TCreateEditResponse> TOpenAIService::CreateEdit(const TCreateEditRequest& Body) {
  return Converter().TCreateEditResponseFromJson(Send(OPENAI_POST("/edits", TCreateEditRequestToJson, Body)));
}

std::unique_ptr<TImagesResponse> TOpenAIService::CreateImage(const TCreateImageRequest& Body) {
  return Converter().TImagesResponseFromJson(
      Send(OPENAI_POST("/images/generations", TCreateImageRequestToJson, Body)));
}

std::unique_ptr<TCreateEmbeddingResponse> TOpenAIService::CreateEmbedding(const TCreateEmbeddingRequest& Body) {
  return Converter().TCreateEmbeddingResponseFromJson(
      Send(OPENAI_POST("/embeddings", TCreateEmbeddingRequestToJson, Body)));
}

std::unique_ptr<TCreateSearchResponse> TOpenAIService::CreateSearch(const std::string& EngineId,
                                                                    const TCreateSearchRequest& Body) {
  TCall call = OPENAI_POST("/engines/{engine_id}/search", TCreateSearchRequestToJson, Body);
  call.UrlParams = {{"engine_id", EngineId}};
  return Converter().TCreateSearchResponseFromJson(Send(call));
}

std::unique_ptr<TListFilesResponse> TOpenAIService::ListFiles() {
  return Converter().TListFilesResponseFromJson(Send(OPENAI_GET("/files")));
}

std::unique_ptr<TOpenAIFile> TOpenAIService::RetrieveFile(const std::string& FileId) {
  return Converter().TOpenAIFileFromJson(Send({"/files/{file_id}", "GET", {{"file_id", FileId}}, {}, false, {}}));
}

std::unique_ptr<TDeleteFileResponse> TOpenAIService::DeleteFile(const std::string& FileId) {
  return Converter().TDeleteFileResponseFromJson(
      Send({"/files/{file_id}", "DELETE", {{"file_id", FileId}}, {}, false, {}}));
}

std::string TOpenAIService::DownloadFile(const std::string& FileId) {
  return Converter().StringFromJson(Send({"/files/{file_id}/content", "GET", {{"file_id", FileId}}, {}, false, {}}));
}

std::unique_ptr<TCreateAnswerResponse> TOpenAIService::CreateAnswer(const TCreateAnswerRequest& Body) {
  return Converter().TCreateAnswerResponseFromJson(Send(OPENAI_POST("/answers", TCreateAnswerRequestToJson, Body)));
}

std::unique_ptr<TCreateClassificationResponse> TOpenAIService::CreateClassification(
    const TCreateClassificationRequest& Body) {
  return Converter().TCreateClassificationResponseFromJson(
      Send(OPENAI_POST("/classifications", TCreateClassificationRequestToJson, Body)));
}

std::unique_ptr<TListFineTunesResponse> TOpenAIService::ListFineTunes() {
  return Converter().TListFineTunesResponseFromJson(Send(OPENAI_GET("/fine-tunes")));
}

std::unique_ptr<TFineTune> TOpenAIService::CreateFineTune(const TCreateFineTuneRequest& Body) {
  return Converter().TFineTuneFromJson(Send(OPENAI_POST("/fine-tunes", TCreateFineTuneRequestToJson, Body)));
}

std::unique_ptr<TFineTune> TOpenAIService::RetrieveFineTune(const std::string& FineTuneId) {
  return Converter().TFineTuneFromJson(
      Send({"/fine-tunes/{fine_tune_id}", "GET", {{"fine_tune_id", FineTuneId}}, {}, false, {}}));
}

std::unique_ptr<TFineTune> TOpenAIService::CancelFineTune(const std::string& FineTuneId) {
  // A POST without a body and without "Content-Type".
  return Converter().TFineTuneFromJson(
      Send({"/fine-tunes/{fine_tune_id}/cancel", "POST", {{"fine_tune_id", FineTuneId}}, {}, false, {}}));
}

std::unique_ptr<TListFineTuneEventsResponse> TOpenAIService::ListFineTuneEvents(const std::string& FineTuneId,
                                                                                bool Stream) {
  return Converter().TListFineTuneEventsResponseFromJson(Send({"/fine-tunes/{fine_tune_id}/events", "GET",
                                                               {{"fine_tune_id", FineTuneId}},
                                                               {{"stream", BoolToParam(Stream)}}, false, {}}));
}

std::unique_ptr<TListModelsResponse> TOpenAIService::ListModels() {
  return Converter().TListModelsResponseFromJson(Send(OPENAI_GET("/models")));
}

std::unique_ptr<TModel> TOpenAIService::RetrieveModel(const std::string& Model) {
  return Converter().TModelFromJson(Send({"/models/{model}", "GET", {{"model", Model}}, {}, false, {}}));
}

std::unique_ptr<TDeleteModelResponse> TOpenAIService::DeleteModel(const std::string& Model) {
  return Converter().TDeleteModelResponseFromJson(Send({"/models/{model}", "DELETE", {{"model", Model}}, {}, false, {}}));
}

std::unique_ptr<TCreateModerationResponse> TOpenAIService::CreateModeration(const TCreateModerationRequest& Body) {
  return Converter().TCreateModerationResponseFromJson(
      Send(OPENAI_POST("/moderations", TCreateModerationRequestToJson, Body)));
}

#undef OPENAI_GET
#undef OPENAI_POST

}  // namespace openai
