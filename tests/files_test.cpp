// The file layer on its own: joining, listing and bounded reading. The
// window's tests cover the same calls as the user meets them.
#include "files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

using files::NativeString;

NativeString Native(const char* text) { return files::FromText(QString::fromUtf8(text)); }

std::set<NativeString> Entries(const NativeString& folder)
{
    std::set<NativeString> names;
    files::ForEachEntry(folder, [&names](files::NativeView name) {
        names.emplace(name);
        return true;
    });
    return names;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(Join, AlwaysPutsOneSlashBetween)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* path;
    };
    for (const Case& c : {Case{"a", "b.scr", "a/b.scr"}, Case{".", "b.scr", "./b.scr"},
                          Case{"a/", "b.scr", "a//b.scr"}, Case{"", "b.scr", "/b.scr"}, Case{"/", "", "//"}})
        EXPECT_EQ(files::Join(Native(c.folder), Native(c.name)), Native(c.path)) << c.folder << " + " << c.name;
}

// An empty folder path names the root, as joining it with "/" does.
TEST(ForEachEntry, EmptyFolderListsTheRoot)
{
    const std::set<NativeString> root = Entries(Native("/"));
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(Entries(NativeString()), root);
}

TEST(ForEachEntry, ListsEveryKindButDotAndDotDot)
{
    QTemporaryDir folder;
    Write(folder.filePath("a.scr"), "x");
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));
    EXPECT_EQ(Entries(files::FromText(folder.path())), (std::set<NativeString>{Native("a.scr"), Native("sub")}));
    EXPECT_TRUE(Entries(files::FromText(folder.filePath("missing"))).empty());
    EXPECT_TRUE(Entries(files::FromText(folder.filePath("a.scr"))).empty());
}

TEST(PathFromUrl, KeepsTheNameExactlyWithoutTrailingSlash)
{
    EXPECT_EQ(files::PathFromUrl(QUrl::fromLocalFile("/tmp/a b/")), Native("/tmp/a b"));
    EXPECT_EQ(files::PathFromUrl(QUrl::fromLocalFile("/")), Native("/"));
    EXPECT_EQ(files::PathFromUrl(QUrl::fromLocalFile(QString::fromUtf8("/tmp/caf\u00e9"))), Native("/tmp/caf\u00e9"));
#if !defined(_WIN32)
    EXPECT_EQ(files::PathFromUrl(QUrl::fromEncoded("file:///tmp/caf%E9//")), NativeString("/tmp/caf\xE9"));
#endif
}

// Offsets are a template parameter so that the limit shows at 255 bytes
// instead of 4 GiB.
TEST(NameList, ReadsBackEveryNameUpToItsOffsetsLimit)
{
    files::BasicNameList<std::uint8_t> names;
    names.Append(NativeString(200, 'a'));
    names.Append(NativeString());
    names.Append(NativeString(55, 'b'));  // ends at 255, the largest offset
    EXPECT_THROW(names.Append(Native("c")), std::length_error);
    names.Append(NativeString());

    ASSERT_EQ(names.Size(), 4u);
    EXPECT_EQ(names[0], NativeString(200, 'a'));
    EXPECT_EQ(names[1], NativeString());
    EXPECT_EQ(names[2], NativeString(55, 'b'));
    EXPECT_EQ(names[3], NativeString());
}

std::vector<NativeString> Names(const files::NameList& list)
{
    std::vector<NativeString> names;
    for (std::size_t i = 0; i < list.Size(); ++i)
        names.emplace_back(list[i]);
    return names;
}

// Names that share their start, where the shared part ends in a number, in
// letters of another case or in non-ASCII, still sort naturally.
TEST(FindScreenFiles, SharedStartsDoNotChangeTheOrder)
{
    const std::vector<std::vector<const char*>> orders = {
        {"img1.scr", "img9.scr", "img10.scr"},
        {"1.scr", "12.scr", "13.scr"},
        {"a19.scr", "a100.scr"},
        {"x7 9.scr", "x7 10.scr"},
        {"PIC1.scr", "Pic2.scr", "pic10.scr"},
        {"scene 01.scr", "scene 01a.scr", "scene 2.scr"},
        {"\xC3\xA9" "2.scr", "\xC3\xA9" "10.scr"},
        {"same start, then 7.scr", "same start, then 8.scr", "same start, then 70.scr"},
    };
    for (const std::vector<const char*>& order : orders) {
        QTemporaryDir folder;
        std::vector<NativeString> expected;
        for (auto name = order.rbegin(); name != order.rend(); ++name) {
            Write(folder.filePath(QString::fromUtf8(*name)), {});
            expected.push_back(Native(*name));
        }
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(Names(files::FindScreenFiles(files::FromText(folder.path()))), expected) << order.front();
    }
}

