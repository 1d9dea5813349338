#include "TestStream.h"

#include <algorithm>
#include <cstring>

TestStream::TestStream(std::vector<std::byte> bytes, Options options) : bytes_(std::move(bytes)), options_(std::move(options))
{
}

HRESULT STDMETHODCALLTYPE TestStream::QueryInterface(REFIID iid, void** object)
{
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(ISequentialStream)) ||
        IsEqualIID(iid, __uuidof(IStream))) {
        *object = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TestStream::AddRef() { return static_cast<ULONG>(++references_); }

ULONG STDMETHODCALLTYPE TestStream::Release()
{
    const LONG left = --references_;
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE TestStream::Read(void* into, ULONG size, ULONG* read)
{
    ++reads_;
    std::size_t count = std::min<std::size_t>(size, options_.chunk);
    if (!options_.endless)
        count = std::min(count, bytes_.size() - std::min(position_, bytes_.size()));
    auto* out = static_cast<std::byte*>(into);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = position_ + i < bytes_.size() ? bytes_[position_ + i] : std::byte{0};
    position_ += count;
    read_ += count;
    if (read != nullptr)
        *read = static_cast<ULONG>(count);
    // Short for want of bytes (not of a chunk's room): the end.
    return count < size && !options_.endless && position_ >= bytes_.size() ? S_FALSE : S_OK;
}

HRESULT STDMETHODCALLTYPE TestStream::Stat(STATSTG* status, DWORD flags)
{
    *status = {};
    status->type = STGTY_STREAM;
    // An endless stream states a size it will pass.
    status->cbSize.QuadPart = options_.endless ? (1ull << 30) : bytes_.size();
    if (!(flags & STATFLAG_NONAME) && !options_.name.empty()) {
        const std::size_t bytes = (options_.name.size() + 1) * sizeof(wchar_t);
        status->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
        std::memcpy(status->pwcsName, options_.name.c_str(), bytes);
    }
    return S_OK;
}
