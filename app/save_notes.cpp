// Collects the trace entries of a save that say what the copy leaves out.

#include "app/save_notes.h"

#include "spreadsheet/core/trace.h"

TSaveNotes::TSaveNotes() : FWasEnabled(dedodiv::TDedoDivTrace::Get_Enabled()) {
  dedodiv::TDedoDivTrace::Set_Enabled(true);
  dedodiv::TDedoDivTrace::Set_OnError([this](dedodiv::TDedoDivErrorInfo& info) {
    if (info.Get_Error() == dedodiv::TDedoDivError::XlsxPartNotSaved)
      FNotes << QString::fromStdU16String(info.Get_Message());
  });
}

TSaveNotes::~TSaveNotes() {
  dedodiv::TDedoDivTrace::Set_OnError(nullptr);
  dedodiv::TDedoDivTrace::Set_Enabled(FWasEnabled);
}

QString TSaveNotes::Beside(const QString& message, const QStringList& notes) {
  if (notes.isEmpty()) return message;
  return message + QStringLiteral("\n") + notes.join(QStringLiteral("\n"));
}
