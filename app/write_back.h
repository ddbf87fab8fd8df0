#pragma once
// The write-back of replies: the copy of the workbook the answers were read
// from, with each reply beside its answer. It works from what the window held
// when the command started, runs off the window's thread, and reports in the
// caption language.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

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

// What it gives back: lines for the output area, what the copy leaves out,
// the copy's path, and the rows whose request got no reply.
struct TWriteBackResult {
  QStringList Lines;
  QStringList Notes;
  QString Copy;
  QList<int32_t> NoReplyRows;
};

// Opens the workbook, inserts the column for the replies when asked to,
// writes the replies and saves the copy; a failure is raised with the
// teacher's text, and nothing is saved then.
void WriteBack(const TWriteBackJob& job, const TWorkbookFactory& create, TWriteBackResult& result);

// The confirmation: the copy written, the rows left without a reply, and
// what the copy leaves out.
QString SavedText(const TWriteBackResult& result, bool japanese, bool batchCanRun);
