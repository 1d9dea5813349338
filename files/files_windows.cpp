// The file layer on Windows: names are UTF-16, exactly as the file system
// holds them; nothing goes through the ANSI code page.
#include "files.h"
#include "temporary_names.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <system_error>

namespace files {

namespace {

// A handle closed by `Close` when it goes.
template <BOOL(WINAPI* Close)(HANDLE)>
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) noexcept : handle_(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            Close(handle_);
    }
    HANDLE get() const noexcept { return handle_; }

private:
    HANDLE handle_;
};

using Handle = OwnedHandle<CloseHandle>;
using FindHandle = OwnedHandle<FindClose>;

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

bool StartsWith(NativeView text, NativeView prefix) { return text.substr(0, prefix.size()) == prefix; }

// How many leading units of `path` are its root: "C:\" (3), "C:" (2), "\"
// or "/" (1), "\\server\share\" (all of it), or none for a relative path.
std::size_t RootLength(NativeView path)
{
    if (path.size() >= 2 && path[1] == L':')
        return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // A UNC or device path: the root takes two more names.
        std::size_t end = 2;
        for (int names = 0; names < 2 && end < path.size(); ++names) {
            while (end < path.size() && !IsSeparator(path[end]))
                ++end;
            if (end < path.size())
                ++end;
        }
        return end;
    }
    return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

// `path` without trailing separators, but its root's.
NativeView WithoutTrailingSeparators(NativeView path)
{
    const std::size_t root = std::max<std::size_t>(RootLength(path), 1);
    while (path.size() > root && IsSeparator(path.back()))
        path.remove_suffix(1);
    return path;
}

