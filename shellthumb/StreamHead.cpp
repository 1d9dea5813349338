#include "StreamHead.h"

#include "formats.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace shellthumb {

std::string EndingOfStream(IStream& stream)
{
    STATSTG status{};
    if (FAILED(stream.Stat(&status, STATFLAG_DEFAULT)) || status.pwcsName == nullptr)
        return {};
    std::string ending = screen::EndingOf(std::wstring_view(status.pwcsName));
    CoTaskMemFree(status.pwcsName);
    return ending;
}

HRESULT ReadHead(IStream& stream, std::size_t limit, std::vector<std::byte>& head)
{
    // Room for the whole of a small file at once; more as a longer one
    // keeps coming (its stated size may be unknown or wrong), never past
    // the limit.
    constexpr std::size_t kFirstRead = 64 * 1024;
    STATSTG status{};
    std::uint64_t stated = 0;
    if (SUCCEEDED(stream.Stat(&status, STATFLAG_NONAME)))
        stated = status.cbSize.QuadPart;
    head.assign(static_cast<std::size_t>(std::min<std::uint64_t>(limit, std::max<std::uint64_t>(stated + 1, kFirstRead))),
                std::byte{0});
    std::size_t filled = 0;
    while (filled < limit) {
        if (filled == head.size())
            head.resize(std::min(limit, head.size() * 2));
        const auto wanted = static_cast<ULONG>(std::min<std::size_t>(head.size() - filled, 1u << 30));
        ULONG read = 0;
        const HRESULT result = stream.Read(head.data() + filled, wanted, &read);
        if (FAILED(result))
            return result;
        filled += std::min<std::size_t>(read, wanted);
        // A short read may only be a slow source's (S_OK) or the end's
        // (S_FALSE): the end is where nothing more comes.
        if (read == 0)
            break;
    }
    head.resize(filled);
    return S_OK;
}

}  // namespace shellthumb
