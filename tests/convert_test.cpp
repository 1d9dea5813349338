// orvane-convert end to end: the real program on real files, its names as
// bytes, its exit status and messages, and what a stopped run leaves.
#include "screen_qt.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this. Converter::Start hands it to posix_spawn, so the
// converter runs with the test's own environment.
extern char** environ;

namespace {

using Bytes = std::string;  // a path or argument exactly as the system takes it

// The standard fixes the sequence mt19937 gives for a seed, so the same seed and size give the
// same bytes on every run, and a failure can be repeated. A size of 0 gives an empty file.
QByteArray RandomScreen(std::uint32_t seed, qsizetype size = 6912)
{
    std::mt19937 random(seed);
    QByteArray file(size, '\0');
    for (char& byte : file)
        byte = static_cast<char>(random() & 0xFF);
    return file;
}

// An existing file is emptied first, so nothing of its old content stays. A failed ASSERT here
// returns from this helper only: the test is marked as failed, but its body goes on.
void Write(const Bytes& path, const QByteArray& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, bytes.data(), static_cast<size_t>(bytes.size())), bytes.size());
    close(fd);
}

// A file that cannot be opened reads as empty, just like an empty one; Exists tells the two apart.
// Converter::Wait relies on this when a run's standard error went to a terminal and no file was
// made for it.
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

