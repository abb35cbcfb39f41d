// BenchFigures.h - timing and the one output line every benchmark prints
// (bench/README.md: FIGURE<TAB>name<TAB>value<TAB>unit<TAB>baseline<TAB>ratio).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace qpbench {

// The best of Rounds timings of Body, in seconds: the figure least disturbed
// by whatever else the machine is doing.
template <class F>
double BestSeconds(int Rounds, F&& Body) {
  double Best = 1e300;
  for (int R = 0; R < Rounds; ++R) {
    const auto Start = std::chrono::steady_clock::now();
    Body();
    const std::chrono::duration<double> Took = std::chrono::steady_clock::now() - Start;
    Best = std::min(Best, Took.count());
  }
  return Best;
}

inline void Figure(const std::string& Name, double Value, const std::string& Unit, const std::string& Baseline,
                   double Ratio) {
  std::printf("FIGURE\t%s\t%.6g\t%s\t%s\t%.3f\n", Name.c_str(), Value, Unit.c_str(), Baseline.c_str(), Ratio);
  std::fflush(stdout);
}

}  // namespace qpbench
