// A stream such as Explorer hands a thumbnail handler, over bytes in
// memory, that counts what is read from it: named or not, of a stated size,
// giving at most `chunk` bytes a read, or endless (a file that keeps
// growing, or a device).
#pragma once

#include <objidl.h>

#include <cstddef>
#include <string>
#include <vector>

class TestStream final : public IStream {
public:
    struct Options {
        std::wstring name;  // none when empty
        std::size_t chunk = 1u << 30;
        bool endless = false;  // zeros after the bytes, for ever
    };
    TestStream(std::vector<std::byte> bytes, Options options);
    TestStream(const TestStream&) = delete;
    TestStream& operator=(const TestStream&) = delete;

    std::size_t bytesRead() const { return read_; }
    int reads() const { return reads_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Read(void* into, ULONG size, ULONG* read) override;
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* status, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    ~TestStream() = default;
    LONG references_ = 1;
    std::vector<std::byte> bytes_;
    Options options_;
    std::size_t position_ = 0;
    std::size_t read_ = 0;
    int reads_ = 0;
};
