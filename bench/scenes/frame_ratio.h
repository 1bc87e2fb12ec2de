#pragma once
// The main of a scene benchmark: runs the benchmarks, then prints the scene's time per frame next
// to a plain loop's ("<label> frame: N ns, plain loop: M ns, ratio R"), which bench/run reads.
// Benchmarks report their frames in an "ns_per_frame" counter (kIsRate | kInvert); the scene's
// name holds `scene`, the plain loop's "PlainLoop".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

class FrameRatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit FrameRatioReporter(std::string scene) : scene_(std::move(scene)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto it = run.counters.find("ns_per_frame");
      if (it == run.counters.end()) continue;
      const double ns = it->second.value * 1e9;  // the inverted rate is seconds per frame
      if (run.benchmark_name().find(scene_) != std::string::npos) scene_ns = ns;
      if (run.benchmark_name().find("PlainLoop") != std::string::npos) plain_ns = ns;
    }
  }
  double scene_ns = 0;
  double plain_ns = 0;

 private:
  std::string scene_;
};

inline int RunWithFrameRatio(int argc, char** argv, const char* scene, const char* label) {
  benchmark::Initialize(&argc, argv);
  FrameRatioReporter reporter(scene);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.scene_ns > 0 && reporter.plain_ns > 0)
    std::printf("%s frame: %.0f ns, plain loop: %.0f ns, ratio %.2f\n", label, reporter.scene_ns,
                reporter.plain_ns, reporter.scene_ns / reporter.plain_ns);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
