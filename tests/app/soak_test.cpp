// A long run of the whole frame loop on the software core with random keys,
// mouse motion (huge amounts included), clicks that are released before the
// program polls them and focus changes. After every iteration the demo's
// state must be one it can be in, and the heap must not grow.
//
// PLIMKO_SOAK_ITERATIONS sets the length (the full soak is 1000000) and
// PLIMKO_SOAK_SEED the random input.
#ifdef _WIN32
#include <malloc.h>
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#else
#include <malloc.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "demo_fixture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLIMKO_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PLIMKO_SOAK_ASAN 1
#endif
#ifdef PLIMKO_SOAK_ASAN
// From the ASan runtime; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace plimko {
namespace {

constexpr int Up = 200, Left = 203, Right = 205;

// Defaults of about a second each on a 2-core machine, where the full million
// takes 4 s, or 10 s in the sanitizer build.
#ifdef PLIMKO_SOAK_ASAN
constexpr long kDefaultIterations = 100000;
#else
constexpr long kDefaultIterations = 250000;
#endif

long env_number(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  return (*end == '\0' && n > 0) ? n : fallback;
}

// Bytes the program holds on the heap; with ASan, malloc is ASan's own.
size_t heap_in_use() {
#ifdef PLIMKO_SOAK_ASAN
  return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
  // The C runtime's heap, block by block: Windows keeps no running total.
  size_t used = 0;
  _HEAPINFO block{};
  while (_heapwalk(&block) == _HEAPOK)
    if (block._useflag == _USEDENTRY) used += block._size;
  return used;
#else
  return mallinfo2().uordblks;
#endif
}

size_t resident_bytes() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.WorkingSetSize;
#else
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// "" when the state is one the demo can be in between iterations.
std::string state_problems() {
  std::ostringstream out;
  if (demo.tick < 0 || demo.tick > 3) out << "tick " << demo.tick << "; ";
  int last_frame = -1;
  if (demo.mode == ModeWalk) last_frame = 7;
  if (demo.mode == ModeInPlace) last_frame = 16;
  if (demo.mode == ModeJumpRight) last_frame = 15;
  if (last_frame < 0)
    out << "mode " << demo.mode << "; ";
  else if (demo.frame < 0 || demo.frame > last_frame)
    out << "frame " << demo.frame << " in mode " << demo.mode << "; ";
  for (int m : {demo.mouseX, mouse_x()})
    if (m < 0 || m > 319) out << "mouse x " << m << "; ";
  for (int m : {demo.mouseY, mouse_y()})
    if (m < 0 || m > 239) out << "mouse y " << m << "; ";
  // A held left or right button would end the process at the next step.
  if (mouse_button(1) || mouse_button(2)) out << "a button that ends the demo is held; ";
  const core::Sprite* sheet = core::sprite_at(SHEET);
  if (!sheet) {
    out << "the sheet is gone; ";
  } else if (sheet->clip_x < 0 || sheet->clip_y < 0 ||
             sheet->clip_x + sheet->clip_w > sheet->image.width ||
             sheet->clip_y + sheet->clip_h > sheet->image.height) {
    out << "clip " << sheet->clip_x << "," << sheet->clip_y << " " << sheet->clip_w << "x"
        << sheet->clip_h << " outside the sheet; ";
  }
  return out.str();
}

// Random input between two iterations. Key sets and focus last a while, so
// that walks, animations and jumps run their course.
class RandomInput {
 public:
  explicit RandomInput(unsigned seed) : rng_(seed) {}

  void next() {
    window::null::NullWindow& w = fake::window();
    if (chance(0.1)) {
      w.keys = {};
      w.keys[Up] = chance(0.3);
      w.keys[Left] = chance(0.4);
      w.keys[Right] = chance(0.5);
    }
    // Focus goes now and then and soon comes back.
    if (chance(w.active ? 0.002 : 0.01)) w.active = !w.active;
    if (chance(0.3)) {
      for (int n = pick(1, 3); n > 0; --n) fake::move_mouse(motion(), motion());
    }
    if (chance(0.03)) {
      // A press and its release in the same poll: the last change wins, so
      // the demo never sees the button held.
      const int button = pick(1, 5);
      fake::press_button(button, true);
      if (chance(0.5)) fake::move_mouse(pick(-5, 5), pick(-5, 5));
      fake::press_button(button, false);
    }
    // The middle button is not a way out: it may stay held.
    if (chance(0.01)) fake::press_button(3, chance(0.5));
  }

 private:
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  int motion() {
    switch (pick(0, 9)) {
      case 0:
        return pick(0, 1) ? INT_MAX : INT_MIN;
      case 1:
        return pick(INT_MIN, INT_MAX);
      case 2:
        return pick(-1000, 1000);
      default:
        return pick(-20, 20);
    }
  }
  std::mt19937 rng_;
};

class Soak : public testing::DemoTest {};

TEST_F(Soak, RandomInputKeepsTheStateValidAndTheHeapFlat) {
  const long iterations = env_number("PLIMKO_SOAK_ITERATIONS", kDefaultIterations);
  const unsigned seed = static_cast<unsigned>(env_number("PLIMKO_SOAK_SEED", 20240611));
  SCOPED_TRACE("PLIMKO_SOAK_SEED=" + std::to_string(seed));
  write_images();
  ASSERT_TRUE(start_up());
  fake::frames().keep = false;
  RandomInput input(seed);

  // Enough for every mode, both focus states and the first allocations of
  // anything lazy to have happened before the baseline.
  const long warm_up = std::min(iterations / 2, 5000L);
  size_t heap_before = 0, resident_before = 0;
  int modes_seen = 0, inactive_steps = 0;
  for (long i = 0; i < iterations; ++i) {
    if (i == warm_up) {
      heap_before = heap_in_use();
      resident_before = resident_bytes();
    }
    input.next();
    run_iteration();
    // Stop at the first bad state: going on could end the process.
    ASSERT_EQ(state_problems(), "") << "after iteration " << i;
    modes_seen |= 1 << demo.mode;
    inactive_steps += !fake::window().active;
  }
  const size_t heap_after = heap_in_use(), resident_after = resident_bytes();

  EXPECT_EQ(fake::frames().presented.size(), 0u);
  EXPECT_GT(fake::window().presents, 0);
  if (iterations >= 10000) {
    EXPECT_EQ(modes_seen, 0b111) << "the random input never reached every mode";
    EXPECT_GT(inactive_steps, 0) << "the window never lost focus";
  }
  // Nothing in the loop allocates for keeps: a few KiB of slack for the
  // allocator's own bookkeeping, a few MiB for pages touched late.
  EXPECT_LE(heap_after, heap_before + 16 * 1024)
      << "heap grew from " << heap_before << " to " << heap_after << " bytes";
  EXPECT_LE(resident_after, resident_before + 4 * 1024 * 1024)
      << "resident memory grew from " << resident_before << " to " << resident_after << " bytes";
}

}  // namespace
}  // namespace plimko
