#!/usr/bin/env python3
"""Writes openai/records.h and openai/record_members.h from the table below.

Each line describes one class: its members in JSON key order as
"key type [opt]". A type is text, int32, int64, double, bool or a class name;
"list of X" makes an owning list of X. Run from anywhere:
    python3 openai/tools/gen_records.py
"""
import os
import re

TABLE = r"""
# Chat completions
TChatCompletionRequestMessage: role text; content text; name text opt    [external]
TChatCompletionRequestMessageList: list of TChatCompletionRequestMessage  [external]
TCreateChatCompletionRequestLogitBias:
TCreateChatCompletionRequest: model text; messages TChatCompletionRequestMessageList; temperature double opt; top_p double opt; n int32 opt; stream bool opt; stop text opt; max_completion_tokens int32 opt; presence_penalty double opt; frequency_penalty double opt; logit_bias TCreateChatCompletionRequestLogitBias opt; user text opt
TChatCompletionResponseMessage: role text; content text
TCreateChatCompletionResponseChoicesItem: index int32 opt; message TChatCompletionResponseMessage opt; finish_reason text opt
TCreateChatCompletionResponseChoicesItemList: list of TCreateChatCompletionResponseChoicesItem
TCreateChatCompletionResponseUsage: prompt_tokens int32; completion_tokens int32; total_tokens int32
TCreateChatCompletionResponse: id text; object text; created int64; model text; choices TCreateChatCompletionResponseChoicesItemList; usage TCreateChatCompletionResponseUsage opt

# Scalar lists
stringList: scalars of text
DoubleList: scalars of double
IntegerList: scalars of int32
stringListList: list of stringList

# Engines
TEngine: id text; object text; created int64; ready bool
TEngineList: list of TEngine
TListEnginesResponse: object text; data TEngineList

# Models
TModel: id text; object text; created int64; owned_by text
TModelList: list of TModel
TListModelsResponse: object text; data TModelList
TDeleteModelResponse: id text; object text; deleted bool

# Completions
TCreateCompletionRequestLogitBias:
TCreateCompletionRequest: model text; prompt text opt; suffix text opt; max_completion_tokens int32 opt; temperature double opt; top_p double opt; n int32 opt; stream bool opt; logprobs int32 opt; echo bool opt; stop text opt; presence_penalty double opt; frequency_penalty double opt; best_of int32 opt; logit_bias TCreateCompletionRequestLogitBias opt; user text opt
TCreateCompletionResponseChoicesItemLogprobsTopLogprobsItem:
TCreateCompletionResponseChoicesItemLogprobsTopLogprobsItemList: list of TCreateCompletionResponseChoicesItemLogprobsTopLogprobsItem
TCreateCompletionResponseChoicesItemLogprobs: tokens stringList opt; token_logprobs DoubleList opt; top_logprobs TCreateCompletionResponseChoicesItemLogprobsTopLogprobsItemList opt; text_offset IntegerList opt
TCreateCompletionResponseChoicesItem: text text opt; index int32 opt; logprobs TCreateCompletionResponseChoicesItemLogprobs opt; finish_reason text opt
TCreateCompletionResponseChoicesItemList: list of TCreateCompletionResponseChoicesItem
TCreateCompletionResponseUsage: prompt_tokens int32; completion_tokens int32; total_tokens int32
TCreateCompletionResponse: id text; object text; created int64; model text; choices TCreateCompletionResponseChoicesItemList; usage TCreateCompletionResponseUsage opt

# Edits
TCreateEditRequest: model text; input text opt; instruction text; n int32 opt; temperature double opt; top_p double opt
TCreateEditResponseChoicesItemLogprobsTopLogprobsItem:
TCreateEditResponseChoicesItemLogprobsTopLogprobsItemList: list of TCreateEditResponseChoicesItemLogprobsTopLogprobsItem
TCreateEditResponseChoicesItemLogprobs: tokens stringList opt; token_logprobs DoubleList opt; top_logprobs TCreateEditResponseChoicesItemLogprobsTopLogprobsItemList opt; text_offset IntegerList opt
TCreateEditResponseChoicesItem: text text opt; index int32 opt; logprobs TCreateEditResponseChoicesItemLogprobs opt; finish_reason text opt
TCreateEditResponseChoicesItemList: list of TCreateEditResponseChoicesItem
TCreateEditResponseUsage: prompt_tokens int32; completion_tokens int32; total_tokens int32
TCreateEditResponse: object text; created int64; choices TCreateEditResponseChoicesItemList; usage TCreateEditResponseUsage

# Images
TCreateImageRequest: prompt text; n int32 opt; size text opt; response_format text opt; user text opt
TImagesResponseDataItem: url text opt; b64_json text opt
TImagesResponseDataItemList: list of TImagesResponseDataItem
TImagesResponse: created int64; data TImagesResponseDataItemList
TCreateImageEditRequest: image text; mask text opt; prompt text; n int32 opt; size text opt; response_format text opt; user text opt
TCreateImageVariationRequest: image text; n int32 opt; size text opt; response_format text opt; user text opt

# Moderations
TCreateModerationRequest: input text; model text opt
TCreateModerationResponseResultsItemCategories: hate bool; hate/threatening bool; self-harm bool; sexual bool; sexual/minors bool; violence bool; violence/graphic bool
TCreateModerationResponseResultsItemCategoryScores: hate double; hate/threatening double; self-harm double; sexual double; sexual/minors double; violence double; violence/graphic double
TCreateModerationResponseResultsItem: flagged bool; categories TCreateModerationResponseResultsItemCategories; category_scores TCreateModerationResponseResultsItemCategoryScores
TCreateModerationResponseResultsItemList: list of TCreateModerationResponseResultsItem
TCreateModerationResponse: id text; model text; results TCreateModerationResponseResultsItemList

# Search
TCreateSearchRequest: query text; documents stringList opt; file text opt; max_rerank int32 opt; return_metadata bool opt; user text opt
TCreateSearchResponseDataItem: object text opt; document int32 opt; score double opt
TCreateSearchResponseDataItemList: list of TCreateSearchResponseDataItem
TCreateSearchResponse: object text opt; model text opt; data TCreateSearchResponseDataItemList opt

# Files
TOpenAIFileStatusDetails:
TOpenAIFile: id text; object text; bytes int64; created_at int64; filename text; purpose text; status text opt; status_details TOpenAIFileStatusDetails opt
TOpenAIFileList: list of TOpenAIFile
TListFilesResponse: object text; data TOpenAIFileList
TDeleteFileResponse: id text; object text; deleted bool
TCreateFileRequest: file text; purpose text

# Answers
TCreateAnswerRequestLogitBias:
TCreateAnswerRequestExpandItem:
TCreateAnswerRequestExpandItemList: list of TCreateAnswerRequestExpandItem
TCreateAnswerRequest: model text; question text; examples stringListList; examples_context text; documents stringList opt; file text opt; search_model text opt; max_rerank int32 opt; temperature double opt; logprobs int32 opt; max_completion_tokens int32 opt; stop text opt; n int32 opt; logit_bias TCreateAnswerRequestLogitBias opt; return_metadata bool opt; return_prompt bool opt; expand TCreateAnswerRequestExpandItemList opt; user text opt
TCreateAnswerResponseSelectedDocumentsItem: document int32 opt; text text opt
TCreateAnswerResponseSelectedDocumentsItemList: list of TCreateAnswerResponseSelectedDocumentsItem
TCreateAnswerResponse: object text opt; model text opt; search_model text opt; completion text opt; answers stringList opt; selected_documents TCreateAnswerResponseSelectedDocumentsItemList opt

# Classifications
TCreateClassificationRequestLogitBias:
TCreateClassificationRequestExpandItem:
TCreateClassificationRequestExpandItemList: list of TCreateClassificationRequestExpandItem
TCreateClassificationRequest: model text; query text; examples stringListList opt; file text opt; labels stringList opt; search_model text opt; temperature double opt; logprobs int32 opt; max_examples int32 opt; logit_bias TCreateClassificationRequestLogitBias opt; return_prompt bool opt; return_metadata bool opt; expand TCreateClassificationRequestExpandItemList opt; user text opt
TCreateClassificationResponseSelectedExamplesItem: document int32 opt; text text opt; label text opt
TCreateClassificationResponseSelectedExamplesItemList: list of TCreateClassificationResponseSelectedExamplesItem
TCreateClassificationResponse: object text opt; model text opt; search_model text opt; completion text opt; label text opt; selected_examples TCreateClassificationResponseSelectedExamplesItemList opt

# Fine-tunes
TFineTuneHyperparams:
TFineTuneEvent: object text; created_at int64; level text; message text
TFineTuneEventList: list of TFineTuneEvent
TCreateFineTuneRequest: training_file text; validation_file text opt; model text opt; n_epochs int32 opt; batch_size int32 opt; learning_rate_multiplier double opt; prompt_loss_weight double opt; compute_classification_metrics bool opt; classification_n_classes int32 opt; classification_positive_class text opt; classification_betas DoubleList opt; suffix text opt
TFineTune: id text; object text; created_at int64; updated_at int64; model text; fine_tuned_model text; organization_id text; status text; hyperparams TFineTuneHyperparams; training_files TOpenAIFileList; validation_files TOpenAIFileList; result_files TOpenAIFileList; events TFineTuneEventList opt
TFineTuneList: list of TFineTune
TListFineTunesResponse: object text; data TFineTuneList
TListFineTuneEventsResponse: object text; data TFineTuneEventList

# Embeddings
TCreateEmbeddingRequest: model text; input text; user text opt
TCreateEmbeddingResponseDataItem: index int32; object text; embedding DoubleList
TCreateEmbeddingResponseDataItemList: list of TCreateEmbeddingResponseDataItem
TCreateEmbeddingResponseUsage: prompt_tokens int32; total_tokens int32
TCreateEmbeddingResponse: object text; model text; data TCreateEmbeddingResponseDataItemList; usage TCreateEmbeddingResponseUsage

# Audio
TCreateTranscriptionRequest: file text; model text; prompt text opt; response_format text opt; temperature double opt; language text opt
TCreateTranscriptionResponse: text text
TCreateTranslationRequest: file text; model text; prompt text opt; response_format text opt; temperature double opt
TCreateTranslationResponse: text text
"""

