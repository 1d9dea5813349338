// The file layer on Windows: devices and pipes, long paths, 64-bit sizes,
// UTF-16 names and Windows path forms. Run under Wine here.
#include "files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winioctl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using files::NativeString;

// `path` in the form that Windows takes at any length and never reads as
// a device.
NativeString Verbatim(const QString& path) { return L"\\\\?\\" + QDir::toNativeSeparators(path).toStdWString(); }

void MakeFolder(const QString& path) { ASSERT_TRUE(CreateDirectoryW(Verbatim(path).c_str(), nullptr)) << GetLastError(); }

// Writes `bytes`, then sets the size to `size` (sparse where it can be).
void MakeFile(const QString& path, const QByteArray& bytes, std::int64_t size = -1)
{
    HANDLE file = CreateFileW(Verbatim(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    if (size >= 0) {
        DWORD ignored = 0;
        DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        LARGE_INTEGER end{};
        end.QuadPart = size;
        EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    }
    CloseHandle(file);
}

std::vector<NativeString> Listed(const files::NameList& names)
{
    std::vector<NativeString> listed;
    for (std::size_t i = 0; i < names.Size(); ++i)
        listed.emplace_back(names[i]);
    return listed;
}

int EntryCount(files::NativeView folder)
{
    int count = 0;
    files::ForEachEntry(folder, [&count](files::NativeView) { return ++count, true; });
    return count;
}

// Console, null device, serial port and pipe names, in the forms a user or
// a drop can give: each is refused at once, as a console read would wait
// for typing.
TEST(ReadPrefix, RefusesDevicesWithoutOpeningThem)
{
    for (const wchar_t* path : {L"CON", L"NUL", L"CONIN$", L"COM1.scr", L"C:/COM1.scr", L"nul.scr", L"\\\\.\\NUL",
                                L"//./CON", L"\\\\.\\pipe\\orvane-no-such-pipe", L"\\\\?\\GLOBALROOT\\Device\\Null"}) {
        EXPECT_THROW(files::ReadPrefix(path, 6912), files::EFOpenError) << QString::fromWCharArray(path).toStdString();
        EXPECT_EQ(files::SizeOf(path), -1) << QString::fromWCharArray(path).toStdString();
        EXPECT_EQ(EntryCount(path), 0);
    }
    EXPECT_EQ(files::KindOf(L"CON"), files::EntryKind::Other);
    EXPECT_EQ(files::KindOf(L"COM1.scr"), files::EntryKind::Other);
}

// The program serving a pipe never sees us connect.
TEST(ReadPrefix, LeavesANamedPipeUnconnected)
{
    const wchar_t* name = L"\\\\.\\pipe\\orvane-files-test";
    HANDLE server = CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE) << GetLastError();

    EXPECT_THROW(files::ReadPrefix(name, 6912), files::EFOpenError);
    EXPECT_THROW(files::ReadPrefix(L"//./pipe/orvane-files-test", 6912), files::EFOpenError);

    EXPECT_FALSE(ConnectNamedPipe(server, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_LISTENING));  // no client came and went
    CloseHandle(server);
}

// Reading never locks out a program that is writing the file, nor is it
// refused by one that shares reading only with writers.
TEST(ReadPrefix, ReadsAFileAnotherProgramIsWriting)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("growing.scr");
    HANDLE writer = CreateFileW(Verbatim(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                CREATE_NEW, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(writer, "\x1A\r\n\x00z", 5, &written, nullptr));

    EXPECT_EQ(files::ReadPrefix(files::FromText(path), 6912), QByteArray("\x1A\r\n\x00z", 5));  // binary, not text
    ASSERT_TRUE(WriteFile(writer, "!", 1, &written, nullptr));
    CloseHandle(writer);
    EXPECT_EQ(files::ReadPrefix(files::FromText(path), 6912).size(), 6);
}

// Sizes beyond 4 GiB: a huge sparse file shows its first bytes.
TEST(ReadPrefix, HugeFileHasItsWholeSizeAndReadsItsStart)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("huge.scr");
    const std::int64_t size = (std::int64_t{5} << 30) + 7;
    MakeFile(path, QByteArray(10, 'x'), size);

    EXPECT_EQ(files::SizeOf(files::FromText(path)), size);
    QByteArray expected(6912, '\0');
    expected.replace(0, 10, QByteArray(10, 'x'));
    EXPECT_EQ(files::ReadPrefix(files::FromText(path), 6912), expected);
}

// Paths longer than MAX_PATH (260) list, read and tell their kind and size
// in the form the window makes them: folder, "/", name.
TEST(LongPaths, WorkBeyondMaxPath)
{
    QTemporaryDir top;
    QString folder = top.path();
    while (folder.size() < 2 * MAX_PATH) {
        folder += "/a-folder-with-a-long-name-0123456789";
        MakeFolder(folder);
    }
    const QByteArray bytes(100, '\x1A');
    MakeFile(folder + "/deep.scr", bytes);
    MakeFolder(folder + "/sub.scr");
    const NativeString native = files::FromText(folder);

    EXPECT_EQ(Listed(files::FindScreenFiles(native)), (std::vector<NativeString>{L"deep.scr", L"sub.scr"}));
    const NativeString file = files::Join(native, L"deep.scr");
    EXPECT_EQ(files::ReadPrefix(file, 6912), bytes);
    EXPECT_EQ(files::SizeOf(file), 100);
    EXPECT_EQ(files::KindOf(file), files::EntryKind::Other);
    EXPECT_EQ(files::KindOf(native), files::EntryKind::Folder);
    EXPECT_THROW(files::ReadPrefix(files::Join(native, L"sub.scr"), 6912), files::EFOpenError);
}

