#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The program's arguments in UTF-8. On Windows they come from the system's UTF-16 command line, so that file
// names outside the ANSI code page arrive whole.
std::vector<std::string> Arguments(int argc, char** argv);

// On Windows: the standard streams in binary mode (CR LF is written as it stands, never as CR CR LF), and
// messages to a console through WriteConsoleW, so that Japanese reads right whatever the console's code page.
// Redirected, the streams carry UTF-8 bytes, as on Linux. Elsewhere nothing changes.
void PrepareStandardStreams();

// A stream buffer that hands the UTF-8 text written to it on as UTF-16, at each flush and line end, whole
// characters only: a character cut between two writes waits for its rest. Bytes that are no UTF-8 become
// U+FFFD.
class Utf16Sink : public std::streambuf {
public:
    using Sink = std::function<void(std::u16string_view)>;
    explicit Utf16Sink(Sink sink) : sink_(std::move(sink)) {}

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    void Deliver();

    Sink sink_;
    std::string pending_;
};

} // namespace cli