// What a path names once Windows has resolved it, in a form that opens at
// any length: "\\?\C:\..." or "\\?\UNC\server\...". A device ("CON",
// "NUL", "COM1.scr" in most folders, "\\.\pipe\name") keeps the form that
// names it, "\\.\...", for IsDevice to spot.
std::optional<NativeString> ResolvedPath(NativeView path)
{
    NativeString given(path);
    if (given.empty())
        given = L"\\";  // as Join makes it: the root
    // A share needs a server and a share name: "//a.scr" is the root joined
    // with a name ("/" + "/" + "a.scr"), not a server.
    if (given.size() >= 2 && IsSeparator(given[0]) && IsSeparator(given[1])) {
        const std::size_t server = given.find_first_of(L"/\\", 2);
        if (server == NativeString::npos || server + 1 == given.size())
            given.erase(0, 1);
    }
    if (StartsWith(given, L"\\\\?\\")) {
        std::replace(given.begin(), given.end(), L'/', L'\\');
        return given;
    }
    NativeString full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return std::nullopt;
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);  // too short: `length` counts the terminator
    }
    if (StartsWith(full, L"\\\\.\\") || StartsWith(full, L"\\\\?\\"))
        return full;
    if (StartsWith(full, L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// A path in the device namespace rather than on a drive, a share or a volume.
bool IsDevice(NativeView resolved)
{
    if (StartsWith(resolved, L"\\\\.\\"))
        return true;
    const NativeView rest = resolved.substr(4);  // after "\\?\"
    const bool drive = rest.size() >= 2 && rest[1] == L':';
    const bool share = rest.size() >= 4 && (rest[0] == L'U' || rest[0] == L'u') &&
                       (rest[1] == L'N' || rest[1] == L'n') && (rest[2] == L'C' || rest[2] == L'c') && rest[3] == L'\\';
    const bool volume = StartsWith(rest, L"Volume{");
    return !drive && !share && !volume;
}

struct Attributes {
    DWORD flags;
    std::int64_t size;
    std::int64_t modified;  // 100 ns ticks
};

std::int64_t ToSize(DWORD high, DWORD low) { return static_cast<std::int64_t>((std::uint64_t{high} << 32) | low); }

// What a resolved path names, following links; never a device's.
std::optional<Attributes> AttributesOf(const NativeString& resolved)
{
    if (IsDevice(resolved))
        return std::nullopt;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(resolved.c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return Attributes{data.dwFileAttributes, ToSize(data.nFileSizeHigh, data.nFileSizeLow),
                          ToSize(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)};
    // A link: what it leads to, opened for no access at all.
    const Handle target(CreateFileW(resolved.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (target.get() == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(target.get(), &information))
        return std::nullopt;
    return Attributes{information.dwFileAttributes, ToSize(information.nFileSizeHigh, information.nFileSizeLow),
                      ToSize(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime)};
}

// The system's words for an error code.
std::string Reason(DWORD error) { return std::system_category().message(static_cast<int>(error)); }

const char* const kNotOnADisk = "Not a file on a disk";

// Lone surrogates cannot be shown; everything else is already text.
QString ShowableText(NativeView name)
{
    QString text = QString::fromWCharArray(name.data(), static_cast<qsizetype>(name.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

}  // namespace

NativeString FromText(const QString& text) { return text.toStdWString(); }

QString ToText(NativeView name) { return ShowableText(name); }

NativeString PathFromUrl(const QUrl& url)
{
    return NativeString(WithoutTrailingSeparators(url.toLocalFile().toStdWString()));
}

// Windows hands programs their arguments as UTF-16, which Qt has read; the
// narrow copy went through the ANSI code page.
NativeString FromCommandLine(const QString& decoded, const char*) { return decoded.toStdWString(); }

FolderAndName SplitPath(NativeView path)
{
    path = WithoutTrailingSeparators(path);
    const std::size_t root = RootLength(path);
    std::size_t separator = path.size();
    while (separator > root && !IsSeparator(path[separator - 1]))
        --separator;
    const NativeString name(path.substr(separator));
    if (separator == 0)
        return {L".", name};
    if (separator <= root)  // the name sits in the root: "C:\b.scr", "\b.scr", or "C:b.scr"
        return {root == 2 ? NativeString(path.substr(0, 2)) + L"." : NativeString(path.substr(0, root)), name};
    return {NativeString(WithoutTrailingSeparators(path.substr(0, separator - 1))), name};
}

EntryKind KindOf(NativeView path)
{
    const std::optional<NativeString> resolved = ResolvedPath(path);
    if (!resolved)
        return EntryKind::Missing;
    if (IsDevice(*resolved))
        return EntryKind::Other;  // there, but never listed or read
    const std::optional<Attributes> attributes = AttributesOf(*resolved);
    if (!attributes)
        return EntryKind::Missing;
    return (attributes->flags & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder : EntryKind::Other;
}

std::int64_t SizeOf(NativeView path)
{
    const std::optional<NativeString> resolved = ResolvedPath(path);
    const std::optional<Attributes> attributes = resolved ? AttributesOf(*resolved) : std::nullopt;
    return attributes ? attributes->size : -1;
}

std::optional<std::int64_t> ModifiedTime(NativeView path)
{
    const std::optional<NativeString> resolved = ResolvedPath(path);
    const std::optional<Attributes> attributes = resolved ? AttributesOf(*resolved) : std::nullopt;
    if (!attributes)
        return std::nullopt;
    return attributes->modified;
}

namespace {

// Lists `folder` as ForEachEntry does, handing `visit` each entry's data.
std::string ListFolder(NativeView folder, const std::function<bool(const WIN32_FIND_DATAW& entry)>& visit)
{
    const std::optional<NativeString> resolved = ResolvedPath(Join(folder, {}));
    if (!resolved)
        return Reason(GetLastError());
    if (IsDevice(*resolved))
        return kNotOnADisk;
    NativeString pattern = *resolved;
    if (!IsSeparator(pattern.back()))
        pattern += L'\\';
    pattern += L'*';
    // Long names only: a pattern such as "*.scr" would also match the short
    // names that Windows makes up ("x.scrx" has one ending in ".SCR").
    WIN32_FIND_DATAW entry{};
    const FindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH));
    if (find.get() == INVALID_HANDLE_VALUE) {
        // A drive's empty root has not even "." and "..".
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? std::string() : Reason(error);
    }
    do {
        const NativeView name(entry.cFileName);
        if (name != L"." && name != L".." && !visit(entry))
            return {};
    } while (FindNextFileW(find.get(), &entry));
    const DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES ? std::string() : Reason(error);
}

}  // namespace

std::string ForEachEntry(NativeView folder, const std::function<bool(NativeView)>& visit)
{
    return ListFolder(folder, [&visit](const WIN32_FIND_DATAW& entry) { return visit(entry.cFileName); });
}

std::string ForEachSubfolder(NativeView folder, const std::function<void(NativeView)>& visit)
{
    return ListFolder(folder, [&visit](const WIN32_FIND_DATAW& entry) {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            visit(entry.cFileName);
        return true;
    });
}

QByteArray ReadPrefix(NativeView path, qsizetype maxBytes)
{
    // Only a file on a disk is opened: a console would wait for typing, and
    // opening a pipe or a device is noticed by whoever is at its other end.
    const std::optional<NativeString> resolved = ResolvedPath(path);
    if (!resolved)
        throw EFOpenError(path, Reason(GetLastError()));
    if (IsDevice(*resolved))
        throw EFOpenError(path, kNotOnADisk);
    if (const std::optional<Attributes> attributes = AttributesOf(*resolved);
        attributes && (attributes->flags & FILE_ATTRIBUTE_DIRECTORY))
        throw EFOpenError(path, "Is a directory");
    // Shared for writing and deleting, so that another program writing or
    // removing the file meanwhile is never refused.
    const Handle file(CreateFileW(resolved->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        throw EFOpenError(path, Reason(GetLastError()));
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK)
        throw EFOpenError(path, kNotOnADisk);
    if (!GetFileInformationByHandle(file.get(), &information))
        throw EFOpenError(path, Reason(GetLastError()));
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        throw EFOpenError(path, "Is a directory");
    const std::int64_t size = ToSize(information.nFileSizeHigh, information.nFileSizeLow);

    QByteArray bytes;
    try {
        bytes.resize(BufferSize(maxBytes, static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0))));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const DWORD wanted = static_cast<DWORD>(std::min<qsizetype>(bytes.size() - filled, qsizetype{1} << 30));
        DWORD count = 0;
        if (!ReadFile(file.get(), bytes.data() + filled, wanted, &count, nullptr))
            throw EReadError(Reason(GetLastError()));
        if (count == 0)
            break;
        filled += count;
    }
    // The file was shorter than it said when opened.
    if (filled < std::min<std::int64_t>(size, bytes.size()))
        throw EReadError("the file shrank while it was read");
    bytes.truncate(filled);
    return bytes;
}


namespace {

// Writes all of `bytes` to `file`; false with the last error set if it cannot.
bool WriteAll(HANDLE file, QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(file, data, static_cast<DWORD>(std::min<qsizetype>(left, qsizetype{1} << 30)), &written, nullptr))
            return false;
        data += written;
        left -= written;
    }
    return true;
}

}  // namespace

bool WriteWhole(NativeView path, QByteArrayView bytes, bool replace)
{
    const std::optional<NativeString> target = ResolvedPath(path);
    if (!target)
        throw EFCreateError(path, Reason(GetLastError()));
    if (IsDevice(*target))
        throw EFCreateError(path, kNotOnADisk);
    const NativeString folder = SplitPath(*target).folder;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A resolved path takes backslashes only.
        const NativeString temporary = folder + L'\\' + TemporaryName(GetCurrentProcessId());
        bool written = false;
        DWORD error = ERROR_SUCCESS;
        {
            const Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr));
            if (file.get() == INVALID_HANDLE_VALUE) {
                if (GetLastError() == ERROR_FILE_EXISTS)
                    continue;
                throw EFCreateError(path, Reason(GetLastError()));
            }
            written = WriteAll(file.get(), bytes);
            error = GetLastError();
        }
        if (written) {
            SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
            // Without MOVEFILE_REPLACE_EXISTING the move keeps an existing file.
            if (MoveFileExW(temporary.c_str(), target->c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0))
                return true;
            error = GetLastError();
        }
        DeleteFileW(temporary.c_str());
        if (written && !replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
            return false;
        throw EFCreateError(path, Reason(error));
    }
    throw EFCreateError(path, Reason(ERROR_FILE_EXISTS));
}

void MakeFolders(NativeView path)
{
    const NativeString whole(WithoutTrailingSeparators(path));
    if (KindOf(whole) == EntryKind::Folder)
        return;
    const NativeString above = SplitPath(whole).folder;
    if (above != whole && above != L"." && above.size() > RootLength(whole))
        MakeFolders(above);
    const std::optional<NativeString> resolved = ResolvedPath(whole);
    if (!resolved)
        throw EFCreateError(path, Reason(GetLastError()));
    // Made meanwhile by another program is as good; anything else under
    // the name is not.
    if (!CreateDirectoryW(resolved->c_str(), nullptr)) {
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS || KindOf(whole) != EntryKind::Folder)
            throw EFCreateError(path, Reason(error));
    }
}

