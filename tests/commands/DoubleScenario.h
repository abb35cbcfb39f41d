// Scenario text for the shared svn test double, built from plain bytes.
#pragma once

#include <string>
#include <vector>

#include "support/SvnDouble.h"

namespace cmdtest {

// A case of the scenario: a call whose arguments begin with Words writes Out
// and ErrorOutput and ends with ExitCode.
std::string DoubleCase(const std::string& Words, const std::string& Out, int ExitCode = 0,
                       const std::string& ErrorOutput = {});

}  // namespace cmdtest
