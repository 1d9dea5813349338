#include "UserThumbnailer.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace screen {

namespace {

constexpr std::string_view kEntryName = ORVANE_APP_ID ".thumbnailer";

files::NativeString Native(std::string_view text) { return files::FromText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))); }

// The file types of every ending thumbnailers are registered for, each once.
std::string MimeTypes()
{
    std::vector<std::string> types;
    for (const std::string_view ending : DesktopEndings())
        if (std::string type = FileType(ending); std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(std::move(type));
    std::string list;
    for (const std::string& type : types)
        list.append(type).append(";");
    return list;
}

std::uint32_t BigEndian(const char* bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// The "Thumb::URI" text of a PNG's start, or empty: its tEXt chunks come
// before the picture's data.
std::string_view ThumbnailUri(std::string_view png)
{
    constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
    constexpr std::string_view kKey("Thumb::URI\0", 11);
    if (!png.starts_with(kSignature))
        return {};
    for (std::size_t at = kSignature.size(); png.size() - at >= 8;) {
        const std::uint32_t length = BigEndian(png.data() + at);
        const std::string_view type = png.substr(at + 4, 4);
        if (type == "IDAT" || length > png.size() - at - 8)
            return {};
        const std::string_view data = png.substr(at + 8, length);
        if (type == "tEXt" && data.starts_with(kKey))
            return data.substr(kKey.size());
        at += std::size_t{12} + length;
    }
    return {};
}

bool IsOfAScreenFile(std::string_view uri)
{
    const std::string_view name = uri.substr(uri.rfind('/') + 1);
    const std::string ending = EndingOf(name);
    const std::vector<std::string_view> endings = DesktopEndings();
    return !ending.empty() && std::find(endings.begin(), endings.end(), ending) != endings.end();
}

}  // namespace

std::string UserThumbnailerEntry(const Choices& choices)
{
    std::string options = "--colours " + std::string(Name(choices.colours)) + " --formats " +
                          std::string(Name(choices.formats));
    if (choices.border)
        options += " --border";
    return "[Thumbnailer Entry]\n"
           "TryExec=orvane-thumbnailer\n"
           "Exec=orvane-thumbnailer " + options + " --size %s %i %o\n"
           "MimeType=" + MimeTypes() + "\n";
}

void SaveUserThumbnailer(files::NativeView dataHome, const Choices& choices)
{
    const files::NativeString folder = files::Join(dataHome, Native("thumbnailers"));
    const files::NativeString entry = files::Join(folder, Native(kEntryName));
    if (choices == Choices{}) {
        files::RemoveFile(entry);
        return;
    }
    files::MakeFolders(folder);
    const std::string text = UserThumbnailerEntry(choices);
    files::WriteWhole(entry, QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), true);
}

std::size_t DropScreenThumbnails(files::NativeView cacheHome)
{
    // A thumbnail's text comes first; a PNG that holds it further on is
    // none of the kind this looks for, and is kept.
    constexpr qsizetype kHead = 4096;
    const files::NativeString cache = files::Join(cacheHome, Native("thumbnails"));
    std::vector<files::NativeString> folders;
    for (const std::string_view size : {"normal", "large", "x-large", "xx-large"})
        folders.push_back(files::Join(cache, Native(size)));
    const files::NativeString failed = files::Join(cache, Native("fail"));
    files::ForEachSubfolder(failed, [&](files::NativeView program) { folders.push_back(files::Join(failed, program)); });

    std::size_t removed = 0;
    for (const files::NativeString& folder : folders) {
        std::vector<files::NativeString> drop;
        files::ForEachEntry(folder, [&](files::NativeView name) {
            if (!name.ends_with(Native(".png")))
                return true;
            const files::NativeString path = files::Join(folder, name);
            try {
                const QByteArray head = files::ReadPrefix(path, kHead);
                if (IsOfAScreenFile(ThumbnailUri(std::string_view(head.constData(), static_cast<std::size_t>(head.size())))))
                    drop.push_back(path);
            } catch (const std::exception&) {
                // Unreadable: not this program's to judge.
            }
            return true;
        });
        for (const files::NativeString& path : drop)
            removed += files::RemoveFile(path) ? 1 : 0;
    }
    return removed;
}

}  // namespace screen
