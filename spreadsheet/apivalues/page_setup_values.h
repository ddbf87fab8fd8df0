#pragma once
// Page setup values of the workbook interface: header and footer texts,
// margins, the printer driver's settings block, and the paper sizes with
// their dimensions. The header and footer texts keep their ampersand codes
// as they stand; nothing here interprets them.

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/drawing/ui_graphics.h"

namespace dedodiv {

using UString = std::u16string;

enum class THeaderAndFooterKind : int32_t { Default = 0, FirstPage = 1, EvenPages = 2 };
enum class THeaderAndFooterPos : int32_t {
  HeaderLeft = 0, HeaderCenter = 1, HeaderRight = 2, FooterLeft = 3, FooterCenter = 4, FooterRight = 5
};

struct THeaderAndFooter {
  UString FDefaultHeader;  // every page, or the odd pages when even pages differ
  UString FDefaultFooter;
  UString FEvenHeader;
  UString FEvenFooter;
  UString FFirstHeader;
  UString FFirstFooter;
  bool FDiffEvenPages = false;
  bool FDiffFirstPage = false;
  bool FScaleWithDoc = false;
  bool FAlignMargins = false;

  static THeaderAndFooter Create() { return THeaderAndFooter{}; }
  // Sets the default text and clears both "different" flags, so every page
  // shows it; the even and first-page texts stay stored.
  void SetAllHeaders(const UString& text);
  void SetAllFooters(const UString& text);

  const UString& Get_DefaultHeader() const { return FDefaultHeader; }
  const UString& Get_DefaultFooter() const { return FDefaultFooter; }
  const UString& Get_EvenHeader() const { return FEvenHeader; }
  const UString& Get_EvenFooter() const { return FEvenFooter; }
  const UString& Get_FirstHeader() const { return FFirstHeader; }
  const UString& Get_FirstFooter() const { return FFirstFooter; }
  friend bool operator==(const THeaderAndFooter&, const THeaderAndFooter&) = default;
};

// Margins in inches.
struct TXlsMargins {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  double Header = 0;  // distance of the header from the top edge
  double Footer = 0;  // distance of the footer from the bottom edge

  static TXlsMargins Create() { return TXlsMargins{}; }
  static TXlsMargins Create(double left, double top, double right, double bottom, double header, double footer) {
    return TXlsMargins{left, top, right, bottom, header, footer};
  }
  friend bool operator==(const TXlsMargins&, const TXlsMargins&) = default;
};

// The printer driver's settings block as the file stores it.
struct TPrinterDriverSettings {
  std::vector<uint8_t> FData;

  static TPrinterDriverSettings Create(const std::vector<uint8_t>& data) { return TPrinterDriverSettings{data}; }
  static TPrinterDriverSettings Null() { return TPrinterDriverSettings{}; }
  bool IsNull() const { return FData.empty(); }
  bool HasValue() const { return !IsNull(); }
  const std::vector<uint8_t>& GetData() const { return FData; }
  friend bool operator==(const TPrinterDriverSettings&, const TPrinterDriverSettings&) = default;
};

// Paper sizes, numbered as the printer paper-size constants; 48, 49, 71 to
// 74 and 84 to 87 are not members.
enum class TPaperSize : int32_t {
  Undefined = 0, Letter = 1, Lettersmall = 2, Tabloid = 3, Ledger = 4, Legal = 5, Statement = 6, Executive = 7,
  A3 = 8, A4 = 9, A4small = 10, A5 = 11, B4_JIS = 12, B5_JIS = 13, Folio = 14, Quarto = 15, s10x14 = 16,
  s11x17 = 17, Note = 18, Envelope9 = 19, Envelope10 = 20, Envelope11 = 21, Envelope12 = 22, Envelope14 = 23,
  C = 24, D = 25, E = 26, EnvelopeDL = 27, EnvelopeC5 = 28, EnvelopeC3 = 29, EnvelopeC4 = 30, EnvelopeC6 = 31,
  EnvelopeC6_C5 = 32, B4_ISO = 33, B5_ISO = 34, B6_ISO = 35, EnvelopeItaly = 36, EnvelopeMonarch = 37,
  s63_4Envelope = 38, USStandardFanfold = 39, GermanStdFanfold = 40, GermanLegalFanfold = 41, B4_ISO_2 = 42,
  JapanesePostcard = 43, s9x11 = 44, s10x11 = 45, s15x11 = 46, EnvelopeInvite = 47, LetterExtra = 50,
  LegalExtra = 51, TabloidExtra = 52, A4Extra = 53, LetterTransverse = 54, A4Transverse = 55,
  LetterExtraTransv = 56, SuperA_A4 = 57, SuperB_A3 = 58, LetterPlus = 59, A4Plus = 60, A5Transverse = 61,
  B5_JIS_Transverse = 62, A3Extra = 63, A5Extra = 64, B5_ISO_Extra = 65, A2 = 66, A3Transverse = 67,
  A3ExtraTransverse = 68, DblJapanesePostcard = 69, A6 = 70, LetterRotated = 75, A3Rotated = 76,
  A4Rotated = 77, A5Rotated = 78, B4_JIS_Rotated = 79, B5_JIS_Rotated = 80, JapanesePostcardRot = 81,
  DblJapPostcardRot = 82, A6Rotated = 83, B6_JIS = 88, B6_JIS_Rotated = 89, s12x11 = 90,
};

// The member name of a paper size ("Letter", "s10x14"); empty for a number
// that is no member.
UString TPaperSizeRTTI(TPaperSize size);

struct TPaperDimensions {
  UString PaperName;
  double Width = 0;   // hundredths of an inch
  double Height = 0;  // hundredths of an inch

  // "Undefined" and a zero size for a number that is no member.
  static TPaperDimensions Create(TPaperSize paperSize);
  // The size in points, 72 to the inch.
  TUISize SizeInPoints() const { return TUISize::Create(Width * 72 / 100, Height * 72 / 100); }
};

}  // namespace dedodiv
