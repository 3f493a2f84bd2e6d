#include "ReplacingFile.h"

#include "EInOutError.h"
#include "NativeFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace strio {

namespace {

std::string FolderOf(const std::string& path) {
#ifdef _WIN32
    std::string::size_type slash = path.find_last_of("/\\:");
#else
    std::string::size_type slash = path.find_last_of('/');
#endif
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

#ifdef _WIN32

std::string ResolveLinks(std::string path) {
    return path;
}

int OpenInPlace(const std::string& path) {
    return native::OpenInPlace(path);
}

// Windows has no names for the descriptors, and its named pipes no wait on opening.
int OwnDescriptor(const std::string&) {
    return -1;
}

int DuplicateDescriptor(int) {
    return -1;
}

int OpenSpecial(const std::string& path, NoReader) {
    return native::OpenInPlace(path);
}

// A name of its own in the pattern's folder: the Xs are replaced by the process number and a count.
int MakeTemporary(std::string& pattern) {
    static unsigned count = ::GetTickCount();
    const std::string::size_type xs = pattern.rfind("XXXXXX");
    for (int attempt = 0; attempt < 100; ++attempt) {
        char unique[32];
        std::snprintf(unique, sizeof unique, "%lx-%x", ::GetCurrentProcessId(), ++count);
        std::string name = pattern.substr(0, xs) + unique;
        int fd = native::CreateExclusive(name);
        if (fd >= 0 || errno != EEXIST) {
            pattern = name;
            return fd;
        }
    }
    return -1;
}

void KeepModeAndOwner(int, const struct stat*) {}

int FlushToDisk(int fd) {
    return ::_commit(fd);
}

// A target that cannot be replaced (read-only, held open by another program) keeps its content.
void ReplaceTarget(const std::string& temp, const std::string& target) {
    if (!native::Replace(temp, target))
        ThrowIoErrorFromErrno(native::LastError(), target);
}

#else

// Follows symbolic links (a dangling one too: the file is then created where it points).
std::string ResolveLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string link(PATH_MAX, '\0');
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0)
            return path;
        link.resize(static_cast<size_t>(n));
        path = (!link.empty() && link[0] == '/') ? link : FolderOf(path) + "/" + link;
    }
    return path;
}

int Open(const std::string& path, int flags) {
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int OpenInPlace(const std::string& path) {
    return Open(path, O_WRONLY | O_TRUNC);
}

// N for a name of the process's own descriptor N: /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N and
// /proc/self/fd/N, named outright or through symbolic links; -1 for any other name. Such a name is not followed:
// /proc/self/fd/1 reads "pipe:[N]" for a pipe, and opening it again would cut a file that the shell opened for
// appending.
int OwnDescriptor(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        static const char* const kStandard[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
        for (int fd = 0; fd < 3; ++fd)
            if (path == kStandard[fd])
                return fd;
        for (std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
            if (!path.starts_with(folder))
                continue;
            const char* first = path.data() + folder.size();
            const char* last = path.data() + path.size();
            int fd = -1;
            auto [end, ec] = std::from_chars(first, last, fd);
            if (first != last && *first >= '0' && *first <= '9' && ec == std::errc() && end == last)
                return fd;
        }
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return -1;
        std::string link(PATH_MAX, '\0');
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0)
            return -1;
        link.resize(static_cast<size_t>(n));
        path = (!link.empty() && link[0] == '/') ? link : FolderOf(path) + "/" + link;
    }
    return -1;
}

