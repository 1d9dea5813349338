// The file layer on POSIX systems: names are the file system's bytes.
#include "files.h"
#include "temporary_names.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>

namespace files {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const noexcept { closedir(dir); }
};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

// What `path` names, following links; nothing when it cannot be told.
std::optional<struct stat> StatusOf(NativeView path)
{
    struct stat status {};
    if (stat(NativeString(path).c_str(), &status) != 0)
        return std::nullopt;
    return status;
}

// The system's words for an errno value. Thread-safe, unlike strerror.
std::string Reason(int error) { return std::generic_category().message(error); }

std::string NotARegularFile(const struct stat& status)
{
    return S_ISDIR(status.st_mode) ? "Is a directory" : "Not a regular file";
}

// `path` without trailing slashes, but the root's.
NativeView WithoutTrailingSlashes(NativeView path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

}  // namespace

NativeString FromText(const QString& text) { return QFile::encodeName(text).toStdString(); }

QString ToText(NativeView name)
{
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

NativeString PathFromUrl(const QUrl& url)
{
    const NativeString path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
    return NativeString(WithoutTrailingSlashes(path));
}

NativeString FromCommandLine(const QString&, const char* raw) { return raw; }

FolderAndName SplitPath(NativeView path)
{
    path = WithoutTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    if (slash == NativeView::npos)
        return {".", NativeString(path)};
    const NativeView folder = WithoutTrailingSlashes(path.substr(0, slash));
    return {folder.empty() ? "/" : NativeString(folder), NativeString(path.substr(slash + 1))};
}

EntryKind KindOf(NativeView path)
{
    const std::optional<struct stat> status = StatusOf(path);
    if (!status)
        return EntryKind::Missing;
    return S_ISDIR(status->st_mode) ? EntryKind::Folder : EntryKind::Other;
}

std::int64_t SizeOf(NativeView path)
{
    const std::optional<struct stat> status = StatusOf(path);
    return status ? status->st_size : -1;
}

namespace {

// Lists `folder` as ForEachEntry does, handing `visit` the open folder too.
std::string ListFolder(NativeView folder, const std::function<bool(DIR* dir, const dirent& entry)>& visit)
{
    const std::unique_ptr<DIR, DirCloser> dir(opendir(Join(folder, {}).c_str()));
    if (!dir)
        return Reason(errno);
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry)
            return errno == 0 ? std::string() : Reason(errno);
        const NativeView name(entry->d_name);
        if (name != "." && name != ".." && !visit(dir.get(), *entry))
            return {};
    }
}

}  // namespace

std::string ForEachEntry(NativeView folder, const std::function<bool(NativeView)>& visit)
{
    return ListFolder(folder, [&visit](DIR*, const dirent& entry) { return visit(entry.d_name); });
}

