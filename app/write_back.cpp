// The write-back of replies (see write_back.h).

#include "app/write_back.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/app_errors.h"
#include "app/chatter.h"
#include "app/save_notes.h"
#include "app/text_util.h"
#include "app/workbook_files.h"
#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/values/cell_address.h"

namespace {

QString What(const std::exception& e) { return QString::fromUtf8(e.what()); }

std::filesystem::path ToPath(const QString& s) { return std::filesystem::path(s.toStdString()); }

// The most text a worksheet cell holds, in UTF-16 code units.
constexpr qsizetype kCellTextLimit = 32767;

// The reply as it fits in one cell: cut at the limit, never between the two
// halves of a surrogate pair.
QString FitInCell(const QString& reply) {
  if (reply.size() <= kCellTextLimit) return reply;
  qsizetype length = kCellTextLimit;
  if (reply.at(length - 1).isHighSurrogate()) --length;
  return reply.left(length);
}

QString ColumnName(int32_t column) { return QString::fromStdU16String(dedodiv::TCellAddress::EncodeColumn(column)); }

QString CellName(int32_t row, int32_t column) {
  return QString::fromStdU16String(dedodiv::TCellAddress::Create(row, column).CellRef());
}

QString RangeName(const dedodiv::TXlsCellRange& range) { return QString::fromStdU16String(range.CellRef()); }

// The first few names and how many more there are: a teacher reads the list
// in a message box.
QString NameList(const QStringList& names, bool japanese) {
  constexpr qsizetype kShown = 5;
  const QString list = names.mid(0, kShown).join(japanese ? QStringLiteral("、") : QStringLiteral(", "));
  if (names.size() <= kShown) return list;
  const QString more = QString::number(names.size() - kShown);
  return japanese ? list + QStringLiteral(" ほか%1個").arg(more) : list + QStringLiteral(" and %1 more").arg(more);
}

// A cell holds data unless it is empty or holds the empty text.
bool HoldsData(const dedodiv::TCellValue& value) {
  if (value.IsEmpty()) return false;
  return !value.IsString() || !value.AsString().ToString().empty();
}

// The merged areas that would hide replies: with the column inserted, those
// that run from the answers' column across into the next one (they grow over
// the new column); without it, those that cover a reply's cell other than by
// their first cell. In the order of the rows, each once, as the workbook
// holds them.
std::vector<dedodiv::TXlsCellRange> HidingMerges(dedodiv::TExcelFile& workbook, const TWriteBackJob& job) {
  std::vector<dedodiv::TXlsCellRange> found;
  const int32_t target = job.Column + 1;
  for (int32_t row = job.First; row <= job.Last; ++row) {
    const dedodiv::TXlsCellRange merged = workbook.CellMergedBounds(row, job.InsertColumn ? job.Column : target);
    if (job.InsertColumn ? merged.Right < target : (merged.Top == row && merged.Left == target)) continue;
    if (std::find(found.begin(), found.end(), merged) == found.end()) found.push_back(merged);
  }
  return found;
}

// The array formulas and data tables that run across the border between
// `column` and the next one, found from their cells right of it: each such
// cell is walked back, within its block, to the block's first cell.
std::vector<dedodiv::TXlsCellRange> BlocksAcross(dedodiv::TExcelFile& workbook, int32_t column) {
  std::vector<dedodiv::TXlsCellRange> blocks;
  auto inside = [&blocks](int32_t row, int32_t col) {
    return std::any_of(blocks.begin(), blocks.end(), [row, col](const dedodiv::TXlsCellRange& b) {
      return row >= b.Top && row <= b.Bottom && col >= b.Left && col <= b.Right;
    });
  };
  const int32_t rows = workbook.RowCount();
  for (int32_t row = 1; row <= rows; ++row) {
    const dedodiv::TCellValue cell = workbook.GetCellValue(row, column + 1);
    if (!cell.IsFormula() || inside(row, column + 1)) continue;
    const dedodiv::TFormula formula = cell.AsFormula();
    const dedodiv::TFormulaSpan span = formula.Span;
    if (span.ColSpan() < 2 || span.IsTopLeft()) continue;
    auto sameBlock = [&workbook, &formula](int32_t r, int32_t c) {
      const dedodiv::TCellValue v = workbook.GetCellValue(r, c);
      if (!v.IsFormula()) return false;
      const dedodiv::TFormula f = v.AsFormula();
      return f.Text() == formula.Text() && f.Span.RowSpan() == formula.Span.RowSpan() &&
             f.Span.ColSpan() == formula.Span.ColSpan();
    };
    auto topLeft = [&workbook](int32_t r, int32_t c) {
      return workbook.GetCellValue(r, c).AsFormula().Span.IsTopLeft();
    };
    int32_t r = row;
    int32_t c = column + 1;
    for (int32_t step = 1; step < span.ColSpan() && c > 1 && !topLeft(r, c) && sameBlock(r, c - 1); ++step) --c;
    for (int32_t step = 1; step < span.RowSpan() && r > 1 && !topLeft(r, c) && sameBlock(r - 1, c); ++step) --r;
    if (!topLeft(r, c)) continue;
    const auto block = dedodiv::TXlsCellRange::Create(r, c, r + span.RowSpan() - 1, c + span.ColSpan() - 1);
    if (block.Left <= column && block.Right > column && block.Bottom >= row) blocks.push_back(block);
  }
  return blocks;
}

// Why the column for the replies could not go in right of the answers'
// column, naming the place and what the teacher can do; the library's own
// words for a refusal it has none for.
QString InsertRefusedText(const dedodiv::EDedoDivZizAduzuviException& e, dedodiv::TExcelFile& workbook,
                          const TWriteBackJob& job) {
  const bool japanese = job.Japanese;
  const QString answers = ColumnName(job.Column);
  const QString next = ColumnName(job.Column + 1);
  const QString range = next + QStringLiteral(":") + next;
  // Writing into the next column as it is, which needs no column to go in.
  const QString uncheck =
      Say(japanese,
          "uncheck \"Add Column for Answers\" and write the replies back again: they then go into column %1 as it "
          "is, and you are asked first if any of its cells in the rows of the answers hold data.",
          "「回答を保存するためExcelを１列増やす」をオフにしてもう一度回答を保存すると、GPTの回答は%1列にそのまま"
          "書き込まれます（生徒の回答の行にあるそのセルにデータがあれば、先に確認します）。")
          .arg(next);
  const bool array = e.ErrorCode() == dedodiv::TXlsErr::ErrCantMovePartOfArrayFormula;
  if (array || e.ErrorCode() == dedodiv::TXlsErr::ErrCantMovePartOfTable) {
    QStringList names;
    for (const dedodiv::TXlsCellRange& block : BlocksAcross(workbook, job.Column)) names << RangeName(block);
    const QString where =
        names.isEmpty() ? QString()
                        : (japanese ? QStringLiteral("（%1）") : QStringLiteral(" (%1)")).arg(NameList(names, japanese));
    const QString text =
        array ? Say(japanese,
                    "The column for the replies cannot be inserted at %1: an array formula there%2 spans that column, "
                    "and only a whole array formula can be moved. Nothing was saved. To write the replies, move that "
                    "array formula in Excel so that it no longer runs across columns %3 and %4, save the workbook, "
                    "and write the replies back again.",
                    "回答用の列を%1に挿入できません。そこにある配列数式%2がこの列をまたいでおり、配列数式は全体でしか"
                    "移動できません。何も保存していません。回答を保存するには、Excelでその配列数式を%3列と%4列をまたがない"
                    "位置に移動してブックを保存してから、もう一度回答を保存してください。")
              : Say(japanese,
                    "The column for the replies cannot be inserted at %1: a data table there%2 spans that column, and "
                    "only a whole data table can be moved. Nothing was saved. To write the replies, move that data "
                    "table in Excel so that it no longer runs across columns %3 and %4, save the workbook, and write "
                    "the replies back again.",
                    "回答用の列を%1に挿入できません。そこにあるデータテーブル%2がこの列をまたいでおり、データテーブルは"
                    "全体でしか移動できません。何も保存していません。回答を保存するには、Excelでそのデータテーブルを%3列と"
                    "%4列をまたがない位置に移動してブックを保存してから、もう一度回答を保存してください。");
    return text.arg(range, where, answers, next) + Say(japanese, " Or ", "または") + uncheck;
  }
  if (e.ErrorCode() == dedodiv::TXlsErr::ErrTooManyColumns) {
    return Say(japanese,
               "The column for the replies cannot be inserted at %1: the last column of the sheet is in use, and "
               "the sheet has no room for another column. Nothing was saved.",
               "回答用の列を%1に挿入できません。シートの最後の列が使われていて、列を増やす余地がありません。"
               "何も保存していません。")
               .arg(range) +
           Say(japanese, " To write the replies anyway, ", "") + uncheck;
  }
  return Say(japanese, "The column for the replies cannot be inserted at %1: %2 Nothing was saved.",
             "回答用の列を%1に挿入できません: %2 何も保存していません。")
      .arg(range, What(e));
}

// Replies that would land on cells of an array formula or a data table.
QString InBlocksText(const QStringList& cells, const TWriteBackJob& job) {
  return Say(job.Japanese,
             "The replies cannot be written into %1: those cells belong to an array formula or a data table, which "
             "only changes whole. Nothing was saved. Check \"Add Column for Answers\" to write the replies into a new "
             "column, or move the array formula or data table out of column %2 in Excel, save the workbook, and "
             "write the replies back again.",
             "GPTの回答を%1に書き込めません。これらのセルは配列数式またはデータテーブルの一部で、全体でしか変更できません。"
             "何も保存していません。「回答を保存するためExcelを１列増やす」をオンにして新しい列に書き込むか、Excelで"
             "配列数式またはデータテーブルを%2列の外に移動してブックを保存してから、もう一度回答を保存してください。")
      .arg(NameList(cells, job.Japanese), ColumnName(job.Column + 1));
}

// How the replies of a workspace are made again once its batch has run: the
// batch runs once after each start-over (its button stays disabled after it).
QString RedoBatchSteps(bool japanese) {
  return Say(japanese,
             "press \"Inquiry and array initialization\", set the prompt again (\"Call the saved prompt\", then "
             "\"Setting the prompt statement\"), import the answers again and run the batch (every answer is sent "
             "again), then write the replies back.",
             "「問合せや配列の初期化」を押し、プロンプトをセットし直し（「前回のプロンプト」、続いて「プロンプト（質問の指示）の"
             "セット」）、回答を読み込み直して一括問合せを実行（すべての回答をもう一度送ります）してから、回答を保存して"
             "ください。");
}

// The texts a failed request leaves in the reply list.
bool IsNoReply(const QString& reply) {
  return reply == QLatin1String("Can't Get Answer") || reply == QLatin1String("Could not retrieve an answer.");
}

}  // namespace

