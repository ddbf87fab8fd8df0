// Equality, hashing and copies of the standard definition and its masks.

#include "spreadsheet/condfmt/cond_fmt_def_standard.h"

#include "spreadsheet/core/hash_coder.h"

namespace dedodiv {

int32_t TCondFmtApplyFont::GetHashCode() const {
  const HashCoder::TValue v[] = {FSize20, FColor, FBoldAndItalic, FStrikeout, FSubSuperscript, FUnderline};
  return HashCoder::GetHashObj(v);
}

int32_t TCondFmtApplyBorders::GetHashCode() const {
  const HashCoder::TValue v[] = {FLeft, FTop, FRight, FBottom};
  return HashCoder::GetHashObj(v);
}

TConditionalFormatDefStandard::TConditionalFormatDefStandard() { Fill = TZozFillPattern::Create(); }

std::unique_ptr<TConditionalFormatDefStandard> TConditionalFormatDefStandard::CloneStandard() const {
  // The fill is copied as a record: a gradient it refers to is shared.
  return std::unique_ptr<TConditionalFormatDefStandard>(new TConditionalFormatDefStandard(*this));
}

std::unique_ptr<TConditionalFormatDef> TConditionalFormatDefStandard::Clone() const { return CloneStandard(); }

namespace {
bool AppliesStyle(const TCondFmtApplyFont& f) { return f.FBoldAndItalic || f.FStrikeout || f.FSubSuperscript; }
}  // namespace

bool TConditionalFormatDefStandard::Equals(const TDedoDivObject* other) const {
  auto* b = dynamic_cast<const TConditionalFormatDefStandard*>(other);
  if (b == nullptr) return false;
  if (!(ApplyFont == b->ApplyFont)) return false;
  if (ApplyFont.FSize20 && Font.Size20 != b->Font.Size20) return false;
  if (ApplyFont.FColor && !(Font.Color == b->Font.Color)) return false;
  if (AppliesStyle(ApplyFont) && Font.Style.ToBits() != b->Font.Style.ToBits()) return false;
  if (ApplyFont.FUnderline && Font.Underline != b->Font.Underline) return false;
  if (FApplyNumericFormat != b->FApplyNumericFormat) return false;
  if (FApplyNumericFormat && FNumericFormat != b->FNumericFormat) return false;
  if (!(ApplyFill == b->ApplyFill)) return false;
  if (!(Fill == b->Fill)) return false;
  if (!(ApplyBorders == b->ApplyBorders)) return false;
  if (ApplyBorders.FLeft && !(Borders.Left == b->Borders.Left)) return false;
  if (ApplyBorders.FRight && !(Borders.Right == b->Borders.Right)) return false;
  if (ApplyBorders.FTop && !(Borders.Top == b->Borders.Top)) return false;
  if (ApplyBorders.FBottom && !(Borders.Bottom == b->Borders.Bottom)) return false;
  return true;
}

int32_t TConditionalFormatDefStandard::GetHashCode() const {
  using HashCoder::GetHashIncremental;
  int32_t h = ApplyFont.GetHashCode();
  if (ApplyFont.FSize20) h = GetHashIncremental(h, Font.Size20);
  if (ApplyFont.FColor) h = GetHashIncremental(h, Font.Color.GetHashCode());
  if (AppliesStyle(ApplyFont)) h = GetHashIncremental(h, static_cast<int32_t>(Font.Style.ToBits()));
  if (ApplyFont.FUnderline) h = GetHashIncremental(h, static_cast<int32_t>(Font.Underline));
  h = GetHashIncremental(h, HashCoder::Hash(FApplyNumericFormat));
  if (FApplyNumericFormat && !FNumericFormat.empty()) h = GetHashIncremental(h, HashCoder::Hash(FNumericFormat));
  h = GetHashIncremental(h, ApplyFill.GetHashCode());
  h = GetHashIncremental(h, Fill.GetHashCode());
  h = GetHashIncremental(h, ApplyBorders.GetHashCode());
  if (ApplyBorders.FLeft) h = GetHashIncremental(h, Borders.Left.GetHashCode());
  if (ApplyBorders.FRight) h = GetHashIncremental(h, Borders.Right.GetHashCode());
  if (ApplyBorders.FTop) h = GetHashIncremental(h, Borders.Top.GetHashCode());
  if (ApplyBorders.FBottom) h = GetHashIncremental(h, Borders.Bottom.GetHashCode());
  return h;
}

}  // namespace dedodiv
