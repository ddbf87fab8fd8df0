#pragma once
// The external data connections of a workbook (databases, OLAP cubes, web
// queries, text files) as a model the workbook API hands out and takes
// back. The workbook keeps the connections part as the text read; this
// model is made from that text only when asked for, and written as a new
// text only when given back (xlsx_connections.cpp).
//
// Ownership: a connection owns its property objects (each absent when the
// connection has none); the list owns its connections.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dedodiv {

using UString = std::u16string;

enum class TDataConnectionType : int32_t {
  Unknown = 0,
  ODBC = 1,
  CustomDAO = 2,
  CustomApplicationDefined = 3,
  WebQuery = 4,
  CustomOLEDB = 5,
  Text = 6,
  CustomADO = 7,
  CustomDSP = 8
};
enum class TDataConnectionReconnectionMethod : int32_t { Unknown = 0, AsRequired = 1, Always = 2, Never = 3 };
enum class TDataConnectionCredentialMethod : int32_t { Integrated = 0, None = 1, Stored = 2, Prompt = 3 };
enum class TDataConnectionHtmlFormat : int32_t { None = 0, RTF = 1, All = 2 };
enum class TDataConnectionFileType : int32_t { Mac = 0, Windows = 1, Dos = 2, Linux = 3, Other = 4 };
enum class TDataConnectionQualifier : int32_t { DoubleQuote = 0, SingleQuote = 1, None = 2 };
enum class TDataConnectionFieldType : int32_t {
  General = 0,
  Text = 1,
  MonthDayYear = 2,
  DayMonthYear = 3,
  YearMonthDay = 4,
  MonthYearDay = 5,
  DayYearMonth = 6,
  YearDayMonth = 7,
  Skip = 8,
  EastAsianYearMonthDay = 9
};
enum class TDataConnectionParameterType : int32_t { Prompt = 0, Value = 1, Cell = 2 };

struct TDataConnectionDbProperties {
  UString Connection;
  UString Command;
  UString ServerCommand;
  int32_t CommandType = 2;
  friend bool operator==(const TDataConnectionDbProperties&, const TDataConnectionDbProperties&) = default;
  // Equal values hash alike.
  int32_t GetHashCode() const;
};

struct TDataConnectionOlapProperties {
  bool Local = false;
  UString LocalConnection;
  bool LocalRefresh = true;
  bool SendLocale = false;
  int32_t RowDrillCount = 0;
  bool ServerFill = true;
  bool ServerNumberFormat = true;
  bool ServerFont = true;
  bool ServerFontColor = true;
  friend bool operator==(const TDataConnectionOlapProperties&, const TDataConnectionOlapProperties&) = default;
  // Equal values hash alike.
  int32_t GetHashCode() const;
};

// A table of a web query: by index, by name, or neither.
struct TDataConnectionTable {
  std::optional<int32_t> TableIndex;
  std::optional<UString> TableName;
  friend bool operator==(const TDataConnectionTable&, const TDataConnectionTable&) = default;
  // Equal values hash alike.
  int32_t GetHashCode() const;
};

struct TDataConnectionWebQueryProperties {
  bool Xml = false;
  bool SourceData = false;
  bool ParsePre = false;
  bool ConsecutiveDelimiters = false;
  bool FirstRow = false;
  bool Xl97 = false;
  bool TextDates = false;
  bool Xl2000 = false;
  UString Url;
  UString Post;
  bool HtmlTables = false;
  TDataConnectionHtmlFormat HtmlFormat = TDataConnectionHtmlFormat::None;
  UString EditPage;
  std::vector<TDataConnectionTable> Tables;
  friend bool operator==(const TDataConnectionWebQueryProperties&, const TDataConnectionWebQueryProperties&) = default;
  // Equal values hash alike.
  int32_t GetHashCode() const;
};

struct TDataConnectionTextField {
  TDataConnectionFieldType FieldType = TDataConnectionFieldType::General;
  int32_t Position = 0;
  friend bool operator==(const TDataConnectionTextField&, const TDataConnectionTextField&) = default;
  // Equal values hash alike.
  int32_t GetHashCode() const;
};

