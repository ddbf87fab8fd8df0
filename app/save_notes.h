#pragma once
// What a save leaves out of the copy it writes, as the spreadsheet library's
// trace reports it while the save runs, so that the workbench can say so
// beside its success message. One object watches the trace from its making
// to its end (the library's trace has one handler for the process; the
// workbench installs none otherwise) and restores the trace as it was.

#include <QString>
#include <QStringList>

class TSaveNotes {
 public:
  TSaveNotes();
  ~TSaveNotes();
  TSaveNotes(const TSaveNotes&) = delete;
  TSaveNotes& operator=(const TSaveNotes&) = delete;

  // One line per part or sheet left out, in the order the save met them.
  const QStringList& Notes() const { return FNotes; }
  // The message, then each note on a line of its own.
  QString Beside(const QString& message) const { return Beside(message, FNotes); }
  static QString Beside(const QString& message, const QStringList& notes);

 private:
  QStringList FNotes;
  bool FWasEnabled;
};
