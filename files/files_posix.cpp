// The file layer on POSIX systems: names are the file system's bytes.
#include "files.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <optional>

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

void ForEachEntry(NativeView folder, const std::function<bool(NativeView)>& visit)
{
    const std::unique_ptr<DIR, DirCloser> dir(opendir(Join(folder, {}).c_str()));
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir.get())) {
        const NativeView name(entry->d_name);
        if (name != "." && name != ".." && !visit(name))
            return;
    }
}

QByteArray ReadPrefix(NativeView path, qsizetype maxBytes)
{
    const NativeString terminated(path);
    // Only a regular file is opened: opening a FIFO, a device or a socket
    // can be noticed by another program (a writer blocked on a FIFO is
    // released, then dies of SIGPIPE when we close it).
    struct stat status {};
    if (stat(terminated.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        throw EFOpenError(path);
    // The path may have changed since: the open never waits (O_NONBLOCK) and
    // the check is made again on what was opened.
    const FileDescriptor file(open(terminated.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0 || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw EFOpenError(path);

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
            throw EReadError();
        if (count == 0)
            break;
        filled += count;
    }
    // The file was shorter than it said when opened.
    if (filled < std::min<qsizetype>(status.st_size, maxBytes))
        throw EReadError();
    bytes.truncate(filled);
    return bytes;
}

}  // namespace files