// Names are matched on their long form in any case, listed whatever their
// kind, and kept exactly as UTF-16.
TEST(FindScreenFiles, MatchesLongNamesAndKeepsThemExactly)
{
    QTemporaryDir folder;
    const NativeString smiley{0xD83D, 0xDE00, '.', 's', 'c', 'r'};
    for (const NativeString& name : {NativeString(L"b.sCr"), NativeString(L"A.SCR"), NativeString(L"x.scrx"),
                                     NativeString(L"notes.txt"), smiley, NativeString(L"\x0416.scr")})
        MakeFile(folder.filePath(QString::fromStdWString(name)), "x");
    MakeFolder(folder.filePath("dir.scr"));

    EXPECT_EQ(Listed(files::FindScreenFiles(files::FromText(folder.path()))),
              (std::vector<NativeString>{L"A.SCR", L"b.sCr", L"dir.scr", L"\x0416.scr", smiley}));
}

TEST(KindOf, TellsFoldersFromOtherEntries)
{
    QTemporaryDir folder;
    MakeFile(folder.filePath("a.scr"), "abc");
    const NativeString path = files::FromText(folder.path());

    EXPECT_EQ(files::KindOf(path), files::EntryKind::Folder);
    EXPECT_EQ(files::KindOf(path + L"\\"), files::EntryKind::Folder);
    EXPECT_EQ(files::KindOf(files::Join(path, L"a.scr")), files::EntryKind::Other);
    EXPECT_EQ(files::SizeOf(files::Join(path, L"a.scr")), 3);
    EXPECT_EQ(files::KindOf(files::Join(path, L"missing.scr")), files::EntryKind::Missing);
    EXPECT_EQ(files::SizeOf(files::Join(path, L"missing.scr")), -1);
}

TEST(SplitPath, KnowsDrivesSharesAndBothSeparators)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* name;
    };
    for (const Case& c : {Case{L"C:/a/b.scr", L"C:/a", L"b.scr"}, Case{L"C:\\a\\b.scr", L"C:\\a", L"b.scr"},
                          Case{L"C:\\b.scr", L"C:\\", L"b.scr"}, Case{L"C:b.scr", L"C:.", L"b.scr"},
                          Case{L"b.scr", L".", L"b.scr"}, Case{L"a\\b.scr\\", L"a", L"b.scr"},
                          Case{L"/b.scr", L"/", L"b.scr"}, Case{L"a//b.scr", L"a", L"b.scr"},
                          Case{L"\\\\server\\share\\b.scr", L"\\\\server\\share\\", L"b.scr"},
                          Case{L"\\\\server\\share\\d\\b.scr", L"\\\\server\\share\\d", L"b.scr"}}) {
        const files::FolderAndName parts = files::SplitPath(c.path);
        EXPECT_EQ(parts.folder, c.folder) << QString::fromWCharArray(c.path).toStdString();
        EXPECT_EQ(parts.name, c.name) << QString::fromWCharArray(c.path).toStdString();
    }
}

TEST(PathFromUrl, KeepsDrivesAndSharesWithoutTrailingSlash)
{
    EXPECT_EQ(files::PathFromUrl(QUrl::fromLocalFile("C:/a b/")), L"C:/a b");
    EXPECT_EQ(files::PathFromUrl(QUrl::fromLocalFile("C:/")), L"C:/");
    EXPECT_EQ(files::PathFromUrl(QUrl::fromLocalFile("//server/share/x/")), L"//server/share/x");
    EXPECT_EQ(files::PathFromUrl(QUrl::fromLocalFile(QString::fromWCharArray(L"C:/\x65E5.scr"))), L"C:/\x65E5.scr");
}

// Windows gives programs their arguments as UTF-16; the narrow copy went
// through the ANSI code page and lost what it cannot hold.
TEST(FromCommandLine, TakesTheUtf16Argument)
{
    EXPECT_EQ(files::FromCommandLine(QString::fromWCharArray(L"\x65E5.scr"), "?.scr"), L"\x65E5.scr");
}

TEST(ToText, ShowsLoneSurrogatesAsReplacementCharacters)
{
    const NativeString name{'a', 0xD800, 'b', 0xD83D, 0xDE00, 0xDC00};
    EXPECT_EQ(files::ToText(name), QString::fromWCharArray(L"a\xFFFD" L"b") + QString::fromUcs4(U"\U0001F600") +
                                       QChar(QChar::ReplacementCharacter));
}

}  // namespace
