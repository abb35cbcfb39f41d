// The tests' main: the locale of the environment (the tests run under a UTF-8
// locale, so the ANSI code page on POSIX is UTF-8 unless a test says else).
#include <clocale>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
