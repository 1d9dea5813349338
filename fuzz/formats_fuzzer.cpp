// Every picture format on any bytes (game files have targets of their own):
// the first byte picks the name's ending, the rest is the file. Whatever it is read as, its indices stay inside its
// palette and its colours are the palette's (on the widest vectors and on
// four-lane ones), in both colours and both flash phases; the first byte also picks one of those four to check against the
// closed form (slow: one at a time keeps the fuzzer quick).
#include "cells.h"
#include "formats.h"
#include "support/FormatsClosedForm.h"

#include <array>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The table's picture files' endings, and one it does not know.
    static const std::vector<std::string_view> endings = [] {
        std::vector<std::string_view> all = screen::Endings();
        std::erase_if(all, [](std::string_view ending) { return screen::GameKind(ending) != nullptr; });
        all.push_back("bin");
        return all;
    }();
    const std::string_view ending = endings[data[0] % endings.size()];
    const unsigned checked = data[0] / endings.size() % 4;  // colours and phase against the closed form
    const closed_form::Bytes file(data + 1, data + size);
    const std::span<const std::byte> bytes = std::as_bytes(std::span(file));
    if (file.size() >= screen::ReadSize(ending))
        return 0;  // programs read no more than this
    for (const screen::Formats formats : {screen::Formats::Screen, screen::Formats::All}) {
        const screen::Recognised recognised = screen::Recognise(ending, bytes, formats);
        // The screen choice reads the screen's ending as the screen alone.
        const bool screenAlone = formats == screen::Formats::Screen && ending == screen::ScreenKind().ending;
        if (recognised.offset > file.size() || (screenAlone && recognised.kind != &screen::ScreenKind()))
            std::abort();
        for (const screen::Colours colours : {screen::Colours::Plain, screen::Colours::Spectrum})
            for (const bool phase : {false, true}) {
                const screen::IndexedPicture indexed = screen::DecodeIndexed(recognised, bytes, {colours, phase});
                std::vector<screen::Pixel> pixels(indexed.indices.size()), narrow(pixels.size());
                screen::DecodeColours(recognised, bytes, {colours, phase}, screen::TopByte::Opaque, pixels);
                screen::detail::narrowCellsOnly = true;
                screen::DecodeColours(recognised, bytes, {colours, phase}, screen::TopByte::Opaque, narrow);
                screen::detail::narrowCellsOnly = false;
                if (narrow != pixels)
                    std::abort();
                for (std::size_t i = 0; i < pixels.size(); ++i)
                    if (indexed.indices[i] >= indexed.palette.size() ||
                        pixels[i] != (indexed.palette[indexed.indices[i]] | 0xFF000000))
                        std::abort();
                if (checked != 2 * static_cast<unsigned>(colours) + (phase ? 1 : 0))
                    continue;
                const closed_form::Picture expected =
                    closed_form::Decode(std::string(recognised.kind->name), file, {colours == screen::Colours::Spectrum, phase});
                if (expected.pixels.size() != pixels.size())
                    std::abort();
                for (std::size_t i = 0; i < pixels.size(); ++i)
                    if ((pixels[i] & 0xFFFFFF) != expected.pixels[i])
                        std::abort();
            }
    }
    return 0;
}