void PrepareWriteBack(const TWriteBackJob& job, const TWorkbookFactory& create, TWriteBackResult& result) {
  // What can be told without the workbook is told before it is read: a
  // large workbook takes minutes to open.
  if (job.FileName.isEmpty() || job.First < 1) {
    // Nothing imported since start-up, or since starting over.
    throw EWorkbenchError(
        (job.Japanese ? QStringLiteral("Excelから読み込んだ回答がありません（起動後、または初期化の後）。「Excelからデータを問合せ"
                                       "配列に格納」で回答を読み込み、一括問合せを実行してから、回答を保存してください。")
                      : QStringLiteral("No answers have been imported from a workbook since the start or since "
                                       "starting over. Import the answers with \"Storing questions from Excel\", run "
                                       "the batch, then write the replies back."))
            .toStdString());
  }
  const int32_t count = job.Last - job.First + 1;
  if (count < 1) {
    throw EWorkbenchError(Say(job.Japanese, "Invalid row range: check FValue1/FValue3.",
                              "行の範囲が不正です: FValue1/FValue3を確認してください。")
                              .toStdString());
  }
  if (job.BatchRunning) {
    throw EWorkbenchError((job.Japanese ? QStringLiteral("一括問合せがまだ実行中です。「Completed!」が表示されてから、回答を"
                                                         "保存してください。")
                                        : QStringLiteral("The batch is still running; write the replies back once it "
                                                         "shows \"Completed!\"."))
                              .toStdString());
  }
  QStringList cells;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t row = job.First + k;
    const qsizetype index = static_cast<qsizetype>(job.FirstIndex) + k;
    // An empty entry is a reply the batch has not made (yet): the batch
    // stopped, still runs, or ran before these answers were imported.
    QString reply;
    if (index < job.Replies.size() && !job.Replies.at(index).isEmpty()) {
      reply = job.Replies.at(index);
    } else if (index < job.Answers.size() && IsBlankOrNoAnswer(job.Answers.at(index)) &&
               index >= job.Replies.size()) {
      // Blank answers at the end of the list are never sent.
      reply = QStringLiteral("No Answer");
    } else if (job.BatchCanRun) {
      throw EWorkbenchError((job.Japanese ? QStringLiteral("%1行目の回答に対するGPTの回答がありません。一括問合せを実行して"
                                                           "から、回答を保存してください。")
                                          : QStringLiteral("There is no reply for row %1; run the batch first."))
                                .arg(row)
                                .toStdString());
    } else {
      // The batch has run since the last start-over, and its button waits
      // for the next one.
      throw EWorkbenchError(
          ((job.Japanese ? QStringLiteral("%1行目の回答に対するGPTの回答がありません。一括問合せは初期化の後に一度だけ実行"
                                          "できます。")
                         : QStringLiteral("There is no reply for row %1. The batch runs once after each start-over; "
                                          "to run it for these answers, "))
               .arg(row) +
           RedoBatchSteps(job.Japanese))
              .toStdString());
    }
    if (IsNoReply(reply)) result.NoReplyRows << row;
    const QString cell = FitInCell(reply);
    if (cell.size() < reply.size()) {
      result.Lines << Say(job.Japanese,
                          "[write] row %1: the reply has %2 characters, more than a cell holds; only the first %3 "
                          "were written.",
                          "[write] %1行目: 回答が%2文字あり、セルに入る長さを超えるため、最初の%3文字だけを書き込みました。")
                          .arg(QString::number(row), QString::number(reply.size()), QString::number(cell.size()));
    }
    cells << cell;
  }
  const std::filesystem::path source = ToPath(job.FileName);
  const std::filesystem::path copy =
      source.parent_path() / (source.stem().string() + "2" + source.extension().string());
  std::error_code ec;
  if (std::filesystem::exists(copy, ec)) {
    // The copy is never replaced; the user moves it away to write again.
    throw EWorkbenchError(Say(job.Japanese, "The copy \"%1\" already exists; move or remove it to write the replies "
                                            "again.",
                              "コピー「%1」はすでにあります。回答をもう一度保存するには、このファイルを移動するか削除して"
                              "ください。")
                              .arg(QString::fromStdString(copy.string()))
                              .toStdString());
  }
  // The workbook moved since the import: only putting it back keeps these
  // replies beside their answers (importing it again starts them over).
  if (!std::filesystem::is_regular_file(source, ec)) {
    throw EWorkbenchError(MovedWorkbookText(job.FileName, job.Japanese).toStdString());
  }

  std::shared_ptr<dedodiv::TExcelFile> workbook = create();
  // The copy is as protected as the workbook: encrypted when it is.
  try {
    OpenWorkbook(*workbook, job.FileName, true, job.Japanese);
  } catch (const std::exception&) {
    if (!std::filesystem::is_regular_file(source, ec)) {
      throw EWorkbenchError(MovedWorkbookText(job.FileName, job.Japanese).toStdString());
    }
    throw;
  }
  const int32_t target = job.Column + 1;
  // Looked for before the column goes in, as the teacher sees the workbook.
  result.HidingMerges = HidingMerges(*workbook, job);
  if (job.InsertColumn) {
    // A whole column, as Insert Column makes it: widths, column formats and
    // everything below the used rows (merged cells, rules, drawings) move
    // right with the columns they belong to.
    try {
      workbook->InsertAndCopyRange(dedodiv::TXlsCellRange::Create(1, target, 1, target), 1, target, 1,
                                   dedodiv::TZozInsertMode::ShiftColRight, dedodiv::TRangeCopyMode::None);
    } catch (const dedodiv::EDedoDivZizAduzuviException& e) {
      // The workbook refused the column before changing anything: no copy.
      throw EWorkbenchError(InsertRefusedText(e, *workbook, job).toStdString());
    }
  }
  // What the replies would land on: a cell of an array formula or a data
  // table takes none (only the whole block changes), and a cell that holds
  // data is written over only when the teacher says so.
  QStringList inBlocks;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t row = job.First + k;
    const dedodiv::TCellValue value = workbook->GetCellValue(row, target);
    if (value.IsFormula() && !value.AsFormula().Span.IsOneCell()) {
      inBlocks << CellName(row, target);
    } else if (!job.InsertColumn && HoldsData(value)) {
      // An inserted column is blank: only the next column as it is holds data.
      result.Overwritten << CellName(row, target);
    }
  }
  if (!inBlocks.isEmpty()) throw EWorkbenchError(InBlocksText(inBlocks, job).toStdString());
  result.Workbook = std::move(workbook);
  result.Cells = std::move(cells);
  result.Copy = QString::fromStdString(copy.string());
}

