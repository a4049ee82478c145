// plimko_bench: Google Benchmark's usual table, then the ratios the targets
// are stated in, all taken from this one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>

#include "bench_support.h"

namespace {

// Real and CPU time of one operation, in nanoseconds.
struct Times {
  double real = 0, cpu = 0;
};

// The console table as usual, keeping each benchmark's times per iteration
// (the median when repeated) for the summary.
class Recorder : public benchmark::ConsoleReporter {
 public:
  // Colour only on a terminal, so that piped output stays plain text.
  Recorder() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  std::map<std::string, Times> times;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      if (!median && medians_.count(name)) continue;
      if (median) medians_.insert(name);
      const double to_ns = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      times[name] = Times{run.GetAdjustedRealTime() * to_ns, run.GetAdjustedCPUTime() * to_ns};
    }
  }

 private:
  std::set<std::string> medians_;
};

// One "ours against a reference" line; nothing when either is missing (a
// filter left it out or it failed). The verdict is on CPU time: on a shared
// machine wall time also counts the moments the benchmark was not running.
// `at_least` targets ref/ours >= target (a speed-up); otherwise
// ours/ref <= target (a multiple of a floor). A target of 0 means none: the
// ratio is shown for information.
void ratio_line(const Recorder& r, const std::string& what, const std::string& ours,
                const std::string& ref, double target, bool at_least) {
  const auto a = r.times.find(ours), b = r.times.find(ref);
  if (a == r.times.end() || b == r.times.end()) return;
  const Times& o = a->second;
  const Times& f = b->second;
  const double cpu = at_least ? f.cpu / o.cpu : o.cpu / f.cpu;
  const double wall = at_least ? f.real / o.real : o.real / f.real;
  const bool met = at_least ? cpu >= target : cpu <= target;
  if (target <= 0) {
    std::printf("%-40s %9.3f %9.3f  %6.2fx  (no target) (wall: %6.2fx)\n", what.c_str(),
                o.cpu / 1e3, f.cpu / 1e3, cpu, wall);
    return;
  }
  std::printf("%-40s %9.3f %9.3f  %6.2fx %s %4.1fx  %-6s (wall: %6.2fx)\n", what.c_str(),
              o.cpu / 1e3, f.cpu / 1e3, cpu, at_least ? ">=" : "<=", target, met ? "met" : "MISSED",
              wall);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();

  std::printf(
      "\nSummary: CPU time per operation, median of the repetitions, in microseconds\n"
      "%-40s %9s %9s  %-18s\n",
      "ours against", "ours", "theirs", "ratio vs target");
  ratio_line(recorder, "compose_frame / SDL surfaces (speed-up)", "compose_frame",
             "compose_frame_sdl_surfaces", 4.0, true);
  ratio_line(recorder, "compose_frame / memcpy frame (multiple)", "compose_frame", "memcpy_frame",
             2.5, false);
  for (const char* size : {"w:23/h:47", "w:64/h:64", "w:320/h:240", "sheet_frame"}) {
    const std::string s = size;
    ratio_line(recorder, "keyed blit " + s + " / SDL RLE (speed-up)", "keyed_blit/ours/" + s,
               "keyed_blit/sdl_rle/" + s, 1.0, true);
  }
  ratio_line(recorder, "show: scale x4 / SDL_BlitScaled", "show/scale_x4/ours",
             "show/scale_x4/sdl_blit_scaled", 0, true);
  ratio_line(recorder, "show: demo frame / bare window clear", "show/demo_frame/changed_rows",
             "show/clear_window/sdl_fill_rect", 0, true);
  std::error_code ignored;
  std::filesystem::remove_all(plimko::bench::scratch_dir(), ignored);
  return 0;
}