SCALARS = {"text": "std::string", "int32": "int32_t", "int64": "int64_t", "double": "double", "bool": "bool"}
DEFAULTS = {"text": "", "int32": " = 0", "int64": " = 0", "double": " = 0.0", "bool": " = false"}


def member_name(key):
    # The one key that does not follow from its member's name.
    if key == "max_completion_tokens":
        return "MaxTokens"
    return "".join(p[:1].upper() + p[1:] for p in re.split(r"[_/-]", key) if p)


def parse():
    classes = []
    for raw in TABLE.strip().splitlines():
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        external = "[external]" in line
        line = line.replace("[external]", "").strip()
        name, _, body = line.partition(":")
        body = body.strip()
        cls = {"name": name.strip(), "external": external, "kind": "record", "members": []}
        if body.startswith("list of "):
            cls["kind"], cls["item"] = "list", body[len("list of "):].strip()
        elif body.startswith("scalars of "):
            cls["kind"], cls["item"] = "scalars", body[len("scalars of "):].strip()
        elif body:
            for part in body.split(";"):
                words = part.split()
                cls["members"].append({"key": words[0], "type": words[1], "opt": len(words) > 2 and words[2] == "opt",
                                       "name": member_name(words[0])})
        classes.append(cls)
    return classes


def record_class(cls):
    out = [f"class {cls['name']} {{", " public:"]
    fields = []
    for m in cls["members"]:
        n, t = m["name"], m["type"]
        if t in SCALARS:
            ct = SCALARS[t]
            if not m["opt"]:
                out.append(f"  {ct} {n}{DEFAULTS[t]};")
                continue
            ret = "const std::string&" if t == "text" else ct
            arg = "const std::string&" if t == "text" else ct
            out += [f"  {ret} Get{n}() const {{ return F{n}; }}",
                    f"  void Set{n}({arg} Value) {{",
                    f"    F{n} = Value;",
                    f"    F{n}HasValue = true;",
                    "  }",
                    f"  bool Get{n}HasValue() const {{ return F{n}HasValue; }}",
                    f"  void Set{n}HasValue(bool Value) {{ F{n}HasValue = Value; }}"]
            fields += [f"  {ct} F{n}{DEFAULTS[t]};", f"  bool F{n}HasValue = false;"]
        else:
            out += [f"  {t}* Get{n}() const {{ return F{n}.get(); }}",
                    f"  void Set{n}(std::unique_ptr<{t}> Value) {{ AssignChild(F{n}, std::move(Value)); }}"]
            init = f" = std::make_unique<{t}>()" if not m["opt"] else ""
            fields.append(f"  std::unique_ptr<{t}> F{n}{init};")
    if fields:
        out += ["", " private:"] + fields
    out.append("};")
    return "\n".join(out)


