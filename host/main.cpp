// vantel: the stand-in host program.
#include <iostream>

#include "QuillpostVersion.h"
#include "host/batch/Batch.h"

int main(int Argc, char** Argv) {
  std::vector<std::string> Args = qp::host::PrepareProcess(Argc, Argv);
  // Only a lone --version is answered here; beside other arguments it goes to VantelMain, whose
  // result becomes the exit status.
  if (Args.size() == 1 && Args[0] == "--version") {
    std::cout << "vantel (" QP_PRODUCT_NAME " " QP_VERSION_TEXT ")\n";
    return 0;
  }
  return qp::host::VantelMain(Args, std::cin, std::cout, std::cerr, qp::host::StandardInputIsTerminal());
}
