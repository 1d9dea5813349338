// The beginnings of files that are something else. Screens carry no
// signature of their own, so a file that begins like another kind is left
// to that kind's reader.
#include "formats.h"

#include <algorithm>

namespace screen {

namespace {

// Signatures at offset 0 that are long or distinctive enough that a
// screen's first pixel bytes will hardly ever match them by chance.
constexpr std::array kSignatures = {
    std::string_view("\x89PNG\r\n\x1A\n", 8),
    std::string_view("\xFF\xD8\xFF", 3),  // JPEG
    std::string_view("GIF87a"),
    std::string_view("GIF89a"),
    std::string_view("MZ"),  // DOS and Windows executables, Windows screensavers
    std::string_view("II*\0", 4),  // TIFF, little-endian
    std::string_view("MM\0*", 4),  // TIFF, big-endian
    std::string_view("RIFF"),  // WebP, animated cursors and other RIFF files
    std::string_view("/* XPM */"),
    std::string_view("#define"),  // XBM
    std::string_view("\x7F" "ELF"),
    std::string_view("icns"),  // Apple icons
    std::string_view("8BPS"),  // Photoshop
    std::string_view("qoif"),  // QOI
    std::string_view("gimp xcf"),  // GIMP
    std::string_view("\x76\x2F\x31\x01", 4),  // OpenEXR
    std::string_view("#?RADIANCE"),  // Radiance HDR
    std::string_view("#?RGBE"),
    std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12),  // JPEG XL container
    std::string_view("\0\0\0\x0CjP  \r\n\x87\n", 12),  // JPEG 2000
    std::string_view("DDS "),  // DirectDraw surface
    std::string_view("PK\x03\x04", 4),  // zip: Krita and OpenRaster documents
    std::string_view("\x59\xA6\x6A\x95", 4),  // Sun raster
    std::string_view("\x53\x80\xF6\x34", 4),  // Softimage PIC
    std::string_view("\x8AMNG\r\n\x1A\n", 8),
    std::string_view("\xFF\x4F\xFF\x51", 4),  // JPEG 2000 codestream
    std::string_view("%!PS"),  // PostScript and EPS
    std::string_view("\xC5\xD0\xD3\xC6", 4),  // EPS with a preview
    std::string_view("<?xml"),  // SVG
    std::string_view("<svg"),
    std::string_view("\x1F\x8B"),  // gzip: compressed SVG
    std::string_view("FUJIFILMCCD-RAW"),  // camera raw files not built on TIFF
    std::string_view("IIRO"),  // Olympus
    std::string_view("IIU\0", 4),  // Panasonic
    std::string_view("\0MRM", 4),  // Minolta
    std::string_view("FOVb"),  // Sigma
};

// Short signatures that a screen may begin with by chance (about one in
// 65,536 for two bytes): a file of a screen's size that begins with one is
// not taken for a screen by content alone, but a file named as a screen is.
constexpr std::array kShortSignatures = {
    std::string_view("BM"),  // BMP
    std::string_view("\0\0\1\0", 4),  // ICO
    std::string_view("\0\0\2\0", 4),  // CUR
    std::string_view("\xFF\x0A", 2),  // JPEG XL codestream
    std::string_view("\x01\xDA", 2),  // SGI
    std::string_view("\x0A\x05\x01", 3),  // PCX version 5, run-length encoded
    std::string_view("\x0A\x05\x00", 3),  // PCX version 5
};

std::uint8_t ByteAt(std::span<const std::byte> file, std::size_t offset)
{
    return offset < file.size() ? std::to_integer<std::uint8_t>(file[offset]) : 0;
}

std::uint32_t Little32(std::span<const std::byte> file, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t{ByteAt(file, offset + i)} << (8 * i);
    return value;
}

bool StartsWith(std::span<const std::byte> file, std::string_view signature)
{
    return file.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), file.begin(),
                      [](char s, std::byte b) {
                          return static_cast<std::uint8_t>(s) == std::to_integer<std::uint8_t>(b);
                      });
}

// BMP: "BM", reserved zero bytes, and the size of a known info header.
bool IsBmp(std::span<const std::byte> file)
{
    const std::uint32_t infoSize = Little32(file, 14);
    return StartsWith(file, "BM") && Little32(file, 6) == 0 &&
           (infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 ||
            infoSize == 108 || infoSize == 124);
}

// ICO and CUR: zero, type 1 or 2, and at least one image.
bool IsIcon(std::span<const std::byte> file)
{
    const unsigned type = ByteAt(file, 2) | ByteAt(file, 3) << 8;
    const unsigned count = ByteAt(file, 4) | ByteAt(file, 5) << 8;
    return file.size() >= 6 && ByteAt(file, 0) == 0 && ByteAt(file, 1) == 0 && (type == 1 || type == 2) && count > 0;
}

// PBM, PGM, PPM, PAM and PFM: "P1" to "P7", "PF" or "Pf", then white space.
bool IsPortableAnymap(std::span<const std::byte> file)
{
    const char kind = static_cast<char>(ByteAt(file, 1));
    const char space = static_cast<char>(ByteAt(file, 2));
    return file.size() >= 3 && ByteAt(file, 0) == 'P' &&
           ((kind >= '1' && kind <= '7') || kind == 'F' || kind == 'f') &&
           (space == ' ' || space == '\t' || space == '\n' || space == '\r');
}

// HEIF, AVIF and other ISO media files: a box of type "ftyp" first.
bool IsIsoMedia(std::span<const std::byte> file)
{
    return StartsWith(file.subspan(std::min<std::size_t>(4, file.size())), "ftyp");
}

}  // namespace

bool BeginsLikeOtherFormat(std::span<const std::byte> file) noexcept
{
    const std::span<const std::byte> head = file.first(std::min(file.size(), kOtherFormatHeadSize));
    const auto begins = [head](std::string_view signature) { return StartsWith(head, signature); };
    return std::any_of(kSignatures.begin(), kSignatures.end(), begins) ||
           IsBmp(head) || IsIcon(head) || IsIsoMedia(head);
}

bool IsScreenByContent(std::span<const std::byte> head, std::uint64_t size) noexcept
{
    if (size == kPlus3DosHeaderSize + kFileSize && HasPlus3DosHeader(head, size))
        return true;
    if (size != kFileSize || BeginsLikeOtherFormat(head))
        return false;
    return std::none_of(kShortSignatures.begin(), kShortSignatures.end(),
                        [head](std::string_view s) { return StartsWith(head, s); }) &&
           !IsPortableAnymap(head);
}

}  // namespace screen