struct TDataConnectionTextImportProperties {
  bool PromptForFileName = true;
  TDataConnectionFileType FileType = TDataConnectionFileType::Windows;
  UString CharacterSet;
  int32_t FirstRow = 1;
  UString SourceFile;
  bool IsDelimited = true;
  UString DecimalSeparator = u".";
  UString ThousandsSeparator = u",";
  bool TabIsDelimiter = true;
  bool SpaceIsDelimiter = false;
  bool CommaIsDelimiter = false;
  bool SemicolonIsDelimiter = false;
  bool ConsecutiveDelimiters = false;
  TDataConnectionQualifier Qualifier = TDataConnectionQualifier::DoubleQuote;
  UString Delimiter;
  std::vector<TDataConnectionTextField> TextFields;
  friend bool operator==(const TDataConnectionTextImportProperties&, const TDataConnectionTextImportProperties&) = default;
  // Equal values hash alike.
  int32_t GetHashCode() const;
};

struct TDataConnectionParameter {
  UString Name;
  int32_t SqlType = 0;
  TDataConnectionParameterType ParameterType = TDataConnectionParameterType::Prompt;
  bool RefreshOnChange = false;
  UString Prompt;
  std::optional<bool> AsBoolean;
  std::optional<double> AsDouble;
  std::optional<int32_t> AsInteger;
  UString AsString;
  UString AsCell;
  friend bool operator==(const TDataConnectionParameter&, const TDataConnectionParameter&) = default;
  // Equal values hash alike.
  int32_t GetHashCode() const;
};

struct TDataConnectionParameters {
  std::vector<TDataConnectionParameter> Items;
  friend bool operator==(const TDataConnectionParameters&, const TDataConnectionParameters&) = default;
  // Equal values hash alike.
  int32_t GetHashCode() const;
};

class TDataConnection {
 public:
  std::unique_ptr<TDataConnectionDbProperties> DbProperties;
  std::unique_ptr<TDataConnectionOlapProperties> OlapProperties;
  std::unique_ptr<TDataConnectionWebQueryProperties> WebQueryProperties;
  std::unique_ptr<TDataConnectionTextImportProperties> TextImportProperties;
  std::unique_ptr<TDataConnectionParameters> Parameters;
  int64_t ID = 0;
  UString SourceFile;
  UString OdcFile;
  bool KeepAlive = false;
  int64_t Interval = 0;
  UString Name;
  UString Description;
  TDataConnectionType ConnectionType = TDataConnectionType::Unknown;
  TDataConnectionReconnectionMethod ReconnectionMethod = TDataConnectionReconnectionMethod::AsRequired;
  uint8_t RefreshedVersion = 0;
  uint8_t MinRefreshableVersion = 0;
  bool SavePassword = false;
  bool IsNew = false;
  bool Deleted = false;
  bool OnlyUseConnectionFile = false;
  bool Background = false;
  bool RefreshOnLoad = false;
  bool SaveData = false;
  TDataConnectionCredentialMethod Credentials = TDataConnectionCredentialMethod::Integrated;
  UString SingleSignOnId;

  // Every field equal; the property objects by their contents (both
  // missing counts as equal).
  friend bool operator==(const TDataConnection& a, const TDataConnection& b);
  // Equal connections hash alike; a missing property object adds a fixed
  // value of its own.
  int32_t GetHashCode() const;
};

// The ordered list of a workbook's connections.
class IDataConnections {
 public:
  virtual ~IDataConnections() = default;
  virtual int32_t Count() const = 0;
  // "Index out of bounds" outside 0..Count-1.
  virtual TDataConnection& Item(int32_t index) const = 0;
  virtual TDataConnection& Add() = 0;
  // Takes the connection; its index.
  virtual int32_t Add(std::unique_ptr<TDataConnection> connection) = 0;
  // Replaces (and frees) the connection at index; "Index out of bounds"
  // outside 0..Count-1, and then nothing is freed.
  virtual void Set_Item(int32_t index, std::unique_ptr<TDataConnection> connection) = 0;
  virtual void RemoveAt(int32_t index) = 0;
  virtual void Clear() = 0;
};

std::shared_ptr<IDataConnections> TDataConnections_Create();

}  // namespace dedodiv
