#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("GPT_Markvane_ver1.7.64S");
  window.resize(1100, 480);
  window.show();
  return app.exec();
}
