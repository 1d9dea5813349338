// The gdk-pixbuf loaders for ZX Spectrum screens and game files: GTK
// programs (image viewers, file choosers, thumbnailers) read them through
// the decoder. Plain C++ over gdk-pixbuf's module interface, no Qt.
// gdk-pixbuf picks a loader by the file type (image/x-zx-spectrum-screen,
// known by the .scr ending; application/x-zx-spectrum-<name> for a game
// file) and a loader has no name to go by, so each module reads one ending,
// this code with a LoaderFormat of its own (LoaderFormat.h): the screen's refuses a file that begins like
// another kind, as a screensaver does; a game file's shows its first screen.
// Files are read in the colours and formats saved in the window (read
// without Qt, once for each picture), as the image plugin reads one.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include "LoaderFormat.h"
#include "SavedChoicesPlain.h"
#include "pipeline.h"

#include <cstddef>
#include <cstdio>
#include <exception>
#include <new>
#include <string_view>
#include <vector>

namespace {

// Every file is read as one named with this module's ending.
const std::string_view kEnding = kLoaderFormat.ending;
const bool kScreen = kEnding == screen::ScreenKind().ending;

// The longest file a module takes: the longest of the table's picture
// files, header and all, or a game file's bound for a game file's module.
// A longer one fails, rather than a file with no end (a link to /dev/zero)
// holding the program that feeds it.
const std::size_t kLongestFile =
    (screen::GameKind(kEnding) != nullptr ? screen::ReadSize(kEnding) : screen::LongestReadSize()) - 1;

// What a module was given of a file: the bytes a picture needs (the first
// ReadSize(kEnding), taken as the whole file when fewer), how many came in
// all, and whether more came than kLongestFile.
struct Head {
    std::vector<std::byte> bytes;
    std::size_t taken = 0;
    bool tooLong = false;
};

void Fail(GError** error, GdkPixbufError code, const char* message)
{
    g_set_error_literal(error, GDK_PIXBUF_ERROR, code, message);
}

void FailTooLong(GError** error)
{
    Fail(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "Not a ZX Spectrum file: longer than any such file");
}

// The picture of the file, or null with `error` set.
GdkPixbuf* Picture(const Head& head, GError** error)
{
    if (head.tooLong) {
        FailTooLong(error);
        return nullptr;
    }
    const std::vector<std::byte>& file = head.bytes;
    if (kScreen && screen::BeginsLikeOtherFormat(file)) {
        Fail(error, GDK_PIXBUF_ERROR_UNKNOWN_TYPE, "Not a ZX Spectrum screen: the file begins like another kind");
        return nullptr;
    }
    try {
        const screen::Choices choices = screen::SavedChoicesWithoutQt();
        const screen::IndexedPicture picture = screen::Load(kEnding, file, screen::Fitting(choices)).indexed;
        GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, picture.width, picture.height);
        if (pixbuf == nullptr) {
            Fail(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Not enough memory for a ZX Spectrum screen");
            return nullptr;
        }
        guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
        const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
        const std::uint8_t* index = picture.indices.data();
        for (int y = 0; y < picture.height; ++y) {
            guchar* out = pixels + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < picture.width; ++x) {
                const screen::Pixel colour = picture.palette[*index++];
                *out++ = static_cast<guchar>(colour >> 16);
                *out++ = static_cast<guchar>(colour >> 8);
                *out++ = static_cast<guchar>(colour);
            }
        }
        return pixbuf;
    } catch (const std::bad_alloc&) {
        Fail(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Not enough memory for a ZX Spectrum screen");
    } catch (const std::exception& failure) {
        Fail(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, failure.what());
    }
    return nullptr;
}

// Takes the file's next `size` bytes; none, and false, past kLongestFile.
bool Append(Head& head, const guchar* bytes, std::size_t size)
{
    if (head.tooLong || size > kLongestFile - head.taken) {
        head.tooLong = true;
        return false;
    }
    head.taken += size;
    const std::size_t readSize = screen::ReadSize(kEnding);
    const std::size_t room = readSize - std::min(head.bytes.size(), readSize);
    const auto* begin = reinterpret_cast<const std::byte*>(bytes);
    head.bytes.insert(head.bytes.end(), begin, begin + std::min(size, room));
    return true;
}

GdkPixbuf* Load(FILE* file, GError** error)
{
    // In pieces: a game file's bound is far larger than most game files.
    Head head;
    std::vector<guchar> piece(64 * 1024);
    for (;;) {
        const std::size_t read = std::fread(piece.data(), 1, piece.size(), file);
        if (std::ferror(file)) {
            Fail(error, GDK_PIXBUF_ERROR_FAILED, "Cannot read the ZX Spectrum screen");
            return nullptr;
        }
        if (!Append(head, piece.data(), read) || read < piece.size())
            break;
    }
    return Picture(head, error);
}

// Loading in steps, as GdkPixbufLoader feeds a file: the bytes are kept,
// and the picture made once they have all come.
struct Loading {
    GdkPixbufModuleSizeFunc sized;
    GdkPixbufModulePreparedFunc prepared;
    GdkPixbufModuleUpdatedFunc updated;
    gpointer data;
    Head head;
};

gpointer BeginLoad(GdkPixbufModuleSizeFunc sized, GdkPixbufModulePreparedFunc prepared,
                   GdkPixbufModuleUpdatedFunc updated, gpointer data, GError** error)
{
    try {
        return new Loading{sized, prepared, updated, data, {}};
    } catch (const std::bad_alloc&) {
        Fail(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Not enough memory for a ZX Spectrum screen");
        return nullptr;
    }
}

gboolean LoadIncrement(gpointer context, const guchar* bytes, guint size, GError** error)
{
    try {
        Head& head = static_cast<Loading*>(context)->head;
        if (!Append(head, bytes, size)) {
            FailTooLong(error);
            return FALSE;
        }
        return TRUE;
    } catch (const std::bad_alloc&) {
        Fail(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Not enough memory for a ZX Spectrum screen");
        return FALSE;
    }
}

gboolean StopLoad(gpointer context, GError** error)
{
    Loading* loading = static_cast<Loading*>(context);
    GdkPixbuf* pixbuf = Picture(loading->head, error);
    if (pixbuf != nullptr) {
        int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
        if (loading->sized != nullptr)
            loading->sized(&width, &height, loading->data);  // a caller may ask for the size only
        if (width != 0 && height != 0) {
            if (loading->prepared != nullptr)
                loading->prepared(pixbuf, nullptr, loading->data);
            if (loading->updated != nullptr)
                loading->updated(pixbuf, 0, 0, gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf),
                                 loading->data);
        }
        g_object_unref(pixbuf);
    }
    delete loading;
    return pixbuf != nullptr;
}

}  // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module)
{
    module->load = Load;
    module->begin_load = BeginLoad;
    module->load_increment = LoadIncrement;
    module->stop_load = StopLoad;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info)
{
    static GdkPixbufModulePattern signature[] = {{nullptr, nullptr, 0}};  // chosen by the file type
    static gchar* mimeTypes[] = {const_cast<gchar*>(kLoaderFormat.type), nullptr};
    static gchar* extensions[] = {const_cast<gchar*>(kLoaderFormat.ending), nullptr};
    info->name = const_cast<gchar*>(kLoaderFormat.name);
    info->signature = signature;
    info->description = const_cast<gchar*>(kLoaderFormat.description);
    info->mime_types = mimeTypes;
    info->extensions = extensions;
    info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
    info->license = const_cast<gchar*>("GPL");
}

}  // extern "C"
