#pragma once
// The OpenAI service: one operation per endpoint. Each builds its request
// against the configured base URL, sends it, checks the status and converts
// the reply into a new record owned by the caller; the request record stays
// the caller's. A rejected status raises EOpenApiClientException; a 2xx reply
// whose body is not a JSON object gives a null record.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "openai/json_converter.h"
#include "openai/records.h"
#include "openai/rest.h"

namespace openai {

class IOpenAIService {
 public:
  virtual ~IOpenAIService() = default;
  virtual std::unique_ptr<TListEnginesResponse> ListEngines() = 0;
  virtual std::unique_ptr<TEngine> RetrieveEngine(const std::string& EngineId) = 0;
  virtual std::unique_ptr<TCreateCompletionResponse> CreateCompletion(const TCreateCompletionRequest& Body) = 0;
  virtual std::unique_ptr<TCreateChatCompletionResponse> CreateChatCompletion(
      const TCreateChatCompletionRequest& Body) = 0;
  virtual std::unique_ptr<TCreateEditResponse> CreateEdit(const TCreateEditRequest& Body) = 0;
  virtual std::unique_ptr<TImagesResponse> CreateImage(const TCreateImageRequest& Body) = 0;
  virtual std::unique_ptr<TCreateEmbeddingResponse> CreateEmbedding(const TCreateEmbeddingRequest& Body) = 0;
  virtual std::unique_ptr<TCreateSearchResponse> CreateSearch(const std::string& EngineId,
                                                              const TCreateSearchRequest& Body) = 0;
  virtual std::unique_ptr<TListFilesResponse> ListFiles() = 0;
  virtual std::unique_ptr<TOpenAIFile> RetrieveFile(const std::string& FileId) = 0;
  virtual std::unique_ptr<TDeleteFileResponse> DeleteFile(const std::string& FileId) = 0;
  // The reply body read as one JSON string: its text, a number's digits, or
  // empty text for any other body.
  virtual std::string DownloadFile(const std::string& FileId) = 0;
  virtual std::unique_ptr<TCreateAnswerResponse> CreateAnswer(const TCreateAnswerRequest& Body) = 0;
  virtual std::unique_ptr<TCreateClassificationResponse> CreateClassification(
      const TCreateClassificationRequest& Body) = 0;
  virtual std::unique_ptr<TListFineTunesResponse> ListFineTunes() = 0;
  virtual std::unique_ptr<TFineTune> CreateFineTune(const TCreateFineTuneRequest& Body) = 0;
  virtual std::unique_ptr<TFineTune> RetrieveFineTune(const std::string& FineTuneId) = 0;
  virtual std::unique_ptr<TFineTune> CancelFineTune(const std::string& FineTuneId) = 0;
  virtual std::unique_ptr<TListFineTuneEventsResponse> ListFineTuneEvents(const std::string& FineTuneId,
                                                                          bool Stream) = 0;
  virtual std::unique_ptr<TListModelsResponse> ListModels() = 0;
  virtual std::unique_ptr<TModel> RetrieveModel(const std::string& Model) = 0;
  virtual std::unique_ptr<TDeleteModelResponse> DeleteModel(const std::string& Model) = 0;
  virtual std::unique_ptr<TCreateModerationResponse> CreateModeration(const TCreateModerationRequest& Body) = 0;
};

// A REST service whose converter knows the OpenAI records.
class TRestService : public TCustomRestService {
 public:
  using TCustomRestService::TCustomRestService;
  TJsonConverter& Converter() { return static_cast<TJsonConverter&>(TCustomRestService::Converter()); }

 protected:
  std::unique_ptr<TCustomJsonConverter> CreateConverter() override;
};

class TOpenAIService : public TRestService, public IOpenAIService {
 public:
  using TRestService::TRestService;

  std::unique_ptr<TListEnginesResponse> ListEngines() override;
  std::unique_ptr<TEngine> RetrieveEngine(const std::string& EngineId) override;
  std::unique_ptr<TCreateCompletionResponse> CreateCompletion(const TCreateCompletionRequest& Body) override;
  std::unique_ptr<TCreateChatCompletionResponse> CreateChatCompletion(const TCreateChatCompletionRequest& Body) override;
  std::unique_ptr<TCreateEditResponse> CreateEdit(const TCreateEditRequest& Body) override;
  std::unique_ptr<TImagesResponse> CreateImage(const TCreateImageRequest& Body) override;
  std::unique_ptr<TCreateEmbeddingResponse> CreateEmbedding(const TCreateEmbeddingRequest& Body) override;
  std::unique_ptr<TCreateSearchResponse> CreateSearch(const std::string& EngineId,
                                                      const TCreateSearchRequest& Body) override;
  std::unique_ptr<TListFilesResponse> ListFiles() override;
  std::unique_ptr<TOpenAIFile> RetrieveFile(const std::string& FileId) override;
  std::unique_ptr<TDeleteFileResponse> DeleteFile(const std::string& FileId) override;
  std::string DownloadFile(const std::string& FileId) override;
  std::unique_ptr<TCreateAnswerResponse> CreateAnswer(const TCreateAnswerRequest& Body) override;
  std::unique_ptr<TCreateClassificationResponse> CreateClassification(
      const TCreateClassificationRequest& Body) override;
  std::unique_ptr<TListFineTunesResponse> ListFineTunes() override;
  std::unique_ptr<TFineTune> CreateFineTune(const TCreateFineTuneRequest& Body) override;
  std::unique_ptr<TFineTune> RetrieveFineTune(const std::string& FineTuneId) override;
  std::unique_ptr<TFineTune> CancelFineTune(const std::string& FineTuneId) override;
  std::unique_ptr<TListFineTuneEventsResponse> ListFineTuneEvents(const std::string& FineTuneId, bool Stream) override;
  std::unique_ptr<TListModelsResponse> ListModels() override;
  std::unique_ptr<TModel> RetrieveModel(const std::string& Model) override;
  std::unique_ptr<TDeleteModelResponse> DeleteModel(const std::string& Model) override;
  std::unique_ptr<TCreateModerationResponse> CreateModeration(const TCreateModerationRequest& Body) override;

 private:
  struct TCall {
    std::string Path;
    std::string Method;
    std::vector<std::pair<std::string, std::string>> UrlParams;
    std::vector<std::pair<std::string, std::string>> QueryParams;
    bool HasBody = false;
    std::string Body;
  };
  // Sends the call, checks the status and returns the reply's body text.
  std::string Send(const TCall& Call);
};

}  // namespace openai