void FinishWriteBack(const TWriteBackJob& job, TWriteBackResult& result) {
  const std::shared_ptr<dedodiv::TExcelFile> workbook = std::move(result.Workbook);
  const int32_t target = job.Column + 1;
  if (!result.HidingMerges.empty()) {
    // The teacher let these go: each merged area keeps what lies left of the
    // replies' column, and the reply shows beside it.
    auto* xls = dynamic_cast<dedodiv::DAziZada*>(workbook.get());
    if (xls == nullptr) throw EWorkbenchError("The merged cells cannot be changed in this workbook.");
    for (const dedodiv::TXlsCellRange& merged : result.HidingMerges) {
      // Where the area is now (grown over the new column, when one went in).
      const dedodiv::TXlsCellRange now = xls->CellMergedBounds(merged.Top, merged.Left);
      xls->UnMergeCells(now.Top, now.Left, now.Bottom, now.Right);
      const auto kept = dedodiv::TXlsCellRange::Create(merged.Top, merged.Left, merged.Bottom, job.Column);
      if (kept.Left <= kept.Right && (kept.Bottom > kept.Top || kept.Right > kept.Left)) {
        xls->MergeCells(kept.Top, kept.Left, kept.Bottom, kept.Right);
        result.Lines << Say(job.Japanese,
                            "[write] The cells %1 were unmerged in the copy, %2 staying merged, so that their replies "
                            "in column %3 show.",
                            "[write] コピーでは、%3列のGPTの回答が見えるように、セル%1の結合を解除しました（%2は結合した"
                            "ままです）。")
                            .arg(RangeName(merged), RangeName(kept), ColumnName(target));
      } else {
        result.Lines << Say(job.Japanese,
                            "[write] The cells %1 were unmerged in the copy, so that their replies in column %2 show.",
                            "[write] コピーでは、%2列のGPTの回答が見えるように、セル%1の結合を解除しました。")
                            .arg(RangeName(merged), ColumnName(target));
      }
    }
  }
  for (int32_t k = 0; k < result.Cells.size(); ++k) {
    workbook->SetCellValue(job.First + k, target, result.Cells.at(k).toStdU16String(), -1);
  }
  // What the copy leaves out of the workbook is said beside the success.
  const TSaveNotes notes;
  SaveWorkbook(*workbook, result.Copy, job.Japanese);
  result.Notes = notes.Notes();
}

