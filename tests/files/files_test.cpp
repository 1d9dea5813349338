// The file layer on its own: joining, listing and bounded reading. The
// window's tests cover the same calls as the user meets them.
#include "files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

#if !defined(_WIN32)  // files_windows_test has Windows' own paths
TEST(SplitPath, GivesTheFolderAndTheLastName)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    for (const Case& c : {Case{"a/b.scr", "a", "b.scr"}, Case{"b.scr", ".", "b.scr"}, Case{"/b.scr", "/", "b.scr"},
                          Case{"//b.scr", "/", "b.scr"}, Case{"a//b.scr", "a", "b.scr"}, Case{"a/b/", "a", "b"},
                          Case{"/a/b/c.scr", "/a/b", "c.scr"}}) {
        const files::FolderAndName parts = files::SplitPath(c.path);
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
    }
}
#endif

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

// A listing that fails says why; one that succeeds, or that its visitor
// stops, says nothing.
TEST(ForEachEntry, NamesWhyAListingFailed)
{
    QTemporaryDir folder;
    Write(folder.filePath("a.scr"), "x");
    Write(folder.filePath("b.scr"), "x");
    const auto all = [](files::NativeView) { return true; };
    EXPECT_EQ(files::ForEachEntry(files::FromText(folder.path()), all), "");
    EXPECT_EQ(files::ForEachEntry(files::FromText(folder.path()), [](files::NativeView) { return false; }), "");
    EXPECT_NE(files::ForEachEntry(files::FromText(folder.filePath("missing")), all), "");
    EXPECT_NE(files::ForEachEntry(files::FromText(folder.filePath("a.scr")), all), "");

    std::string failure = "not set";
    EXPECT_EQ(files::FindScreenFiles(files::FromText(folder.path()), nullptr, screen::Formats::Screen, &failure).Size(),
              2u);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(
        files::FindScreenFiles(files::FromText(folder.filePath("missing")), nullptr, screen::Formats::Screen, &failure)
            .Size(),
        0u);
    EXPECT_NE(failure, "");
}