// lstat looks at the name itself and does not follow it, so a symbolic link whose target is gone
// still counts as existing.
bool Exists(const Bytes& path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

// Hidden names are included, so a leftover of the converter shows up in a comparison. A folder
// that does not exist gives an empty set, which lets a test poll an output folder before the
// converter has made it. The set also frees the tests from the order in which readdir returns
// names.
std::set<Bytes> Entries(const Bytes& folder)
{
    std::set<Bytes> names;
    if (DIR* dir = opendir(folder.c_str())) {
        // The name is copied into a string at once, since a later readdir may overwrite the entry.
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
        // mkdtemp writes the chosen name over the six X's in place, hence the writable data(). On
        // failure the path is emptied, which tells the destructor that there is nothing to remove.
        if (!mkdtemp(path_.data()))
            path_.clear();
    }
    // A copy would hold the same path, and the first of the two to go would remove the folder
    // under the other.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder()
    {
        // FTW_DEPTH visits what a folder holds before the folder itself, as remove() deletes only
        // empty folders. FTW_PHYS keeps links from being followed, so a link is removed and its
        // target left alone. The 16 limits how many folders are held open at once.
        if (!path_.empty())
            nftw(path_.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
                 FTW_DEPTH | FTW_PHYS);
    }
    const Bytes& path() const { return path_; }

private:
    Bytes path_;
};

// Converted to one pixel format because QImage's == also compares formats, and a PNG may load in
// another one. A missing file gives a null image, which does not equal a real picture.
QImage Png(const Bytes& path)
{
    QImage picture;
    picture.loadFromData(Read(path), "png");
    return picture.convertToFormat(QImage::Format_RGB32);
}

// One of the two numbers tells how the run ended: after a normal exit signal stays 0, after a
// signal status stays -1.
struct Outcome {
    int status = -1;  // exit status, or -1 when ended by a signal
    int signal = 0;
    std::string out, err;
};

// Runs the converter as a child process. Start and Wait are separate so that a test can act on the
// child while it runs; the call operator does both in one go. The two capture files have fixed
// names, so one Converter can serve only one run at a time, and each Start must be followed by its
// Wait before the next.
class Converter {
public:
    explicit Converter(Bytes folder) : folder_(std::move(folder)) {}

    // Starts the program; its standard error goes to `terminal` if given.
    pid_t Start(const std::vector<Bytes>& arguments, const char* terminal = nullptr) const
    {
        std::vector<Bytes> all = {ORVANE_CONVERT};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // argv points into the strings of `all`, so `all` must not grow or change from here until
        // the spawn is done.
        for (Bytes& argument : all)
            argv.push_back(argument.data());
        // The null pointer marks the end of the argument list for posix_spawn.
        argv.push_back(nullptr);
        // These actions are carried out in the child before the program starts, so the test's own
        // output streams stay as they are.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (folder_ + "/.stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (terminal)
            posix_spawn_file_actions_addopen(&actions, 2, terminal, O_WRONLY | O_NOCTTY, 0);
        else
            posix_spawn_file_actions_addopen(&actions, 2, (folder_ + "/.stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
        pid_t pid = -1;
        posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Blocks until the child has ended and only then reads the capture files, so they hold all it
    // wrote. They are deleted afterwards, so that no run can be given the output of an earlier
    // one.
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

private:
    // Kept apart from the folder under test, or the capture files would turn up in the listings
    // the tests compare.
    Bytes folder_;  // where its output is caught
};

class ConvertTest : public testing::Test {
protected:
    // The name may lead through subfolders, as in "sub/deep.scr"; Write does not create them, so a
    // test must make them first.
    Bytes Path(const Bytes& name) const { return root_ + "/" + name; }

    // Writes a random screen and returns its bytes.
    QByteArray Screen(const Bytes& name, std::uint32_t seed, qsizetype size = 6912)
    {
        QByteArray file = RandomScreen(seed, size);
        Write(Path(name), file);
        return file;
    }

    // Members are built in the order they are declared: root_ reads the path of temporary_ and
    // convert that of runs_, so each folder must stand before its user. Every test gets a fresh
    // pair, removed when it ends.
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
    // The listing is compared whole, so a temporary file left behind would fail the test too.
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
    // An ending of .scr in any letter case is replaced by .png, another ending is kept and .png
    // added, and a name given with -o is taken as it stands, even without an ending. The sizes
    // show that shorter, empty and longer files convert as well, with status 0.
    const std::vector<Case> cases = {
        {"LOUD.SCR", {}, "LOUD.png", 6912},
        {"Mixed.sCr", {}, "Mixed.png", 100},
        {"screen.bin", {}, "screen.bin.png", 7000},
        {"a.scr", {"-o", Path("renamed.png")}, "renamed.png", 6144},
        {"b.scr", {"--output=" + Path("picture")}, "picture", 0},
    };
    std::uint32_t seed = 10;
    // The seed is raised before use, so the cases get 11 to 15 and no two share a picture that
    // could hide a mix-up.
    for (const Case& c : cases) {
        const QByteArray file = Screen(c.input, ++seed, c.size);
        std::vector<Bytes> arguments = c.options;
        arguments.push_back(Path(c.input));
        const Outcome run = convert(arguments);
        EXPECT_EQ(run.status, 0) << c.input << ": " << run.err;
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

    // Without --recursive the PNGs land beside their screens, and "sub" is left as it was.
    Outcome run = convert({root_});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Entries(root_), (std::set<Bytes>{"a.scr", "a.png", ".hidden.scr", ".hidden.png", "notes.txt", "sub",
                                                "folder.scr"}));
    EXPECT_EQ(Entries(Path("sub")), std::set<Bytes>{"deep.scr"});

    // The output folder lies inside the folder being converted, yet must not appear within itself.
    // Subfolders are mirrored, but "folder.scr" holds no screen and so gets no counterpart. The
    // PNGs of the first run do not get in the way, as these go elsewhere.
    run = convert({"--recursive", "-o", Path("out"), root_});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Entries(Path("out")), (std::set<Bytes>{"a.png", ".hidden.png", "sub"}));
    EXPECT_EQ(Png(Path("out/sub/deep.png")), screen::ToQImage(deep));
}

TEST_F(ConvertTest, ScaleEnlargesWithSquarePixels)
{
    const QImage screen = screen::ToQImage(Screen("a.scr", 5));
    for (const int scale : {1, 2, 3}) {
        const Bytes output = Path(std::to_string(scale) + "x.png");
        const Outcome run = convert({"--scale", std::to_string(scale), "-o", output, Path("a.scr")});
        ASSERT_EQ(run.status, 0) << run.err;
        const QImage picture = Png(output);
        // Checked before the loops, so that they compare pictures of the expected size. The
        // integer division in them maps a block back to its source pixel: at scale 3, columns 3, 4
        // and 5 all read column 1.
        ASSERT_EQ(picture.size(), QSize(256 * scale, 192 * scale));
        for (int y = 0; y < picture.height(); y += 1)
            for (int x = 0; x < picture.width(); x += 1)
                ASSERT_EQ(picture.pixel(x, y), screen.pixel(x / scale, y / scale)) << scale << ": " << x << ", " << y;
    }
}

TEST_F(ConvertTest, SizeFitsTheScreensShapeInASquare)
{
    const QImage screen = screen::ToQImage(Screen("a.scr", 6));
    struct Case {
        int size;
        QSize expected;
    };
    // The size is the longer side, and the height follows from 192/256 = 3/4: 100 gives 100 x 75,
    // 300 gives 300 x 225.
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
    const QImage doubled = Png(Path("512.png"));
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 512; ++x)
            ASSERT_EQ(doubled.pixel(x, y), screen.pixel(x / 2, y / 2)) << x << ", " << y;
    const QImage halved = Png(Path("128.png"));
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x) {
            // Averages one colour channel over the 2 x 2 block behind a halved pixel: (5, 3)
            // stands for columns 10 and 11 of rows 6 and 7. In a QRgb, shift 0 is blue, 8 green
            // and 16 red. The division drops the fraction, so values 255, 255, 0, 0 give 510 / 4 =
            // 127, and the tolerance of 2 then accepts 125 to 129.
            const auto mean = [&](int shift) {
                int sum = 0;
                for (const QPoint p : {QPoint(2 * x, 2 * y), QPoint(2 * x + 1, 2 * y), QPoint(2 * x, 2 * y + 1),
                                       QPoint(2 * x + 1, 2 * y + 1)})
                    sum += static_cast<int>((screen.pixel(p) >> shift) & 0xFF);
                return sum / 4;
            };
            const QRgb pixel = halved.pixel(x, y);
            for (const int shift : {0, 8, 16})
                ASSERT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), mean(shift), 2) << x << ", " << y;
        }
}

