#include "ScreenFileSearch.h"

#include "PosixFiles.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsAscii(std::string_view name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The name in upper case, compared byte by byte.
std::string CollationKey(std::string_view name)
{
    if (!IsAscii(name))
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUpper().toStdString();
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(), AsciiUpper);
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

SortEntry MakeSortEntry(std::string_view name, std::uint32_t index)
{
    char prefix[16] = {};
    if (IsAscii(name)) {
        const std::size_t length = std::min(name.size(), sizeof prefix);
        std::transform(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length), prefix, AsciiUpper);
    } else {
        const std::string key = CollationKey(name);
        std::memcpy(prefix, key.data(), std::min(key.size(), sizeof prefix));
    }
    return {BigEndian(prefix), BigEndian(prefix + 8), index};
}

}  // namespace

bool IsScreenFileName(std::string_view name)
{
    constexpr std::string_view extension = ".SCR";
    if (name.size() < extension.size())
        return false;
    const std::string_view tail = name.substr(name.size() - extension.size());
    return std::equal(tail.begin(), tail.end(), extension.begin(),
                      [](char c, char upper) { return AsciiUpper(c) == upper; });
}

NameList FindScreenFiles(const QByteArray& folder)
{
    NameList found;
    ForEachDirectoryEntry(folder + '/', [&found](std::string_view name) {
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
        // Names equal but for case fall back to their bytes: the order is total.
        const std::string_view nameA = found[a.index], nameB = found[b.index];
        if (const int byKey = CollationKey(nameA).compare(CollationKey(nameB)); byKey != 0)
            return byKey < 0;
        return nameA < nameB;
    });

    NameList sorted;
    sorted.Reserve(found.Size(), found.ByteSize());
    for (const SortEntry& entry : order)
        sorted.Append(found[entry.index]);
    return sorted;
}
