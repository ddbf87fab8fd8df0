// Chart texts into public text options and data labels, and the font of an
// FBI record kept to its chart and copied with it.

#include "spreadsheet/chart/chart_text_records.h"

#include "spreadsheet/chart/chart_ai_record.h"
#include "spreadsheet/chart/chart_format_records.h"
#include "spreadsheet/chart/chart_label_records.h"
#include "spreadsheet/chart/chart_layout_records.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/style_store.h"
#include "spreadsheet/recordbase/record_globals.h"
#include "spreadsheet/recordbase/sheet_info.h"

namespace dedodiv {

namespace {

constexpr int32_t TextSize = 31;

THZozAlignment HAlignOf(uint8_t value) {
  switch (value) {
    case 2: return THZozAlignment::center;
    case 3: return THZozAlignment::right;
    case 4: return THZozAlignment::justify;
    default: return THZozAlignment::left;
  }
}

TVZozAlignment VAlignOf(uint8_t value) {
  switch (value) {
    case 2: return TVZozAlignment::center;
    case 3: return TVZozAlignment::bottom;
    case 4: return TVZozAlignment::justify;
    default: return TVZozAlignment::top;
  }
}

}  // namespace

// --- TEXT ---

IChartTextOptions TChartTextRecord::GetTextBaseOptions(bool& forceAutomatic, TXlsChartLabelPosition& position,
                                                       NullableTChartRelativeRectangle& rectZeroBased) const {
  CheckField(0, TextSize);
  forceAutomatic = false;
  rectZeroBased = NullableTChartRelativeRectangle();
  IChartTextOptions options = TChartTextOptions_Create();
  options->Set_HAlign(HAlignOf(Data[0]));
  options->Set_VAlign(VAlignOf(Data[1]));
  options->Set_BackgroundMode(TBackgroundMode(Data[2]));
  options->Set_TextColor(std::make_shared<TChartFillOptions>(ColorFromLong(int32_t(GetCardinal(4))), 1));

  if (const auto* pos = FindRec<TChartPosRecord>())
    position = pos->GetLabelRectangle();
  else
    position = TXlsChartLabelPosition::Create(
        true, TXlsChartLabelPosition::TPoint{Ensure0To4000(int32_t(GetCardinal(8))),
                                             Ensure0To4000(int32_t(GetCardinal(12)))});

  if (const auto* layout = FindRec<TCrtLayout12Record>()) {
    if (layout->CheckCRCLabel(position.FPoint.X, position.FPoint.Y, int32_t(TDataLabelPosition::Any))) {
      if (layout->IsAutomaticXY())
        forceAutomatic = true;
      else
        rectZeroBased = layout->GetLabelRectangle();
    }
  }
  options->Set_Rotation(NullableInt32(int32_t(Data[30])));
  return options;
}

IChartTextOptions TChartTextRecord::GetTextOptions(TDrawingWorkbook* xls, double fontScale) const {
  bool forceAutomatic = false;
  TXlsChartLabelPosition position;
  NullableTChartRelativeRectangle rect;
  IChartTextOptions options = GetTextBaseOptions(forceAutomatic, position, rect);
  if (FChildren)
    for (int32_t i = 0; i < FChildren->Count(); ++i)
      if (const auto* font = dynamic_cast<const TChartFontXRecord*>(FChildren->Item(i)))
        options->Set_Font(font->GetFont(xls, fontScale));
  return options;
}

TDataLabelPosition TChartTextRecord::AddLabelOptions(TDataLabel& label) const {
  const int32_t flags = FieldWord(24);
  auto options = std::make_unique<TDataLabelOptions>();
  options->FAutoColor = (flags & 0x0001) != 0;
  options->FShowLegendKey = (flags & 0x0002) != 0;
  options->FShowValues = (flags & 0x0004) != 0;
  options->FDataType = (flags & 0x0010) != 0 ? TLabelDataValue::SeriesInfo : TLabelDataValue::Manual;
  options->FDeleted = (flags & 0x0040) != 0;
  options->FShowCategories = (flags & 0x4000) != 0 || (flags & 0x0800) != 0;
  options->FShowPercents = (flags & 0x1000) != 0;
  options->FShowBubbles = (flags & 0x2000) != 0;
  const auto dlp = TDataLabelPosition(Get_Dlp());
  options->FPosition = dlp;
  label.Set_LabelOptions(std::move(options));
  return dlp;
}

IDataLabel TChartTextRecord::GetDataLabel(TDrawingWorkbook* xls, IFormulaPrintCells* cellList,
                                          IFormulaPrintGlobals* printGlobals, const TFormatRecordList* formats,
                                          int32_t sheet, bool withDefinitions, bool withValues, double fontScale,
                                          const TWState& wState, bool dataValuesHidden) const {
  IDataLabel label = TDataLabel_Create();
  bool forceAutomatic = false;
  TXlsChartLabelPosition position;
  NullableTChartRelativeRectangle rect;
  label->Set_TextOptions(GetTextBaseOptions(forceAutomatic, position, rect));
  label->Set_PositionXls(position);
  label->Set_PositionZeroBased(rect);
  AddLabelOptions(*label);
  TDataLabelOptions* options = label->Get_LabelOptions();
  if (forceAutomatic) options->FPosition = TDataLabelPosition::Automatic;

  std::vector<TRTFRun> runs;
  bool hasRuns = false;
  if (FChildren)
    for (int32_t i = 0; i < FChildren->Count(); ++i) {
      TBaseRecord* child = FChildren->Item(i);
      if (auto* ext = dynamic_cast<TChartDataLabExtContentsRecord*>(child)) {
        options->FShowValues = ext->Get_ShowValues();
        options->FShowSeriesName = ext->Get_ShowSeriesName();
        options->FShowCategories = ext->Get_ShowCategories();
        options->FShowPercents = ext->Get_ShowPercents();
        options->FShowBubbles = ext->Get_ShowBubbles();
        options->FSeparator = ext->Get_Separator();
      } else if (auto* font = dynamic_cast<TChartFontXRecord*>(child)) {
        label->Get_TextOptions()->Set_Font(font->GetFont(xls, fontScale));
      } else if (auto* link = dynamic_cast<TChartObjectLinkRecord*>(child)) {
        label->Set_LinkedTo(TLinkOption(link->Get_LinkType()));
        label->Set_SeriesIndex(link->Get_SeriesIndex());
        label->Set_DataPointIndex(link->Get_DataPointIndex());
      } else if (auto* frame = dynamic_cast<TChartFrameRecord*>(child)) {
        label->Set_Frame(frame->GetFrameOptions(xls, false));
      } else if (auto* alruns = dynamic_cast<TChartALRunsRecord*>(child)) {
        runs = alruns->Runs(xls);
        hasRuns = true;
      } else if (auto* ai = dynamic_cast<TChartAIRecord*>(child)) {
        if (ai->LinkId == 0) {
          if (withDefinitions) label->Set_LabelDefinition(ai->GetDefinition(cellList, printGlobals, wState));
          if (withValues && options->FDataType == TLabelDataValue::Manual) {
            TChartFormatList noFormats;
            label->Set_LabelValues(TDrawingValue::CellValueArrayToDrawingValueArray(
                ai->GetValues(ai->RefType, xls, sheet, FChildren.get(), false, noFormats, dataValuesHidden)));
          }
        }
        if ((ai->OptionFlags & 1) != 0 && formats) label->Set_NumberFormat(formats->Format(ai->FormatIndex));
      }
    }

  if (hasRuns && !label->Get_LabelValues().empty() && options->FDataType == TLabelDataValue::Manual) {
    std::vector<TDrawingValue> values = label->Get_LabelValues();
    for (TDrawingValue& value : values)
      if (value.GetIsCellValue() && value.GetCellValue().ValueType() == TCellValueType::StringValue)
        value = TDrawingValue::Create(TRichString::Create(value.GetCellValue().AsString().Value(), runs));
    label->Set_LabelValues(std::move(values));
  }
  return label;
}

int32_t TChartTextRecord::SeriesIndex() const {
  const auto* link = FindRec<TChartObjectLinkRecord>();
  return link ? link->Get_SeriesIndex() : -1;
}

// --- FBI ---

void TChartFBIRecord::Set_FontId(int32_t value) {
  CheckField(8, 2);
  SetWord(8, value);
}

std::unique_ptr<TChartBaseRecord> TChartFBIRecord::MemberwiseClone() const {
  auto copy = std::make_unique<TChartFBIRecord>(Id, TBytes());
  copy->Globals = Globals;
  return copy;
}

void TChartFBIRecord::KeepFont() {
  if (!Globals || DataSize() < 10) return;
  TFontRecordList* fonts = Globals->StyleLists().Fonts.get();
  int32_t position = GetWord(8);
  if (position > 4) --position;
  if (fonts && position > 0 && position < fonts->Count()) fonts->Item(position)->Reuse = false;
}

void TChartFBIRecord::FixFontIdOnCopy(IRecordGlobals* sourceGlobals, IRecordGlobals* destGlobals,
                                      TSheetInfo* sheetInfo) {
  if (!sourceGlobals || !destGlobals) return;
  TFontRecordList* source = sourceGlobals->StyleLists().Fonts.get();
  TFontRecordList* dest = destGlobals->StyleLists().Fonts.get();
  if (!source || !dest || source->Count() == 0) return;
  int32_t position = Get_FontId();
  if (position == 4)
    position = 0;
  else if (position > 4)
    --position;
  if (position < 0 || position >= source->Count()) position = 0;
  TFontRecord* font = source->Item(position);
  std::unique_ptr<TBaseRecord> copy = TBaseRecord::Clone(font, sheetInfo);
  auto* fontCopy = dynamic_cast<TFontRecord*>(copy.get());
  if (!fontCopy) XlsMessages::ThrowException(TXlsErr::ErrInternal);
  copy.release();
  fontCopy->Reuse = false;
  const int32_t index = dest->AddNotReusableFont(std::unique_ptr<TFontRecord>(fontCopy));
  Set_FontId(index);
  font->CopiedTo = index;
}

std::unique_ptr<TChartBaseRecord> TChartFBIRecord::CopyTo(TBaseChartCache* cache, TSheetInfo* sheetInfo) const {
  std::unique_ptr<TChartBaseRecord> copy = TxChartBaseRecord::CopyTo(cache, sheetInfo);
  // A record made in memory names no workbook: there is no font to carry.
  if (!Globals) return copy;
  auto* fbi = static_cast<TChartFBIRecord*>(copy.get());
  IRecordGlobals* dest = sheetInfo && sheetInfo->DestGlobals ? sheetInfo->DestGlobals : Globals;
  if (fbi->DataSize() >= 10) fbi->FixFontIdOnCopy(Globals, dest, sheetInfo);
  fbi->Globals = dest;
  return copy;
}

}  // namespace dedodiv