QString HidingMergesQuestion(const TWriteBackJob& job, const TWriteBackResult& result) {
  QStringList names;
  for (const dedodiv::TXlsCellRange& merged : result.HidingMerges) names << RangeName(merged);
  const QString list = NameList(names, job.Japanese);
  const QString answers = ColumnName(job.Column);
  if (job.InsertColumn) {
    return Say(job.Japanese,
               "The merged cells %1 run across the place where the column for the replies goes in (between columns "
               "%2 and %3): they would grow over the new column and hide the replies in it. Unmerge them in the "
               "copy, so that every reply shows? The answers keep their cells in column %2; the workbook itself "
               "stays as it is. No writes nothing.",
               "結合セル%1は、回答用の列を挿入する位置（%2列と%3列の間）をまたいでいるため、挿入した列に広がって、"
               "そこに書くGPTの回答を隠してしまいます。コピーではこれらのセルの結合を解除して、すべての回答が見える"
               "ようにしますか？ 生徒の回答は%2列のセルに残り、元のブックは変わりません。「いいえ」を選ぶと何も書き込み"
               "ません。")
        .arg(list, answers, ColumnName(job.Column + 1));
  }
  return Say(job.Japanese,
             "The merged cells %1 cover cells of column %2, where the replies go, and would hide those replies. "
             "Unmerge them in the copy, so that every reply shows? The workbook itself stays as it is. No writes "
             "nothing.",
             "結合セル%1は、GPTの回答を書き込む%2列のセルを覆っているため、そこに書く回答が隠れてしまいます。コピーでは"
             "これらのセルの結合を解除して、すべての回答が見えるようにしますか？ 元のブックは変わりません。「いいえ」を"
             "選ぶと何も書き込みません。")
      .arg(list, ColumnName(job.Column + 1));
}

