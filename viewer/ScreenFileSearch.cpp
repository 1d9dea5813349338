#include "ScreenFileSearch.h"

#include "PosixFiles.h"

#include <QString>

#include <algorithm>
#include <numeric>
#include <string>

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsAscii(std::string_view name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The name in upper case, compared byte by byte. Computed once per name:
// folding inside the comparison would redo it at every step of the sort.
std::string CollationKey(const QByteArray& name)
{
    const std::string_view bytes(name.constData(), static_cast<std::size_t>(name.size()));
    if (!IsAscii(bytes))
        return QString::fromUtf8(name).toUpper().toStdString();
    std::string key(bytes);
    std::transform(key.begin(), key.end(), key.begin(), AsciiUpper);
    return key;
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

std::vector<QByteArray> FindScreenFiles(const QByteArray& folder)
{
    std::vector<QByteArray> names;
    ForEachDirectoryEntry(folder + '/', [&names](std::string_view name) {
        if (IsScreenFileName(name))
            names.emplace_back(name.data(), static_cast<qsizetype>(name.size()));
    });

    std::vector<std::string> keys;
    keys.reserve(names.size());
    for (const QByteArray& name : names)
        keys.push_back(CollationKey(name));
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Names equal but for case fall back to their bytes, so the order is total.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (const int byKey = keys[a].compare(keys[b]); byKey != 0)
            return byKey < 0;
        return names[a] < names[b];
    });

    std::vector<QByteArray> sorted;
    sorted.reserve(names.size());
    for (const std::size_t i : order)
        sorted.push_back(std::move(names[i]));
    return sorted;
}