std::string ForEachSubfolder(NativeView folder, const std::function<void(NativeView)>& visit)
{
    return ListFolder(folder, [&visit](DIR* dir, const dirent& entry) {
        // Asked relative to the open folder: a path below a deep tree may be
        // longer than the system takes.
        struct stat status {};
        const bool isFolder =
            entry.d_type == DT_DIR ||
            (entry.d_type == DT_UNKNOWN && fstatat(dirfd(dir), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
             S_ISDIR(status.st_mode));
        if (isFolder)
            visit(entry.d_name);
        return true;
    });
}

QByteArray ReadPrefix(NativeView path, qsizetype maxBytes)
{
    const NativeString terminated(path);
    // Only a regular file is opened: opening a FIFO, a device or a socket
    // can be noticed by another program (a writer blocked on a FIFO is
    // released, then dies of SIGPIPE when we close it).
    struct stat status {};
    if (stat(terminated.c_str(), &status) != 0)
        throw EFOpenError(path, Reason(errno));
    if (!S_ISREG(status.st_mode))
        throw EFOpenError(path, NotARegularFile(status));
    // The path may have changed since: the open never waits (O_NONBLOCK) and
    // the check is made again on what was opened.
    const FileDescriptor file(open(terminated.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0 || fstat(file.get(), &status) != 0)
        throw EFOpenError(path, Reason(errno));
    if (!S_ISREG(status.st_mode))
        throw EFOpenError(path, NotARegularFile(status));

    QByteArray bytes;
    try {
        bytes.resize(maxBytes);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    qsizetype filled = 0;
    while (filled < maxBytes) {
        const ssize_t count = read(file.get(), bytes.data() + filled, static_cast<size_t>(maxBytes - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw EReadError(Reason(errno));
        if (count == 0)
            break;
        filled += count;
    }
    // The file was shorter than it said when opened.
    if (filled < std::min<qsizetype>(status.st_size, maxBytes))
        throw EReadError("the file shrank while it was read");
    bytes.truncate(filled);
    return bytes;
}

namespace {

// Writes all of `bytes` to `fd`; false with errno set if it cannot.
bool WriteAll(int fd, QByteArrayView bytes)
{
    const char* data = bytes.data();
    auto left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t count = write(fd, data, left);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        data += count;
        left -= static_cast<std::size_t>(count);
    }
    return true;
}

// Gives the open file `fd`, which has no name, the name `target`; false
// with errno set if it cannot (EEXIST: `target` exists and is kept).
bool LinkUnnamed(int fd, const NativeString& target)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Whether a system call's failure says that it is not supported here
// (the file system's or the kernel's), rather than that it failed.
bool Unsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP; }

// Gives the complete file `temporary` the name `target` if the name is free;
// false, if it is taken, with errno EEXIST. Each way is atomic against
// another program making the same name; the last, for file systems with
// neither an exclusive rename nor hard links, first makes `target` empty
// and exclusively, then renames over it.
bool NameIfFree(const NativeString& temporary, const NativeString& target)
{
    const detail::WriteWay way = detail::writeWay.load(std::memory_order_relaxed);
    if (way == detail::WriteWay::Any || way == detail::WriteWay::NamedRenameNoReplace) {
        if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (!Unsupported(errno))
            return false;
    }
    if (way != detail::WriteWay::NamedReserved) {
        if (link(temporary.c_str(), target.c_str()) == 0) {
            unlink(temporary.c_str());
            return true;
        }
        if (!Unsupported(errno) && errno != EPERM)  // EPERM: no hard links here
            return false;
    }
    const int reserved = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (reserved < 0)
        return false;
    close(reserved);
    if (rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    const int error = errno;
    unlink(target.c_str());
    errno = error;
    return false;
}

// Moves the complete file `temporary` to `target`, replacing it or not;
// `temporary` is gone afterwards either way. False if `target` exists and
// is kept.
bool Publish(const NativeString& temporary, const NativeString& target, NativeView path, bool replace)
{
    if (replace ? rename(temporary.c_str(), target.c_str()) == 0 : NameIfFree(temporary, target))
        return true;
    const int error = errno;
    unlink(temporary.c_str());
    if (!replace && error == EEXIST)
        return false;
    throw EFCreateError(path, Reason(error));
}

}  // namespace

bool WriteWhole(NativeView path, QByteArrayView bytes, bool replace)
{
    const NativeString target(path);
    const FolderAndName parts = SplitPath(path);
    constexpr mode_t kMode = 0666;  // less the umask, as any new file

    // Only a regular file is ever replaced: a FIFO, a device or a socket
    // under the name is another program's, and a rename would put a file
    // in its place.
    if (const std::optional<struct stat> status = StatusOf(path); status && !S_ISREG(status->st_mode))
        throw EFCreateError(path, NotARegularFile(*status));

#if defined(O_TMPFILE)
    // A file without a name vanishes with the process that holds it.
    const bool unnamed = detail::writeWay.load(std::memory_order_relaxed) == detail::WriteWay::Any;
    if (const int fd = unnamed ? open(parts.folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kMode) : -1; fd >= 0) {
        const FileDescriptor file(fd);
        if (!WriteAll(file.get(), bytes))
            throw EFCreateError(path, Reason(errno));
        if (!replace) {
            if (LinkUnnamed(file.get(), target))
                return true;
            if (errno == EEXIST)
                return false;
        } else {
            // Linked under a temporary name first, then renamed over.
            for (int attempt = 0; attempt < 100; ++attempt) {
                const NativeString temporary = Join(parts.folder, TemporaryName(static_cast<std::uint64_t>(getpid())));
                if (LinkUnnamed(file.get(), temporary))
                    return Publish(temporary, target, path, true);
                if (errno != EEXIST)
                    break;
            }
        }
        // No /proc to link through: the named way below.
        if (errno != ENOENT)
            throw EFCreateError(path, Reason(errno));
    } else if (unnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        throw EFCreateError(path, Reason(errno));
    }
#endif

    for (int attempt = 0; attempt < 100; ++attempt) {
        const NativeString temporary = Join(parts.folder, TemporaryName(static_cast<std::uint64_t>(getpid())));
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, kMode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            throw EFCreateError(path, Reason(errno));
        const FileDescriptor file(fd);
        if (!WriteAll(file.get(), bytes)) {
            const int error = errno;
            unlink(temporary.c_str());
            throw EFCreateError(path, Reason(error));
        }
        return Publish(temporary, target, path, replace);
    }
    throw EFCreateError(path, Reason(EEXIST));
}

void WriteInPlace(NativeView path, QByteArrayView bytes)
{
    const NativeString target(path);
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0)
        throw EFCreateError(path, Reason(errno));
    const FileDescriptor file(fd);
    // Checked on what was opened: a FIFO or device under the name is not ours
    // to write (opened without blocking, so a FIFO with no reader cannot
    // hold the program).
    struct stat status {};
    if (fstat(file.get(), &status) != 0)
        throw EFCreateError(path, Reason(errno));
    if (!S_ISREG(status.st_mode))
        throw EFCreateError(path, NotARegularFile(status));
    if (ftruncate(file.get(), 0) != 0 || !WriteAll(file.get(), bytes)) {
        const int error = errno;
        [[maybe_unused]] const int emptied = ftruncate(file.get(), 0);  // the first error is the one to tell
        throw EFCreateError(path, Reason(error));
    }
}

bool EmptyIfPresent(NativeView path) noexcept
{
    const NativeString target(path);
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT;
    const FileDescriptor file(fd);
    struct stat status {};
    return fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode) && ftruncate(file.get(), 0) == 0;
}

void MakeFolders(NativeView path)
{
    const NativeString whole(WithoutTrailingSlashes(path));
    if (KindOf(whole) == EntryKind::Folder)
        return;
    const FolderAndName parts = SplitPath(whole);
    if (parts.folder != whole && parts.folder != "." && parts.folder != "/")
        MakeFolders(parts.folder);
    // Made meanwhile by another program is as good; anything else under
    // the name is not.
    if (mkdir(whole.c_str(), 0777) != 0 && (errno != EEXIST || KindOf(whole) != EntryKind::Folder))
        throw EFCreateError(path, Reason(errno));
}

void ClearStaleTemporaries(NativeView folder)
{
    const int dir = open(Join(folder, {}).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    const FileDescriptor closer(dir);
    const time_t minuteAgo = time(nullptr) - 60;
    ForEachEntry(folder, [&](NativeView name) {
        const std::optional<std::uint64_t> owner = TemporaryOwner(name);
        if (!owner || *owner > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max()))
            return true;
        const bool running = kill(static_cast<pid_t>(*owner), 0) == 0 || errno != ESRCH;
        const NativeString terminated(name);
        struct stat status {};
        if (!running && fstatat(dir, terminated.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_mtime < minuteAgo)
            unlinkat(dir, terminated.c_str(), 0);
        return true;
    });
}

}  // namespace files
