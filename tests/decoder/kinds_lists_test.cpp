// Every list of endings that programs, packages and the installer use holds
// each ending of the table of kinds: the build's reading of the table
// (cmake/Kinds.cmake) equals the table the programs are compiled with, and
// the files made from it (the image plugin's keys, the file types and
// their globs, the desktop and thumbnailer entries, the AppStream metadata
// and the installer's Open with entries) name every ending or its type. The
// formats page of the documentation (docs/formats.md) shows the table as
// it is: kinds_lists_test --write-docs writes it anew.
#include "formats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool writeDocs = false;

std::string ReadText(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> Split(std::string_view list)
{
    std::vector<std::string> items;
    while (!list.empty()) {
        const std::size_t end = std::min(list.find(','), list.size());
        items.emplace_back(list.substr(0, end));
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return items;
}

// before + middle + after (built by appending: GCC 12 warns falsely of
// overlapping copies in some chains of +).
std::string Joined(std::string_view before, std::string_view middle, std::string_view after)
{
    std::string joined(before);
    joined.append(middle).append(after);
    return joined;
}

// As NSIS reads it: "$$" is a "$".
std::string NsisText(const std::string& text)
{
    std::string escaped;
    for (const char c : text)
        escaped += c == '$' ? std::string("$$") : std::string(1, c);
    return escaped;
}

std::vector<std::string> TableEndings()
{
    std::vector<std::string> endings;
    for (const std::string_view ending : screen::Endings())
        endings.emplace_back(ending);
    return endings;
}

TEST(KindsLists, TheBuildReadsTheTableAsCompiled)
{
    std::vector<std::string> names;
    for (const screen::Kind& kind : screen::Kinds())
        names.emplace_back(kind.name);
    EXPECT_EQ(Split(ORVANE_PARSED_NAMES), names);
    EXPECT_EQ(Split(ORVANE_PARSED_ENDINGS), TableEndings());
    std::vector<std::string> types;
    for (const std::string& ending : TableEndings())
        types.push_back(screen::FileType(ending));
    EXPECT_EQ(Split(ORVANE_PARSED_FILE_TYPES), types);
}

// Each file made from the table, with the text each ending takes there.
TEST(KindsLists, EveryListNamesEveryEnding)
{
    struct List {
        const char* path;
        std::string (*entry)(const std::string& ending);
    };
    const List lists[] = {
        {ORVANE_PLUGIN_METADATA, [](const std::string& e) { return Joined("\"", e, "\""); }},
        {ORVANE_PLUGIN_METADATA, [](const std::string& e) { return Joined("\"", screen::FileType(e), "\""); }},
        {ORVANE_FILE_TYPE, [](const std::string& e) { return Joined("<glob pattern=\"*.", e, "\""); }},
        {ORVANE_FILE_TYPE, [](const std::string& e) { return Joined("<mime-type type=\"", screen::FileType(e), "\">"); }},
        {ORVANE_DESKTOP_ENTRY, [](const std::string& e) { return Joined("", screen::FileType(e), ";"); }},
        {ORVANE_THUMBNAILER_ENTRY, [](const std::string& e) { return Joined("", screen::FileType(e), ";"); }},
        {ORVANE_METAINFO, [](const std::string& e) { return Joined("<mediatype>", screen::FileType(e), "</mediatype>"); }},
        {ORVANE_INSTALLER_ENDINGS, [](const std::string& e) { return Joined("!insertmacro OpenWith \"", NsisText(e), "\""); }},
        {ORVANE_INSTALLER_ENDINGS, [](const std::string& e) { return Joined("!insertmacro NoLongerOpenWith \"", NsisText(e), "\""); }},
    };
    for (const List& list : lists) {
        const std::string text = ReadText(list.path);
        for (const std::string& ending : TableEndings()) {
            const bool onTheDesktop = ending != screen::kZipEnding;
            EXPECT_EQ(text.find(list.entry(ending)) != std::string::npos, onTheDesktop)
                << list.path << (onTheDesktop ? " lacks " : " has ") << list.entry(ending);
        }
    }
}

// The table as the formats page shows it.
std::string FormatsTable()
{
    std::string table = "| ending | length | kind | read with | what it holds |\n|---|---|---|---|---|\n";
    for (const screen::Kind& kind : screen::Kinds()) {
        const bool screenEnding = kind.ending == screen::ScreenKind().ending;
        const char* readWith = &kind == &screen::ScreenKind() || !screenEnding ? "either choice" : "all formats";
        table += "| `." + std::string(kind.ending) + "` | " +
                 (kind.size == screen::kAnySize ? std::string("any") : std::to_string(kind.size)) + " | " +
                 std::string(kind.name) + " | " + readWith + " | " + std::string(kind.description) + " |\n";
    }
    return table;
}

TEST(KindsLists, TheFormatsPageShowsTheTable)
{
    constexpr std::string_view kBegin = "<!-- formats table: generated from the table of file kinds; do not edit by hand -->\n";
    constexpr std::string_view kEnd = "<!-- end of formats table -->";
    std::string page = ReadText(ORVANE_FORMATS_PAGE);
    const std::size_t begin = page.find(kBegin);
    const std::size_t end = page.find(kEnd);
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::size_t first = begin + kBegin.size();
    if (writeDocs) {
        page.replace(first, end - first, FormatsTable());
        std::ofstream(ORVANE_FORMATS_PAGE, std::ios::binary) << page;
        return;
    }
    EXPECT_EQ(page.substr(first, end - first), FormatsTable())
        << "docs/formats.md: run kinds_lists_test --write-docs to write the table anew";
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        writeDocs = writeDocs || std::string_view(argv[i]) == "--write-docs";
    return RUN_ALL_TESTS();
}
