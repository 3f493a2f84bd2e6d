#include "TextReader.h"

#include "EInOutError.h"
#include "NativeFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
#include <io.h>
#endif

namespace strio {

namespace {

constexpr size_t kBufferSize = 256 * 1024;
constexpr char kEndOfFile = 0x1A;

void AppendWithoutCr(std::string& line, const char* from, const char* to) {
    const char* cr = static_cast<const char*>(std::memchr(from, '\r', to - from));
    if (!cr) {
        line.append(from, to);
        return;
    }
    line.append(from, cr);
    for (const char* p = cr + 1; p < to; ++p)
        if (*p != '\r')
            line += *p;
}

// The first LF or 0x1A in [from, to), or nullptr.
const char* FindBreak(const char* from, const char* to) {
    const char* lf = static_cast<const char*>(std::memchr(from, '\n', to - from));
    const char* eof = static_cast<const char*>(std::memchr(from, kEndOfFile, (lf ? lf : to) - from));
    return eof ? eof : lf;
}

// The first LF, CR or 0x1A in [from, to), or `to`; sixteen bytes at a time where SSE2 is at hand.
const char* FindSpecial(const char* from, const char* to) {
    const char* p = from;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i sub = _mm_set1_epi8(kEndOfFile);
    for (; to - p >= 16; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, sub));
        if (int mask = _mm_movemask_epi8(hit))
            return p + std::countr_zero(static_cast<unsigned>(mask));
    }
#endif
    for (; p < to; ++p)
        if (*p == '\n' || *p == '\r' || *p == kEndOfFile)
            return p;
    return to;
}

} // namespace

TextReader::TextReader(std::string_view bytes)
    : inMemory_(true), memory_(bytes), position_(static_cast<long long>(bytes.size())), cur_(bytes.data()),
      end_(bytes.data() + bytes.size()), size_(static_cast<long long>(bytes.size())) {}

namespace {

// Neither a regular file nor a folder: a named pipe, a device or a socket.
bool IsSpecial(const struct stat& st) noexcept {
    return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

} // namespace

TextReader::TextReader(const std::string& path) : path_(path), buffer_(new char[kBufferSize]) {
    cur_ = end_ = buffer_.get();
    // A special file is not even opened: opening a named pipe waits for a writer, and reading a device may
    // never end. It gives no bytes.
    struct stat st {};
    if (native::Stat(path, st) && IsSpecial(st)) {
        special_ = true;
        return;
    }
#ifdef _WIN32
    fd_ = native::OpenForReading(path);
#else
    // Without blocking, in case a pipe took the file's place since the look above.
    do
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd_ < 0 && errno == EINTR);
#endif
    if (fd_ < 0)
        ThrowIoErrorFromErrno(native::LastError(), path);
    if (::fstat(fd_, &st) == 0) {
        if (IsSpecial(st)) {
            ::close(fd_);
            fd_ = -1;
            special_ = true;
        } else if (S_ISREG(st.st_mode)) {
            size_ = static_cast<long long>(st.st_size);
        }
    }
}

TextReader::TextReader(const TextReader& whole, long long from, long long to) : path_(whole.path_) {
    size_ = whole.size_;
    if (whole.inMemory_) {
        inMemory_ = true;
        memory_ = whole.memory_;
        const auto size = static_cast<long long>(memory_.size());
        from = std::clamp(from, 0LL, size);
        to = to < 0 ? size : std::clamp(to, from, size);
        cur_ = memory_.data() + from;
        end_ = memory_.data() + to;
        position_ = to;
        return;
    }
    buffer_.reset(new char[kBufferSize]);
    cur_ = end_ = buffer_.get();
    position_ = from;
    stop_ = to;
    if (whole.fd_ < 0)
        return;
#ifdef _WIN32
    // The whole reader's sharing lets nobody write, rename or delete the file meanwhile: the name still stands
    // for the same file.
    fd_ = native::OpenForReading(path_);
    if (fd_ < 0)
        ThrowIoErrorFromErrno(native::LastError(), path_);
    if (_lseeki64(fd_, from, SEEK_SET) < 0)
        ThrowIoErrorFromErrno(native::LastError(), path_);
#else
    fd_ = whole.fd_;
    ownsFd_ = false;
    positioned_ = true;
#endif
}

void TextReader::StopAt(long long to) noexcept {
    stop_ = to;
    if (inMemory_ && to < position_) {
        end_ = memory_.data() + std::max<long long>(to, cur_ - memory_.data());
        position_ = end_ - memory_.data();
    }
}

TextReader::~TextReader() {
    if (fd_ >= 0 && ownsFd_)
        ::close(fd_);
}

bool TextReader::Fill() {
    if (cur_ < end_)
        return true;
    if (fd_ < 0)
        return false;
    std::size_t want = kBufferSize;
    if (stop_ >= 0) {
        if (position_ >= stop_)
            return false;
        want = static_cast<std::size_t>(std::min<long long>(want, stop_ - position_));
    }
    for (;;) {
#ifdef _WIN32
        ssize_t n = ::read(fd_, buffer_.get(), static_cast<unsigned>(want));
#else
        ssize_t n = positioned_ ? ::pread(fd_, buffer_.get(), want, static_cast<off_t>(position_))
                                : ::read(fd_, buffer_.get(), want);
#endif
        if (n > 0) {
            cur_ = buffer_.get();
            end_ = cur_ + n;
            position_ += n;
            return true;
        }
        if (n == 0)
            return false;
        if (errno != EINTR)
            ThrowIoErrorFromErrno(native::LastError(), path_);
    }
}

bool TextReader::Eof() {
    if (!Fill())
        return true;
    if (*cur_ != kEndOfFile)
        return false;
    metMark_ = true;
    return true;
}

void TextReader::ReadLine(std::string& line) {
    line.clear();
    lastLineCut_ = false;
    while (Fill()) {
        const char* brk = FindBreak(cur_, end_);
        if (!brk) {
            AppendWithoutCr(line, cur_, end_);
            cur_ = end_;
            continue;
        }
        AppendWithoutCr(line, cur_, brk);
        cur_ = brk + 1;
        if (*brk == '\n') {
            ++lineNumber_;
        } else {
            lastLineCut_ = true;
            metMark_ = true;
            SkipRestOfLine();
        }
        return;
    }
}

long long TextReader::CountRest() {
    long long n = 0;
    while (Fill()) {
        n += end_ - cur_;
        cur_ = end_;
    }
    return n;
}

void TextReader::ReadRest(std::string& out) {
    while (Fill()) {
        out.append(cur_, end_);
        cur_ = end_;
    }
}

std::string_view TextReader::ReadLine() {
    // Fast path: the line ends in the buffer, by LF or CR LF, and holds no other CR and no 0x1A.
    if (Fill()) {
        const char* p = FindSpecial(cur_, end_);
        if (p < end_ && (*p == '\n' || (*p == '\r' && p + 1 < end_ && p[1] == '\n'))) {
            std::string_view line(cur_, static_cast<size_t>(p - cur_));
            cur_ = p + (*p == '\n' ? 1 : 2);
            ++lineNumber_;
            lastLineCut_ = false;
            return line;
        }
    }
    ReadLine(line_);
    return line_;
}

void TextReader::SkipRestOfLine() {
    while (Fill()) {
        const char* brk = FindBreak(cur_, end_);
        if (!brk) {
            cur_ = end_;
            continue;
        }
        if (*brk == '\n') {
            cur_ = brk + 1;
            ++lineNumber_;
        } else {
            cur_ = brk; // a further 0x1A stays for the next test
        }
        return;
    }
}

} // namespace strio
