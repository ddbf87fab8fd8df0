#pragma once
// The print settings records of a sheet: SETUP and PLS stay record objects
// of the sheet's page setup; HEADER, FOOTER, HEADERFOOTER, the margins and
// the boolean print flags are read into plain values on load and written
// back from them by the class writers here.
//
// SETUP keeps its 34 data bytes and reads and writes fixed offsets in them.
// While bit 2 of its options is set the printer-dependent values are "not
// initialised": their getters answer fixed defaults and any of their setters
// first initialises the record.

#include <cstdint>
#include <functional>
#include <memory>

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/core/nullable.h"
#include "spreadsheet/values/excel_color.h"
#include "spreadsheet/recordbase/base_record.h"
#include "spreadsheet/values/html_entities.h"
#include "spreadsheet/apivalues/number_format.h"  // TPrintErrors
#include "spreadsheet/apivalues/page_setup_values.h"
#include "spreadsheet/values/sheet_options.h"

namespace dedodiv {

class TDrawingWorkbook;


enum class TChartPrintSize : int32_t {
  NotDefined = -1, CustomView = 0, Strecth = 1, KeepAspectRatio = 2, DefinedInChart = 3
};

// Record ids this file needs beyond those of Xlr.
struct XlrPageSetup {
  static constexpr uint16_t PRINTSIZE = 0x0033;
};

class TSetupRecord : public TxBaseRecord {
 public:
  static constexpr int32_t DataLen = 34;
  // The record a new sheet has: every printer-dependent value not initialised.
  TSetupRecord();
  // Loader form. Data shorter than 34 bytes is completed from the new record's bytes.
  TSetupRecord(int32_t id, TBytes data, std::unique_ptr<TContinueRecord>& continueRec);

  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;

  void InitPrintOptions();
  void UnInitPrintOptions();
  void InitXlsx();
  bool Get_PrintOptionsNotInit() const;

  // The options word; while not initialised, bit 1 of the answer is
  // defaultPortrait. Reading changes nothing.
  int32_t GetPrintOptions(bool defaultPortrait) const;
  // While not initialised, writes the printer defaults in and leaves the
  // record marked not initialised, so that options set next find them.
  void WritePrinterDefaults();
  void SetPrintOptions(int32_t value);
  bool GetPageLandscape(bool defaultLandscape) const;
  void SetPageLandscape(bool value);

  int32_t Get_PaperSize() const;
  void Set_PaperSize(TPaperSize value);
  int32_t Get_Scale() const;
  void Set_Scale(int32_t value);
  int32_t Get_HPrintRes() const;
  void Set_HPrintRes(int32_t value);
  int32_t Get_VPrintRes() const;
  void Set_VPrintRes(int32_t value);
  int32_t Get_Copies() const;
  void Set_Copies(int32_t value);
  TPrintErrors Get_PrintErrors() const;
  void Set_PrintErrors(TPrintErrors value);
  TPrintComments Get_PrintComments() const;
  void Set_PrintComments(TPrintComments value);
  NullableInt32 Get_PageStart() const;
  void Set_PageStart(const NullableInt32& value);
  bool Get_PageStartInitialized() const;
  void Set_PageStartInitialized(bool value);
  int32_t Get_FitWidth() const;
  void Set_FitWidth(int32_t value);
  int32_t Get_FitHeight() const;
  void Set_FitHeight(int32_t value);
  double Get_HeaderMargin() const;
  void Set_HeaderMargin(double value);
  double Get_FooterMargin() const;
  void Set_FooterMargin(double value);

 private:
  int32_t Options() const { return GetWord(10); }
  void SetOption(int32_t mask, bool value);
};

// The printer driver's settings, held as read with their CONTINUE chain.
class TPlsRecord : public TxBaseRecord {
 public:
  static constexpr int32_t BlockSize = 8224;
  using TxBaseRecord::TxBaseRecord;
  // Driver data of any length: the first 8224 bytes become the record, each
  // further block of 8224 (the last one the rest) a CONTINUE part.
  static std::unique_ptr<TPlsRecord> FromLongData(const TBytes& bytes);
  std::unique_ptr<TBaseRecord> DoCopyTo(TSheetInfo* sheetInfo) const override;
};

class IHtmlFontEvent;

// The running format of a header or footer section while it is written as
// HTML (page_header_footer_html.cpp).
struct TPageHeaderFooterState {
  bool U = false;
  bool dU = false;
  bool SubScript = false;
  bool SuperScript = false;
  bool It = false;
  bool Bold = false;
  bool Stroke = false;
  int32_t FontSize = 10;
  TExcelColor FontColor;
  UString FontName;  // the CSS font family, empty for none

  void Init() { *this = TPageHeaderFooterState(); }
};

// HEADER and FOOTER: the text as a BIFF8 string with a 16-bit count, or no
// data for an empty text. Texts of 256 characters or more are refused.
struct TPageHeaderFooterRecord : TNotStorableRecord {
  static constexpr int32_t MaxLen = 255;
  static UString Text(const TBytes& data);
  static int32_t StandardSize(const UString& text);
  static void SaveRecord(IDataStream& dataStream, uint16_t id, const UString& text);

