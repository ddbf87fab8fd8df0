#include "spreadsheet/formats/table_style_records.h"

#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"
#include "spreadsheet/formats/style_store.h"
#include "spreadsheet/formats/dxf_record.h"

namespace dedodiv {

// ---------------------------------------------------------------------------
// Elements

std::unique_ptr<TXlsxTableStyleElementRecord> TXlsxTableStyleElementRecord::FromCustomTableStyle(
    TTableStyleType tableStyleType, const TCustomTableStyleSection* section, TStyleStore& globals) {
  if (!section) return nullptr;
  return std::make_unique<TXlsxTableStyleElementRecord>(tableStyleType, section->SectionSize,
                                                        GetFormatDXF(*section->Format, globals));
}

TZozFontStyleSet TXlsxTableStyleElementRecord::GetApplyFontStyle(bool boldAndItalic, bool strikeout) {
  TZozFontStyleSet s;
  if (boldAndItalic) {
    s.Include(TZozFontStyles::Bold);
    s.Include(TZozFontStyles::Italic);
  }
  if (strikeout) s.Include(TZozFontStyles::StrikeOut);
  return s;
}

int32_t TXlsxTableStyleElementRecord::GetFormatDXF(const TTableFormat& format, TStyleStore& globals) {
  auto dxf = std::make_unique<TDXFRecord>();
  if (format.HasFontBlock()) {
    dxf->Font = TZozFont::Create(u".", 0, format.Font.Color, format.Font.Style, format.Font.Underline, 0, 0,
                                 TFontScheme::None);
    TZozApplyFont mask = TZozApplyFont::Create();
    mask.Color = format.ApplyFont.Color;
    mask.StyleEx = GetApplyFontStyle(format.ApplyFont.BoldAndItalic, format.ApplyFont.Strikeout);
    mask.Underline = format.ApplyFont.Underline;
    dxf->ApplyFont = mask;
  }
  dxf->SetFill(format.Fill,
               TCondFmtApplyFill::Create(format.ApplyFill.Pattern, format.ApplyFill.FgColor, format.ApplyFill.BgColor));
  if (format.HasBorderBlock()) {
    const TTableApplyBorders& a = format.ApplyBorders;
    const TTableBorders& b = format.Borders;
    dxf->ApplyBorders = TZozApplyBorders::Create();
    dxf->Borders = TZozBorders::Create();
    dxf->ApplyBorders.Top = a.Top;
    dxf->ApplyBorders.Left = a.Left;
    dxf->ApplyBorders.Bottom = a.Bottom;
    dxf->ApplyBorders.Right = a.Right;
    dxf->Borders.Top = b.Top;
    dxf->Borders.Left = b.Left;
    dxf->Borders.Bottom = b.Bottom;
    dxf->Borders.Right = b.Right;
    dxf->InsideBorders = std::make_unique<TZozOutsideBorders>();
    dxf->InsideBorders->HasVertical = a.InsideVertical;
    dxf->InsideBorders->Vertical = b.InsideVertical;
    dxf->InsideBorders->HasHorizontal = a.InsideHorizontal;
    dxf->InsideBorders->Horizontal = b.InsideHorizontal;
  }
  bool existed = false;
  return globals.DXF->AddIfNotExists(dxf, existed);
}

void TXlsxTableStyleElementRecord::ToCustomTableStyle(TCustomTableStyleSection& section,
                                                      const TStyleStore& globals) const {
  ConvertFormatToPublic(DXF, *section.Format, globals);
  section.SectionSize = Size;
}

void TXlsxTableStyleElementRecord::ConvertFormatToPublic(int32_t dxfIndex, TTableFormat& format,
                                                         const TStyleStore& globals) {
  if (dxfIndex < 0) return;
  const TDXFRecord& dxf = *globals.DXF->Item(dxfIndex);
  if (dxf.ApplyFont.HasValue() && !dxf.Font.IsNull()) {
    format.ApplyFont.Color = dxf.ApplyFont.Color;
    format.Font.Color = dxf.Font.FColor;
    format.ApplyFont.BoldAndItalic = dxf.ApplyFont.HasStyleBoldAndItalic();
    format.ApplyFont.Strikeout = dxf.ApplyFont.HasStyleStrikeout();
    format.Font.Style = dxf.Font.FStyle;
    format.ApplyFont.Underline = dxf.ApplyFont.Underline;
    format.Font.Underline = dxf.Font.FUnderline;
  }
  format.ApplyFill = TTableApplyFill::Create(dxf.ApplyFill.FPattern, dxf.ApplyFill.FFgColor, dxf.ApplyFill.FBgColor);
  format.Fill = dxf.Fill.Clone();
  if (dxf.ApplyBorders.HasValue() && !dxf.Borders.IsNull()) {
    format.ApplyBorders.Left = dxf.ApplyBorders.Left;
    format.ApplyBorders.Right = dxf.ApplyBorders.Right;
    format.ApplyBorders.Top = dxf.ApplyBorders.Top;
    format.ApplyBorders.Bottom = dxf.ApplyBorders.Bottom;
    format.Borders.Left = dxf.Borders.Left;
    format.Borders.Right = dxf.Borders.Right;
    format.Borders.Top = dxf.Borders.Top;
    format.Borders.Bottom = dxf.Borders.Bottom;
    if (dxf.InsideBorders) {
      format.ApplyBorders.InsideVertical = dxf.InsideBorders->HasVertical;
      format.Borders.InsideVertical = dxf.InsideBorders->Vertical;
      format.ApplyBorders.InsideHorizontal = dxf.InsideBorders->HasHorizontal;
      format.Borders.InsideHorizontal = dxf.InsideBorders->Horizontal;
    }
  }
}

// ---------------------------------------------------------------------------
// Styles

void TXlsxTableStyleRecord::AddElement(int32_t tableStyleType, int32_t size, int32_t dxf) {
  if (dxf < 0 || !IsTableStyleType(tableStyleType)) return;
  auto& slot = Elements[size_t(tableStyleType)];
  if (slot) return;
  slot = std::make_unique<TXlsxTableStyleElementRecord>(TTableStyleType(tableStyleType), size, dxf);
  ++FElementCount;
}

const TXlsxTableStyleElementRecord* TXlsxTableStyleRecord::Element(TTableStyleType tableStyleType) const {
  const int32_t t = int32_t(tableStyleType);
  return IsTableStyleType(t) ? Elements[size_t(t)].get() : nullptr;
}

ICustomTableStyleRef TXlsxTableStyleRecord::ToCustomTableStyle(const TStyleStore& globals) const {
  ICustomTableStyleRef style = TCustomTableStyle_Create();
  style->Set_Name(Name);
  style->Set_CanBeUsedAsPivotTable(CanBeUsedAsPivot);
  style->Set_CanBeUsedAsTable(CanBeUsedAsTable);
  for (int32_t t = 0; t < TableStyleTypeCount; ++t)
    if (const auto& element = Elements[size_t(t)])
      element->ToCustomTableStyle(*style->CreateSection(TTableStyleType(t)), globals);
  return style;
}

std::unique_ptr<TXlsxTableStyleRecord> TXlsxTableStyleRecord::FromCustomTableStyle(const ICustomTableStyle& style,
                                                                                   TStyleStore& globals) {
  auto record = std::make_unique<TXlsxTableStyleRecord>(style.Get_Name(), style.Get_CanBeUsedAsPivotTable(),
                                                        style.Get_CanBeUsedAsTable());
  for (int32_t t = 0; t < TableStyleTypeCount; ++t) {
    const TTableStyleType type = TTableStyleType(t);
    record->Elements[size_t(t)] =
        TXlsxTableStyleElementRecord::FromCustomTableStyle(type, style.Get_Item(type), globals);
    if (record->Elements[size_t(t)]) ++record->FElementCount;
  }
  return record;
}

std::unique_ptr<TXlsxTableStyleRecord> TXlsxTableStyleRecord::WithNewName(const UString& name) const {
  auto record = std::make_unique<TXlsxTableStyleRecord>(name, CanBeUsedAsPivot, CanBeUsedAsTable);
  for (size_t i = 0; i < Elements.size(); ++i)
    if (Elements[i]) record->Elements[i] = Elements[i]->Clone();
  record->FElementCount = FElementCount;
  return record;
}

// ---------------------------------------------------------------------------
// The list

TXlsxTableStyleRecordList::TXlsxTableStyleRecordList()
    : FLookup(std::make_unique<TuDictionary<UString, TXlsxTableStyleRecord*>>(TZozIStringComparer::Ordinal())) {}

TXlsxTableStyleRecordList::~TXlsxTableStyleRecordList() {
  FList.clear();
  FLookup.reset();
}

void TXlsxTableStyleRecordList::Add(std::unique_ptr<TXlsxTableStyleRecord> record) {
  FLookup->SetItem(record->Name, record.get());
  FList.push_back(std::move(record));
}

bool TXlsxTableStyleRecordList::TryGetValue(const UString& name, TXlsxTableStyleRecord*& record) const {
  return FLookup->TryGetValue(name, record);
}

bool TXlsxTableStyleRecordList::ContainsName(const UString& name) const { return FLookup->ContainsKey(name); }

TXlsxTableStyleRecord* TXlsxTableStyleRecordList::Item(int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
  return FList[size_t(index)].get();
}

ICustomTableStyleRef TXlsxTableStyleRecordList::GetTableStyle(const UString& name,
                                                              const TStyleStore& globals) const {
  TXlsxTableStyleRecord* record = nullptr;
  return TryGetValue(name, record) ? record->ToCustomTableStyle(globals) : nullptr;
}

ICustomTableStyleRef TXlsxTableStyleRecordList::GetTableStyle(int32_t index, const TStyleStore& globals) const {
  return Item(index)->ToCustomTableStyle(globals);
}

int32_t TXlsxTableStyleRecordList::IndexOf(const TXlsxTableStyleRecord* record) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FList[size_t(i)].get() == record) return i;
  return -1;
}

