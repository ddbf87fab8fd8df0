// The write-back of replies (see write_back.h).

#include "app/write_back.h"

#include <filesystem>
#include <memory>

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

// Why the column for the replies could not go in before column `column`,
// naming the column; the library's own words for a refusal it has none for.
QString InsertRefusedText(const dedodiv::EDedoDivZizAduzuviException& e, int32_t column, bool japanese) {
  const QString letters = QString::fromStdU16String(dedodiv::TCellAddress::EncodeColumn(column));
  const QString range = letters + QStringLiteral(":") + letters;
  switch (e.ErrorCode()) {
    case dedodiv::TXlsErr::ErrCantMovePartOfArrayFormula:
      return Say(japanese,
                 "The column for the replies cannot be inserted at %1: an array formula there spans that column, "
                 "and only a whole array formula can be moved. Nothing was saved.",
                 "回答用の列を%1に挿入できません。そこにある配列数式がこの列をまたいでおり、配列数式は全体でしか移動"
                 "できません。何も保存していません。")
          .arg(range);
    case dedodiv::TXlsErr::ErrCantMovePartOfTable:
      return Say(japanese,
                 "The column for the replies cannot be inserted at %1: a data table there spans that column, and "
                 "only a whole data table can be moved. Nothing was saved.",
                 "回答用の列を%1に挿入できません。そこにあるデータテーブルがこの列をまたいでおり、データテーブルは"
                 "全体でしか移動できません。何も保存していません。")
          .arg(range);
    case dedodiv::TXlsErr::ErrTooManyColumns:
      return Say(japanese,
                 "The column for the replies cannot be inserted at %1: the last column of the sheet is in use, and "
                 "the sheet has no room for another column. Nothing was saved.",
                 "回答用の列を%1に挿入できません。シートの最後の列が使われていて、列を増やす余地がありません。"
                 "何も保存していません。")
          .arg(range);
    default:
      return Say(japanese, "The column for the replies cannot be inserted at %1: %2 Nothing was saved.",
                 "回答用の列を%1に挿入できません: %2 何も保存していません。")
          .arg(range, What(e));
  }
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

void WriteBack(const TWriteBackJob& job, const TWorkbookFactory& create, TWriteBackResult& result) {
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

  const std::unique_ptr<dedodiv::TExcelFile> workbook = create();
  // The copy is as protected as the workbook: encrypted when it is.
  try {
    OpenWorkbook(*workbook, job.FileName, true, job.Japanese);
  } catch (const std::exception&) {
    if (!std::filesystem::is_regular_file(source, ec)) {
      throw EWorkbenchError(MovedWorkbookText(job.FileName, job.Japanese).toStdString());
    }
    throw;
  }
  if (job.InsertColumn) {
    // A whole column, as Insert Column makes it: widths, column formats and
    // everything below the used rows (merged cells, rules, drawings) move
    // right with the columns they belong to.
    try {
      workbook->InsertAndCopyRange(dedodiv::TXlsCellRange::Create(1, job.Column + 1, 1, job.Column + 1), 1,
                                   job.Column + 1, 1, dedodiv::TZozInsertMode::ShiftColRight,
                                   dedodiv::TRangeCopyMode::None);
    } catch (const dedodiv::EDedoDivZizAduzuviException& e) {
      // The workbook refused the column before changing anything: no copy.
      throw EWorkbenchError(InsertRefusedText(e, job.Column + 1, job.Japanese).toStdString());
    }
  }
  for (int32_t k = 0; k < count; ++k) workbook->SetCellValue(job.First + k, job.Column + 1, cells.at(k).toStdU16String(), -1);
  // What the copy leaves out of the workbook is said beside the success.
  const TSaveNotes notes;
  SaveWorkbook(*workbook, QString::fromStdString(copy.string()), job.Japanese);
  result.Notes = notes.Notes();
  result.Copy = QString::fromStdString(copy.string());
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