bool RemoveFile(NativeView path)
{
    const std::optional<NativeString> resolved = ResolvedPath(path);
    return resolved && DeleteFileW(resolved->c_str());
}

void ClearStaleTemporaries(NativeView folder)
{
    const std::optional<NativeString> resolved = ResolvedPath(folder);
    if (!resolved || IsDevice(*resolved))
        return;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& time) {
        return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    };
    constexpr std::uint64_t kMinute = 60ull * 10'000'000;  // in 100 ns ticks
    ListFolder(folder, [&](const WIN32_FIND_DATAW& entry) {
        const std::optional<std::uint64_t> owner = TemporaryOwner(entry.cFileName);
        if (!owner || *owner > MAXDWORD || (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
            ticks(entry.ftLastWriteTime) + kMinute > ticks(now))
            return true;
        // A process that has ended may still be held open; it runs until
        // its exit code is other than STILL_ACTIVE.
        const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(*owner)));
        DWORD exitCode = 0;
        const bool running = process.get() != nullptr &&
                             (!GetExitCodeProcess(process.get(), &exitCode) || exitCode == STILL_ACTIVE);
        if (!running && (process.get() != nullptr || GetLastError() == ERROR_INVALID_PARAMETER)) {
            const NativeString path = *resolved + L'\\' + entry.cFileName;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
        return true;
    });
}

}  // namespace files
