// The PNG that orvane-convert writes for a file with the given choices
// (its default size, no --flash), made natively from the same pipeline and
// encoder, for the page's Save PNG to be compared with where no converter
// is built.
// Usage: png_of FILE COLOURS FORMATS BORDER(0|1) SCREEN(from 0) > PNG
#include "games.h"
#include "picture_png.h"
#include "pipeline.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc != 6) {
        std::fputs("usage: png_of FILE COLOURS FORMATS BORDER SCREEN\n", stderr);
        return 2;
    }
    const std::string path = argv[1];
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::string ending = screen::EndingOf(std::string_view(name));
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars(screen::ReadSize(ending));
    in.read(chars.data(), static_cast<std::streamsize>(chars.size()));
    chars.resize(static_cast<std::size_t>(in.gcount()));
    screen::Choices choices;
    if (!screen::Parse(argv[2], choices.colours) || !screen::Parse(argv[3], choices.formats)) {
        std::fputs("png_of: unknown colours or formats\n", stderr);
        return 2;
    }
    choices.border = std::string_view(argv[4]) == "1";
    screen::Request request = screen::Fitting(choices);
    request.screen = std::stoul(argv[5]);
    try {
        const std::vector<std::uint8_t> png = png::Encode(
            screen::Load(ending, {reinterpret_cast<const std::byte*>(chars.data()), chars.size()}, request));
        std::fwrite(png.data(), 1, png.size(), stdout);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
