// From the start of the window's process to its first paint, as a user waits for it: the program
// starts itself again as the window (the same code as placesim), which tells the moment of its
// first paint; the median of several starts. Qt's platform is the environment's: offscreen by
// QT_QPA_PLATFORM=offscreen, or the X display of DISPLAY (Xvfb, say).
//   paint_bench [--runs=N]   (21 by default)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "ui/qt/analysis.h"
#include "ui/qt/form.h"

extern char** environ;

namespace {

int64_t Nanos() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

// Ends the process at the window's first paint, writing the clock to the pipe.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(int fd) : fd_(fd) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint && fd_ >= 0) {
      const int64_t now = Nanos();
      [[maybe_unused]] const ssize_t n = write(fd_, &now, sizeof now);
      close(std::exchange(fd_, -1));
      QTimer::singleShot(0, qApp, &QApplication::quit);
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  int fd_;
};

int Window(int argc, char** argv, int fd) {
  QApplication app(argc, argv);
  ui::SetIdentity();
  ui::TForm1 form;
  FirstPaint paint(fd);
  form.installEventFilter(&paint);
  form.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--window") == 0)
    return Window(1, argv, std::atoi(argv[2]));
  int runs = 21;
  for (int k = 1; k < argc; ++k)
    if (std::strncmp(argv[k], "--runs=", 7) == 0) runs = std::max(1, std::atoi(argv[k] + 7));
  std::vector<double> ms;
  for (int k = 0; k < runs; ++k) {
    int pipes[2];
    if (pipe(pipes) != 0) return 1;
    const std::string fd = std::to_string(pipes[1]);
    char* child[] = {argv[0], const_cast<char*>("--window"), const_cast<char*>(fd.c_str()),
                     nullptr};
    const int64_t start = Nanos();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, child, environ) != 0) return 1;
    close(pipes[1]);
    int64_t painted = 0;
    const bool told = read(pipes[0], &painted, sizeof painted) == sizeof painted;
    close(pipes[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!told) {
      std::fprintf(stderr, "paint_bench: the window did not paint\n");
      return 1;
    }
    ms.push_back(static_cast<double>(painted - start) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("start to first paint, %d runs: median %.1f ms, fastest %.1f ms, slowest %.1f ms\n",
              runs, ms[ms.size() / 2], ms.front(), ms.back());
  return 0;
}
