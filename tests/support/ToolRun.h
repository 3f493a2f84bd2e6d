#pragma once

// Running outside tools (gettext, Translate Toolkit, velbrook-cli) from a test, and a scratch folder for their
// files. The tools are looked for only on Linux: on Windows the tests that need them skip.
#include <cstdlib>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

namespace testtools {

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void WriteAll(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A word for the shell, in single quotes.
inline std::string Quote(const std::string& word) {
    std::string q = "'";
    for (const char c : word)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The exit status of a shell command.
inline int Run(const std::string& command) {
    const int status = std::system(command.c_str());
#ifdef _WIN32
    return status;
#else
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

inline bool Have(const std::string& tool) {
#ifdef _WIN32
    (void)tool;
    return false;
#else
    return Run("command -v " + tool + " > /dev/null 2>&1") == 0;
#endif
}

// What a shell command writes on standard output.
inline std::string Output(const std::string& command) {
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("velbrook_out_" + std::to_string(std::random_device()()));
    Run(command + " > " + Quote(out.string()));
    std::string bytes = ReadAll(out);
    std::filesystem::remove(out);
    return bytes;
}

// A new, empty folder, removed with all it holds at the end.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() /
               ("velbrook_" + name + "_" + std::to_string(std::random_device()()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~ScratchDir() { std::filesystem::remove_all(dir_); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, std::string_view bytes) const {
        WriteAll(dir_ / name, bytes);
        return Path(name);
    }

private:
    std::filesystem::path dir_;
};

} // namespace testtools
