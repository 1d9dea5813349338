// The POSIX system calls' helpers that both halves of the file layer use:
// files_plain_posix.cpp (no Qt) defines them, files_posix.cpp uses them too.
#pragma once

#include "files_plain.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace files::posix {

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
std::optional<struct stat> StatusOf(NativeView path);

// The system's words for an errno value. Thread-safe, unlike strerror.
std::string Reason(int error);

// Why what `status` describes is not read or written as a file.
std::string NotARegularFile(const struct stat& status);

// `path` without trailing slashes, but the root's.
NativeView WithoutTrailingSlashes(NativeView path);

// Writes all of `bytes` to `fd`; false with errno set if it cannot.
bool WriteAll(int fd, std::span<const std::byte> bytes);

// Where reading a file's start failed.
enum class ReadFailed { Nowhere, Opening, Reading };

// Reads the start of the regular file at `path` as ReadPrefixInto does,
// into the buffer that `bufferFor` gives once the file's size is known;
// `filled` is how many bytes it then holds. On failure returns where, with
// the system's words in `reason`. Throws only what `bufferFor` throws.
ReadFailed ReadStart(NativeView path, const std::function<std::span<std::byte>(std::uint64_t size)>& bufferFor,
                     std::size_t& filled, std::string& reason);

}  // namespace files::posix
