#include "spreadsheet/formats/custom_table_style.h"

#include "spreadsheet/core/hash_coder.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_ops.h"

namespace dedodiv {

namespace {

constexpr int32_t HashNotApplied = 0x2E5;

int32_t Applied(bool flag, int32_t hash) { return flag ? hash : HashNotApplied; }

int32_t Flags(std::initializer_list<bool> flags) {
  int32_t bits = 0, bit = 1;
  for (bool f : flags) {
    if (f) bits |= bit;
    bit <<= 1;
  }
  return bits;
}

}  // namespace

// ---------------------------------------------------------------------------
// TTableFormat

std::unique_ptr<TTableFormat> TTableFormat::MemberwiseClone() const {
  auto c = std::make_unique<TTableFormat>();
  c->ApplyFont = ApplyFont;
  c->Font = Font;
  c->ApplyFill = ApplyFill;
  c->Fill = Fill.Clone();
  c->ApplyBorders = ApplyBorders;
  c->Borders = Borders;
  return c;
}

bool TTableFormat::Equals(const TDedoDivObject* otherObject) const {
  const auto* other = dynamic_cast<const TTableFormat*>(otherObject);
  if (!other) return false;
  if (!(ApplyFont == other->ApplyFont)) return false;
  if (ApplyFont.Color && !(Font.Color == other->Font.Color)) return false;
  if ((ApplyFont.BoldAndItalic || ApplyFont.Strikeout) && !(Font.Style == other->Font.Style)) return false;
  if (ApplyFont.Underline && Font.Underline != other->Font.Underline) return false;
  if (!(ApplyFill == other->ApplyFill) || !Fill.Equals(other->Fill)) return false;
  if (!(ApplyBorders == other->ApplyBorders)) return false;
  const TTableApplyBorders& a = ApplyBorders;
  const TTableBorders& b = Borders;
  const TTableBorders& o = other->Borders;
  return (!a.Left || b.Left == o.Left) && (!a.Top || b.Top == o.Top) && (!a.Right || b.Right == o.Right) &&
         (!a.Bottom || b.Bottom == o.Bottom) && (!a.InsideVertical || b.InsideVertical == o.InsideVertical) &&
         (!a.InsideHorizontal || b.InsideHorizontal == o.InsideHorizontal);
}

int32_t TTableFormat::GetHashCode() const {
  const TTableApplyFont& f = ApplyFont;
  const TTableApplyBorders& a = ApplyBorders;
  return HashCoder::GetHash(
      Flags({f.Color, f.BoldAndItalic, f.Strikeout, f.Underline}), Applied(f.Color, Font.Color.GetHashCode()),
      Applied(f.BoldAndItalic || f.Strikeout, Font.Style.ToBits()), Applied(f.Underline, int32_t(Font.Underline)),
      Flags({ApplyFill.Pattern, ApplyFill.FgColor, ApplyFill.BgColor}), Fill.GetHashCode(),
      Flags({a.Left, a.Top, a.Right, a.Bottom, a.InsideVertical, a.InsideHorizontal}),
      HashCoder::GetHash(Applied(a.Left, Borders.Left.GetHashCode()), Applied(a.Top, Borders.Top.GetHashCode()),
                         Applied(a.Right, Borders.Right.GetHashCode()), Applied(a.Bottom, Borders.Bottom.GetHashCode()),
                         Applied(a.InsideVertical, Borders.InsideVertical.GetHashCode()),
                         Applied(a.InsideHorizontal, Borders.InsideHorizontal.GetHashCode())));
}

// ---------------------------------------------------------------------------
// TCustomTableStyleSection

std::unique_ptr<TCustomTableStyleSection> TCustomTableStyleSection::Clone() const {
  auto c = std::make_unique<TCustomTableStyleSection>();
  c->Format = Format->Clone();
  c->SectionSize = SectionSize;
  return c;
}

bool TCustomTableStyleSection::Equals(const TDedoDivObject* otherObject) const {
  const auto* other = dynamic_cast<const TCustomTableStyleSection*>(otherObject);
  return other && SectionSize == other->SectionSize && Format->Equals(other->Format.get());
}

int32_t TCustomTableStyleSection::GetHashCode() const {
  return HashCoder::GetHash(SectionSize, Format->GetHashCode());
}

// ---------------------------------------------------------------------------
// TCustomTableStyle

int32_t TCustomTableStyle::CheckSection(TTableStyleType type) const {
  const int32_t t = int32_t(type);
  if (t < 0 || t >= Get_SectionCount())
    TZozMessages::ThrowException(TZozErr::ErrInvalidValue, {u"section", t, 0, Get_SectionCount() - 1});
  return t;
}

TCustomTableStyleSection* TCustomTableStyle::CreateSection(TTableStyleType type) {
  auto& slot = Sections[size_t(CheckSection(type))];
  slot = std::make_unique<TCustomTableStyleSection>();
  return slot.get();
}

void TCustomTableStyle::DeleteSection(TTableStyleType type) { Sections[size_t(CheckSection(type))].reset(); }

TCustomTableStyleSection* TCustomTableStyle::Get_Item(TTableStyleType type) const {
  return Sections[size_t(CheckSection(type))].get();
}

ICustomTableStyleRef TCustomTableStyle::Clone() const {
  auto c = std::make_shared<TCustomTableStyle>();
  c->FName = FName;
  c->FCanBeUsedAsPivotTable = FCanBeUsedAsPivotTable;
  c->FCanBeUsedAsTable = FCanBeUsedAsTable;
  for (size_t i = 0; i < Sections.size(); ++i)
    if (Sections[i]) c->Sections[i] = Sections[i]->Clone();
  return c;
}

bool TCustomTableStyle::Equals(const TRefCountObject* otherObject) const {
  const auto* other = dynamic_cast<const TCustomTableStyle*>(otherObject);
  if (!other) return false;
  if (!String_Equals(FName, other->FName, StringComparison::OrdinalIgnoreCase)) return false;
  if (FCanBeUsedAsPivotTable != other->FCanBeUsedAsPivotTable || FCanBeUsedAsTable != other->FCanBeUsedAsTable)
    return false;
  for (size_t i = 0; i < Sections.size(); ++i) {
    const TCustomTableStyleSection* a = Sections[i].get();
    const TCustomTableStyleSection* b = other->Sections[i].get();
    if (!a || !b) {
      if (a != b) return false;
    } else if (!a->Equals(b)) {
      return false;
    }
  }
  return true;
}

int32_t TCustomTableStyle::GetHashCode() const {
  // The name is hashed ignoring case, so that equal styles hash alike.
  int32_t h = HashCoder::GetHash(FName.empty() ? 0 : HashCoder::HashCaseInsensitive(FName),
                                 HashCoder::Hash(FCanBeUsedAsPivotTable), HashCoder::Hash(FCanBeUsedAsTable));
  for (const auto& section : Sections)
    if (section) h = HashCoder::GetHashIncremental(h, section->GetHashCode());
  return h;
}

ICustomTableStyleRef TCustomTableStyle_Create() { return std::make_shared<TCustomTableStyle>(); }

}  // namespace dedodiv
