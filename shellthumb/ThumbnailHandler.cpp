#include "ThumbnailHandler.h"

#include "SavedChoicesPlain.h"
#include "ServerLifetime.h"
#include "StreamHead.h"
#include "Thumbnail.h"
#include "TopDownBitmap.h"

#include <algorithm>
#include <exception>
#include <new>

namespace shellthumb {

namespace {

// The endings the table reads, game files' among them; the installer
// registers them all but zips.
bool IsTableEnding(const std::string& ending) { return screen::IsScreenEnding(ending, screen::Formats::All); }

}  // namespace

ThumbnailHandler::ThumbnailHandler() noexcept { ObjectMade(); }

ThumbnailHandler::~ThumbnailHandler() { ObjectGone(); }

HRESULT STDMETHODCALLTYPE ThumbnailHandler::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IInitializeWithStream))) {
        *object = static_cast<IInitializeWithStream*>(this);
    } else if (IsEqualIID(iid, __uuidof(IThumbnailProvider))) {
        *object = static_cast<IThumbnailProvider*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE ThumbnailHandler::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG STDMETHODCALLTYPE ThumbnailHandler::Release()
{
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE ThumbnailHandler::Initialize(IStream* stream, DWORD /*mode*/)
{
    if (stream == nullptr)
        return E_INVALIDARG;
    if (initialized_)
        return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
    try {
        std::string ending = EndingOfStream(*stream);
        if (!IsTableEnding(ending))
            return E_FAIL;
        std::vector<std::byte> head;
        if (const HRESULT read = ReadHead(*stream, screen::ReadSize(ending), head); FAILED(read))
            return read;
        // Another kind's file under our ending (a screensaver's ".scr"):
        // declined at once, as the other thumbnailers decline it.
        if (screen::BeginsLikeOtherFormat(head))
            return E_FAIL;
        choices_ = screen::SavedChoicesWithoutQt();
        ending_ = std::move(ending);
        head_ = std::move(head);
        initialized_ = true;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

HRESULT STDMETHODCALLTYPE ThumbnailHandler::GetThumbnail(UINT size, HBITMAP* bitmap, WTS_ALPHATYPE* alpha)
{
    if (bitmap == nullptr)
        return E_POINTER;
    *bitmap = nullptr;
    if (!initialized_)
        return E_UNEXPECTED;
    if (size == 0)
        return E_INVALIDARG;
    try {
        const int width = static_cast<int>(std::clamp<UINT>(size, thumbnail::kMinSize, thumbnail::kMaxSize));
        const screen::Picture picture = thumbnail::Fitted(head_, ending_, choices_, width);
        *bitmap = TopDownBitmap(thumbnail::Pixels(picture), picture.width(), picture.height());
        if (*bitmap == nullptr)
            return E_OUTOFMEMORY;
        if (alpha != nullptr)
            *alpha = WTSAT_RGB;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception&) {  // screen::NoScreen: a game file without a screen
        return E_FAIL;
    }
}

}  // namespace shellthumb
