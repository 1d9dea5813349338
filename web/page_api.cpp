// What the page asks of the pipeline, as plain C functions over the
// module's memory: the page passes a file's name and first bytes (at most
// orvane_read_size of them, as every program reads), and reads each
// answer through the getters below until its next call. Choices are named
// as the converter's options and the saved choices name them ("plain",
// "spectrum", "screen", "all"). A call that fails returns 0 and leaves the
// converter's message for the file in orvane_message().
#include "formats.h"
#include "games.h"
#include "picture_png.h"
#include "pipeline.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Answer {
    std::string message;
    std::vector<std::uint8_t> bytes;  // RGBA pixels, or a PNG
    int width = 0;
    int height = 0;
    bool flashes = false;
    std::string text;  // a name
};
Answer answer;

std::span<const std::byte> Bytes(const std::uint8_t* bytes, std::size_t size)
{
    return {reinterpret_cast<const std::byte*>(bytes), size};
}

std::string EndingOfName(const char* name) { return screen::EndingOf(std::string_view(name)); }

// The choices named, or the defaults for names they do not know.
screen::Choices ChoicesNamed(const char* colours, const char* formats, int border)
{
    screen::Choices choices;
    screen::Parse(colours, choices.colours);
    screen::Parse(formats, choices.formats);
    choices.border = border != 0;
    return choices;
}

// Runs `work`, turning what it throws into the converter's message.
template <typename Work>
int Answered(Work work)
{
    answer.message.clear();
    try {
        work();
        return 1;
    } catch (const std::bad_alloc&) {
        answer.message = "out of memory";
    } catch (const std::exception& error) {
        answer.message = error.what();
    }
    return 0;
}

}  // namespace

extern "C" {

// How many of the file's first bytes to read.
EMSCRIPTEN_KEEPALIVE std::size_t orvane_read_size(const char* name) { return screen::ReadSize(EndingOfName(name)); }

// Whether a folder's file of this name is listed, as the window lists a
// folder's screen files under the formats choice.
EMSCRIPTEN_KEEPALIVE int orvane_is_listed(const char* name, const char* formats)
{
    screen::Formats chosen = screen::Formats::Screen;
    screen::Parse(formats, chosen);
    return screen::IsScreenEnding(EndingOfName(name), chosen) ? 1 : 0;
}

// How many screens the file holds: 1 for a picture file; a game file's.
EMSCRIPTEN_KEEPALIVE int orvane_screen_count(const char* name, const std::uint8_t* bytes, std::size_t size,
                                             const char* formats)
{
    const screen::Choices choices = ChoicesNamed("plain", formats, 0);
    return Answered([&] {
        const std::string ending = EndingOfName(name);
        answer.width = screen::GameKind(ending) == nullptr
                           ? 1
                           : static_cast<int>(screen::Screens(ending, Bytes(bytes, size), choices.formats).size());
    });
}
EMSCRIPTEN_KEEPALIVE int orvane_count() { return answer.width; }

// The file's picture (a game file's screen `index`, from 0) at its natural
// size, as RGBA bytes for a canvas, in the given FLASH phase.
EMSCRIPTEN_KEEPALIVE int orvane_picture(const char* name, const std::uint8_t* bytes, std::size_t size,
                                        const char* colours, const char* formats, int border, int index,
                                        int flashPhase)
{
    const screen::Choices choices = ChoicesNamed(colours, formats, border);
    return Answered([&] {
        screen::Request request = screen::InColours(choices, flashPhase != 0, screen::TopByte::Opaque);
        request.screen = static_cast<std::size_t>(index);
        const screen::Picture picture = screen::Load(EndingOfName(name), Bytes(bytes, size), request);
        answer.width = picture.width();
        answer.height = picture.height();
        answer.flashes = picture.flashes;
        answer.bytes.resize(picture.colours.size() * 4);
        std::uint8_t* out = answer.bytes.data();
        for (const screen::Pixel pixel : picture.colours) {
            *out++ = static_cast<std::uint8_t>(pixel >> 16);
            *out++ = static_cast<std::uint8_t>(pixel >> 8);
            *out++ = static_cast<std::uint8_t>(pixel);
            *out++ = static_cast<std::uint8_t>(pixel >> 24);
        }
    });
}

// The converter's PNG of the same picture, as orvane-convert writes it
// with these choices (its default size, no --flash).
EMSCRIPTEN_KEEPALIVE int orvane_png(const char* name, const std::uint8_t* bytes, std::size_t size,
                                    const char* colours, const char* formats, int border, int index)
{
    const screen::Choices choices = ChoicesNamed(colours, formats, border);
    return Answered([&] {
        screen::Request request = screen::Fitting(choices);
        request.screen = static_cast<std::size_t>(index);
        answer.bytes = png::Encode(screen::Load(EndingOfName(name), Bytes(bytes, size), request));
    });
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* orvane_bytes() { return answer.bytes.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t orvane_bytes_size() { return answer.bytes.size(); }
EMSCRIPTEN_KEEPALIVE int orvane_width() { return answer.width; }
EMSCRIPTEN_KEEPALIVE int orvane_height() { return answer.height; }
EMSCRIPTEN_KEEPALIVE int orvane_flashes() { return answer.flashes ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE const char* orvane_message() { return answer.message.c_str(); }

// The name the converter gives the PNG of a file of this name: its ending
// replaced by ".png" when it is a screen file's under `formats` or a game
// file's, else ".png" added; for a game file, with `number` above 0
// (--screens all: its screen from 1), "-NUMBER" before that ending.
EMSCRIPTEN_KEEPALIVE const char* orvane_png_name(const char* name, const char* formats, int number)
{
    screen::Formats chosen = screen::Formats::Screen;
    screen::Parse(formats, chosen);
    const std::string ending = EndingOfName(name);
    std::string& png = answer.text;
    png = name;
    if (screen::IsScreenEnding(ending, chosen) || screen::GameKind(ending) != nullptr)
        png.resize(png.size() - ending.size() - 1);
    png += ".png";
    if (number > 0 && screen::GameKind(ending) != nullptr) {
        // Before the name's last dot, unless it starts the name.
        const std::size_t dot = png.rfind('.');
        png.insert(dot == std::string::npos || dot == 0 ? png.size() : dot, "-" + std::to_string(number));
    }
    return png.c_str();
}

}  // extern "C"
