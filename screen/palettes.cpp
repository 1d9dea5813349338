#include "formats.h"

#include <initializer_list>

namespace screen {

namespace {

// Each channel of a colour number (green 4, red 2, blue 1) at `level`.
constexpr Pixel Channels(unsigned colour, Pixel level)
{
    return ((colour & 2) ? level << 16 : 0) | ((colour & 4) ? level << 8 : 0) | ((colour & 1) ? level : 0);
}

constexpr std::array<Pixel, 16> kSpectrumPalette = [] {
    std::array<Pixel, 16> palette{};
    for (unsigned colour = 0; colour < 8; ++colour) {
        palette[colour] = Channels(colour, 0xD7);
        palette[8 + colour] = Channels(colour, 0xFF);
    }
    return palette;
}();

static_assert(kSpectrumPalette[8 + 0] == 0x000000 && kSpectrumPalette[8 + 7] == 0xFFFFFF);
static_assert(kSpectrumPalette[2] == 0xD70000 && kSpectrumPalette[4] == 0x00D700);

}  // namespace

std::span<const Pixel> BasePalette(Colours colours) noexcept
{
    if (colours == Colours::Spectrum)
        return kSpectrumPalette;
    return kPalette;
}

std::string_view Name(Colours colours) noexcept { return colours == Colours::Spectrum ? "spectrum" : "plain"; }

std::string_view Name(Formats formats) noexcept { return formats == Formats::All ? "all" : "screen"; }

namespace {

template <typename Choice>
bool ParseAmong(std::string_view name, std::initializer_list<Choice> choices, Choice& chosen) noexcept
{
    for (const Choice each : choices)
        if (name == Name(each)) {
            chosen = each;
            return true;
        }
    return false;
}

}  // namespace

std::string_view BorderName(bool border) noexcept { return border ? "on" : "off"; }

bool ParseBorder(std::string_view name, bool& border) noexcept
{
    if (name != BorderName(true) && name != BorderName(false))
        return false;
    border = name == BorderName(true);
    return true;
}

bool Parse(std::string_view name, Colours& colours) noexcept
{
    return ParseAmong(name, {Colours::Plain, Colours::Spectrum}, colours);
}

bool Parse(std::string_view name, Formats& formats) noexcept
{
    return ParseAmong(name, {Formats::Screen, Formats::All}, formats);
}

}  // namespace screen
