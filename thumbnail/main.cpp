// orvane-thumbnailer: a screen file's thumbnail, as file managers ask for
// it, in the colours and formats saved in the window. Loads no Qt (the
// saved choice is read from its INI text, files through the file layer's
// plain part), so that one thumbnail per process costs no more than a
// native thumbnailer's.
#include "Thumbnail.h"
#include "SavedChoicesPlain.h"
#include "files_plain.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kHelp =
    "Usage: orvane-thumbnailer [OPTION]... INPUT OUTPUT\n"
    "Write a thumbnail of the ZX Spectrum screen file INPUT as the PNG OUTPUT.\n"
    "\n"
    "The picture is made SIZE pixels wide (default 256; from 4 to 4096),\n"
    "keeping its shape: enlarged with sharp pixels, shrunk by averaging. It\n"
    "is read in the colours and formats last chosen in the Orvane window, but\n"
    "for those given as options: a thumbnailer run where that choice cannot\n"
    "be read (in a sandbox) is given it so.\n"
    "\n"
    "OUTPUT is written in place: a file that is already there, such as one a\n"
    "thumbnail service made and holds open, is emptied and written through.\n"
    "When no thumbnail can be made, OUTPUT is left empty and the exit status\n"
    "is 1; a wrong command line gives 2.\n"
    "\n"
    "Options:\n"
    "  -s, --size SIZE  The thumbnail's width in pixels.\n"
    "  --colours C      The colours: plain or spectrum.\n"
    "  --formats F      The layouts .scr files are read as: screen or all.\n"
    "  --border         Frame the picture as the machine shows it.\n"
    "  -h, --help       Show this help and exit.\n"
    "  -v, --version    Show the version and exit.\n"
    "  --               Take every later argument as a name.\n";

int UsageError(const std::string& message)
{
    std::fprintf(stderr,
                 "orvane-thumbnailer: %s\nTry 'orvane-thumbnailer --help' for more information.\n",
                 message.c_str());
    return 2;
}

std::optional<int> Size(std::string_view text)
{
    int size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || end != text.data() + text.size() || size < thumbnail::kMinSize ||
        size > thumbnail::kMaxSize)
        return std::nullopt;
    return size;
}

// Why a thumbnail could not be made, in the system's words where it gave
// any (the file layer's failures say nothing else).
std::string Reason(const std::exception& failure)
{
    if (dynamic_cast<const std::bad_alloc*>(&failure))
        return "out of memory";
    return failure.what();
}

// Tells why no thumbnail was made, naming the file at fault as it was
// given: its bytes, as the file system holds them.
int Failed(const files::NativeString& path, const std::string& reason)
{
    std::fprintf(stderr, "orvane-thumbnailer: %s: %s\n", path.c_str(), reason.c_str());
    return 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    int size = 256;
    std::optional<screen::Colours> colours;
    std::optional<screen::Formats> formats;
    bool border = false;
    std::vector<files::NativeString> paths;
    bool options = true;  // until "--", after which every argument is a name
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!options || argument == "-" || !argument.starts_with('-')) {
            paths.emplace_back(argv[i]);
        } else if (argument == "--") {
            options = false;
        } else if (argument == "-h" || argument == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (argument == "-v" || argument == "--version") {
            std::fputs("orvane-thumbnailer (Orvane) " ORVANE_VERSION "\n", stdout);
            return 0;
        } else if (const std::string_view name = argument.substr(0, argument.find('='));
                   name == "-s" || name == "--size" || name == "--colours" || name == "--formats") {
            const bool joined = name.size() < argument.size();
            if (!joined && ++i == argc)
                return UsageError(std::string(name) + " needs a value");
            const std::string_view value = joined ? argument.substr(name.size() + 1) : std::string_view(argv[i]);
            if (name == "--colours") {
                if (!screen::Parse(value, colours.emplace()))
                    return UsageError("--colours takes plain or spectrum, not '" + std::string(value) + "'");
            } else if (name == "--formats") {
                if (!screen::Parse(value, formats.emplace()))
                    return UsageError("--formats takes screen or all, not '" + std::string(value) + "'");
            } else {
                const std::optional<int> chosen = Size(value);
                if (!chosen)
                    return UsageError("--size takes a whole number from 4 to 4096, not '" + std::string(value) + "'");
                size = *chosen;
            }
        } else if (argument == "--border") {
            border = true;
        } else {
            return UsageError("unknown option '" + std::string(argument) + "'");
        }
    }
    if (paths.size() != 2)
        return UsageError("give one INPUT and one OUTPUT");
    const files::NativeString& input = paths[0];
    const files::NativeString& output = paths[1];

    try {
        const std::string ending = screen::EndingOf(files::NativeView(files::SplitPath(input).name));
        const std::vector<std::byte> file = files::ReadPrefixPlain(input, screen::ReadSize(ending));
        // The saved choice is read only for what the command line leaves.
        screen::Choices choices;
        if (!colours || !formats || !border)
            choices = screen::SavedChoicesWithoutQt();
        choices.colours = colours.value_or(choices.colours);
        choices.formats = formats.value_or(choices.formats);
        choices.border = border || choices.border;
        const std::vector<std::uint8_t> png = thumbnail::Png(file, ending, choices, size);
        files::WriteInPlace(output, std::as_bytes(std::span(png)));
        return 0;
    } catch (const files::CreateFailure& failure) {
        return Failed(output, "cannot write: " + Reason(failure));
    } catch (const std::exception& failure) {
        files::EmptyIfPresent(output);
        return Failed(input, Reason(failure));
    }
}
