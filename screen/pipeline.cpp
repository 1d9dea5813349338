#include "pipeline.h"

#include <algorithm>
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

std::span<const std::byte> AsSpan(const std::vector<std::byte>& bytes) { return {bytes.data(), bytes.size()}; }

std::vector<Pixel> Coloured(const IndexedPicture& picture, Pixel top)
{
    std::vector<Pixel> pixels(picture.indices.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = picture.palette[picture.indices[i]] | top;
    return pixels;
}

// The border's colour: the one the file saved, else the layout's choice,
// at normal intensity (the border has no BRIGHT).
Pixel BorderColour(const Recognised& recognised, std::span<const std::byte> head, int saved, Colours colours)
{
    int colour = saved;
    if (colour < 0 || colour > 7)
        colour = recognised.layout().edgePaper != nullptr ? recognised.layout().edgePaper(Body(recognised, head)) : 0;
    return BasePalette(colours)[static_cast<std::size_t>(colour)];
}

// `picture` in a frame of `colour`, as Bordered sizes it. The colour takes
// a palette entry of its own unless one has it already (or, in a full
// palette, the nearest).
IndexedPicture Framed(const IndexedPicture& picture, Pixel colour)
{
    const auto found = std::find(picture.palette.begin(), picture.palette.end(), colour);
    IndexedPicture framed;
    framed.palette = picture.palette;
    std::size_t index = static_cast<std::size_t>(found - picture.palette.begin());
    if (found == picture.palette.end()) {
        if (framed.palette.size() < 256) {
            framed.palette.push_back(colour);
        } else {
            const auto distance = [colour](Pixel p) {
                int sum = 0;
                for (const int shift : {0, 8, 16}) {
                    const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF);
                    sum += d * d;
                }
                return sum;
            };
            index = static_cast<std::size_t>(
                std::min_element(framed.palette.begin(), framed.palette.end(),
                                 [&](Pixel a, Pixel b) { return distance(a) < distance(b); }) -
                framed.palette.begin());
        }
    }
    const PictureSize size = Bordered({picture.width, picture.height});
    framed.width = size.width;
    framed.height = size.height;
    framed.indices.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height),
                          static_cast<std::uint8_t>(index));
    const std::size_t left = static_cast<std::size_t>((size.width - picture.width) / 2);
    const std::size_t top = static_cast<std::size_t>((size.height - picture.height) / 2);
    const auto width = static_cast<std::size_t>(picture.width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y)
        std::copy_n(picture.indices.begin() + static_cast<std::ptrdiff_t>(y * width), width,
                    framed.indices.begin() + static_cast<std::ptrdiff_t>((top + y) * framed.width + left));
    return framed;
}

// A picture of `natural` size fitted as the request asks: made smaller by
// area, in colours, or indexed (by a whole multiple, or enlarged).
// `colours(top)` decodes its colour pixels with that top byte, `indexed()`
// its palette picture, each only when wanted.
template <typename ColoursOf, typename IndexedOf>
Picture Fit(Picture picture, PictureSize natural, const Request& request, ColoursOf colours, IndexedOf indexed)
{
    const PictureSize fitted = Fitted(natural, request.fit);
    if (fitted.width < natural.width) {
        picture.colours = ShrinkByArea(colours(request.top), natural.width, natural.height, fitted.width, fitted.height);
        if (request.top != TopByte::Zero)
            for (Pixel& pixel : picture.colours)
                pixel |= static_cast<Pixel>(request.top);
        picture.colourWidth = fitted.width;
        picture.colourHeight = fitted.height;
        return picture;
    }
    if (request.colours && fitted == natural) {
        picture.colours = colours(request.top);
        picture.colourWidth = natural.width;
        picture.colourHeight = natural.height;
        return picture;
    }
    picture.indexed = indexed();
    if (const int scale = WholeScale(natural, fitted))
        picture.scale = scale;
    else
        picture.indexed = Enlarged(picture.indexed, fitted);
    return picture;
}

