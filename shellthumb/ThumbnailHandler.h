// The thumbnail handler Explorer creates for a file: handed the file as a
// stream, it reads it once, bounded as every program reads it, and gives
// its picture at the size asked for, as the freedesktop thumbnailer makes
// it, in the colours and formats saved in the window.
#pragma once

#include "formats.h"

#include <propsys.h>
#include <thumbcache.h>

#include <cstddef>
#include <string>
#include <vector>

namespace shellthumb {

class ThumbnailHandler final : public IInitializeWithStream, public IThumbnailProvider {
public:
    ThumbnailHandler() noexcept;
    ThumbnailHandler(const ThumbnailHandler&) = delete;
    ThumbnailHandler& operator=(const ThumbnailHandler&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IInitializeWithStream: the file's first bytes and its name's ending.
    // Declines (an error code) a stream without a name of the table's
    // endings, and a file that begins like another kind: a screensaver's
    // ".scr" then shows its own icon.
    HRESULT STDMETHODCALLTYPE Initialize(IStream* stream, DWORD mode) override;

    // IThumbnailProvider: the picture as wide as `size` (from 4 to 4096
    // pixels; sizes outside are taken as the nearest) and 3/4 as high, a
    // 32-bit top-down bitmap with opaque pixels.
    HRESULT STDMETHODCALLTYPE GetThumbnail(UINT size, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) override;

private:
    ~ThumbnailHandler();
    LONG references_ = 1;
    bool initialized_ = false;
    std::string ending_;
    std::vector<std::byte> head_;
    screen::Choices choices_;
};

}  // namespace shellthumb
