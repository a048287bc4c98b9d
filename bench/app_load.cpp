// Loading the application library alone, as the engine loads it at start (bench/app_load.sh): the
// libraries it needs are already in the process (the script preloads them), so the time is the
// library's own: mapping it, its relocations and its static initialisers. Prints one line: the
// wall time in ms, the page faults, the user and system CPU time in ms.
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

double appLoadMs(const timespec& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double appLoadCpuMs(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_app_load <path of app.so>\n");
    return 2;
  }
  rusage before{};
  rusage after{};
  timespec start{};
  timespec end{};
  getrusage(RUSAGE_SELF, &before);
  clock_gettime(CLOCK_MONOTONIC, &start);
  void* library = dlopen(argv[1], RTLD_LAZY | RTLD_LOCAL);
  clock_gettime(CLOCK_MONOTONIC, &end);
  getrusage(RUSAGE_SELF, &after);
  if (library == nullptr) {
    std::fprintf(stderr, "bench_app_load: %s\n", dlerror());
    return 1;
  }
  std::printf("%.3f %ld %.3f %.3f\n", appLoadMs(end) - appLoadMs(start), after.ru_minflt - before.ru_minflt,
              appLoadCpuMs(after.ru_utime) - appLoadCpuMs(before.ru_utime),
              appLoadCpuMs(after.ru_stime) - appLoadCpuMs(before.ru_stime));
  std::fflush(stdout);
  // The library is never unloaded: its clean-up is no part of the figure.
  _exit(0);
}
