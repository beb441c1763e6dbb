// The command line of tvxdb: parses the arguments and runs one command. Exit status 0 done,
// 1 refused or failed (message on standard error), 2 bad arguments.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tvxdb {

int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
extern const char* const help_text;

}  // namespace tvxdb
