#pragma once
// The write-back of replies: the copy of the workbook the answers were read
// from, with each reply beside its answer. It works from what the window held
// when the command started, runs off the window's thread, and reports in the
// caption language.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/services.h"

// What the write-back works from, taken from the window when it starts.
struct TWriteBackJob {
  QString FileName;
  int32_t First = 0;
  int32_t Last = 0;
  int32_t Column = 0;
  int32_t FirstIndex = 1;
  bool InsertColumn = true;
  bool Japanese = false;
  bool BatchRunning = false;
  // The batch button is enabled: a batch can run over the answers as they are.
  bool BatchCanRun = true;
  QStringList Answers;
  QStringList Replies;
};

// What the write-back found and made, handed from its first step to its
// second: lines for the output area, what the copy leaves out, the copy's
// path, and the rows whose request got no reply.
struct TWriteBackResult {
  QStringList Lines;
  QStringList Notes;
  QString Copy;
  QList<int32_t> NoReplyRows;
  // The workbook opened by the first step, with the column for the replies
  // inserted when asked for; the second step writes and saves it.
  std::shared_ptr<dedodiv::TExcelFile> Workbook;
  // The replies as they go into the cells, from the first row on.
  QStringList Cells;
  // Merged areas that would hide replies, as the workbook holds them; the
  // second step unmerges them, once the teacher agreed.
  std::vector<dedodiv::TXlsCellRange> HidingMerges;
  // The cells holding data that the replies would write over.
  QStringList Overwritten;
};

// The first step, off the window's thread: the checks, the open, the column
// inserted, and what the replies would hide or write over. A failure is
// raised with the teacher's text (a refusal says what the teacher can do);
// nothing is saved then.
void PrepareWriteBack(const TWriteBackJob& job, const TWorkbookFactory& create, TWriteBackResult& result);

// The second step, off the window's thread, once the teacher agreed to what
// the first found: the merged areas over the replies unmerged, the replies
// written and the copy saved. Leaves no workbook in `result`.
void FinishWriteBack(const TWriteBackJob& job, TWriteBackResult& result);

// The questions the teacher answers between the steps, naming the cells;
// "no" writes nothing.
QString HidingMergesQuestion(const TWriteBackJob& job, const TWriteBackResult& result);
QString OverwriteQuestion(const TWriteBackJob& job, const TWriteBackResult& result);

// The confirmation: the copy written, the rows left without a reply, and
// what the copy leaves out.
QString SavedText(const TWriteBackResult& result, bool japanese, bool batchCanRun);