TEST_F(ConvertTest, UnreadableEntriesAreReportedAndTheRestConverted)
{
    const QByteArray good1 = Screen("good1.scr", 7);
    const QByteArray good2 = Screen("good2.scr", 8);
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // converter that simply opened it would hang.
    ASSERT_EQ(mkfifo(Path("pipe.scr").c_str(), 0644), 0);
    // The link's target does not exist, so the name is listed in the folder but opening it fails.
    ASSERT_EQ(symlink("nowhere", Path("broken.scr").c_str()), 0);

    // With two jobs the order of the messages is not fixed, so each is searched for on its own.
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

    // good1.png exists from the run above; --force keeps it from being a second cause of status 1.
    // The option also stands after the files, where it must still be understood.
    const Outcome missing = convert({Path("missing.scr"), Path("good1.scr"), "--force"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find(Path("missing.scr") + ": cannot open: No such file or directory"), std::string::npos)
        << missing.err;
}

TEST_F(ConvertTest, ExistingPngKeptWithoutForce)
{
    const QByteArray file = Screen("a.scr", 9);
    // These bytes are no PNG, so reading them back unchanged proves that the file was not touched.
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

// Names are bytes: a name that is not UTF-8 converts to the same bytes
// with ".png", given itself, in a folder, or as the output folder.
TEST_F(ConvertTest, NamesThatAreNotUtf8)
{
    // The byte FF occurs nowhere in valid UTF-8, so a converter that passed the name through a
    // text type could not give it back unchanged.
    const Bytes name = "caf\xE9\xFF.scr";
    const QByteArray file = Screen(name, 10);
    Outcome run = convert({Path(name)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Png(Path("caf\xE9\xFF.png")), screen::ToQImage(file));

    // The first run's PNG now lies in root_ as well, but does not end in .scr and so is not taken
    // as input.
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
        {"--scale", "1.5", "a.scr"},
        {"--scale", "2", "--size", "100", "a.scr"},
        {"--size", "3", "a.scr"},
        {"--jobs", "0", "a.scr"},
        {"--unknown", "a.scr"},
        {"-o"},
    };
    // Status 2 is kept for a command line that cannot be understood, apart from the 1 that means a
    // file was not converted.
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
                             "--force", "--jobs", "--output", "Exit status:\n", "Examples:\n"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    const Outcome version = convert({"--version"});
    EXPECT_EQ(version.status, 0);
    // Only the start is compared, so the test holds when the version number changes.
    EXPECT_TRUE(version.out.starts_with("orvane-convert (Orvane) ")) << version.out;
}

// Stopped at any moment, by a signal it may catch or not, a run leaves
// whole PNGs and nothing else.
TEST_F(ConvertTest, AStoppedRunLeavesNoPartialFile)
{
    ASSERT_EQ(mkdir(Path("in").c_str(), 0755), 0);
    for (int i = 0; i < 400; ++i)
        Screen(Bytes("in/").append(std::to_string(i)).append(".scr"), static_cast<std::uint32_t>(i));
    // SIGKILL cannot be caught, so no clean-up code runs and an unfinished picture must never
    // stand in the folder under any name. SIGTERM can be caught, but the run must still end by
    // that signal.
    for (const int signal : {SIGKILL, SIGTERM}) {
        const Bytes out = Path(std::to_string(signal) + "-out");
        const pid_t pid = convert.Start({"--scale", "16", "-j", "2", "-o", out, Path("in")});
        // Stopped once some PNGs are written, while others are.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The output folder may not exist at first, which Entries reports as empty. The deadline
        // ends the wait if the converter writes nothing; the count below then fails instead of the
        // test hanging.
        while (Entries(out).size() < 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        kill(pid, signal);
        const Outcome run = convert.Wait(pid);
        // Had the run finished by itself, signal would be 0 and this would fail.
        EXPECT_EQ(run.signal, signal) << "exit status " << run.status << ": " << run.err;

        const std::set<Bytes> written = Entries(out);
        EXPECT_GE(written.size(), 3u);
        EXPECT_LT(written.size(), 400u) << "the run ended before it was stopped";
        for (const Bytes& name : written) {
            ASSERT_TRUE(name.ends_with(".png")) << name;
            const Bytes number = name.substr(0, name.size() - 4);
            // The number in the name leads back to the source: 17.png came from in/17.scr. At
            // scale 16 a picture is 256 * 16 = 4096 by 192 * 16 = 3072, and scaled() by default
            // repeats pixels without smoothing, so a whole PNG matches exactly.
            EXPECT_EQ(Png(out + "/" + name), screen::ToQImage(Read(Path("in/" + number + ".scr"))).scaled(4096, 3072))
                << name;
        }
    }
}

// On a terminal a long run draws a bar, and erases it at the end; off a
// terminal the same run prints nothing.
TEST_F(ConvertTest, ProgressBarOnATerminal)
{
    ASSERT_EQ(mkdir(Path("in").c_str(), 0755), 0);
    for (int i = 0; i < 100; ++i)
        Screen(Bytes("in/").append(std::to_string(i)).append(".scr"), static_cast<std::uint32_t>(i));
    // Opens the controlling side of a pseudo-terminal. The other side, named by ptsname, must be
    // granted and unlocked before the child can open it as its standard error. O_NOCTTY keeps it
    // from becoming the test's own controlling terminal.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    // Long enough for the bar: a second or more at this scale.
    const pid_t pid = convert.Start({"--scale", "16", "-j", "1", "-o", Path("out"), Path("in")}, ptsname(terminal));
    const Outcome run = convert.Wait(pid);
    EXPECT_EQ(run.status, 0);
    std::string shown;
    // Without this the last read could wait for more output that never comes; now it returns an
    // error once nothing is left, and the loop ends.
    fcntl(terminal, F_SETFL, O_NONBLOCK);
    char chunk[4096];
    for (ssize_t count; (count = read(terminal, chunk, sizeof chunk)) > 0;)
        shown.append(chunk, static_cast<std::size_t>(count));
    close(terminal);
    EXPECT_NE(shown.find("\r["), std::string::npos) << shown;
    EXPECT_NE(shown.find("/100"), std::string::npos) << shown;
    // A return to the start of the line, then the terminal sequence that erases to its end: the
    // last thing written must be the removal of the bar.
    EXPECT_TRUE(shown.ends_with("\r\033[K")) << shown;

    // The same work into a new folder, so no existing PNG adds messages; with standard error now a
    // file, it must stay empty.
    const Outcome offTerminal = convert({"--scale", "16", "-j", "1", "-o", Path("again"), Path("in")});
    EXPECT_EQ(offTerminal.status, 0);
    EXPECT_EQ(offTerminal.err, "");
}

}  // namespace
