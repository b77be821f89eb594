// A branch or call costs the same whichever of 100,000 labels it names.
#include <benchmark/benchmark.h>

#include <string>

#include "commands/commands.h"
#include "fakes/fake_platform.h"

namespace zqt {
namespace {

constexpr int kLabels = 100000;

// A rig whose script holds kLabels label lines .L0 .. .L99999.
testing::Rig& rig_with_labels() {
  static testing::Rig* rig = [] {
    auto* r = new testing::Rig;
    std::string script;
    for (int i = 0; i < kLabels; ++i) script += ".L" + std::to_string(i) + "\r\n";
    script += "E\r\n";
    r->load(script);
    return r;
  }();
  return *rig;
}

int label_of(const benchmark::State& state) { return state.range(0) == 0 ? 0 : kLabels - 1; }

// Runs one "G" line, `prefix` followed by the label, over and over.
void run_branch(benchmark::State& state, const std::string& prefix) {
  testing::Rig& rig = rig_with_labels();
  rig.set_line(prefix + ".L" + std::to_string(label_of(state)) + "\r\n");
  for (auto _ : state) {
    rig.st.line_pos = 0;
    Outcome outcome = cmd_branch(rig.st);
    benchmark::DoNotOptimize(outcome);
    benchmark::DoNotOptimize(rig.st.line_pos);
  }
}

void BM_Branch(benchmark::State& state) { run_branch(state, "G"); }
BENCHMARK(BM_Branch)->ArgName("last")->Arg(0)->Arg(1);

void BM_ConditionalBranch(benchmark::State& state) { run_branch(state, "G#1 < 10"); }
BENCHMARK(BM_ConditionalBranch)->ArgName("last")->Arg(0)->Arg(1);

void BM_CallAndReturn(benchmark::State& state) {
  testing::Rig& rig = rig_with_labels();
  std::string call = "S.L" + std::to_string(label_of(state)) + "\r\n";
  for (auto _ : state) {
    rig.set_line(call);
    benchmark::DoNotOptimize(cmd_branch(rig.st));
    rig.set_line("Q\r\n");
    benchmark::DoNotOptimize(cmd_return(rig.st));
  }
}
BENCHMARK(BM_CallAndReturn)->ArgName("last")->Arg(0)->Arg(1);

}  // namespace
}  // namespace zqt