TEST(ForEachSubfolder, GivesFoldersButNotLinksToThem)
{
    QTemporaryDir folder;
    Write(folder.filePath("file"), "x");
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub.scr"));
    ASSERT_TRUE(QFile::link(folder.filePath("sub"), folder.filePath("link")));
    std::set<NativeString> subfolders;
    EXPECT_EQ(files::ForEachSubfolder(files::FromText(folder.path()),
                                      [&subfolders](files::NativeView name) { subfolders.emplace(name); }),
              "");
    EXPECT_EQ(subfolders, (std::set<NativeString>{Native("sub"), Native("sub.scr")}));
    EXPECT_NE(files::ForEachSubfolder(files::FromText(folder.filePath("missing")), [](files::NativeView) {}), "");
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
    EXPECT_EQ(cancelled.entriesRead, 1u);  // stopped at the first entry, not at the end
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

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Sets the way WriteWhole names its files for as long as it lives.
class WriteWayForTest {
public:
    explicit WriteWayForTest(files::detail::WriteWay way) { files::detail::writeWay = way; }
    WriteWayForTest(const WriteWayForTest&) = delete;
    WriteWayForTest& operator=(const WriteWayForTest&) = delete;
    ~WriteWayForTest() { files::detail::writeWay = files::detail::WriteWay::Any; }
};

// Every way WriteWhole can name a file, the best first.
constexpr files::detail::WriteWay kEveryWriteWay[] = {
    files::detail::WriteWay::Any, files::detail::WriteWay::NamedRenameNoReplace,
    files::detail::WriteWay::NamedHardLink, files::detail::WriteWay::NamedReserved};

// Each way, down to the last resort of file systems without an exclusive
// rename or hard links, keeps an existing file unless asked to replace it.
TEST(WriteWhole, WritesNewFilesAndReplacesOnlyWhenAsked)
{
    for (const files::detail::WriteWay way : kEveryWriteWay) {
        SCOPED_TRACE(static_cast<int>(way));
        const WriteWayForTest chosen(way);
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
}

// Two programs writing one new name at once: one of them makes it, the
// other keeps it and says so, whichever way the name is given.
TEST(WriteWhole, OfTwoAtOnceOneWinsAndIsKept)
{
    for (const files::detail::WriteWay way : kEveryWriteWay) {
        SCOPED_TRACE(static_cast<int>(way));
        const WriteWayForTest chosen(way);
        QTemporaryDir folder;
        for (int round = 0; round < 200; ++round) {
            const QString path = folder.filePath(QString("%1.png").arg(round));
            bool made[2] = {};
            std::thread first([&] { made[0] = files::WriteWhole(files::FromText(path), "first", false); });
            std::thread second([&] { made[1] = files::WriteWhole(files::FromText(path), "second", false); });
            first.join();
            second.join();
            ASSERT_NE(made[0], made[1]) << round;
            EXPECT_EQ(Contents(path), made[0] ? "first" : "second") << round;
        }
        EXPECT_EQ(Entries(files::FromText(folder.path())).size(), 200u);
    }
}

#if !defined(_WIN32)
// A name held by a folder or a FIFO is never written over nor said to be a
// kept file, replacing or not, whichever way the name is given.
TEST(WriteWhole, RefusesNamesThatAreNotRegularFiles)
{
    struct Case {
        const char* name;
        bool replace;
        const char* reason;
    };
    const Case cases[] = {{"folder.png", false, "Is a directory"},
                          {"folder.png", true, "Is a directory"},
                          {"fifo.png", false, "Not a regular file"},
                          {"fifo.png", true, "Not a regular file"}};
    for (const files::detail::WriteWay way : kEveryWriteWay) {
        const WriteWayForTest chosen(way);
        QTemporaryDir folder;
        ASSERT_TRUE(QDir(folder.path()).mkdir("folder.png"));
        ASSERT_EQ(mkfifo(QFile::encodeName(folder.filePath("fifo.png")).constData(), 0600), 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (c.replace ? " replaced, way " : " kept, way ") +
                         std::to_string(static_cast<int>(way)));
            try {
                files::WriteWhole(files::FromText(folder.filePath(c.name)), "x", c.replace);
                ADD_FAILURE() << "written or kept";
            } catch (const files::EFCreateError& error) {
                EXPECT_EQ(error.reason(), c.reason);
            }
        }
        EXPECT_TRUE(QFileInfo(folder.filePath("folder.png")).isDir());
        EXPECT_EQ(Entries(files::FromText(folder.path())),
                  (std::set<NativeString>{Native("folder.png"), Native("fifo.png")}));
    }
}
#endif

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
    EXPECT_EQ(files::KindOf(deep), files::EntryKind::Folder);
    files::MakeFolders(deep);  // already there
    Write(folder.filePath("file"), "x");
    EXPECT_THROW(files::MakeFolders(files::FromText(folder.filePath("file/d"))), files::EFCreateError);
    EXPECT_THROW(files::MakeFolders(files::FromText(folder.filePath("file"))), files::EFCreateError);
}

// Two programs making the same folders at once both succeed.
TEST(MakeFolders, ManyAtOnceAllSucceed)
{
    QTemporaryDir folder;
    for (int round = 0; round < 20; ++round) {
        const NativeString deep = files::FromText(folder.filePath(QString("%1/a/b/c/d").arg(round)));
        std::atomic<int> failed{0};
        std::vector<std::thread> makers;
        for (int i = 0; i < 4; ++i)
            makers.emplace_back([&] {
                try {
                    files::MakeFolders(deep);
                } catch (const files::EFCreateError&) {
                    ++failed;
                }
            });
        for (std::thread& maker : makers)
            maker.join();
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(files::KindOf(deep), files::EntryKind::Folder);
    }
}

