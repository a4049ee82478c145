// plimko_corpus_bench: what loading each given image file costs, each in a
// fresh process of its own, so that its peak memory is that load's alone.
//
//   plimko_corpus_bench [--repeat N] FILE...
//
// For each file a child process opens a 320x240 display on the null window
// layer, enables the three decoders and calls load_sprite on the file N
// times (default 5; fewer once the loads have taken 5 s). The table gives
// the outcome, the median wall time of one load and the child's peak
// resident memory (wait4's ru_maxrss); above it, the peak of a child that did
// everything but the loads, the floor that every row stands on. Uses only
// the public header, so it builds against any version of the library.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plimko/platform.h"

namespace {

using namespace plimko;

constexpr int kSlot = 0;
constexpr double kRepeatWithinMs = 5000;
constexpr unsigned kChildSeconds = 120;  // a load slower than this is reported as such

// In the child: prints "loaded W H MS", "refused 0 0 MS" or "none 0 0 0".
int child(const char* path, int repeat) {
  start_sprites();
  if (!open_display(320, 240, 32, "")) return 1;
  start_bmp_decoder();
  enable_png_decoder();
  enable_jpeg_decoder();
  if (*path == '\0') {
    std::printf("none 0 0 0\n");
    return 0;
  }
  std::vector<double> ms;
  int ok = 0;
  double total_ms = 0;
  // A slow file gets fewer repetitions rather than a long wait.
  for (int i = 0; i < repeat && total_ms < kRepeatWithinMs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ok = load_sprite(kSlot, path);
    const auto end = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    total_ms += ms.back();
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%s %d %d %.3f\n", ok ? "loaded" : "refused", sprite_width(kSlot),
              sprite_height(kSlot), ms[ms.size() / 2]);
  return 0;
}

struct Result {
  std::string outcome = "failed";
  int width = 0, height = 0;
  double ms = 0;
  double peak_mb = 0;
};

// Runs this program again as a child for one file ("" for none).
Result measure(const char* self, const std::string& path, int repeat) {
  Result r;
  int out[2];
  if (pipe(out) != 0) return r;
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    alarm(kChildSeconds);
    const std::string n = std::to_string(repeat);
    execl(self, self, "--child", path.c_str(), n.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[256];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, buffer + got);
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.peak_mb = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
  char word[16] = {};
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
    r.outcome = "timeout";
  else if (WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(text.c_str(), "%15s %d %d %lf", word, &r.width, &r.height, &r.ms) == 4)
    r.outcome = word;
  return r;
}

std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
    return child(argv[2], std::max(1, std::atoi(argv[3])));
  int repeat = 5;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
      repeat = std::max(1, std::atoi(argv[++i]));
    else
      files.push_back(argv[i]);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [--repeat N] FILE...\n", argv[0]);
    return 2;
  }
  // /proc/self/exe, so that a bare name found on PATH still finds itself.
  const char* self = "/proc/self/exe";
  const Result floor = measure(self, "", 1);
  std::printf("Peak memory of a process that loads nothing: %.1f MB\n\n", floor.peak_mb);
  std::printf("| %-55s | %8s | %-20s | %8s | %8s |\n", "file", "size", "outcome", "ms", "peak MB");
  std::printf("|%s|%s:|%s|%s:|%s:|\n", std::string(57, '-').c_str(), std::string(9, '-').c_str(),
              std::string(22, '-').c_str(), std::string(9, '-').c_str(),
              std::string(9, '-').c_str());
  int failures = 0;
  for (const std::string& file : files) {
    struct stat st {};
    const long long size = stat(file.c_str(), &st) == 0 ? st.st_size : -1;
    const Result r = measure(self, file, repeat);
    std::string outcome = r.outcome;
    if (outcome == "loaded")
      outcome += " " + std::to_string(r.width) + "x" + std::to_string(r.height);
    if (r.outcome != "loaded" && r.outcome != "refused") ++failures;
    std::printf("| %-55s | %8lld | %-20s | %8.1f | %8.1f |\n", base_name(file).c_str(), size,
                outcome.c_str(), r.ms, r.peak_mb);
  }
  return failures == 0 ? 0 : 1;
}
