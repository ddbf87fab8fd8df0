// Defined names of the workbook part: the options, scope and formula text
// of each name, and the parse of the texts once the workbook's references
// are known.

#include "spreadsheet/xlsx/xlsx_defined_names_reader.h"

#include "spreadsheet/core/convert.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_format.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/package/open_xml_reader.h"
#include "spreadsheet/formula/named_range.h"
#include "spreadsheet/xlsx/xlsx_style_records.h"

namespace dedodiv {

namespace {

// A scope that names no sheet of the workbook.
void BadScope(TXlsxDefinedName& name, int32_t localSheetId, const TXlsxNameContext& context) {
  if (!context.RecoveryMode) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid, {});
  if (TDedoDivTrace::Get_HasListeners())
    TDedoDivTrace::Write(std::make_unique<TXlsxInvalidNameError>(
        u"The defined name \"" + name.Name + u"\" belongs to sheet " + Convert::ToString(localSheetId, CultureInfo::InvariantCulture) +
            u", which the workbook does not have; it is read as a name of the whole workbook.",
        context.FileName, name.Name, name.Definition));
  name.RangeSheet = -1;
}

}  // namespace

void TXlsxDefinedNamesReader::ReadDefinedNames(TOpenXmlReader& r, std::vector<TXlsxDefinedName>& Names,
                                               const TXlsxNameContext& Context) {
  ReadXlsxChildren(r, [&] {
    if (r.RecordLocalName() == u"definedName")
      ReadDefinedName(r, Names, Context);
    else
      r.FinishTagAndIgnoreChildren();
  });
}

void TXlsxDefinedNamesReader::ReadDefinedName(TOpenXmlReader& r, std::vector<TXlsxDefinedName>& Names,
                                              const TXlsxNameContext& Context) {
  TXlsxDefinedName name;
  bool builtIn = false;
  name.Name = TXlsNamedRange::GetInternal(r.GetAttribute(u"name"), builtIn);
  int32_t flags = 0;
  if (r.GetAttributeAsBool(u"hidden", false)) flags |= 0x0001;
  if (r.GetAttributeAsBool(u"function", false)) flags |= 0x0002;
  if (r.GetAttributeAsBool(u"vbProcedure", false)) flags |= 0x0004;
  if (r.GetAttributeAsBool(u"xlm", false)) flags |= 0x0008;
  if (builtIn) flags |= 0x0020;
  // The group number has six bits; a larger one must not reach the flags above them.
  flags |= (r.GetAttributeAsInt(u"functionGroupId", 0) & 0x3F) << 6;
  if (r.GetAttributeAsBool(u"publishToServer", false)) flags |= 0x2000;
  if (r.GetAttributeAsBool(u"workbookParameter", false)) flags |= 0x4000;
  name.OptionFlags = flags;
  name.KeyboardShortcut = r.GetAttribute(u"shortcutKey");
  const int32_t localSheetId = r.GetAttributeAsInt(u"localSheetId", -1);
  name.RangeSheet = localSheetId;
  name.Menu = r.GetAttribute(u"customMenu");
  name.Description = r.GetAttribute(u"description");
  name.Help = r.GetAttribute(u"help");
  name.StatusBar = r.GetAttribute(u"statusBar");
  name.Comment = r.GetAttribute(u"comment");
  name.Definition = r.ReadValueAsString();
  if (localSheetId < -1 || localSheetId >= Context.SheetCount) BadScope(name, localSheetId, Context);
  Names.push_back(std::move(name));
}

void TXlsxDefinedNamesReader::LoadNameDefinitions(std::vector<TXlsxDefinedName>& Names, const TXlsxNameContext& Context,
                                                  const TXlsxNameParser& Parse) {
  const bool raise = !Context.RecoveryMode && Context.ErrorOnInvalidName;
  for (TXlsxDefinedName& name : Names) {
    // An empty definition names a macro procedure: it has no formula.
    if (name.Definition.empty()) {
      name.Data = std::make_unique<TParsedTokenList>();
      continue;
    }
    const UString text = u"=" + name.Definition;
    const int32_t sheet = name.RangeSheet >= 0 ? name.RangeSheet : 0;
    const UString sheetName = Context.GetSheetName ? Context.GetSheetName(sheet) : UString();
    try {
      name.Data = Parse(text, sheetName, raise);
    } catch (const EDedoDivException&) {
      if (TDedoDivTrace::Get_HasListeners())
        TDedoDivTrace::Write(std::make_unique<TXlsxInvalidNameError>(
            XlsMessages::GetString(TXlsErr::ErrBadName, {name.Name, int32_t(0)}), Context.FileName, name.Name,
            name.Definition));
      if (raise) throw;
      name.Data = std::make_unique<TParsedTokenList>(
          std::vector<TBaseParsedToken*>{new TErrDataToken(TZozFormulaErrorValue::ErrRef)});
    }
  }
}

}  // namespace dedodiv
