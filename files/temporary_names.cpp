#include "temporary_names.h"

#include <atomic>
#include <string>

namespace files {

namespace {

constexpr std::string_view kStart = ".orvane-";
constexpr std::string_view kEnd = ".tmp";

NativeString Native(std::string_view ascii) { return NativeString(ascii.begin(), ascii.end()); }

bool IsDigit(NameChar c) { return c >= '0' && c <= '9'; }

}  // namespace

NativeString TemporaryName(std::uint64_t processId)
{
    static std::atomic<unsigned> counter{0};
    return Native(kStart) + Native(std::to_string(processId)) + NameChar('-') +
           Native(std::to_string(counter.fetch_add(1))) + Native(kEnd);
}

std::optional<std::uint64_t> TemporaryOwner(NativeView name)
{
    const NativeString start = Native(kStart), end = Native(kEnd);
    if (name.size() < start.size() + end.size() || !name.starts_with(start) || !name.ends_with(end))
        return std::nullopt;
    NativeView middle = name.substr(start.size(), name.size() - start.size() - end.size());
    const std::size_t dash = middle.find(NameChar('-'));
    if (dash == 0 || dash == NativeView::npos || dash > 19 || dash + 1 == middle.size())
        return std::nullopt;
    std::uint64_t owner = 0;
    for (std::size_t i = 0; i < middle.size(); ++i) {
        if (i == dash)
            continue;
        if (!IsDigit(middle[i]))
            return std::nullopt;
        if (i < dash)
            owner = owner * 10 + static_cast<std::uint64_t>(middle[i] - '0');
    }
    return owner;
}

}  // namespace files
