#pragma once

#include <string>
#include <vector>

namespace cli {

// What a command is working on, for the message of an I/O error that ends it.
struct Context {
    std::string file;
};

// Runs the command line `args` (without the program name) and gives the exit status. Messages go to standard
// error, data to standard output. An I/O error leaves as strio::EInOutError with `context.file` naming the file.
int Run(const std::vector<std::string>& args, Context& context);

} // namespace cli