// A temporary file of a writer that was killed is removed once it is a
// minute old; one of a running program, a young one, and anything that only
// looks alike stay.
TEST(ClearStaleTemporaries, RemovesOnlyOldFilesOfEndedPrograms)
{
#if defined(_WIN32)
    const std::uint64_t ended = 4000000;  // no such process
    const std::uint64_t running = GetCurrentProcessId();
#else
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    const auto ended = static_cast<std::uint64_t>(child);
    const auto running = static_cast<std::uint64_t>(getpid());
#endif
    QTemporaryDir folder;
    const auto name = [](std::uint64_t owner, const char* rest) {
        return QString(".orvane-%1-%2").arg(owner).arg(rest);
    };
    const QString stale = name(ended, "0.tmp"), young = name(ended, "1.tmp"), ofRunning = name(running, "2.tmp"),
                  notTemporary = name(ended, "3.tmp.png"), badNumber = ".orvane-x-4.tmp";
    const QString folderLikeOne = name(ended, "5.tmp");
    for (const QString& file : {stale, young, ofRunning, notTemporary, badNumber})
        Write(folder.filePath(file), "x");
    ASSERT_TRUE(QDir(folder.path()).mkdir(folderLikeOne));
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-120);
    for (const QString& file : {stale, ofRunning, notTemporary, badNumber}) {
        QFile handle(folder.filePath(file));
        ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
        ASSERT_TRUE(handle.setFileTime(old, QFileDevice::FileModificationTime));
    }

    files::ClearStaleTemporaries(files::FromText(folder.path()));
    std::set<NativeString> expected;
    for (const QString& file : {young, ofRunning, notTemporary, badNumber, folderLikeOne})
        expected.insert(files::FromText(file));
    EXPECT_EQ(Entries(files::FromText(folder.path())), expected);
}

#if !defined(_WIN32)
// A name that turns from a file into a FIFO between the check and the open
// never makes the read wait for a writer that will not come.
TEST(ReadPrefix, NeverWaitsOnAFifoSwappedInUnderTheName)
{
    QTemporaryDir folder;
    const std::string base = files::FromText(folder.path());
    Write(folder.filePath("file"), "x");
    ASSERT_EQ(mkfifo((base + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("file", (base + "/to-file").c_str()), 0);
    ASSERT_EQ(symlink("fifo", (base + "/to-fifo").c_str()), 0);
    const std::string name = base + "/a.scr";

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        // Each swap is one atomic rename: the name always leads somewhere.
        for (bool toFifo = true; !stop; toFifo = !toFifo) {
            const std::string other = base + (toFifo ? "/fifo-link" : "/file-link");
            symlink(toFifo ? "fifo" : "file", other.c_str());
            rename(other.c_str(), name.c_str());
        }
    });
    std::atomic<int> reads{0};
    std::atomic<bool> giveUp{false}, readerDone{false};
    std::thread reader([&] {
        for (; reads < 40000 && !giveUp; ++reads) {
            try {
                files::ReadPrefix(name, 10);
            } catch (const std::runtime_error&) {
            }
        }
        readerDone = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int seen = -1;
    while (!readerDone && std::chrono::steady_clock::now() < deadline) {
        seen = reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (reads == seen)
            break;  // no read finished in half a second: it waits on the FIFO
    }
    const bool finished = reads >= 40000;
    // A read waiting on the FIFO is let go by a writer that opens and closes it.
    giveUp = true;
    while (!readerDone) {
        const int writer = open((base + "/fifo").c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            close(writer);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    stop = true;
    swapper.join();
    EXPECT_TRUE(finished) << "a read waited on the FIFO after " << seen << " reads";
}
#endif

TEST(Errors, CarryTheTextsTheUserSees)
{
    EXPECT_STREQ(files::EFOpenError(Native("./a b.scr")).what(), "Cannot open file ./a b.scr");
    EXPECT_STREQ(files::EReadError().what(), "Stream read error");
    EXPECT_STREQ(files::EFOpenError(Native("a.scr"), "No such file or directory").what(), "Cannot open file a.scr");
    EXPECT_STREQ(files::EOutOfMemory().what(), "Out of memory while expanding memory stream");
}

}  // namespace
