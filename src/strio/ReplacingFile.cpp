#include "ReplacingFile.h"

#include "EInOutError.h"
#include "NativeFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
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

int OpenInPlace(const std::string& path) {
    int fd;
    do
        fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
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

ReplacingFile::ReplacingFile(const std::string& target) : target_(ResolveLinks(target)) {
    struct stat st {};
    bool exists = native::Stat(target_, st);
    if (!exists && errno != ENOENT)
        ThrowIoErrorFromErrno(native::LastError(), target_);
    if (exists && S_ISDIR(st.st_mode))
        throw EInOutError(5);
    if (exists && !S_ISREG(st.st_mode)) {
        fd_ = OpenInPlace(target_);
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