void TXlsxTableStyleRecordList::ReplaceAt(int32_t index, std::unique_ptr<TXlsxTableStyleRecord> record) {
  FLookup->Remove(FList[size_t(index)]->Name);
  FList[size_t(index)] = std::move(record);
  FLookup->SetItem(FList[size_t(index)]->Name, FList[size_t(index)].get());
}

void TXlsxTableStyleRecordList::SetTableStyle(const ICustomTableStyle& style, TStyleStore& globals) {
  ValidateName(style.Get_Name());
  TXlsxTableStyleRecord* existing = nullptr;
  std::unique_ptr<TXlsxTableStyleRecord> record = TXlsxTableStyleRecord::FromCustomTableStyle(style, globals);
  if (TryGetValue(style.Get_Name(), existing))
    ReplaceAt(IndexOf(existing), std::move(record));
  else
    Add(std::move(record));
}

int32_t TXlsxTableStyleRecordList::ValidateName(const UString& name) {
  if (name.empty()) TZozMessages::ThrowException(TZozErr::ErrEmptyTableStyleName);
  if (name.size() >= 256) TZozMessages::ThrowException(TZozErr::ErrNameTooLong, {u"255"});
  return int32_t(name.size());
}

void TXlsxTableStyleRecordList::Rename(const UString& oldName, const UString& newName) {
  ValidateName(newName);
  TXlsxTableStyleRecord* old = nullptr;
  if (!TryGetValue(oldName, old)) TZozMessages::ThrowException(TZozErr::ErrTableStyleDoesntExist, {oldName});
  if (ContainsName(newName)) TZozMessages::ThrowException(TZozErr::ErrTableStyleAlreadyExists, {newName});
  ReplaceAt(IndexOf(old), old->WithNewName(newName));
}

void TXlsxTableStyleRecordList::DeleteAt(int32_t index) {
  const UString name = FList[size_t(index)]->Name;
  FLookup->Remove(name);
  FList.erase(FList.begin() + index);
  // Another style of the same name (added over it) stays findable.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (String_Equals(FList[size_t(i)]->Name, name, StringComparison::OrdinalIgnoreCase)) {
      FLookup->SetItem(FList[size_t(i)]->Name, FList[size_t(i)].get());
      break;
    }
  }
}

void TXlsxTableStyleRecordList::RemoveAt(int32_t index) {
  Item(index);
  DeleteAt(index);
}

void TXlsxTableStyleRecordList::Remove(const UString& name) {
  if (!ContainsName(name)) TZozMessages::ThrowException(TZozErr::ErrTableStyleDoesntExist, {name});
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (String_Equals(FList[size_t(i)]->Name, name, StringComparison::OrdinalIgnoreCase)) {
      DeleteAt(i);
      return;
    }
  }
}

void TXlsxTableStyleRecordList::Clear() {
  FList.clear();
  FLookup->Clear();
}

}  // namespace dedodiv
