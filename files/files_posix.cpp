// The file layer on POSIX systems, for Qt programs: names are the file
// system's bytes. What needs no Qt is in files_plain_posix.cpp.
#include "files.h"
#include "posix_calls.h"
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
#include <span>
#include <string>
#include <system_error>

namespace files {

using namespace posix;

namespace {

struct DirCloser {
    void operator()(DIR* dir) const noexcept { closedir(dir); }
};

std::span<const std::byte> Bytes(QByteArrayView bytes)
{
    return std::as_bytes(std::span(bytes.data(), static_cast<std::size_t>(bytes.size())));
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

std::optional<std::int64_t> ModifiedTime(NativeView path)
{
    const std::optional<struct stat> status = StatusOf(path);
    if (!status)
        return std::nullopt;
    return std::int64_t{status->st_mtim.tv_sec} * 1'000'000'000 + status->st_mtim.tv_nsec;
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
    QByteArray bytes;
    std::size_t filled = 0;
    std::string reason;
    const auto bufferFor = [&bytes, maxBytes](std::uint64_t size) {
        try {
            bytes.resize(BufferSize(maxBytes, size));
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory();
        }
        return std::as_writable_bytes(std::span(bytes.data(), static_cast<std::size_t>(bytes.size())));
    };
    switch (ReadStart(path, bufferFor, filled, reason)) {
    case ReadFailed::Nowhere:
        bytes.truncate(static_cast<qsizetype>(filled));
        return bytes;
    case ReadFailed::Opening:
        throw EFOpenError(path, reason);
    case ReadFailed::Reading:
        break;
    }
    throw EReadError(reason);
}

namespace {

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

// Only a regular file is ever replaced or said to be kept: a folder, a
// FIFO, a device or a socket under the name is another program's, and a
// rename would put a file in its place.
void RefuseUnlessRegular(NativeView path)
{
    if (const std::optional<struct stat> status = StatusOf(path); status && !S_ISREG(status->st_mode))
        throw EFCreateError(path, NotARegularFile(*status));
}

// WriteWhole, the name not looked at first.
bool WriteUnchecked(NativeView path, QByteArrayView bytes, bool replace)
{
    const NativeString target(path);
    const FolderAndName parts = SplitPath(path);
    constexpr mode_t kMode = 0666;  // less the umask, as any new file

#if defined(O_TMPFILE)
    // A file without a name vanishes with the process that holds it.
    const bool unnamed = detail::writeWay.load(std::memory_order_relaxed) == detail::WriteWay::Any;
    if (const int fd = unnamed ? open(parts.folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kMode) : -1; fd >= 0) {
        const FileDescriptor file(fd);
        if (!WriteAll(file.get(), Bytes(bytes)))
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
        if (!WriteAll(file.get(), Bytes(bytes))) {
            const int error = errno;
            unlink(temporary.c_str());
            throw EFCreateError(path, Reason(error));
        }
        return Publish(temporary, target, path, replace);
    }
    throw EFCreateError(path, Reason(EEXIST));
}

}  // namespace

bool WriteWhole(NativeView path, QByteArrayView bytes, bool replace)
{
    if (replace)
        RefuseUnlessRegular(path);
    // Without replacing, a name is taken only if free, so it is looked at
    // only when taken: a look at each new name waits for the folder that
    // another worker's new file holds, and costs a system call.
    if (WriteUnchecked(path, bytes, replace))
        return true;
    RefuseUnlessRegular(path);
    return false;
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

bool RemoveFile(NativeView path) { return unlink(NativeString(path).c_str()) == 0; }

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
