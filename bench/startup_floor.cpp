// The floor of the start-up benchmark: a bare Qt Widgets window of the program's size that ends as
// soon as its first frame is painted. bench/startup.sh times it beside velto_business.
#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class FloorWindow : public QWidget {
 public:
  explicit FloorWindow(const QElapsedTimer& clock) : m_clock(clock) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::white);
    if (!m_painted) {
      m_painted = true;
      std::fprintf(stderr, "bare window: first frame after %.1f ms\n",
                   static_cast<double>(m_clock.nsecsElapsed()) / 1e6);
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
  }

 private:
  const QElapsedTimer& m_clock;
  bool m_painted = false;
};

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer clock;
  clock.start();
  QApplication application(argc, argv);
  FloorWindow window(clock);
  window.resize(1280, 720);
  window.show();
  return application.exec();
}
