#pragma once
// The connections part as text and as the connections model: the loader
// turns the text kept from a package into the model, the writer turns a
// model into a new text. Neither keeps state between calls; neither
// touches the package.
//
// Attributes at their default are left out when writing, and missing ones
// read as the default; unknown elements are skipped and unknown words read
// as the default member, so only malformed XML fails (with the XML reader's
// error).

#include <memory>
#include <string>

#include "spreadsheet/xlsx/data_connections.h"

namespace dedodiv {

class TOpenXmlReader;
class TOpenXmlWriter;

class TXlsxDataConnectionLoader {
 public:
  static TXlsxDataConnectionLoader Create() { return {}; }
  // None for an empty text.
  std::shared_ptr<IDataConnections> ReadConnections(const UString& xml, bool strict) const;

  static void ReadConnectionList(TOpenXmlReader& r, IDataConnections& list);
  static void ReadConnections(TOpenXmlReader& r, IDataConnections& list);
  static void ReadConnection(TOpenXmlReader& r, TDataConnection& c);
  static TDataConnectionCredentialMethod GetCredentials(std::u16string_view word);
  static void ReadDbPr(TOpenXmlReader& r, TDataConnectionDbProperties& p);
  static void ReadOlapPr(TOpenXmlReader& r, TDataConnectionOlapProperties& p);
  static void ReadWebPr(TOpenXmlReader& r, TDataConnectionWebQueryProperties& p);
  static TDataConnectionHtmlFormat GetHtmlFormat(std::u16string_view word);
  static void ReadTables(TOpenXmlReader& r, TDataConnectionWebQueryProperties& p);
  static void ReadTextPr(TOpenXmlReader& r, TDataConnectionTextImportProperties& p);
  static TDataConnectionQualifier GetQualifier(std::u16string_view word);
  static TDataConnectionFileType GetFileType(std::u16string_view word);
  static void ReadTextFields(TOpenXmlReader& r, TDataConnectionTextImportProperties& p);
  static void ReadTextField(TOpenXmlReader& r, TDataConnectionTextField& f);
  static TDataConnectionFieldType GetFieldType(std::u16string_view word);
  static void ReadParameters(TOpenXmlReader& r, TDataConnectionParameters& p);
  static void ReadParameter(TOpenXmlReader& r, TDataConnectionParameter& p);
  static TDataConnectionParameterType GetParameterType(std::u16string_view word);
};

class TXlsxDataConnectionWriter {
 public:
  static TXlsxDataConnectionWriter Create() { return {}; }
  // The empty text for no model.
  UString WriteConnections(const IDataConnections* connections, bool strict) const;

  static void WritePart(TOpenXmlWriter& w, const IDataConnections& list);
  static void WriteConnections(TOpenXmlWriter& w, const IDataConnections& list);
  static void WriteOneConnection(TOpenXmlWriter& w, const TDataConnection& c);
  static void WriteDbPr(TOpenXmlWriter& w, const TDataConnectionDbProperties& p);
  static void WriteOlapPr(TOpenXmlWriter& w, const TDataConnectionOlapProperties& p);
  static void WriteWebPr(TOpenXmlWriter& w, const TDataConnectionWebQueryProperties& p);
  static void WriteTables(TOpenXmlWriter& w, const TDataConnectionWebQueryProperties& p);
  static UString GetHtmlFormat(TDataConnectionHtmlFormat f);
  static void WriteTextPr(TOpenXmlWriter& w, const TDataConnectionTextImportProperties& p);
  static UString GetQualifier(TDataConnectionQualifier q);
  static UString GetFileType(TDataConnectionFileType t);
  static void WriteTextFields(TOpenXmlWriter& w, const TDataConnectionTextImportProperties& p);
  static void WriteTextField(TOpenXmlWriter& w, const TDataConnectionTextField& f);
  static UString GetFieldType(TDataConnectionFieldType t);
  static void WriteParameters(TOpenXmlWriter& w, const TDataConnectionParameters& p);
  static void WriteParameter(TOpenXmlWriter& w, const TDataConnectionParameter& p);
  static UString GetParameterType(TDataConnectionParameterType t);
  static UString GetCredentials(TDataConnectionCredentialMethod m);
};

}  // namespace dedodiv
