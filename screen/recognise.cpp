// What a file is, and its picture by the format it is.
#include "formats.h"

#include <algorithm>
#include <cassert>

namespace screen {

namespace detail {
extern const Format kUlaPlus;
extern const Format kTimexHiColour;
extern const Format kTimexHiRes;
extern const Format kMultiColour8x1;
extern const Format kMultiColour8x2;
extern const Format kGigascreen;
}  // namespace detail

namespace {

// Taken by ending and exact length; a file that none takes is a screen.
constexpr std::array kOtherFormats = {
    &detail::kUlaPlus,
    &detail::kTimexHiColour,
    &detail::kTimexHiRes,
    &detail::kMultiColour8x1,
    &detail::kMultiColour8x2,
    &detail::kGigascreen,
};

std::uint8_t ByteAt(std::span<const std::byte> file, std::size_t offset) { return std::to_integer<std::uint8_t>(file[offset]); }

}  // namespace

std::span<const Format* const> OtherFormats() noexcept { return kOtherFormats; }

bool IsScreenEnding(std::string_view ending, Formats formats) noexcept
{
    if (ending == ScreenFormat().ending)
        return true;
    return formats == Formats::All &&
           std::any_of(kOtherFormats.begin(), kOtherFormats.end(), [ending](const Format* f) { return f->ending == ending; });
}

// "PLUS3DOS", 0x1A, the issue and version bytes, the file's whole length
// (little-endian, bytes 11-14), and at byte 127 the sum of bytes 0-126.
bool HasPlus3DosHeader(std::span<const std::byte> file, std::uint64_t size) noexcept
{
    constexpr std::string_view kSignature = "PLUS3DOS\x1A";
    if (file.size() < kPlus3DosHeaderSize)
        return false;
    for (std::size_t i = 0; i < kSignature.size(); ++i)
        if (ByteAt(file, i) != static_cast<std::uint8_t>(kSignature[i]))
            return false;
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < 4; ++i)
        length |= std::uint64_t{ByteAt(file, 11 + i)} << (8 * i);
    if (length != size)
        return false;
    unsigned sum = 0;
    for (std::size_t i = 0; i < kPlus3DosHeaderSize - 1; ++i)
        sum += ByteAt(file, i);
    return (sum & 0xFF) == ByteAt(file, kPlus3DosHeaderSize - 1);
}

// A file read whole (shorter than kReadSize) has its exact length; a longer
// one is longer than every layout, and its header's length cannot be told
// right, so it is read as it stands.
Recognised Recognise(std::string_view ending, std::span<const std::byte> file, Formats formats) noexcept
{
    const std::size_t offset =
        file.size() < kReadSize && HasPlus3DosHeader(file, file.size()) ? kPlus3DosHeaderSize : 0;
    const std::size_t length = file.size() - offset;
    if (formats == Formats::All)
        for (const Format* format : kOtherFormats)
            if (format->ending == ending && format->length == length)
                return {format, offset};
    return {&ScreenFormat(), offset};
}

std::span<const std::uint8_t> Body(const Recognised& recognised, std::span<const std::byte> file) noexcept
{
    const std::size_t offset = std::min(recognised.offset, file.size());
    const std::size_t length = recognised.format->length > 0 ? recognised.format->length : kFileSize;
    const std::span<const std::byte> body = file.subspan(offset, std::min(length, file.size() - offset));
    return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
}

IndexedPicture DecodeIndexed(const Recognised& recognised, std::span<const std::byte> file, const DecodeChoices& choices)
{
    const Format& format = *recognised.format;
    const std::span<const std::uint8_t> body = Body(recognised, file);
    IndexedPicture picture;
    picture.width = format.width;
    picture.height = format.height;
    picture.indices.resize(static_cast<std::size_t>(format.width) * static_cast<std::size_t>(format.height));
    picture.palette = format.palette(body, choices.colours);
    format.decodeIndices(body, choices, picture.indices.data());
    return picture;
}

void DecodeColours(const Recognised& recognised, std::span<const std::byte> file, const DecodeChoices& choices,
                   TopByte top, std::span<Pixel> out)
{
    const Format& format = *recognised.format;
    assert(out.size() == static_cast<std::size_t>(format.width) * static_cast<std::size_t>(format.height));
    format.decodeColours(Body(recognised, file), choices, static_cast<Pixel>(top), out.data());
}

bool Flashes(const Recognised& recognised, std::span<const std::byte> file, Colours colours) noexcept
{
    return colours == Colours::Spectrum && recognised.format->hasFlash(Body(recognised, file));
}

}  // namespace screen
