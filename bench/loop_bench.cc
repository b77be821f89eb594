// How fast the loop runs typical script lines: arithmetic, text building,
// record fields and conditional branches.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/loop.h"
#include "fakes/fake_platform.h"

namespace zqt {
namespace {

constexpr int kIterations = 10000;
// Counts the lines after .LOOP up to the branch back; the label line and the lines run once are
// left out.
constexpr int kLinesPerIteration = 6;

const std::string kScript =
    "OA(10,40)\r\n"
    "D#1 = 0\r\n"
    ".LOOP\r\n"
    "D#1 = #1 + 1\r\n"
    "D$1 = \"READING \" + #1\r\n"
    "DA(3) = $1 L20\r\n"
    "D#2 = [A(3)] + #1 / 2\r\n"
    "G$1L7 = \"READ###\".LOOP\r\n"
    "G#1 < " +
    std::to_string(kIterations) +
    ".LOOP\r\n"
    "E\r\n";

void BM_ScriptLines(benchmark::State& state) {
  for (auto _ : state) {
    testing::Rig rig;
    rig.load(kScript);
    benchmark::DoNotOptimize(rig.run());
    // #1 reaches kIterations in the last round: at 9999 the closing branch still jumps back, at
    // 10000 it falls through to E. Without this test a script that ended early would pass as a
    // fast one.
    if (rig.st.regs.num[1] != kIterations) {
      state.SkipWithError(("the script stopped early: " + rig.console.text).c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kIterations * kLinesPerIteration);
}
BENCHMARK(BM_ScriptLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zqt
