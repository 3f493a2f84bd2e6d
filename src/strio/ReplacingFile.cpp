#include "ReplacingFile.h"

#include "EInOutError.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace strio {

namespace {

std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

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

mode_t CurrentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

int OpenInPlace(const std::string& path) {
    int fd;
    do
        fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

ReplacingFile::ReplacingFile(const std::string& target) : target_(ResolveLinks(target)) {
    struct stat st {};
    bool exists = ::stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        ThrowIoErrorFromErrno(errno, target_);
    if (exists && S_ISDIR(st.st_mode))
        throw EInOutError(5);
    if (exists && !S_ISREG(st.st_mode)) {
        fd_ = OpenInPlace(target_);
        if (fd_ < 0)
            ThrowIoErrorFromErrno(errno, target_);
        return;
    }
    // A read-only file stays read-only: the rename would otherwise replace it.
    if (exists && ::access(target_.c_str(), W_OK) != 0)
        ThrowIoErrorFromErrno(errno, target_);

    // A short name of its own, so that a target whose name is as long as names may be still gets one.
    std::string pattern = FolderOf(target_) + "/.velbrook-XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
        int err = errno;
        // A writable file in a folder where no new file may be made can only be written in place.
        if (exists && (err == EACCES || err == EPERM)) {
            fd_ = OpenInPlace(target_);
            if (fd_ >= 0)
                return;
            err = errno;
        }
        ThrowIoErrorFromErrno(err, target_);
    }
    temp_ = std::move(pattern);
    if (exists) {
        (void)!::fchown(fd_, st.st_uid, st.st_gid); // keeps the owner where we may (as root)
        ::fchmod(fd_, st.st_mode & 07777);
    } else {
        ::fchmod(fd_, 0666 & ~CurrentUmask());
    }
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.empty())
        ::unlink(temp_.c_str());
}

void ReplacingFile::Fail(int err) {
    ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    ThrowIoErrorFromErrno(err, target_);
}

void ReplacingFile::Write(std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

void ReplacingFile::Commit() {
    if (!temp_.empty() && ::fsync(fd_) != 0)
        Fail(errno);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        int err = errno;
        if (!temp_.empty()) {
            ::unlink(temp_.c_str());
            temp_.clear();
        }
        ThrowIoErrorFromErrno(err, target_);
    }
    if (temp_.empty())
        return;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        int err = errno;
        ::unlink(temp_.c_str());
        temp_.clear();
        ThrowIoErrorFromErrno(err, target_);
    }
    temp_.clear();
}

} // namespace strio