  // One section of a header or footer (its "&" codes) as an HTML fragment:
  // styles in spans, "&P" and "&N" as the page number and count, "&G" as the
  // picture tag. `now` is the serial date and time "&D" and "&T" show; the
  // first form takes the machine's local time once.
  static UString AsHtml(const TDrawingWorkbook* workbook, const UString& section, const UString& pictureTag,
                        int32_t pageNumber, int32_t pageCount, THtmlVersion htmlVersion, int32_t encoding,
                        IHtmlFontEvent* fontEvent);
  static UString AsHtml(const TDrawingWorkbook* workbook, const UString& section, const UString& pictureTag,
                        int32_t pageNumber, int32_t pageCount, THtmlVersion htmlVersion, int32_t encoding,
                        IHtmlFontEvent* fontEvent, double now);
  static void AddText(const TDrawingWorkbook* workbook, UString& html, std::u16string_view text,
                      THtmlVersion htmlVersion, int32_t encoding, const TPageHeaderFooterState& state,
                      UString& lastStyle);
  static void AddAttributes(const TDrawingWorkbook* workbook, UString& html, const TPageHeaderFooterState& state,
                            UString& lastStyle);
  static void FinishText(UString& html, const UString& lastStyle);
};

// HEADERFOOTER: the even-page and first-page texts and the four flags.
struct THeaderFooterExtRecord : TNotStorableRecord {
  // Whether a view id belongs to a known page setup (the sheet's own for
  // the empty id, a custom view's); the caller keeps the one it chose.
  using TSetupFinder = std::function<bool(const TGUID&)>;

  // Values start cleared; the record is read as far as its data goes and
  // only when it belongs to a known page setup, which the answer tells.
  static bool Parse(const TBytes& data, const TSetupFinder& findSetup, THeaderAndFooter& values);
  static bool NeedsToSave(const THeaderAndFooter& hf);
  static int32_t SizeOneString(const UString& text);
  static TBytes GetOneString(const UString& text, int32_t& count);
  // evenWithDefaults writes the record also for the default flags (a page
  // setup that was read with one keeps it).
  static int32_t StandardSize(const THeaderAndFooter& hf, bool evenWithDefaults = false);
  static void SaveRecord(IDataStream& dataStream, const TGUID& view, const THeaderAndFooter& hf,
                         bool evenWithDefaults = false);
};

// One-word boolean records: the word 1 is true, anything else false.
struct TBoolRecord : TNotStorableRecord {
  static constexpr int32_t StandardSize = 6;
  static bool Value(const TBytes& data);
  static void SaveBool(IDataStream& dataStream, uint16_t id, bool value);
};

struct TDoubleRecord : TNotStorableRecord {
  // The double at offset 0, or 0 for data of 7 bytes or fewer.
  static double Value(const TBytes& data);
};

struct THCenterRecord : TBoolRecord {
  static void SaveRecord(IDataStream& s, bool v) { SaveBool(s, Xlr::HCENTER, v); }
};
struct TVCenterRecord : TBoolRecord {
  static void SaveRecord(IDataStream& s, bool v) { SaveBool(s, Xlr::VCENTER, v); }
};
struct TPrintGridLinesRecord : TBoolRecord {
  static void SaveRecord(IDataStream& s, bool v) { SaveBool(s, Xlr::PRINTGRIDLINES, v); }
};
struct TPrintHeadersRecord : TBoolRecord {
  static void SaveRecord(IDataStream& s, bool v) { SaveBool(s, Xlr::PRINTHEADERS, v); }
};

// Margins in inches. A negative margin is not written; one above 49 inches
// is written as 49.
struct TMarginRecord : TDoubleRecord {
  static constexpr double MaxMargin = 49;
  static void SaveMargins(uint16_t id, IDataStream& dataStream, double value);
  static int32_t StandardSize(double value) { return value < 0 ? 0 : 12; }
};
struct TLeftMarginRecord : TMarginRecord {
  static void SaveRecord(IDataStream& s, double v) { SaveMargins(Xlr::LEFTMARGIN, s, v); }
};
struct TRightMarginRecord : TMarginRecord {
  static void SaveRecord(IDataStream& s, double v) { SaveMargins(Xlr::RIGHTMARGIN, s, v); }
};
struct TTopMarginRecord : TMarginRecord {
  static void SaveRecord(IDataStream& s, double v) { SaveMargins(Xlr::TOPMARGIN, s, v); }
};
struct TBottomMarginRecord : TMarginRecord {
  static void SaveRecord(IDataStream& s, double v) { SaveMargins(Xlr::BOTTOMMARGIN, s, v); }
};

struct TPrintSizeRecord : TWordRecord {
  static int32_t StandardSize(TChartPrintSize value) { return value == TChartPrintSize::NotDefined ? 0 : TWordRecord::StandardSize; }
  static void SaveRecord(IDataStream& dataStream, TChartPrintSize value);
};

}  // namespace dedodiv