// The picture of a file that is no game file. Framed in its border, it is
// decoded as indices; otherwise colours come from the layout's own (and
// the screen's fastest) path.
Picture LoadPicture(std::string_view ending, std::span<const std::byte> head, const Request& request)
{
    const Recognised recognised = Recognise(ending, head, request.choices.formats);
    const DecodeChoices decode{request.choices.colours, request.flashPhase};
    Picture picture;
    picture.kind = recognised.kind;
    picture.flashes = Flashes(recognised, head, request.choices.colours);
    if (request.choices.border) {
        IndexedPicture framed = Framed(DecodeIndexed(recognised, head, decode),
                                       BorderColour(recognised, head, request.savedBorder, request.choices.colours));
        const PictureSize natural{framed.width, framed.height};
        return Fit(
            std::move(picture), natural, request, [&](TopByte top) { return Coloured(framed, static_cast<Pixel>(top)); },
            [&] { return std::move(framed); });
    }
    const Layout& layout = recognised.layout();
    return Fit(
        std::move(picture), {layout.width, layout.height}, request,
        [&](TopByte top) {
            std::vector<Pixel> pixels(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height));
            DecodeColours(recognised, head, decode, top, pixels);
            return pixels;
        },
        [&] { return DecodeIndexed(recognised, head, decode); });
}

// The game file's screen `index`.
Inner GameScreen(const Kind& game, std::span<const std::byte> head, Formats formats, std::size_t index)
{
    std::vector<Inner> screens = Screens(game.ending, head, formats, index + 1);
    if (screens.size() <= index)
        throw NoScreen(kNoScreenFound);
    return std::move(screens[index]);
}

}  // namespace

PictureSize Bordered(PictureSize natural) noexcept
{
    return {natural.width + natural.width / 4, natural.height + natural.height / 4};
}

std::vector<Inner> Screens(std::string_view ending, std::span<const std::byte> head, Formats formats,
                           std::size_t wanted)
{
    const Kind* game = GameKind(ending);
    if (game == nullptr)
        return {Inner{std::string(ending), std::vector<std::byte>(head.begin(), head.end())}};
    std::vector<Inner> screens = game->container->screens(head.first(std::min(head.size(), kGameReadLimit)), wanted,
                                                          formats);
    if (screens.empty())
        throw NoScreen(kNoScreenFound);
    return screens;
}

bool Flashes(std::string_view ending, std::span<const std::byte> head, const Choices& choices) noexcept
{
    if (GameKind(ending) != nullptr)
        return false;
    return Flashes(Recognise(ending, head, choices.formats), head, choices.colours);
}

bool Flashes(const Inner& inner, const Choices& choices) noexcept
{
    return Flashes(inner.ending, AsSpan(inner.bytes), choices);
}

Looked Look(std::string_view ending, std::span<const std::byte> head, const Choices& choices)
{
    if (const Kind* game = GameKind(ending)) {
        const Inner first = GameScreen(*game, head, choices.formats, 0);
        return Look(first.ending, AsSpan(first.bytes), choices);
    }
    const Recognised recognised = Recognise(ending, head, choices.formats);
    const PictureSize natural{recognised.layout().width, recognised.layout().height};
    return {recognised.kind, choices.border ? Bordered(natural) : natural};
}

Picture Load(std::string_view ending, std::span<const std::byte> head, const Request& request)
{
    Check(request.fit);
    if (const Kind* game = GameKind(ending))
        return Load(GameScreen(*game, head, request.choices.formats, request.screen), request);
    return LoadPicture(ending, head, request);
}

Picture Load(const Inner& inner, const Request& request)
{
    Check(request.fit);
    Request withBorder = request;
    withBorder.savedBorder = inner.border;
    return LoadPicture(inner.ending, AsSpan(inner.bytes), withBorder);
}

}  // namespace screen
