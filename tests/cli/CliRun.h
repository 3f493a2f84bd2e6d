#pragma once

#include "AnsiCodePage.h"
#include "uTarvStrIo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

// velbrook-cli run in a scratch folder of its own, as a shell runs it, for the command-line tests.
namespace clitest {

namespace fs = std::filesystem;

struct Result {
    int exit = -1;
    std::string out;
    std::string err;
};

inline std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void WriteAll(const fs::path& p, std::string_view bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// STR text of entries given in UTF-8.
inline std::string Str(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string s;
    strio::AppendStrHeader(s, static_cast<long long>(entries.size()));
    for (const auto& [id, text] : entries)
        strio::AppendStrEntry(s, strio::ansi::FromUtf8(id), strio::ansi::FromUtf8(text));
    return s;
}

// File names are UTF-8 in the program. fs::path takes and gives narrow strings in the ANSI code page on Windows,
// so names go through these two.
inline fs::path Native(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8(const fs::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

inline std::string Sj(const std::string& utf8) {
    return strio::ansi::FromUtf8(utf8);
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("velbrook_cli_" + std::to_string(std::random_device()()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return Utf8(dir_ / Native(name)); }

    std::string File(const std::string& name, std::string_view bytes) const {
        WriteAll(dir_ / Native(name), bytes);
        return Path(name);
    }

    // Runs velbrook-cli in the scratch folder with `args`; standard output and error go to files.
    Result Run(const std::vector<std::string>& args) const {
        const fs::path out = dir_ / ".stdout";
        const fs::path err = dir_ / ".stderr";
        Result r;
        r.exit = Spawn(args, out, err);
        r.out = ReadAll(out);
        r.err = ReadAll(err);
        return r;
    }

#ifdef _WIN32
    // One argument as CommandLineToArgvW reads it back: quoted, backslashes doubled before a quotation mark.
    static std::wstring Quoted(const std::wstring& arg) {
        std::wstring q = L"\"";
        std::size_t backslashes = 0;
        for (wchar_t c : arg) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            q.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            q += c;
        }
        q.append(backslashes * 2, L'\\');
        return q + L"\"";
    }

    int Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) const {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE o = ::CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        HANDLE e = ::CreateFileW(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        int status = Spawn(args, o, e, DETACHED_PROCESS);
        ::CloseHandle(o);
        ::CloseHandle(e);
        return status;
    }

    // Runs velbrook-cli with the given (inheritable) handles as its standard output and error. DETACHED_PROCESS
    // keeps it from a console of its own, whose host would hold the handles on after it ends.
    int Spawn(const std::vector<std::string>& args, HANDLE o, HANDLE e, DWORD flags) const {
        std::wstring command = Quoted(fs::absolute(VELBROOK_CLI).wstring());
        for (const std::string& a : args)
            command += L" " + Quoted(Native(a).wstring());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = o;
        startup.hStdError = e;
        PROCESS_INFORMATION process{};
        DWORD status = 127;
        if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr, dir_.c_str(), &startup,
                             &process)) {
            ::WaitForSingleObject(process.hProcess, INFINITE);
            ::GetExitCodeProcess(process.hProcess, &status);
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
        }
        return static_cast<int>(status);
    }
#else
    int Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) const {
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int status = Wait(Start(args, o, err));
        ::close(o);
        return status;
    }

    // Starts velbrook-cli in the scratch folder with the descriptor `out` as its standard output, as a shell
    // hands over a redirection, and standard error into the file `err`.
    pid_t Start(const std::vector<std::string>& args, int out, const fs::path& err) const {
        pid_t pid = ::fork();
        if (pid == 0) {
            int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(e, STDERR_FILENO);
            if (::chdir(dir_.c_str()) != 0)
                ::_exit(127);
            std::vector<char*> argv{const_cast<char*>(VELBROOK_CLI)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(VELBROOK_CLI, argv.data());
            ::_exit(127);
        }
        return pid;
    }

    static int Wait(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
#endif

    fs::path dir_;
};

} // namespace clitest
