/*
 * Lets the program take its arguments and write its text as UTF-8 on each platform. On Windows,
 * Arguments rereads the wide command line, and PrepareStandardStreams puts a Utf16Sink behind cout
 * and cerr where they lead to a console. The sink gathers bytes in pending_ until a newline or a
 * flush, then Deliver converts them and hands them on as UTF-16. Elsewhere the arguments and
 * streams are used as they are.
 */
#include "ConsoleOutput.h"

#include <iostream>
#include <unicode/ustring.h>

#ifdef _WIN32
#include "NativeFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>
#endif

namespace cli {

namespace {

// The length of the text without a character cut at its end.
std::size_t WholeCharacters(std::string_view text) {
    std::size_t n = text.size();
    // Three bytes back is enough, as a cut character has at most three of its four bytes. For 61
    // E2 82, E2 is found at back 2 but needs 3 bytes, so the result is 1.
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        auto c = static_cast<unsigned char>(text[n - back]);
        if (c < 0x80 || c >= 0xF8)
            return n; // ASCII, or a byte that starts nothing: nothing cut
        if (c >= 0xC0) {
            std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            return length > back ? n - back : n;
        }
    }
    return n;
}

} // namespace

Utf16Sink::int_type Utf16Sink::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (c == '\n')
        Deliver();
    return c;
}

std::streamsize Utf16Sink::xsputn(const char* s, std::streamsize n) {
    pending_.append(s, static_cast<std::size_t>(n));
    // A newline anywhere sends everything pending, including the text after it.
    if (pending_.find('\n') != std::string::npos)
        Deliver();
    return n;
}

int Utf16Sink::sync() {
    Deliver();
    return 0;
}

void Utf16Sink::Deliver() {
    const std::size_t whole = WholeCharacters(pending_);
    // A lone partial character stays pending, even on a flush, until its remaining bytes arrive.
    if (whole == 0)
        return;
    // UTF-16 never needs more units than UTF-8 has bytes, so this size suffices.
    std::u16string text(whole, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(text.data(), static_cast<int32_t>(text.size()), &length, pending_.data(),
                         static_cast<int32_t>(whole), 0xFFFD, nullptr, &status);
    text.resize(static_cast<std::size_t>(length));
    pending_.erase(0, whole);
    sink_(text);
}

#ifdef _WIN32

std::vector<std::string> Arguments(int, char**) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(strio::native::Utf8(wide[i]));
    ::LocalFree(wide);
    return args;
}

namespace {

void ToConsole(DWORD which, std::ostream& stream) {
    HANDLE console = ::GetStdHandle(which);
    DWORD mode = 0;
    // GetConsoleMode fails for a file or pipe, so redirected output keeps its UTF-8 bytes.
    if (console == INVALID_HANDLE_VALUE || !::GetConsoleMode(console, &mode))
        return;
    // Never freed: the streams are flushed once more as the program ends.
    stream.rdbuf(new Utf16Sink([console](std::u16string_view text) {
        DWORD written = 0;
        ::WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }));
}

} // namespace

void PrepareStandardStreams() {
    ::_setmode(0, _O_BINARY);
    ::_setmode(1, _O_BINARY);
    ::_setmode(2, _O_BINARY);
    ToConsole(STD_OUTPUT_HANDLE, std::cout);
    ToConsole(STD_ERROR_HANDLE, std::cerr);
}

#else

std::vector<std::string> Arguments(int argc, char** argv) {
    return {argv + 1, argv + argc};
}

void PrepareStandardStreams() {}

#endif

} // namespace cli
