#pragma once
// Trace of problems that do not stop the work: an invalid name replaced while
// a file loads, a missing package part, a font that had to be replaced. The
// library builds an error record and hands it to TDedoDivTrace, a
// process-wide hook with at most one handler, and carries on. With no
// handler installed the records are discarded.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "spreadsheet/core/object_base.h"

namespace dedodiv {

using UString = std::u16string;

// The kind of a record; the high byte groups the kinds: 1 file writing,
// 2 rendering, 3 PDF fonts, 4 HTML, 5 links, 6 recovery while loading,
// 7 recalculation.
enum class TDedoDivError : uint16_t {
  Undefined = 0,
  XlsTooManyPageBreaks = 256,
  RowHeightTooBig = 257,
  XlsxInvalidName = 258,
  XlsxMissingPart = 259,
  PxlDataDropped = 260,
  XlsxPartNotSaved = 261,  // something the file held that a save leaves out
  RenderMetafile = 512,
  RenderCorruptImage = 513,
  RenderErrorDrawingImage = 514,
  RenderGenericPreview = 515,
  PdfFontNotFound = 768,
  PdfGlyphNotInFont = 769,
  PdfUsedFallbackFont = 770,
  PdfFauxBoldOrItalics = 771,
  PdfCorruptFontInFontFolder = 772,
  PdfFontLicenseDoesntAllowEmbedding = 773,
  HtmlSaveSharingViolation = 1024,
  MalformedUrl = 1280,
  RecoveryInvalidName = 1536,
  RecoveryInvalidFormulaTokens = 1537,
  RecoveryInvalidFormat = 1538,
  RecoveryInvalidCell = 1539,  // a row or cell outside the sheet dropped, or a value read as an error
  CalcWorkLimit = 1792,  // a formula asked for more values or text than one evaluation may build: an error value
  CalcResultKept = 1793,  // formulas the recalculation cannot calculate keep the results they were read with
};

class TDedoDivErrorInfo : public TDedoDivObject {
 public:
  TDedoDivErrorInfo(TDedoDivError error, UString message)
      : FError(error), FMessage(std::move(message)) {}
  TDedoDivErrorInfo(const TDedoDivErrorInfo&) = delete;
  TDedoDivErrorInfo& operator=(const TDedoDivErrorInfo&) = delete;

  TDedoDivError Get_Error() const { return FError; }
  const UString& Get_Message() const { return FMessage; }

 private:
  TDedoDivError FError;
  UString FMessage;
};

class TXlsTooManyPageBreaksError : public TDedoDivErrorInfo {
 public:
  TXlsTooManyPageBreaksError(UString message, UString fileName)
      : TDedoDivErrorInfo(TDedoDivError::XlsTooManyPageBreaks, std::move(message)),
        FFileName(std::move(fileName)) {}
  const UString& Get_FileName() const { return FFileName; }

 private:
  UString FFileName;
};

class TXlsxInvalidNameError : public TDedoDivErrorInfo {
 public:
  TXlsxInvalidNameError(UString message, UString fileName, UString name, UString definition)
      : TDedoDivErrorInfo(TDedoDivError::XlsxInvalidName, std::move(message)),
        FFileName(std::move(fileName)), FName(std::move(name)), FDefinition(std::move(definition)) {}
  const UString& Get_FileName() const { return FFileName; }
  const UString& Get_Name() const { return FName; }
  const UString& Get_Definition() const { return FDefinition; }

 private:
  UString FFileName;
  UString FName;
  UString FDefinition;
};

class TXlsxMissingPartError : public TDedoDivErrorInfo {
 public:
  TXlsxMissingPartError(UString message, UString fileName, UString partName)
      : TDedoDivErrorInfo(TDedoDivError::XlsxMissingPart, std::move(message)),
        FFileName(std::move(fileName)), FPartName(std::move(partName)) {}
  const UString& Get_FileName() const { return FFileName; }
  const UString& Get_PartName() const { return FPartName; }