QString OverwriteQuestion(const TWriteBackJob& job, const TWriteBackResult& result) {
  return Say(job.Japanese,
             "\"Add Column for Answers\" is unchecked, so the replies go into column %1, which holds data in %2 of "
             "the answers' rows: %3. Write the replies over that data in the copy? The workbook itself stays as it "
             "is. No writes nothing.",
             "「回答を保存するためExcelを１列増やす」がオフなので、GPTの回答は%1列に書き込みますが、生徒の回答の行にある"
             "そのセルのうち%2個にはデータがあります: %3。コピーではこれらのセルをGPTの回答で上書きしますか？ 元のブック"
             "は変わりません。「いいえ」を選ぶと何も書き込みません。")
      .arg(ColumnName(job.Column + 1), QString::number(result.Overwritten.size()),
           NameList(result.Overwritten, job.Japanese));
}

QString SavedText(const TWriteBackResult& result, bool japanese, bool batchCanRun) {
  QString text = japanese ? QStringLiteral("データがExcelに出力されました") : QStringLiteral("Data has been exported to Excel.");
  text += japanese ? QStringLiteral("\n保存先: %1").arg(result.Copy) : QStringLiteral("\nThe copy: %1").arg(result.Copy);
  if (!result.NoReplyRows.isEmpty()) {
    QStringList rows;
    for (const int32_t row : result.NoReplyRows) rows << QString::number(row);
    const QString count = QString::number(result.NoReplyRows.size());
    text += japanese ? QStringLiteral("\n%1行（%2行目）はGPTから回答が得られず、「Can't Get Answer」などと書かれています。"
                                      "理由は出力欄に表示されています。")
                           .arg(count, rows.join(QStringLiteral("、")))
                     : QStringLiteral("\n%1 of the rows got no reply (row %2) and hold \"Can't Get Answer\" or \"Could "
                                      "not retrieve an answer.\" in the copy; the output area says why. ")
                           .arg(count, rows.join(QStringLiteral(", ")));
    // What gets them replies: the batch once more, over every answer; after
    // a batch has run, that takes a start-over first.
    if (batchCanRun) {
      text += Say(japanese,
                  "To get replies for them, remove or move this copy, run the batch again (every answer is sent "
                  "again), then write the replies back.",
                  "これらの回答を得るには、このコピーを移動または削除し、一括問合せをもう一度実行（すべての回答をもう一度"
                  "送ります）してから、回答を保存してください。");
    } else {
      text += Say(japanese, "The batch runs once after each start-over; to get replies for them, remove or move this "
                            "copy, ",
                  "一括問合せは初期化の後に一度だけ実行できます。これらの回答を得るには、このコピーを移動または削除し、") +
              RedoBatchSteps(japanese);
    }
  }
  return TSaveNotes::Beside(text, result.Notes);
}

