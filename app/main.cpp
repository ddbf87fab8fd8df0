#include <QApplication>
#include <memory>

#include "app/gui_port.h"
#include "app/main_form.h"
#include "app/open_excel2.h"
#include "openai/http.h"
#include "spreadsheet/render/qt_graphics_factory.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Fonts (the column-width unit of workbooks opened) and pictures checked
  // on load come from the Qt graphics back-end, over this application.
  dedodiv::InitDedoDivGraphics();
  // The REST client's HTTP layer is ready before the first chat client is made.
  openai::InitializeHttpLayer();
  int result = 0;
  {
    const TWorkbenchServices services = TWorkbenchServices::Defaults();
    TForm1 form(services);
    form.show();
    // One picker is made at start-up and kept hidden; the import makes its own.
    Topen_excel2 picker(services);
    result = app.exec();
    // Workers still waiting on the network give up now, and the program ends
    // only after they have; their queued updates are never run.
    openai::FinalizeHttpLayer();
    JoinWorkers();
  }
  dedodiv::ShutdownDedoDivGraphics();
  return result;
}