// Enough names that the order is decided both by their first bytes (plain
// numbers) and, within groups that share a long start, by what follows.
TEST(FindScreenFiles, ManyNamesComeOutInNaturalOrder)
{
    QTemporaryDir folder;
    std::vector<NativeString> expected;
    for (int i = 0; i < 1000; ++i)
        expected.push_back(Native((std::to_string(i) + ".scr").c_str()));
    for (const char* group : {"group a, picture ", "Group B, picture "})
        for (int i = 0; i < 300; ++i)
            expected.push_back(Native((group + std::to_string(i) + (i % 2 ? ".SCR" : ".scr")).c_str()));
    std::vector<NativeString> shuffled = expected;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (const NativeString& name : shuffled)
        Write(folder.filePath(files::ToText(name)), {});

    EXPECT_EQ(Names(files::FindScreenFiles(files::FromText(folder.path()))), expected);
}

// Listings on one thread share working memory; none may see another's names.
TEST(FindScreenFiles, EachListingStandsAlone)
{
    QTemporaryDir big, small;
    for (int i = 0; i < 300; ++i)
        Write(big.filePath(QString("a long name shared by all of them %1.scr").arg(i)), {});
    Write(small.filePath("b10.scr"), {});
    Write(small.filePath("B2.SCR"), {});
    Write(small.filePath("c.txt"), {});
    const NativeString bigPath = files::FromText(big.path()), smallPath = files::FromText(small.path());
    const std::vector<NativeString> smallNames{Native("B2.SCR"), Native("b10.scr")};

    EXPECT_EQ(files::FindScreenFiles(bigPath).Size(), 300u);
    EXPECT_EQ(Names(files::FindScreenFiles(smallPath)), smallNames);
    files::ListingProgress cancelled;
    cancelled.cancelled = true;
    EXPECT_EQ(files::FindScreenFiles(bigPath, &cancelled).Size(), 0u);
    EXPECT_EQ(Names(files::FindScreenFiles(smallPath)), smallNames);
    const std::vector<NativeString> bigNames = Names(files::FindScreenFiles(bigPath));
    ASSERT_EQ(bigNames.size(), 300u);
    EXPECT_EQ(bigNames[2], Native("a long name shared by all of them 2.scr"));
    EXPECT_EQ(bigNames[10], Native("a long name shared by all of them 10.scr"));
}

TEST(IsScreenFileName, EndsInScrInAnyCase)
{
    for (const char* name : {"a.scr", "A.SCR", "b.Scr", ".scr", "x.sCR"})
        EXPECT_TRUE(files::IsScreenFileName(Native(name))) << name;
    for (const char* name : {"", "scr", "xscr", "a.scr.bak", "a.sc", "a.scrx", "a_scr"})
        EXPECT_FALSE(files::IsScreenFileName(Native(name))) << name;
}

TEST(ReadPrefix, ReadsAtMostTheBytesAskedFor)
{
    QTemporaryDir folder;
    QByteArray bytes(10000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 13);
    Write(folder.filePath("long.scr"), bytes);
    Write(folder.filePath("short.scr"), bytes.left(100));
    Write(folder.filePath("empty.scr"), {});

    EXPECT_EQ(files::ReadPrefix(files::FromText(folder.filePath("long.scr")), 6912), bytes.left(6912));
    EXPECT_EQ(files::ReadPrefix(files::FromText(folder.filePath("short.scr")), 6912), bytes.left(100));
    EXPECT_EQ(files::ReadPrefix(files::FromText(folder.filePath("empty.scr")), 6912), QByteArray());
    EXPECT_THROW(files::ReadPrefix(files::FromText(folder.path()), 6912), files::EFOpenError);
    EXPECT_THROW(files::ReadPrefix(files::FromText(folder.filePath("missing.scr")), 6912), files::EFOpenError);
}

