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

}  // namespace

NativeString FromText(const QString& text) { return QFile::encodeName(text).toStdString(); }

QString ToText(NativeView name)
{
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

void ForEachEntry(NativeView folder, const std::function<void(NativeView)>& visit)
{
    const std::unique_ptr<DIR, DirCloser> dir(opendir(Join(folder, {}).c_str()));
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir.get())) {
        const NativeView name(entry->d_name);
        if (name != "." && name != "..")
            visit(name);
    }
}

QByteArray ReadPrefix(NativeView path, qsizetype maxBytes)
{
    const NativeString terminated(path);
    // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a writer.
    const FileDescriptor file(open(terminated.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status {};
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