// A descriptor of our own for the same open file: it shares the mode and the offset, and closing it leaves the
// shell's open.
int DuplicateDescriptor(int fd) {
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

// Opened without cutting: a pipe, a terminal or a device takes the bytes as they come. With NoReader::Fail a named
// pipe without a reader fails at once (ENXIO); the writes then wait again, so none of them comes up short.
int OpenSpecial(const std::string& path, NoReader noReader) {
    if (noReader == NoReader::Wait)
        return Open(path, O_WRONLY);
    int fd = Open(path, O_WRONLY | O_NONBLOCK);
    if (fd < 0)
        return fd;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

int MakeTemporary(std::string& pattern) {
    return ::mkstemp(pattern.data());
}

// The former file's permission bits, and its owner where we may change it (as root); a new file gets the
// bits the umask leaves.
void KeepModeAndOwner(int fd, const struct stat* former) {
    if (former) {
        (void)!::fchown(fd, former->st_uid, former->st_gid);
        ::fchmod(fd, former->st_mode & 07777);
        return;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

int FlushToDisk(int fd) {
    return ::fsync(fd);
}

void ReplaceTarget(const std::string& temp, const std::string& target) {
    if (::rename(temp.c_str(), target.c_str()) != 0)
        ThrowIoErrorFromErrno(errno, target);
}

#endif

} // namespace

ReplacingFile::ReplacingFile(const std::string& target, NoReader noReader) : target_(target) {
    if (int own = OwnDescriptor(target_); own >= 0) {
        fd_ = DuplicateDescriptor(own);
        if (fd_ < 0)
            ThrowIoErrorFromErrno(native::LastError(), target_);
        return;
    }
    // The system follows the links itself: a link to a pipe of another process ("pipe:[N]") reaches it too.
    struct stat st {};
    bool exists = native::Stat(target_, st);
    if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        fd_ = OpenSpecial(target_, noReader);
        if (fd_ < 0)
            ThrowIoErrorFromErrno(native::LastError(), target_);
        return;
    }
    target_ = ResolveLinks(target_);
    exists = native::Stat(target_, st);
    if (!exists && errno != ENOENT)
        ThrowIoErrorFromErrno(native::LastError(), target_);
    if (exists && S_ISDIR(st.st_mode))
        throw EInOutError(5);
    if (exists && !S_ISREG(st.st_mode)) {
        fd_ = OpenSpecial(target_, noReader);
        if (fd_ < 0)
            ThrowIoErrorFromErrno(native::LastError(), target_);
        return;
    }
    // A read-only file stays read-only: the rename would otherwise replace it.
    if (exists && !native::MayWrite(target_))
        ThrowIoErrorFromErrno(native::LastError(), target_);

    // A short name of its own, so that a target whose name is as long as names may be still gets one.
    std::string pattern = FolderOf(target_) + "/.velbrook-XXXXXX";
    fd_ = MakeTemporary(pattern);
    if (fd_ < 0) {
        int err = native::LastError();
        // A writable file in a folder where no new file may be made can only be written in place.
        if (exists && (errno == EACCES || errno == EPERM)) {
            fd_ = OpenInPlace(target_);
            if (fd_ >= 0)
                return;
            err = native::LastError();
        }
        ThrowIoErrorFromErrno(err, target_);
    }
    temp_ = std::move(pattern);
    KeepModeAndOwner(fd_, exists ? &st : nullptr);
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.empty())
        native::Remove(temp_);
}

void ReplacingFile::Fail(int err) {
    ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) {
        native::Remove(temp_);
        temp_.clear();
    }
    ThrowIoErrorFromErrno(err, target_);
}

void ReplacingFile::Write(std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
#ifdef _WIN32
        auto n = native::Write(fd_, p, static_cast<unsigned>(std::min<size_t>(left, 1u << 30)));
#else
        auto n = ::write(fd_, p, static_cast<unsigned>(std::min<size_t>(left, 1u << 30)));
#endif
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(native::LastError());
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

void ReplacingFile::Commit() {
    if (!temp_.empty() && FlushToDisk(fd_) != 0)
        Fail(native::LastError());
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        int err = native::LastError();
        if (!temp_.empty()) {
            native::Remove(temp_);
            temp_.clear();
        }
        ThrowIoErrorFromErrno(err, target_);
    }
    if (temp_.empty())
        return;
    // On failure the destructor removes the temporary file.
    ReplaceTarget(temp_, target_);
    temp_.clear();
}

} // namespace strio
