// The file layer's part without Qt, on POSIX systems: names are the file
// system's bytes.
#include "files_plain.h"
#include "posix_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace files {

namespace posix {

std::optional<struct stat> StatusOf(NativeView path)
{
    struct stat status {};
    if (stat(NativeString(path).c_str(), &status) != 0)
        return std::nullopt;
    return status;
}

std::string Reason(int error) { return std::generic_category().message(error); }

std::string NotARegularFile(const struct stat& status)
{
    return S_ISDIR(status.st_mode) ? "Is a directory" : "Not a regular file";
}

NativeView WithoutTrailingSlashes(NativeView path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

bool WriteAll(int fd, std::span<const std::byte> bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
    return true;
}

ReadFailed ReadStart(NativeView path, const std::function<std::span<std::byte>(std::uint64_t size)>& bufferFor,
                     std::size_t& filled, std::string& reason)
{
    const auto failed = [&reason](ReadFailed where, std::string why) {
        reason = std::move(why);
        return where;
    };
    const NativeString terminated(path);
    // Only a regular file is opened: opening a FIFO, a device or a socket
    // can be noticed by another program (a writer blocked on a FIFO is
    // released, then dies of SIGPIPE when we close it).
    struct stat status {};
    if (stat(terminated.c_str(), &status) != 0)
        return failed(ReadFailed::Opening, Reason(errno));
    if (!S_ISREG(status.st_mode))
        return failed(ReadFailed::Opening, NotARegularFile(status));
    // The path may have changed since: the open never waits (O_NONBLOCK) and
    // the check is made again on what was opened.
    const FileDescriptor file(open(terminated.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0 || fstat(file.get(), &status) != 0)
        return failed(ReadFailed::Opening, Reason(errno));
    if (!S_ISREG(status.st_mode))
        return failed(ReadFailed::Opening, NotARegularFile(status));

    const auto size = static_cast<std::uint64_t>(status.st_size);
    const std::span<std::byte> buffer = bufferFor(size);
    filled = 0;
    while (filled < buffer.size()) {
        const ssize_t count = read(file.get(), buffer.data() + filled, buffer.size() - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return failed(ReadFailed::Reading, Reason(errno));
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    // The file was shorter than it said when opened.
    if (filled < std::min<std::uint64_t>(size, buffer.size()))
        return failed(ReadFailed::Reading, "the file shrank while it was read");
    return ReadFailed::Nowhere;
}

}  // namespace posix

using namespace posix;

FolderAndName SplitPath(NativeView path)
{
    path = WithoutTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    if (slash == NativeView::npos)
        return {".", NativeString(path)};
    const NativeView folder = WithoutTrailingSlashes(path.substr(0, slash));
    return {folder.empty() ? "/" : NativeString(folder), NativeString(path.substr(slash + 1))};
}

std::size_t ReadPrefixInto(NativeView path, std::span<std::byte> buffer)
{
    std::size_t filled = 0;
    std::string reason;
    switch (ReadStart(path, [buffer](std::uint64_t) { return buffer; }, filled, reason)) {
    case ReadFailed::Nowhere:
        return filled;
    case ReadFailed::Opening:
        throw OpenFailure(reason);
    case ReadFailed::Reading:
        break;
    }
    throw ReadFailure(reason);
}

std::vector<std::byte> ReadPrefixPlain(NativeView path, std::size_t maxBytes)
{
    std::vector<std::byte> bytes;
    std::size_t filled = 0;
    std::string reason;
    const auto bufferFor = [&bytes, maxBytes](std::uint64_t size) {
        bytes.resize(BufferSizeFor(maxBytes, size));
        return std::span(bytes);
    };
    switch (ReadStart(path, bufferFor, filled, reason)) {
    case ReadFailed::Nowhere:
        bytes.resize(filled);
        return bytes;
    case ReadFailed::Opening:
        throw OpenFailure(reason);
    case ReadFailed::Reading:
        break;
    }
    throw ReadFailure(reason);
}

void WriteInPlace(NativeView path, std::span<const std::byte> bytes)
{
    const NativeString target(path);
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0)
        throw CreateFailure(Reason(errno));
    const FileDescriptor file(fd);
    // Checked on what was opened: a FIFO or device under the name is not ours
    // to write (opened without blocking, so a FIFO with no reader cannot
    // hold the program).
    struct stat status {};
    if (fstat(file.get(), &status) != 0)
        throw CreateFailure(Reason(errno));
    if (!S_ISREG(status.st_mode))
        throw CreateFailure(NotARegularFile(status));
    if (ftruncate(file.get(), 0) != 0 || !WriteAll(file.get(), bytes)) {
        const int error = errno;
        [[maybe_unused]] const int emptied = ftruncate(file.get(), 0);  // the first error is the one to tell
        throw CreateFailure(Reason(error));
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

std::string ReadUserSettings()
{
    // Where QSettings keeps a user's INI file on these systems: QStandardPaths'
    // GenericConfigLocation, $XDG_CONFIG_HOME or else $HOME/.config.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const NativeString folder = configHome != nullptr && *configHome != '\0'
                                    ? NativeString(configHome)
                                    : (home != nullptr ? NativeString(home) : NativeString()) + "/.config";
    // Far more than the window ever writes there. Without exceptions: most
    // users never save a choice, and the thumbnailer asks on every run.
    static constexpr std::uint64_t kMostRead = 64 * 1024;
    std::string text;
    std::size_t filled = 0;
    std::string reason;
    const auto bufferFor = [&text](std::uint64_t size) {
        text.resize(static_cast<std::size_t>(std::min(size, kMostRead)));
        return std::as_writable_bytes(std::span(text));
    };
    if (ReadStart(folder + "/Orvane/orvane.ini", bufferFor, filled, reason) != ReadFailed::Nowhere)
        return {};
    text.resize(filled);
    return text;
}

}  // namespace files
