#include "TopDownBitmap.h"

#include <cstddef>

namespace shellthumb {

HBITMAP TopDownBitmap(std::span<const screen::Pixel> pixels, int width, int height)
{
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: the first row is the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr)
        return nullptr;
    // In memory each pixel is blue, green, red, alpha: 0xAARRGGBB.
    auto* out = static_cast<screen::Pixel*>(bits);
    for (const screen::Pixel pixel : pixels)
        *out++ = pixel | 0xFF000000u;
    return bitmap;
}

}  // namespace shellthumb