TEST(ReadPrefix, RefusalsNameTheirReason)
{
    QTemporaryDir folder;
    const auto reasonFor = [](const QString& path) {
        try {
            files::ReadPrefix(files::FromText(path), 6912);
        } catch (const files::EFOpenError& error) {
            return error.reason();
        }
        return std::string("read");
    };
    EXPECT_EQ(reasonFor(folder.path()), "Is a directory");
#if defined(_WIN32)
    const std::string missing = std::system_category().message(2);  // ERROR_FILE_NOT_FOUND
#else
    const std::string missing = std::generic_category().message(ENOENT);
#endif
    EXPECT_EQ(reasonFor(folder.filePath("missing.scr")), missing);
}

TEST(IsFolderItself, IsTrueForAFolderButNotALinkToOne)
{
    QTemporaryDir folder;
    Write(folder.filePath("file"), "x");
    ASSERT_TRUE(QFile::link(folder.path(), folder.filePath("link")));
    EXPECT_TRUE(files::IsFolderItself(files::FromText(folder.path())));
    EXPECT_FALSE(files::IsFolderItself(files::FromText(folder.filePath("link"))));
    EXPECT_FALSE(files::IsFolderItself(files::FromText(folder.filePath("file"))));
    EXPECT_FALSE(files::IsFolderItself(files::FromText(folder.filePath("missing"))));
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

TEST(WriteWhole, WritesNewFilesAndReplacesOnlyWhenAsked)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("a.png");
    EXPECT_TRUE(files::WriteWhole(files::FromText(path), "first", false));
    EXPECT_EQ(Contents(path), "first");
    EXPECT_FALSE(files::WriteWhole(files::FromText(path), "second", false));
    EXPECT_EQ(Contents(path), "first");
    EXPECT_TRUE(files::WriteWhole(files::FromText(path), "third", true));
    EXPECT_EQ(Contents(path), "third");
    EXPECT_TRUE(files::WriteWhole(files::FromText(folder.filePath("empty.png")), "", false));
    EXPECT_EQ(Contents(folder.filePath("empty.png")), "");
    // No temporary file stays behind.
    EXPECT_EQ(Entries(files::FromText(folder.path())), (std::set<NativeString>{Native("a.png"), Native("empty.png")}));
    EXPECT_EQ(QFile(path).permissions() & QFileDevice::ReadOwner, QFileDevice::ReadOwner);
}

TEST(WriteWhole, KeepsNamesAsBytesAndRefusesAMissingFolder)
{
    QTemporaryDir folder;
#if !defined(_WIN32)
    const NativeString name = files::FromText(folder.path()) + "/caf\xE9.png";
    EXPECT_TRUE(files::WriteWhole(name, "bytes", false));
    EXPECT_EQ(Entries(files::FromText(folder.path())), (std::set<NativeString>{NativeString("caf\xE9.png")}));
    EXPECT_EQ(files::ReadPrefix(name, 100), "bytes");
#endif
    EXPECT_THROW(files::WriteWhole(files::FromText(folder.filePath("missing/a.png")), "x", false), files::EFCreateError);
}

TEST(MakeFolders, MakesEachMissingFolderOnThePath)
{
    QTemporaryDir folder;
    const NativeString deep = files::FromText(folder.filePath("a/b/c"));
    files::MakeFolders(deep);
    EXPECT_TRUE(files::IsFolderItself(deep));
    files::MakeFolders(deep);  // already there
    Write(folder.filePath("file"), "x");
    EXPECT_THROW(files::MakeFolders(files::FromText(folder.filePath("file/d"))), files::EFCreateError);
}

TEST(Errors, CarryTheTextsTheUserSees)
{
    EXPECT_STREQ(files::EFOpenError(Native("./a b.scr")).what(), "Cannot open file ./a b.scr");
    EXPECT_STREQ(files::EReadError().what(), "Stream read error");
    EXPECT_STREQ(files::EFOpenError(Native("a.scr"), "No such file or directory").what(), "Cannot open file a.scr");
    EXPECT_STREQ(files::EOutOfMemory().what(), "Out of memory while expanding memory stream");
}

}  // namespace
