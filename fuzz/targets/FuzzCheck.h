// FuzzCheck.h - the one check the fuzz targets make: a broken property is
// reported with its text and ends the run, so libFuzzer keeps the input and
// the replay test fails on it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define QP_FUZZ_CHECK(Condition)                                                              \
  do {                                                                                        \
    if (!(Condition)) {                                                                       \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #Condition, __FILE__, __LINE__); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (0)
