// orvane-convert end to end: the real program on real files, its names as
// bytes, its exit status and messages, and what a stopped run leaves.
#include "formats.h"
#include "screen_qt.h"
#include "support/ClosedFormImage.h"
#include "support/Emulation.h"
#include "support/PngChunks.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Bytes = std::string;  // a path or argument exactly as the system takes it

QByteArray RandomScreen(std::uint32_t seed, qsizetype size = 6912)
{
    std::mt19937 random(seed);
    QByteArray file(size, '\0');
    for (char& byte : file)
        byte = static_cast<char>(random() & 0xFF);
    return file;
}

void Write(const Bytes& path, const QByteArray& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, bytes.data(), static_cast<size_t>(bytes.size())), bytes.size());
    close(fd);
}

QByteArray Read(const Bytes& path)
{
    QByteArray bytes;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return bytes;
    char chunk[65536];
    for (ssize_t count; (count = read(fd, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, count);
    close(fd);
    return bytes;
}

bool Exists(const Bytes& path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

std::set<Bytes> Entries(const Bytes& folder)
{
    std::set<Bytes> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (Bytes name = entry->d_name; name != "." && name != "..")
                names.insert(name);
        closedir(dir);
    }
    return names;
}

// A temporary folder removed with all it holds, whatever its names (Qt's
// own cannot remove a name that is not UTF-8).
class Folder {
public:
    Folder() : path_(QFile::encodeName(QDir::tempPath() + "/convert_test-XXXXXX").toStdString())
    {
        if (!mkdtemp(path_.data()))
            path_.clear();
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder()
    {
        if (!path_.empty())
            nftw(path_.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
                 FTW_DEPTH | FTW_PHYS);
    }
    const Bytes& path() const { return path_; }

private:
    Bytes path_;
};

QImage Png(const Bytes& path)
{
    QImage picture;
    picture.loadFromData(Read(path), "png");
    return picture.convertToFormat(QImage::Format_RGB32);
}

// The PNG as it was written, palette and all.
QImage RawPng(const Bytes& path)
{
    QImage picture;
    picture.loadFromData(Read(path), "png");
    return picture;
}

// Each pixel of `halved` is the mean of the four of `full` it stands for.
void ExpectMeanOfFour(const QImage& halved, const QImage& full)
{
    ASSERT_EQ(halved.size() * 2, full.size());
    for (int y = 0; y < halved.height(); ++y)
        for (int x = 0; x < halved.width(); ++x) {
            const auto mean = [&](int shift) {
                int sum = 0;
                for (const QPoint p : {QPoint(2 * x, 2 * y), QPoint(2 * x + 1, 2 * y), QPoint(2 * x, 2 * y + 1),
                                       QPoint(2 * x + 1, 2 * y + 1)})
                    sum += static_cast<int>((full.pixel(p) >> shift) & 0xFF);
                return sum / 4;
            };
            const QRgb pixel = halved.pixel(x, y);
            for (const int shift : {0, 8, 16})
                ASSERT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), mean(shift), 2) << x << ", " << y;
        }
}

// Each pixel of `enlarged` is the pixel of `picture` it covers.
void ExpectSharpEnlargement(const QImage& enlarged, const QImage& picture, int scale)
{
    ASSERT_EQ(enlarged.size(), picture.size() * scale);
    for (int y = 0; y < enlarged.height(); ++y)
        for (int x = 0; x < enlarged.width(); ++x)
            ASSERT_EQ(enlarged.pixel(x, y), picture.pixel(x / scale, y / scale)) << scale << ": " << x << ", " << y;
}

// `body` behind a +3DOS header that gives the whole file's length; with
// `validSum` false its checksum is one off.
QByteArray WithPlus3DosHeader(const QByteArray& body, bool validSum = true)
{
    QByteArray header(128, '\0');
    header.replace(0, 11, QByteArray("PLUS3DOS\x1A\x01\x00", 11));
    const auto length = static_cast<std::uint32_t>(header.size() + body.size());
    for (int i = 0; i < 4; ++i)
        header[11 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += static_cast<std::uint8_t>(header[i]);
    header[127] = static_cast<char>((sum + (validSum ? 0 : 1)) & 0xFF);
    return header + body;
}

std::string Ending(const Bytes& name) { return screen::EndingOf(std::string_view(name)); }

struct Outcome {
    int status = -1;  // exit status, or -1 when ended by a signal
    int signal = 0;
    std::string out, err;
};

class Converter {
public:
    explicit Converter(Bytes folder) : folder_(std::move(folder)) {}

    // Starts the program; its standard error goes to `terminal` if given.
    // With `through`, the program is started by that command (found on the
    // path), e.g. one that sets a limit first.
    pid_t Start(const std::vector<Bytes>& arguments, const char* terminal = nullptr,
                const std::vector<Bytes>& through = {}) const
    {
        std::vector<Bytes> all = through;
        all.push_back(ORVANE_CONVERT);
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (Bytes& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (folder_ + "/.stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (terminal)
            posix_spawn_file_actions_addopen(&actions, 2, terminal, O_WRONLY | O_NOCTTY, 0);
        else
            posix_spawn_file_actions_addopen(&actions, 2, (folder_ + "/.stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
        pid_t pid = -1;
        posix_spawnp(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    Outcome Wait(pid_t pid) const
    {
        int status = 0;
        waitpid(pid, &status, 0);
        Outcome run;
        if (WIFEXITED(status))
            run.status = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            run.signal = WTERMSIG(status);
        run.out = Read(folder_ + "/.stdout").toStdString();
        run.err = Read(folder_ + "/.stderr").toStdString();
        unlink((folder_ + "/.stdout").c_str());
        unlink((folder_ + "/.stderr").c_str());
        return run;
    }

    Outcome operator()(const std::vector<Bytes>& arguments) const { return Wait(Start(arguments)); }
    Outcome Through(const std::vector<Bytes>& through, const std::vector<Bytes>& arguments) const
    {
        return Wait(Start(arguments, nullptr, through));
    }

private:
    Bytes folder_;  // where its output is caught
};

class ConvertTest : public testing::Test {
protected:
    // The saved choice is read from a folder of the test's own, empty
    // unless a test writes it.
    ConvertTest()
    {
        if (const char* config = std::getenv("XDG_CONFIG_HOME"))
            userConfig_ = config;
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    }
    ~ConvertTest() override
    {
        if (userConfig_)
            setenv("XDG_CONFIG_HOME", userConfig_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // Saves a choice as the window does, or none when `ini` is empty.
    void SaveChoice(const std::string& ini) const
    {
        const Bytes folder = config_.path() + "/Orvane";
        mkdir(folder.c_str(), 0755);
        if (ini.empty())
            unlink((folder + "/orvane.ini").c_str());
        else
            Write(folder + "/orvane.ini", QByteArray::fromStdString(ini));
    }

    Bytes Path(const Bytes& name) const { return root_ + "/" + name; }

    // Writes a random screen and returns its bytes.
    QByteArray Screen(const Bytes& name, std::uint32_t seed, qsizetype size = 6912)
    {
        QByteArray file = RandomScreen(seed, size);
        Write(Path(name), file);
        return file;
    }

    // Writes the file `name` and converts it alone with `options`, which
    // must succeed; returns what was written.
    QByteArray ConvertNamed(const Bytes& name, std::uint32_t seed, qsizetype size, std::vector<Bytes> options)
    {
        const QByteArray file = Screen(name, seed, size);
        options.push_back(Path(name));
        const Outcome run = convert(options);
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        return file;
    }

    Folder config_;
    std::optional<std::string> userConfig_;
    Folder temporary_;
    Bytes root_ = temporary_.path();
    Folder runs_;
    Converter convert{runs_.path()};
};

TEST_F(ConvertTest, SingleFileBesideItself)
{
    const QByteArray file = Screen("game.scr", 1);
    const Outcome run = convert({Path("game.scr")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");  // no progress bar off a terminal
    EXPECT_EQ(Png(Path("game.png")), screen::ToQImage(file));
    EXPECT_EQ(Entries(root_), (std::set<Bytes>{"game.scr", "game.png"}));
}

TEST_F(ConvertTest, OutputNamesAndShortFiles)
{
    struct Case {
        Bytes input;
        std::vector<Bytes> options;
        Bytes output;
        qsizetype size;
    };
    const std::vector<Case> cases = {
        {"LOUD.SCR", {}, "LOUD.png", 6912},
        {"Mixed.sCr", {}, "Mixed.png", 100},
        {"screen.bin", {}, "screen.bin.png", 7000},
        {"a.scr", {"-o", Path("renamed.png")}, "renamed.png", 6144},
        {"b.scr", {"--output=" + Path("picture")}, "picture", 0},
    };
    std::uint32_t seed = 10;
    for (const Case& c : cases) {
        const QByteArray file = ConvertNamed(c.input, ++seed, c.size, c.options);
        EXPECT_EQ(Png(Path(c.output)), screen::ToQImage(file)) << c.input;
    }
}

TEST_F(ConvertTest, FolderHiddenFilesIncludedSubfoldersOnlyWhenRecursive)
{
    Screen("a.scr", 1);
    Screen(".hidden.scr", 2);
    Screen("notes.txt", 3);
    ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("folder.scr").c_str(), 0755), 0);  // a folder is never a screen
    const QByteArray deep = Screen("sub/deep.scr", 4);

    Outcome run = convert({root_});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Entries(root_), (std::set<Bytes>{"a.scr", "a.png", ".hidden.scr", ".hidden.png", "notes.txt", "sub",
                                                "folder.scr"}));
    EXPECT_EQ(Entries(Path("sub")), std::set<Bytes>{"deep.scr"});

    run = convert({"--recursive", "-o", Path("out"), root_});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Entries(Path("out")), (std::set<Bytes>{"a.png", ".hidden.png", "sub"}));
    EXPECT_EQ(Png(Path("out/sub/deep.png")), screen::ToQImage(deep));
}

// A folder named like a screen file takes no PNG from a screen file of the
// same name, whether it is listed before the file or after it.
TEST_F(ConvertTest, FolderNamedLikeAScreenGivesWayToOne)
{
    ASSERT_EQ(mkdir(Path("a.mlt").c_str(), 0755), 0);  // listed before a.scr
    const QByteArray a = Screen("a.scr", 7);
    ASSERT_EQ(mkdir(Path("b.scr").c_str(), 0755), 0);  // listed after b.mlt
    const QByteArray b = Screen("b.mlt", 8, 12288);

    const Outcome run = convert({"--formats", "all", "-o", Path("out"), root_});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Entries(Path("out")), (std::set<Bytes>{"a.png", "b.png"}));
    const screen::Choices all{screen::Colours::Plain, screen::Formats::All};
    EXPECT_EQ(Png(Path("out/a.png")), screen::ToQImage(a, "scr", all));
    EXPECT_EQ(Png(Path("out/b.png")), screen::ToQImage(b, "mlt", all));
}

// --best writes the same pictures in fewer bytes, each no more than Qt's
// encoder writes for the same palette picture at its best (zlib level 9).
TEST_F(ConvertTest, BestWritesTheSamePicturesSmaller)
{
    ASSERT_EQ(mkdir(Path("in").c_str(), 0755), 0);
    std::vector<QByteArray> screens;
    for (std::uint32_t seed = 0; seed < 6; ++seed) {
        // Random, and random over areas of one colour, as art has.
        QByteArray file = RandomScreen(seed);
        if (seed % 2 == 1)
            for (qsizetype i = 0; i < 6144; ++i)
                file[i] = (i / 256) % 3 == 0 ? file[i] : '\0';
        screens.push_back(file);
        Write(Path("in/" + std::to_string(seed) + ".scr"), file);
    }
    ASSERT_EQ(convert({"-o", Path("fast"), Path("in")}).status, 0);
    const Outcome best = convert({"--best", "-o", Path("best"), Path("in")});
    ASSERT_EQ(best.status, 0) << best.err;
    qint64 fastBytes = 0, bestBytes = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Bytes name = std::to_string(i) + ".png";
        EXPECT_EQ(Png(Path("best/" + name)), screen::ToQImage(screens[i])) << name;
        QByteArray qt;
        QBuffer buffer(&qt);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setQuality(0);  // zlib level 9
        ASSERT_TRUE(writer.write(screen::ToIndexedQImage(screens[i], "scr", {})));
        const qint64 size = Read(Path("best/" + name)).size();
        EXPECT_LE(size, qt.size()) << name;
        bestBytes += size;
        fastBytes += Read(Path("fast/" + name)).size();
    }
    EXPECT_LT(bestBytes, fastBytes);
}

TEST_F(ConvertTest, ScaleEnlargesWithSquarePixels)
{
    const QImage screen = screen::ToQImage(Screen("a.scr", 5));
    for (const int scale : {1, 2, 3}) {
        const Bytes output = Path(std::to_string(scale) + "x.png");
        const Outcome run = convert({"--scale", std::to_string(scale), "-o", output, Path("a.scr")});
        ASSERT_EQ(run.status, 0) << run.err;
        const QImage picture = Png(output);
        ASSERT_EQ(picture.size(), QSize(256 * scale, 192 * scale));
        ExpectSharpEnlargement(picture, screen, scale);
    }
}

TEST_F(ConvertTest, SizeFitsTheScreensShapeInASquare)
{
    const QImage screen = screen::ToQImage(Screen("a.scr", 6));
    struct Case {
        int size;
        QSize expected;
    };
    for (const Case& c : {Case{128, {128, 96}}, Case{256, {256, 192}}, Case{512, {512, 384}}, Case{100, {100, 75}},
                          Case{300, {300, 225}}}) {
        const Bytes output = Path(std::to_string(c.size) + ".png");
        const Outcome run = convert({"--size", std::to_string(c.size), "-o", output, Path("a.scr")});
        ASSERT_EQ(run.status, 0) << run.err;
        const QImage picture = Png(output);
        EXPECT_EQ(picture.size(), c.expected) << c.size;
    }
    // Enlarged by a whole number: sharp squares; halved: each pixel the
    // mean of the four it stands for.
    ExpectSharpEnlargement(Png(Path("512.png")), screen, 2);
    ExpectMeanOfFour(Png(Path("128.png")), screen);
}

// Each failure is one line, whatever its name holds: names that are not
// plain are quoted and escaped as GNU tools quote them.
TEST_F(ConvertTest, NamesInMessagesAreQuotedOnOneLine)
{
    struct Case {
        Bytes name;
        Bytes shown;  // after the folder's path, which is plain
    };
    const std::vector<Case> cases = {
        {"plain-name_1.scr", "/plain-name_1.scr"},
        {"caf\xc3\xa9.scr", "/caf\xc3\xa9.scr"},
        {"a b.scr", "/a b.scr'"},
        {"it's.scr", "/it's.scr\""},
        {"it's $5.scr", "/it'\\''s $5.scr'"},
        {"new\nline.scr", "/new'$'\\n''line.scr'"},
        {"tab\t.scr", "/tab'$'\\t''.scr'"},
        {"\xff.scr", "/'$'\\377''.scr'"},
        {"x.scr\n", "/x.scr'$'\\n'"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(mkfifo(Path(c.name).c_str(), 0644), 0) << c.name;
        const Outcome run = convert({Path(c.name)});
        EXPECT_EQ(run.status, 1);
        const char quote = c.shown.back() == '\'' || c.shown.back() == '"' ? c.shown.back() : '\0';
        const Bytes expected = "orvane-convert: " + (quote ? Bytes(1, quote) : Bytes()) + root_ + c.shown +
                               ": cannot open: Not a regular file\n";
        EXPECT_EQ(run.err, expected) << c.name;
    }
}

TEST_F(ConvertTest, UnreadableEntriesAreReportedAndTheRestConverted)
{
    const QByteArray good1 = Screen("good1.scr", 7);
    const QByteArray good2 = Screen("good2.scr", 8);
    ASSERT_EQ(mkfifo(Path("pipe.scr").c_str(), 0644), 0);
    ASSERT_EQ(symlink("nowhere", Path("broken.scr").c_str()), 0);

    const Outcome run = convert({"-j", "2", root_});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("orvane-convert: " + Path("pipe.scr") + ": cannot open: Not a regular file\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("orvane-convert: " + Path("broken.scr") + ": cannot open: No such file or directory\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Png(Path("good1.png")), screen::ToQImage(good1));
    EXPECT_EQ(Png(Path("good2.png")), screen::ToQImage(good2));
    EXPECT_FALSE(Exists(Path("pipe.png")));
    EXPECT_FALSE(Exists(Path("broken.png")));

    const Outcome missing = convert({Path("missing.scr"), Path("good1.scr"), "--force"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find(Path("missing.scr") + ": cannot open: No such file or directory"), std::string::npos)
        << missing.err;
}

TEST_F(ConvertTest, ExistingPngKeptWithoutForce)
{
    const QByteArray file = Screen("a.scr", 9);
    Write(Path("a.png"), "older");
    Outcome run = convert({Path("a.scr")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(Path("a.png") + ": already exists; --force replaces it"), std::string::npos) << run.err;
    EXPECT_EQ(Read(Path("a.png")), "older");

    run = convert({"--force", Path("a.scr")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Png(Path("a.png")), screen::ToQImage(file));
    EXPECT_EQ(Entries(root_), (std::set<Bytes>{"a.scr", "a.png"}));
}

// Sets the time `path` was last written, in seconds from now.
void SetModified(const Bytes& path, int fromNow)
{
    const timespec now{std::time(nullptr) + fromNow, 0};
    const timespec times[2] = {now, now};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// --update converts a growing collection again: a PNG missing or older than
// its screen file is written, one as new or newer is passed over in silence.
TEST_F(ConvertTest, UpdateWritesOnlyMissingAndOlderPngs)
{
    const QByteArray changed = Screen("changed.scr", 11);
    Screen("same.scr", 12);
    ASSERT_EQ(convert({"-o", Path("out"), root_}).status, 0);
    const QByteArray added = Screen("added.scr", 13);
    SetModified(Path("changed.scr"), 60);  // changed after its PNG was made
    // Not what the screen gives: kept only if --update passes over it.
    Write(Path("out/same.png"), "kept");
    SetModified(Path("same.scr"), -60);

    for (const char* update : {"-u", "--update"}) {
        const Outcome run = convert({update, "-o", Path("out"), root_});
        EXPECT_EQ(run.status, 0) << update;
        EXPECT_EQ(run.err, "") << update;
        EXPECT_EQ(Png(Path("out/changed.png")), screen::ToQImage(changed)) << update;
        EXPECT_EQ(Png(Path("out/added.png")), screen::ToQImage(added)) << update;
        EXPECT_EQ(Read(Path("out/same.png")), "kept") << update;
        ASSERT_EQ(unlink(Path("out/added.png").c_str()), 0);
        Write(Path("out/changed.png"), "older");
        SetModified(Path("out/changed.png"), -120);
    }

    // Without it, each existing PNG is reported, as before.
    const Outcome plain = convert({"-o", Path("out"), root_});
    EXPECT_EQ(plain.status, 1);
    EXPECT_NE(plain.err.find(Path("out/same.png") + ": already exists"), std::string::npos) << plain.err;

    // Each screen of a game file is its own PNG.
    ASSERT_EQ(convert({"--screens", "all", "-o", Path("game/"), Bytes(ORVANE_SAMPLES "/tap/two-screens.tap")}).status, 0);
    Write(Path("game/two-screens-1.png"), "kept");
    ASSERT_EQ(unlink(Path("game/two-screens-2.png").c_str()), 0);
    const Outcome game = convert({"--update", "--screens", "all", "-o", Path("game/"), Bytes(ORVANE_SAMPLES "/tap/two-screens.tap")});
    EXPECT_EQ(game.status, 0) << game.err;
    EXPECT_EQ(Read(Path("game/two-screens-1.png")), "kept");
    EXPECT_TRUE(Exists(Path("game/two-screens-2.png")));
}

// Names are bytes: a name that is not UTF-8 converts to the same bytes
// with ".png", given itself, in a folder, or as the output folder.
TEST_F(ConvertTest, NamesThatAreNotUtf8)
{
    const Bytes name = "caf\xE9\xFF.scr";
    const QByteArray file = Screen(name, 10);
    Outcome run = convert({Path(name)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Png(Path("caf\xE9\xFF.png")), screen::ToQImage(file));

    run = convert({"-o", Path("d\xE9j\xE0"), root_});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Entries(Path("d\xE9j\xE0")), std::set<Bytes>{"caf\xE9\xFF.png"});
}

TEST_F(ConvertTest, WrongCommandLinesExitWithStatus2)
{
    Screen("a.scr", 11);
    const std::vector<std::vector<Bytes>> cases = {
        {},
        {"--scale", "0", "a.scr"},
        {"--scale", "17", "a.scr"},
        {"--scale", "1.5", "a.scr"},
        {"--scale", "2", "--size", "100", "a.scr"},
        {"--size", "3", "a.scr"},
        {"--jobs", "0", "a.scr"},
        {"--unknown", "a.scr"},
        {"-o"},
        {"--colours", "bright", "a.scr"},
        {"--colours", "Plain", "a.scr"},
        {"--colours=", "a.scr"},
        {"--formats", "every", "a.scr"},
        {"--formats", "SAVED", "a.scr"},
        {"a.scr", "--formats"},
    };
    for (const std::vector<Bytes>& arguments : cases) {
        const Outcome run = convert(arguments);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(arguments);
        EXPECT_NE(run.err.find("orvane-convert: "), std::string::npos) << run.err;
    }
    EXPECT_EQ(Entries(root_), std::set<Bytes>{"a.scr"});
}

TEST_F(ConvertTest, HelpAndVersion)
{
    const Outcome help = convert({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* part : {"Usage: orvane-convert [options] FILE|FOLDER...\n", "--recursive", "--scale", "--size",
                             "--colours", "--formats", "--force", "--jobs", "--output", "Exit status:\n",
                             "Examples:\n"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    const Outcome version = convert({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("orvane-convert (Orvane) ")) << version.out;
}

// A wrong choice is named in the message, with the values that are right.
TEST_F(ConvertTest, WrongChoicesAreNamed)
{
    struct Case {
        std::vector<Bytes> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--colours", "bright", "a.scr"}, "orvane-convert: --colours takes plain, spectrum or saved, not 'bright'\n"},
        {{"--formats=every", "a.scr"}, "orvane-convert: --formats takes screen, all or saved, not 'every'\n"},
    };
    for (const Case& c : cases) {
        const Outcome run = convert(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.starts_with(c.message)) << run.err;
    }
}

// The screen's pixel (x, y) read the machine's way, independently of the
// decoder: channels at `normal`, or `bright` in BRIGHT cells; FLASH cells
// unswapped.
QRgb ScreenPixel(const QByteArray& file, int x, int y, int normal, int bright)
{
    const int byte = (y & 0xC0) << 5 | (y & 7) << 8 | (y & 0x38) << 2 | x >> 3;
    const auto attribute = static_cast<std::uint8_t>(file[6144 + (y / 8) * 32 + x / 8]);
    const bool ink = (static_cast<std::uint8_t>(file[byte]) >> (7 - x % 8)) & 1;
    const unsigned colour = ink ? attribute & 7 : (attribute >> 3) & 7;
    const int level = (attribute & 0x40) ? bright : normal;
    return qRgb(colour & 2 ? level : 0, colour & 4 ? level : 0, colour & 1 ? level : 0);
}

TEST_F(ConvertTest, ColoursPlainOrTheSpectrums)
{
    const QByteArray file = Screen("a.scr", 12);  // random: BRIGHT and FLASH cells among them
    struct Case {
        std::vector<Bytes> options;
        int normal, bright;
        int paletteSize;
    };
    const std::vector<Case> cases = {
        {{}, 0xFF, 0xFF, 8},
        {{"--colours", "plain"}, 0xFF, 0xFF, 8},
        {{"--colours=spectrum"}, 0xD7, 0xFF, 16},
    };
    for (const Case& c : cases) {
        const Bytes output = Path("a.png");
        std::vector<Bytes> arguments = c.options;
        arguments.insert(arguments.end(), {"--force", "-o", output, Path("a.scr")});
        const Outcome run = convert(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        // The smallest bit depth that holds the palette (the header's byte 24).
        EXPECT_EQ(Read(output).at(24), 4) << testing::PrintToString(c.options);
        const QImage raw = RawPng(output);
        EXPECT_EQ(raw.format(), QImage::Format_Indexed8) << testing::PrintToString(c.options);
        EXPECT_EQ(raw.colorCount(), c.paletteSize) << testing::PrintToString(c.options);
        const QImage picture = Png(output);
        ASSERT_EQ(picture.size(), QSize(256, 192));
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(picture.pixel(x, y), ScreenPixel(file, x, y, c.normal, c.bright))
                    << testing::PrintToString(c.options) << ": " << x << ", " << y;
    }
}

// --flash in the Spectrum's colours: a screen with FLASH cells moves, as
// two whole frames of 0.32 s looping forever, the first the still picture;
// anything else stays a still PNG.
TEST_F(ConvertTest, FlashMovesInAnimatedPngs)
{
    QByteArray steady = RandomScreen(21);
    for (qsizetype i = 6144; i < 6912; ++i)
        steady[i] = static_cast<char>(steady[i] & 0x7F);
    Write(Path("steady.scr"), steady);
    const QByteArray flashing = Screen("flashing.scr", 22);  // random: FLASH cells among them
    const screen::Choices spectrum{screen::Colours::Spectrum, screen::Formats::Screen};
    struct Case {
        Bytes input;
        std::vector<Bytes> options;
        int scale;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"flashing.scr", {"--colours", "spectrum", "--flash"}, 1, true},
        {"flashing.scr", {"--colours", "spectrum", "--flash", "--scale", "3"}, 3, true},
        {"flashing.scr", {"--colours", "spectrum", "--flash", "--size", "512"}, 2, true},
        {"flashing.scr", {"--colours", "spectrum"}, 1, false},
        {"flashing.scr", {"--flash"}, 1, false},  // the plain colours ignore FLASH
        {"steady.scr", {"--colours", "spectrum", "--flash"}, 1, false},
    };
    // A size no whole multiple of the picture's stays still.
    const Outcome odd = convert({"--colours", "spectrum", "--flash", "--size", "300", "--force", "-o", Path("odd.png"),
                                 Path("flashing.scr")});
    ASSERT_EQ(odd.status, 0) << odd.err;
    EXPECT_FALSE(png_chunks::ChunkTypes(png_chunks::Chunks(Read(Path("odd.png")))).contains("acTL"));
    for (const Case& c : cases) {
        const std::string name = c.input + " " + testing::PrintToString(c.options);
        std::vector<Bytes> arguments = c.options;
        arguments.insert(arguments.end(), {"--force", "-o", Path("out.png"), Path(c.input)});
        const Outcome run = convert(arguments);
        ASSERT_EQ(run.status, 0) << name << ": " << run.err;
        const QByteArray png = Read(Path("out.png"));
        const std::vector<png_chunks::Chunk> chunks = png_chunks::Chunks(png);
        const QByteArray& file = c.input == "steady.scr" ? steady : flashing;
        const screen::Choices choices = c.options.front() == "--colours" ? spectrum : screen::Choices{};
        // Every reader shows the still picture first.
        QImage first;
        ASSERT_TRUE(first.loadFromData(png, "png")) << name;
        ExpectSharpEnlargement(first.convertToFormat(QImage::Format_RGB32), screen::ToQImage(file, "scr", choices),
                               c.scale);
        if (!c.moves) {
            EXPECT_EQ(png_chunks::ChunkTypes(chunks), "IHDR PLTE IDAT IEND") << name;
            continue;
        }
        ASSERT_EQ(png_chunks::ChunkTypes(chunks), "IHDR acTL PLTE fcTL IDAT fcTL fdAT IEND") << name;
        EXPECT_EQ(png_chunks::BigEndian(chunks[1].data, 0), 2u) << name;  // frames
        EXPECT_EQ(png_chunks::BigEndian(chunks[1].data, 4), 0u) << name;  // forever
        for (const std::size_t control : {3, 5})
            EXPECT_EQ(png_chunks::BigEndian(chunks[control].data, 20), 320u << 16 | 1000u) << name;
        QImage second;
        ASSERT_TRUE(second.loadFromData(png_chunks::FrameAsPng(chunks, 1), "png")) << name;
        const QImage swapped = screen::ToQImage(file, "scr", choices, true);
        ASSERT_NE(swapped, screen::ToQImage(file, "scr", choices));
        ExpectSharpEnlargement(second.convertToFormat(QImage::Format_RGB32), swapped, c.scale);
    }
}

// Files of every layout, by ending and length, in a folder.
struct LayoutFile {
    Bytes name;
    qsizetype size;
    Bytes pngWithAll;  // its PNG with --formats all; empty: not a screen file
    QSize sizeWithAll;
};

const std::vector<LayoutFile>& LayoutFiles()
{
    static const std::vector<LayoutFile> files = {
        {"plain.scr", 6912, "plain.png", {256, 192}},
        {"short.scr", 100, "short.png", {256, 192}},
        {"long.scr", 20000, "long.png", {256, 192}},
        {"ulaplus.scr", 6976, "ulaplus.png", {256, 192}},
        {"hicolour.SCR", 12288, "hicolour.png", {256, 192}},
        {"hires.scr", 12289, "hires.png", {512, 384}},
        {"multi.mlt", 12288, "multi.png", {256, 192}},
        {"Upper.MLT", 12288, "Upper.png", {256, 192}},
        {"odd.mlt", 6912, "odd.png", {256, 192}},  // not a multicolour length: a screen
        {"interlaced.ifl", 9216, "interlaced.png", {256, 192}},
        {"frames.Img", 13824, "frames.png", {256, 192}},
        {"notes.txt", 6912, "", {}},
        {"hires.bin", 12289, "", {}},
    };
    return files;
}

TEST_F(ConvertTest, FormatsAllTakesEveryLayoutFromAFolder)
{
    ASSERT_EQ(mkdir(Path("in").c_str(), 0755), 0);
    std::map<Bytes, QByteArray> contents;
    std::uint32_t seed = 20;
    for (const LayoutFile& file : LayoutFiles())
        contents[file.name] = Screen("in/" + file.name, ++seed, file.size);

    for (const screen::Colours colours : {screen::Colours::Plain, screen::Colours::Spectrum})
        for (const screen::Formats formats : {screen::Formats::Screen, screen::Formats::All}) {
            const Bytes out = Path("out-" + Bytes(screen::Name(colours)) + "-" + Bytes(screen::Name(formats)));
            const Outcome run = convert({"--colours", Bytes(screen::Name(colours)), "--formats",
                                         Bytes(screen::Name(formats)), "-o", out, Path("in")});
            ASSERT_EQ(run.status, 0) << run.err;
            const bool all = formats == screen::Formats::All;
            std::set<Bytes> expected;
            for (const LayoutFile& file : LayoutFiles()) {
                const bool screenFile = all ? !file.pngWithAll.empty() : Ending(file.name) == "scr";
                if (!screenFile)
                    continue;
                const Bytes png = all ? file.pngWithAll : file.name.substr(0, file.name.size() - 4) + ".png";
                expected.insert(png);
                const QImage picture = Png(out + "/" + png);
                EXPECT_EQ(picture.size(), all ? file.sizeWithAll : QSize(256, 192)) << out << "/" << png;
                EXPECT_EQ(picture, screen::ToQImage(contents[file.name], Ending(file.name), {colours, formats}))
                    << out << "/" << png;
            }
            EXPECT_EQ(Entries(out), expected) << out;
        }
}

// A file named on the command line is read by its ending only with
// --formats all; otherwise it is read as a screen and gets ".png" added.
TEST_F(ConvertTest, NamedFilesOfOtherEndings)
{
    struct Case {
        Bytes input;
        qsizetype size;
        std::vector<Bytes> options;
        Bytes output;
        screen::Formats formats;
    };
    const std::vector<Case> cases = {
        {"a.mlt", 12288, {}, "a.mlt.png", screen::Formats::Screen},
        {"b.mlt", 12288, {"--formats", "all"}, "b.png", screen::Formats::All},
        {"c.IFL", 9216, {"--formats=all"}, "c.png", screen::Formats::All},
        {"d.img", 13824, {"--formats", "screen"}, "d.img.png", screen::Formats::Screen},
        {"e.img", 13824, {"--formats", "all"}, "e.png", screen::Formats::All},
        {"f.txt", 12288, {"--formats", "all"}, "f.txt.png", screen::Formats::All},
    };
    std::uint32_t seed = 40;
    for (const Case& c : cases) {
        const QByteArray file = ConvertNamed(c.input, ++seed, c.size, c.options);
        EXPECT_EQ(Png(Path(c.output)), screen::ToQImage(file, Ending(c.input), {screen::Colours::Plain, c.formats}))
            << c.input;
    }
}

// x.scr and x.mlt write the same x.png only when both are screen files.
TEST_F(ConvertTest, OneNameForTwoLayoutsIsReported)
{
    const QByteArray scr = Screen("same.scr", 50);
    const QByteArray mlt = Screen("same.mlt", 51, 12288);
    Outcome run = convert({root_});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Entries(root_), (std::set<Bytes>{"same.scr", "same.mlt", "same.png"}));
    EXPECT_EQ(Png(Path("same.png")), screen::ToQImage(scr));

    run = convert({"--formats", "all", "--force", root_});
    EXPECT_EQ(run.status, 1);
    const std::string clash = ": writes the same PNG as another input: " + Path("same.png") + "\n";
    const bool mltReported = run.err == "orvane-convert: " + Path("same.mlt") + clash;
    const bool scrReported = run.err == "orvane-convert: " + Path("same.scr") + clash;
    EXPECT_TRUE(mltReported != scrReported) << run.err;
    const screen::Choices all{screen::Colours::Plain, screen::Formats::All};
    EXPECT_EQ(Png(Path("same.png")), mltReported ? screen::ToQImage(scr, "scr", all) : screen::ToQImage(mlt, "mlt", all));
}

// However many workers are asked for, the pictures they hold at once stay
// within the program's memory bound.
TEST_F(ConvertTest, ManyWorkersOnLargePicturesStayWithinMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory back: resident sizes are not the program's own";
#endif
    for (int i = 0; i < 64; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "s%d.scr", i);
        Screen(name, static_cast<std::uint32_t>(100 + i));
    }
    Screen("hires.scr", 200, 12289);
    for (const std::vector<Bytes>& options : std::vector<std::vector<Bytes>>{
             {"-j", "1000", "--scale", "16"}, {"-j", "1000", "--scale", "16", "--formats", "all"}}) {
        std::vector<Bytes> arguments = options;
        arguments.insert(arguments.end(), {"--force", root_});
        const Outcome run = convert(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(QImageReader(QString::fromStdString(Path("hires.png"))).size(), QSize(512 * 16, 384 * 16));
    // The largest resident size of any child this test has waited for.
    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LE(usage.ru_maxrss, 256 * 1024) << "kB";
}

// One file named through a folder and by name, however the paths are
// spelt, is one PNG: the second is reported, not written twice.
TEST_F(ConvertTest, OneFileNamedTwiceIsReported)
{
    ASSERT_EQ(mkdir(Path("d").c_str(), 0755), 0);
    const QByteArray file = Screen("d/a.scr", 60);
    const std::vector<std::vector<Bytes>> spellings = {
        {Path("d"), Path("d/a.scr")},
        {Path("d/"), Path("d/a.scr")},
        {Path("d"), Path("d/./a.scr")},
        {Path("d"), root_ + "//d//a.scr"},
        {Path("d/a.scr"), Path("./d/a.scr")},
    };
    for (const std::vector<Bytes>& arguments : spellings) {
        std::vector<Bytes> forced = {"--force"};
        forced.insert(forced.end(), arguments.begin(), arguments.end());
        const Outcome run = convert(forced);
        EXPECT_EQ(run.status, 1) << arguments[0] << " " << arguments[1];
        EXPECT_NE(run.err.find(": writes the same PNG as another input: "), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(Png(Path("d/a.png")), screen::ToQImage(file));
    }
}

// Who runs the converter so that permissions hold: root reads any folder,
// so as root it runs without the capabilities that let it.
std::vector<Bytes> Unprivileged()
{
    if (geteuid() != 0)
        return {};
    return {"setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"};
}

// A folder that cannot be read, given or met below with --recursive, is
// named with the system's reason and fails the run; the rest converts.
TEST_F(ConvertTest, UnreadableFoldersAreNamed)
{
    const QByteArray top = Screen("top.scr", 70);
    ASSERT_EQ(mkdir(Path("locked").c_str(), 0755), 0);
    Screen("locked/inside.scr", 71);
    ASSERT_EQ(chmod(Path("locked").c_str(), 0), 0);

    Outcome run = convert.Through(Unprivileged(), {"-r", root_});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "orvane-convert: " + Path("locked") + ": cannot read the folder: Permission denied\n");
    EXPECT_EQ(Png(Path("top.png")), screen::ToQImage(top));

    run = convert.Through(Unprivileged(), {Path("locked")});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "orvane-convert: " + Path("locked") + ": cannot read the folder: Permission denied\n");
    ASSERT_EQ(chmod(Path("locked").c_str(), 0755), 0);
    EXPECT_EQ(Entries(Path("locked")), std::set<Bytes>{"inside.scr"});
}

// Below a tree deeper than the longest path the system takes, the folder
// that cannot be reached is named; the screens above it convert.
TEST_F(ConvertTest, TreeDeeperThanThePathLimitIsNamed)
{
    const QByteArray top = Screen("top.scr", 72);
    const Bytes step(200, 'd');
    std::vector<int> folders{open(root_.c_str(), O_RDONLY | O_DIRECTORY)};
    for (int depth = 0; depth < 25; ++depth) {
        ASSERT_EQ(mkdirat(folders.back(), step.c_str(), 0755), 0);
        folders.push_back(openat(folders.back(), step.c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_GE(folders.back(), 0);
    }
    const int deepest = openat(folders.back(), "deep.scr", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(write(deepest, top.data(), static_cast<size_t>(top.size())), top.size());
    close(deepest);

    const Outcome run = convert({"-r", root_});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(": cannot read the folder: File name too long\n"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(Png(Path("top.png")), screen::ToQImage(top));

    // Taken down step by step: no path to any of it is short enough.
    unlinkat(folders.back(), "deep.scr", 0);
    for (std::size_t i = folders.size() - 1; i > 0; --i) {
        close(folders[i]);
        EXPECT_EQ(unlinkat(folders[i - 1], step.c_str(), AT_REMOVEDIR), 0);
    }
    close(folders.front());
}

// With no thread to be had (here: each would need a stack larger than the
// memory), the converter does the work on its own thread and says so.
TEST_F(ConvertTest, WorksWithTheThreadsTheSystemGives)
{
    if (!emulation::kThreadsOutliveAHugeStackLimit)
        GTEST_SKIP() << emulation::kWhyNoThreadTest;
    const QByteArray a = Screen("a.scr", 73), b = Screen("b.scr", 74);
    const Outcome run = convert.Through({"prlimit", "--stack=1099511627776", "--"}, {"-j", "4", root_});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.signal, 0);
    EXPECT_NE(run.err.find("orvane-convert: fewer workers than asked: "), std::string::npos) << run.err;
    EXPECT_EQ(Png(Path("a.png")), screen::ToQImage(a));
    EXPECT_EQ(Png(Path("b.png")), screen::ToQImage(b));
}

// A temporary file that a killed run left in a folder is cleared by the
// next run that writes there.
TEST_F(ConvertTest, KilledRunsTemporariesAreClearedByTheNext)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    const Bytes stale = ".orvane-" + std::to_string(child) + "-0.tmp";
    Write(Path(stale), "partial");
    const timespec old[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path(stale).c_str(), old, 0), 0);
    Screen("a.scr", 75);

    const Outcome run = convert({"--force", Path("a.scr")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Entries(root_), (std::set<Bytes>{"a.scr", "a.png"}));
}

// -o ending in a slash names a folder, made if missing, even for one file.
TEST_F(ConvertTest, OutputEndingInASlashIsAFolder)
{
    const QByteArray file = Screen("a.scr", 76);
    const Outcome run = convert({"-o", Path("made") + "/", Path("a.scr")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Png(Path("made/a.png")), screen::ToQImage(file));
}

// The Timex hi-res picture is 512 x 384: --scale and --size start from it.
TEST_F(ConvertTest, SizesFollowTheLayoutsPicture)
{
    const QByteArray file = Screen("hires.scr", 60, 12289);
    const QImage natural = screen::ToQImage(file, "scr", {screen::Colours::Plain, screen::Formats::All});
    ASSERT_EQ(natural.size(), QSize(512, 384));
    struct Case {
        std::vector<Bytes> options;
        QSize size;
    };
    const std::vector<Case> cases = {
        {{}, {512, 384}},
        {{"--scale", "2"}, {1024, 768}},
        {{"--size", "512"}, {512, 384}},
        {{"--size", "1024"}, {1024, 768}},
        {{"--size", "256"}, {256, 192}},
        {{"--size", "128"}, {128, 96}},
    };
    for (const Case& c : cases) {
        const Bytes output = Path("hires.png");
        std::vector<Bytes> arguments = c.options;
        arguments.insert(arguments.end(), {"--formats", "all", "--force", "-o", output, Path("hires.scr")});
        const Outcome run = convert(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        const QImage picture = Png(output);
        EXPECT_EQ(picture.size(), c.size) << testing::PrintToString(c.options);
        if (c.size.width() >= natural.width()) {
            EXPECT_EQ(RawPng(output).format(), QImage::Format_Indexed8) << testing::PrintToString(c.options);
            ExpectSharpEnlargement(picture, natural, c.size.width() / natural.width());
        } else if (c.size.width() * 2 == natural.width()) {
            ExpectMeanOfFour(picture, natural);
        }
    }
}

// The saved choice counts only where "saved" asks for it.
TEST_F(ConvertTest, SavedChoicesOnlyWhenAskedFor)
{
    ASSERT_EQ(mkdir(Path("in").c_str(), 0755), 0);
    const std::map<Bytes, QByteArray> contents = {
        {"a.scr", Screen("in/a.scr", 70)},
        {"hires.scr", Screen("in/hires.scr", 71, 12289)},
        {"m.mlt", Screen("in/m.mlt", 72, 12288)},
    };
    using screen::Colours;
    using screen::Formats;
    const std::string spectrumAll = "[picture]\ncolours=spectrum\nformats=all\n";
    struct Case {
        std::string ini;  // empty: nothing saved
        std::vector<Bytes> options;
        screen::Choices expected;
    };
    const std::vector<Case> cases = {
        {spectrumAll, {}, {Colours::Plain, Formats::Screen}},
        {spectrumAll, {"--colours", "plain", "--formats", "screen"}, {Colours::Plain, Formats::Screen}},
        {spectrumAll, {"--colours", "saved"}, {Colours::Spectrum, Formats::Screen}},
        {spectrumAll, {"--formats", "saved"}, {Colours::Plain, Formats::All}},
        {spectrumAll, {"--colours=saved", "--formats=saved"}, {Colours::Spectrum, Formats::All}},
        {"[picture]\nformats=all\n", {"--colours", "saved", "--formats", "saved"}, {Colours::Plain, Formats::All}},
        {"[picture]\ncolours=purple\n", {"--colours", "saved"}, {Colours::Plain, Formats::Screen}},
        {"", {"--colours", "saved", "--formats", "saved"}, {Colours::Plain, Formats::Screen}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SaveChoice(c.ini);
        const Bytes out = Path("out" + std::to_string(++run));
        std::vector<Bytes> arguments = c.options;
        arguments.insert(arguments.end(), {"-o", out, Path("in")});
        const Outcome outcome = convert(arguments);
        const std::string what = c.ini + testing::PrintToString(c.options);
        ASSERT_EQ(outcome.status, 0) << what << ": " << outcome.err;
        const bool all = c.expected.formats == Formats::All;
        const std::set<Bytes> expected =
            all ? std::set<Bytes>{"a.png", "hires.png", "m.png"} : std::set<Bytes>{"a.png", "hires.png"};
        EXPECT_EQ(Entries(out), expected) << what;
        for (const auto& [name, file] : contents) {
            if (!all && Ending(name) != "scr")
                continue;
            EXPECT_EQ(Png(out + "/" + name.substr(0, name.find('.')) + ".png"),
                      screen::ToQImage(file, Ending(name), c.expected))
                << what << ": " << name;
        }
    }
}

// A +3DOS header is left out of the picture when it is valid for the file.
TEST_F(ConvertTest, Plus3DosHeadersAreSkipped)
{
    struct Case {
        Bytes name;
        QByteArray body;
        bool validSum;
        std::vector<Bytes> options;
    };
    const std::vector<Case> cases = {
        {"screen.scr", RandomScreen(80), true, {}},
        {"short.scr", RandomScreen(81, 1000), true, {}},
        {"hires.scr", RandomScreen(82, 12289), true, {"--formats", "all"}},
        {"wrong-sum.scr", RandomScreen(83), false, {}},
    };
    for (const Case& c : cases) {
        const QByteArray file = WithPlus3DosHeader(c.body, c.validSum);
        Write(Path(c.name), file);
        std::vector<Bytes> arguments = c.options;
        arguments.push_back(Path(c.name));
        const Outcome run = convert(arguments);
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        const Bytes png = Path(c.name.substr(0, c.name.size() - 4) + ".png");
        if (!c.validSum)
            EXPECT_EQ(Png(png), screen::ToQImage(file)) << c.name;  // the header read as pixels
        else if (c.body.size() == 12289)
            EXPECT_EQ(Png(png), screen::ToQImage(c.body, "scr", {screen::Colours::Plain, screen::Formats::All}))
                << c.name;
        else
            EXPECT_EQ(Png(png), screen::ToQImage(c.body)) << c.name;
    }
}

// Stopped at any moment, by a signal it may catch or not, a run leaves
// whole PNGs and nothing else.
TEST_F(ConvertTest, AStoppedRunLeavesNoPartialFile)
{
    ASSERT_EQ(mkdir(Path("in").c_str(), 0755), 0);
    for (int i = 0; i < 400; ++i)
        Screen(Bytes("in/").append(std::to_string(i)).append(".scr"), static_cast<std::uint32_t>(i));
    for (const int signal : {SIGKILL, SIGTERM}) {
        const Bytes out = Path(std::to_string(signal) + "-out");
        const pid_t pid = convert.Start({"--scale", "16", "-j", "2", "-o", out, Path("in")});
        // Stopped once some PNGs are written, while others are.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Entries(out).size() < 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        kill(pid, signal);
        const Outcome run = convert.Wait(pid);
        EXPECT_EQ(run.signal, signal) << "exit status " << run.status << ": " << run.err;

        const std::set<Bytes> written = Entries(out);
        EXPECT_GE(written.size(), 3u);
        EXPECT_LT(written.size(), 400u) << "the run ended before it was stopped";
        for (const Bytes& name : written) {
            ASSERT_TRUE(name.ends_with(".png")) << name;
            const Bytes number = name.substr(0, name.size() - 4);
            EXPECT_EQ(Png(out + "/" + name), screen::ToQImage(Read(Path("in/" + number + ".scr"))).scaled(4096, 3072))
                << name;
        }
    }
}

// Whether `pid` has a handler for `signal`: /proc/PID/status's SigCgt.
bool Catches(pid_t pid, int signal)
{
    const QByteArray status = Read("/proc/" + std::to_string(pid) + "/status");
    const qsizetype at = status.indexOf("SigCgt:\t");
    if (at < 0)
        return false;
    const std::uint64_t caught = std::stoull(status.mid(at + 8, 16).toStdString(), nullptr, 16);
    return (caught >> (signal - 1)) & 1;
}

// Stopped while it finds the files of a large folder, a run stops there:
// it makes no output folder and writes nothing.
TEST_F(ConvertTest, AStopWhilePlanningEndsThePlanning)
{
    ASSERT_EQ(mkdir(Path("in").c_str(), 0755), 0);
    // Enough names that finding them takes a good part of a second.
    constexpr int kEntries = 200000;
    for (int i = 0; i < kEntries; ++i) {
        const int file = open(Path("in/screen_" + std::to_string(i) + ".scr").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(file, 0);
        close(file);
    }
    const Bytes out = Path("out");
    const auto removeOut = [&out] {
        nftw(out.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
             FTW_DEPTH | FTW_PHYS);
    };
    for (const int signal : {SIGINT, SIGTERM}) {
        // The signal is sent while the program is held (SIGSTOP), once it
        // catches the signal and before the plan is made (the output folder
        // is made right after the planning), and takes effect as it goes on.
        // A machine so loaded that the planning ended before the hold is
        // tried again.
        bool sent = false;
        for (int attempt = 0; attempt < 5 && !sent; ++attempt) {
            const pid_t pid = convert.Start({"-o", out, Path("in")});
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!Catches(pid, signal) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            ASSERT_TRUE(Catches(pid, signal));
            kill(pid, SIGSTOP);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
            ASSERT_TRUE(WIFSTOPPED(status));
            if (Exists(out)) {
                kill(pid, SIGKILL);
                kill(pid, SIGCONT);
                convert.Wait(pid);
                removeOut();
                continue;
            }
            kill(pid, signal);
            kill(pid, SIGCONT);
            sent = true;
            const Outcome run = convert.Wait(pid);
            EXPECT_EQ(run.signal, signal) << "exit status " << run.status << ": " << run.err;
            EXPECT_FALSE(Exists(out)) << "the planning went on after the signal";
        }
        ASSERT_TRUE(sent) << "planned before the signal could be sent, five times";
    }
}

// On a terminal a long run draws a bar, and erases it at the end; off a
// terminal the same run prints nothing.
TEST_F(ConvertTest, ProgressBarOnATerminal)
{
    ASSERT_EQ(mkdir(Path("in").c_str(), 0755), 0);
    for (int i = 0; i < 100; ++i)
        Screen(Bytes("in/").append(std::to_string(i)).append(".scr"), static_cast<std::uint32_t>(i));
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    // Long enough for the bar: a second or more at this scale.
    const pid_t pid = convert.Start({"--scale", "16", "-j", "1", "-o", Path("out"), Path("in")}, ptsname(terminal));
    const Outcome run = convert.Wait(pid);
    EXPECT_EQ(run.status, 0);
    std::string shown;
    fcntl(terminal, F_SETFL, O_NONBLOCK);
    char chunk[4096];
    for (ssize_t count; (count = read(terminal, chunk, sizeof chunk)) > 0;)
        shown.append(chunk, static_cast<std::size_t>(count));
    close(terminal);
    EXPECT_NE(shown.find("\r["), std::string::npos) << shown;
    EXPECT_NE(shown.find("/100"), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with("\r\033[K")) << shown;

    const Outcome offTerminal = convert({"--scale", "16", "-j", "1", "-o", Path("again"), Path("in")});
    EXPECT_EQ(offTerminal.status, 0);
    EXPECT_EQ(offTerminal.err, "");
}

// A sample of tests/read/ ("tap/two-screens.tap").
QByteArray Sample(const std::string& name) { return Read(ORVANE_SAMPLES "/" + name); }

// Screen `index` of a game sample in plain colours, from the closed form;
// framed, the screen sits 32 and 24 pixels in.
QImage SampleScreen(const std::string& name, int index)
{
    return ClosedFormImage("screen", Sample(name + ".screens").mid(index * 6912, 6912), false);
}

// Named game files are read whatever --formats says: their first screen,
// every screen numbered with --screens all, framed with --border in the
// colour a snapshot saved (its header's byte 26), else in one colour.
TEST_F(ConvertTest, GameFilesGiveTheirScreens)
{
    struct Written {
        Bytes png;
        int screen;
    };
    struct Case {
        Bytes sample;
        std::vector<Bytes> options;
        std::vector<Written> written;
        bool border = false;
    };
    const std::vector<Case> cases = {
        {"tap/two-screens.tap", {"--screens", "all"}, {{"two-screens-1.png", 0}, {"two-screens-2.png", 1}}},
        {"tap/two-screens.tap", {"--screens=first"}, {{"two-screens.png", 0}}},
        {"tap/two-screens.tap", {"--screens", "all", "--border"}, {{"two-screens-1.png", 0}, {"two-screens-2.png", 1}}, true},
        {"zip/game.zip", {}, {{"game.png", 0}}},
        {"tzx/standard.tzx", {"--formats", "screen"}, {{"standard.png", 0}}},
        {"sna/48k.sna", {"--border"}, {{"48k.png", 0}}, true},
        {"sna/128k-bank7.sna", {"--border", "--screens", "all"}, {{"128k-bank7-1.png", 0}, {"128k-bank7-2.png", 1}}, true},
    };
    for (const Case& c : cases) {
        const Folder folder;
        const Bytes name = c.sample.substr(c.sample.find('/') + 1);
        const QByteArray game = Sample(c.sample);
        Write(folder.path() + "/" + name, game);
        std::vector<Bytes> arguments = c.options;
        arguments.push_back(folder.path() + "/" + name);
        const Outcome run = convert(arguments);
        ASSERT_EQ(run.status, 0) << c.sample << ": " << run.err;

        std::set<Bytes> expected{name};
        for (const Written& written : c.written) {
            expected.insert(written.png);
            const QImage png = Png(folder.path() + "/" + written.png);
            const QImage screen = SampleScreen(c.sample, written.screen);
            if (!c.border) {
                EXPECT_EQ(png, screen) << c.sample << " " << written.png;
                continue;
            }
            ASSERT_EQ(png.size(), QSize(320, 240)) << c.sample << " " << written.png;
            const QRect inside(32, 24, 256, 192);
            EXPECT_EQ(png.copy(inside), screen) << c.sample << " " << written.png;
            const bool snapshot = Ending(name) == "sna";
            const QRgb border = snapshot ? 0xFF000000 | closed_form::Rgb(game.at(26) & 7, 255) : png.pixel(0, 0);
            for (int y = 0; y < png.height(); ++y)
                for (int x = 0; x < png.width(); ++x) {
                    if (!inside.contains(x, y)) {
                        ASSERT_EQ(png.pixel(x, y), border) << c.sample << " " << written.png << ": " << x << ", " << y;
                    }
                }
        }
        EXPECT_EQ(Entries(folder.path()), expected) << c.sample;
    }
}

// A game file without a screen fails with its name and writes nothing.
TEST_F(ConvertTest, GameFileWithoutAScreenIsReported)
{
    for (const std::vector<Bytes>& options : std::vector<std::vector<Bytes>>{{}, {"--screens", "all"}})
        for (const Bytes name : {"bad.tap", "bad.tzx", "bad.zip"}) {
            const Folder folder;
            const Bytes path = folder.path() + "/" + name;
            Write(path, RandomScreen(60) + RandomScreen(61));
            std::vector<Bytes> arguments = options;
            arguments.push_back(path);
            const Outcome run = convert(arguments);
            EXPECT_EQ(run.status, 1) << name;
            EXPECT_EQ(run.err, "orvane-convert: " + path + ": no screen found\n") << name;
            EXPECT_EQ(Entries(folder.path()), std::set<Bytes>{name});
        }
}

// A folder's game files are converted with --formats all only.
TEST_F(ConvertTest, FoldersGiveGameFilesWithFormatsAll)
{
    ASSERT_EQ(mkdir(Path("in").c_str(), 0755), 0);
    const QByteArray plain = Screen("in/plain.scr", 70);
    Write(Path("in/tape.tzx"), Sample("tzx/turbo.tzx"));

    Outcome run = convert({"-o", Path("screen"), Path("in")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Entries(Path("screen")), std::set<Bytes>{"plain.png"});

    run = convert({"--formats", "all", "-o", Path("all"), Path("in")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Entries(Path("all")), (std::set<Bytes>{"plain.png", "tape.png"}));
    EXPECT_EQ(Png(Path("all/plain.png")), screen::ToQImage(plain));
    EXPECT_EQ(Png(Path("all/tape.png")), SampleScreen("tzx/turbo.tzx", 0));
}

}  // namespace
