#pragma once
// The print page settings of a sheet or of one of its custom views:
// headers and footers, centring, margins, the SETUP and PLS records and a
// chart's print size, written in their fixed order. A negative margin is
// one not set and writes no record. HEADERFOOTER is written when its flags
// or texts say more than the defaults, or when the page setup was read with
// one.

#include <cstdint>
#include <memory>

#include "spreadsheet/core/base64_uri.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/apivalues/page_setup_values.h"

namespace dedodiv {

class TPageSetup {
 public:
  TPageSetup();
  virtual ~TPageSetup();
  TPageSetup(const TPageSetup&) = delete;
  TPageSetup& operator=(const TPageSetup&) = delete;

  // The margins a sheet prints with where none is set, in inches (the
  // header and footer margins are those of a new SETUP record).
  static constexpr double DefaultSideMargin = 0.7480314960629921;     // 1.9 cm
  static constexpr double DefaultTopBottomMargin = 0.984251968503937;  // 2.5 cm
  static constexpr double DefaultHeaderFooterMargin = 0.5;

  THeaderAndFooter HeaderAndFooter;
  bool HCenter = false;
  bool VCenter = false;
  double LeftMargin = -1.0;
  double RightMargin = -1.0;
  double TopMargin = -1.0;
  double BottomMargin = -1.0;
  std::unique_ptr<TPlsRecord> Pls;
  TChartPrintSize ChartPrintSize = TChartPrintSize::NotDefined;
  // A HEADERFOOTER record was read into HeaderAndFooter: a save writes one
  // again even with the default flags.
  bool HeaderFooterRead = false;

  TSetupRecord* Setup() const { return FSetup.get(); }
  void SetSetup(std::unique_ptr<TSetupRecord> record) { FSetup = std::move(record); }

  // A copy of the values without SETUP or PLS record.
  virtual std::unique_ptr<TPageSetup> MemberwiseClone() const;
  std::unique_ptr<TPageSetup> Clone(TSheetInfo* sheetInfo) const;
  void EnsureRequiredRecords(bool isChart);

  // customView: the view owning this page setup, the empty id for the sheet's own.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, const TGUID& customView) const;
  int32_t TotalSize() const;

 private:
  std::unique_ptr<TSetupRecord> FSetup;
};

}  // namespace dedodiv
