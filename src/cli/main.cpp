#include "Commands.h"
#include "ConsoleOutput.h"
#include "EInOutError.h"

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    cli::PrepareStandardStreams();
    std::vector<std::string> args = cli::Arguments(argc, argv);
    cli::Context context;
    try {
        return cli::Run(args, context);
    } catch (const strio::EInOutError& e) {
        std::cerr << "velbrook-cli: " << context.file << ": " << e.what() << '\n';
        return 2;
    } catch (const std::bad_alloc&) {
        std::cerr << "velbrook-cli: " << context.file << ": メモリが不足しています\n";
        return 2;
    } catch (const std::exception& e) {
        // A failure of the platform's own (the code page or collation tables missing): said, not aborted.
        std::cerr << "velbrook-cli: " << e.what() << '\n';
        return 2;
    }
}
