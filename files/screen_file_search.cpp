// Finding a folder's screen files and putting them in order. No system
// calls here: the listing comes from ForEachEntry.
#include "files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace files {

namespace {

NameChar AsciiUpper(NameChar c) { return (c >= 'a' && c <= 'z') ? static_cast<NameChar>(c - 'a' + 'A') : c; }

bool IsAscii(NativeView name)
{
    return std::all_of(name.begin(), name.end(),
                       [](NameChar c) { return static_cast<std::make_unsigned_t<NameChar>>(c) < 0x80; });
}

// The name in upper case as UTF-8, compared byte by byte: the order of the
// letters' code points, whatever the file system's form of the name.
std::string CollationKey(NativeView name)
{
    if (!IsAscii(name))
        return ToText(name).toUpper().toStdString();
    std::string key(name.size(), '\0');
    std::transform(name.begin(), name.end(), key.begin(), [](NameChar c) { return static_cast<char>(AsciiUpper(c)); });
    return key;
}

// The first 16 bytes of a name's collation key as two big-endian numbers, so
// that most comparisons in the sort are two integer compares. Names are
// rarely longer; those that share the 16 bytes compare by their whole key.
struct SortEntry {
    std::uint64_t high;
    std::uint64_t low;
    std::uint32_t index;
};

std::uint64_t BigEndian(const char* bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

SortEntry MakeSortEntry(NativeView name, std::uint32_t index)
{
    char prefix[16] = {};
    if (IsAscii(name)) {
        const std::size_t length = std::min(name.size(), sizeof prefix);
        std::transform(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length), prefix,
                       [](NameChar c) { return static_cast<char>(AsciiUpper(c)); });
    } else {
        const std::string key = CollationKey(name);
        std::memcpy(prefix, key.data(), std::min(key.size(), sizeof prefix));
    }
    return {BigEndian(prefix), BigEndian(prefix + 8), index};
}

}  // namespace

bool IsScreenFileName(NativeView name)
{
    constexpr std::string_view extension = ".SCR";
    if (name.size() < extension.size())
        return false;
    const NativeView tail = name.substr(name.size() - extension.size());
    return std::equal(tail.begin(), tail.end(), extension.begin(),
                      [](NameChar c, char upper) { return AsciiUpper(c) == static_cast<NameChar>(upper); });
}

NameList FindScreenFiles(NativeView folder)
{
    NameList found;
    ForEachEntry(folder, [&found](NativeView name) {
        if (IsScreenFileName(name))
            found.Append(name);
    });

    std::vector<SortEntry> order;
    order.reserve(found.Size());
    for (std::uint32_t i = 0; i < found.Size(); ++i)
        order.push_back(MakeSortEntry(found[i], i));
    std::sort(order.begin(), order.end(), [&found](const SortEntry& a, const SortEntry& b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        // Names equal but for case fall back to their own units: the order is total.
        const NativeView nameA = found[a.index], nameB = found[b.index];
        if (const int byKey = CollationKey(nameA).compare(CollationKey(nameB)); byKey != 0)
            return byKey < 0;
        return nameA < nameB;
    });

    NameList sorted;
    sorted.Reserve(found.Size(), found.CharCount());
    for (const SortEntry& entry : order)
        sorted.Append(found[entry.index]);
    return sorted;
}

}  // namespace files