def main():
    classes = parse()
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    h = ["#pragma once",
         "// The request and response records of the OpenAI API. Generated by",
         "// openai/tools/gen_records.py from its class table; edit the table, not this file.",
         "//",
         "// A required scalar is a plain field. An optional scalar has a has-value flag",
         "// that its setter sets; clearing the flag keeps the value. A child record or",
         "// list is owned by its parent: its setter frees the child held before, and a",
         "// required child is created empty with its parent. Lists own their items,",
         "// and an item may be null.",
         "",
         "#include <cstdint>",
         "#include <memory>",
         "#include <string>",
         "#include <utility>",
         "#include <vector>",
         "",
         '#include "openai/rest_client.h"',
         "",
         "namespace openai {",
         "",
         "// Stores a new child, freeing the one held; the child already held stays.",
         "template <class T>",
         "void AssignChild(std::unique_ptr<T>& Slot, std::unique_ptr<T> Value) {",
         "  if (Value.get() == Slot.get()) {",
         "    (void)Value.release();",
         "    return;",
         "  }",
         "  Slot = std::move(Value);",
         "}",
         ""]
    for cls in classes:
        if cls["external"]:
            continue
        if cls["kind"] == "list":
            h += [f"using {cls['name']} = std::vector<std::unique_ptr<{cls['item']}>>;", ""]
        elif cls["kind"] == "scalars":
            h += [f"using {cls['name']} = std::vector<{SCALARS[cls['item']]}>;", ""]
        else:
            h += [record_class(cls), ""]
    h += ["// Every class above, for code that handles each of them alike.",
          "#define OPENAI_RECORD_CLASSES(X) \\"]
    h += [f"  X({c['name']}) \\" for c in classes]
    h[-1] = h[-1][:-2]
    h += ["", "}  // namespace openai", ""]
    with open(os.path.join(root, "records.h"), "w") as f:
        f.write("\n".join(h))

    m = ["#pragma once",
         "// The member table of every record class, in JSON key order, for the",
         "// converter. Generated by openai/tools/gen_records.py; do not edit.",
         "",
         '#include "openai/record_access.h"',
         '#include "openai/records.h"',
         "",
         "namespace openai::records {",
         ""]
    for cls in classes:
        if cls["kind"] != "record":
            continue
        c = cls["name"]
        items = []
        for mem in cls["members"]:
            n, k = mem["name"], mem["key"]
            if mem["type"] in SCALARS and not mem["opt"]:
                items.append(f'Req("{k}", &{c}::{n})')
            elif mem["type"] in SCALARS:
                items.append(f'Opt("{k}", &{c}::Get{n}, &{c}::Get{n}HasValue, &{c}::Set{n})')
            else:
                kind = "false" if mem["opt"] else "true"
                items.append(f'Child("{k}", &{c}::Get{n}, &{c}::Set{n}, {kind})')
        if not items:
            m.append(f"inline auto Members(TypeTag<{c}>) {{ return std::tuple<>(); }}")
        else:
            m.append(f"inline auto Members(TypeTag<{c}>) {{")
            m.append("  return std::make_tuple(" + ",\n                         ".join(items) + ");")
            m.append("}")
        m.append("")
    m += ["}  // namespace openai::records", ""]
    with open(os.path.join(root, "record_members.h"), "w") as f:
        f.write("\n".join(m))
    counts = {}
    for c in classes:
        counts[c["kind"]] = counts.get(c["kind"], 0) + 1
    print(counts)


if __name__ == "__main__":
    main()