 private:
  UString FFileName;
  UString FPartName;
};

// A save left out something the workbook held (a sheet, a part); the
// message says what and why, the part name where there is one.
class TXlsxPartNotSavedError : public TDedoDivErrorInfo {
 public:
  TXlsxPartNotSavedError(UString message, UString fileName, UString partName)
      : TDedoDivErrorInfo(TDedoDivError::XlsxPartNotSaved, std::move(message)),
        FFileName(std::move(fileName)), FPartName(std::move(partName)) {}
  const UString& Get_FileName() const { return FFileName; }
  const UString& Get_PartName() const { return FPartName; }

 private:
  UString FFileName;
  UString FPartName;
};

class TRenderMetafileError : public TDedoDivErrorInfo {
 public:
  explicit TRenderMetafileError(UString message)
      : TDedoDivErrorInfo(TDedoDivError::RenderMetafile, std::move(message)) {}
};

class TPdfFontNotFoundError : public TDedoDivErrorInfo {
 public:
  TPdfFontNotFoundError(UString message, UString fontName, UString replacementFontName)
      : TDedoDivErrorInfo(TDedoDivError::PdfFontNotFound, std::move(message)),
        FFontName(std::move(fontName)), FReplacementFontName(std::move(replacementFontName)) {}
  const UString& Get_FontName() const { return FFontName; }
  const UString& Get_ReplacementFontName() const { return FReplacementFontName; }

 private:
  UString FFontName;
  UString FReplacementFontName;
};

class TRecoveryInvalidNameError : public TDedoDivErrorInfo {
 public:
  TRecoveryInvalidNameError(UString message, UString fileName, int32_t nameIndex, UString exceptionMsg)
      : TDedoDivErrorInfo(TDedoDivError::RecoveryInvalidName, std::move(message)),
        FFileName(std::move(fileName)), FNameIndex(nameIndex), FExceptionMsg(std::move(exceptionMsg)) {}
  const UString& Get_FileName() const { return FFileName; }
  int32_t Get_NameIndex() const { return FNameIndex; }
  const UString& Get_ExceptionMsg() const { return FExceptionMsg; }

 private:
  UString FFileName;
  int32_t FNameIndex;
  UString FExceptionMsg;
};

class TRecoveryInvalidFormulaTokens : public TDedoDivErrorInfo {
 public:
  TRecoveryInvalidFormulaTokens(UString message, UString fileName)
      : TDedoDivErrorInfo(TDedoDivError::RecoveryInvalidFormulaTokens, std::move(message)),
        FFileName(std::move(fileName)) {}
  const UString& Get_FileName() const { return FFileName; }

 private:
  UString FFileName;
};

class TRecoveryInvalidFormat : public TDedoDivErrorInfo {
 public:
  TRecoveryInvalidFormat(UString message, UString fileName, UString invalidFormat)
      : TDedoDivErrorInfo(TDedoDivError::RecoveryInvalidFormat, std::move(message)),
        FFileName(std::move(fileName)), FInvalidFormat(std::move(invalidFormat)) {}
  const UString& Get_FileName() const { return FFileName; }
  const UString& Get_InvalidFormat() const { return FInvalidFormat; }

 private:
  UString FFileName;
  UString FInvalidFormat;
};

// The one handler: receives each record for the duration of the call only.
using TDedoDivErrorEventHandler = std::function<void(TDedoDivErrorInfo&)>;

// The process-wide hook. Reporting code tests Get_HasListeners() first and
// builds the record only when somebody listens. The handler may be called
// from any thread that works on a workbook; installing or removing it is
// safe at any time (a call in progress keeps the handler it started with).
class TDedoDivTrace {
 public:
  TDedoDivTrace() = delete;

  static bool Get_Enabled();
  static void Set_Enabled(bool enabled);
  // An empty handler removes the installed one.
  static void Set_OnError(TDedoDivErrorEventHandler handler);
  static bool Get_HasListeners();

  // Hands `info` to the handler when reporting is enabled and a handler is
  // installed; `info` is freed afterwards in every case, also when the
  // handler raises (the exception then continues to the caller).
  static void Write(std::unique_ptr<TDedoDivErrorInfo> info);
};

}  // namespace dedodiv
