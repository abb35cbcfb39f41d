// vantel: the stand-in host program.
#include <iostream>

#include "host/batch/Batch.h"

int main(int Argc, char** Argv) {
  std::vector<std::string> Args = qp::host::PrepareProcess(Argc, Argv);
  return qp::host::VantelMain(Args, std::cin, std::cout, std::cerr, qp::host::StandardInputIsTerminal());
}
