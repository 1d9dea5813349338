#include "pipeline.h"

#include <stdexcept>

namespace screen {

namespace {

void Check(const Fit& fit)
{
    if (fit.size != 0 && (fit.size < kMinFitSize || fit.size > kMaxFitSize))
        throw std::invalid_argument("a picture's size is from 4 to 4096");
    if (fit.size == 0 && fit.scale < 1)
        throw std::invalid_argument("a picture's scale is 1 or more");
}

std::vector<Pixel> DecodedColours(const Recognised& recognised, std::span<const std::byte> head, const Request& request)
{
    const Layout& layout = recognised.layout();
    std::vector<Pixel> pixels(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height));
    DecodeColours(recognised, head, {request.choices.colours, request.flashPhase}, request.top, pixels);
    return pixels;
}

}  // namespace

bool Flashes(std::string_view ending, std::span<const std::byte> head, const Choices& choices) noexcept
{
    return Flashes(Recognise(ending, head, choices.formats), head, choices.colours);
}

Looked Look(std::string_view ending, std::span<const std::byte> head, Formats formats) noexcept
{
    const Recognised recognised = Recognise(ending, head, formats);
    return {recognised.kind, {recognised.layout().width, recognised.layout().height}};
}

Picture Load(std::string_view ending, std::span<const std::byte> head, const Request& request)
{
    Check(request.fit);
    const Recognised recognised = Recognise(ending, head, request.choices.formats);
    const Layout& layout = recognised.layout();
    const PictureSize natural{layout.width, layout.height};
    const PictureSize fitted = Fitted(natural, request.fit);

    Picture picture;
    picture.kind = recognised.kind;
    picture.flashes = Flashes(recognised, head, request.choices.colours);
    if (fitted.width < natural.width) {
        const std::vector<Pixel> pixels = DecodedColours(recognised, head, request);
        picture.colours = ShrinkByArea(pixels, natural.width, natural.height, fitted.width, fitted.height);
        if (request.top != TopByte::Zero)
            for (Pixel& pixel : picture.colours)
                pixel |= static_cast<Pixel>(request.top);
        picture.colourWidth = fitted.width;
        picture.colourHeight = fitted.height;
        return picture;
    }
    if (request.colours && fitted == natural) {
        picture.colours = DecodedColours(recognised, head, request);
        picture.colourWidth = natural.width;
        picture.colourHeight = natural.height;
        return picture;
    }
    picture.indexed = DecodeIndexed(recognised, head, {request.choices.colours, request.flashPhase});
    if (const int scale = WholeScale(natural, fitted))
        picture.scale = scale;
    else
        picture.indexed = Enlarged(picture.indexed, fitted);
    return picture;
}

}  // namespace screen
