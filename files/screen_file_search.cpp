// Finding a folder's screen files and putting them in order. No system
// calls here: the listing comes from ForEachEntry.
#include "files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace files {

namespace {

NameChar AsciiUpper(NameChar c) { return (c >= 'a' && c <= 'z') ? static_cast<NameChar>(c - 'a' + 'A') : c; }

bool IsAscii(NativeView name)
{
    return std::all_of(name.begin(), name.end(),
                       [](NameChar c) { return static_cast<std::make_unsigned_t<NameChar>>(c) < 0x80; });
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Appends `text` with `upper` applied to each unit but digits; each run of
// digits is written as '0', its length without leading zeros, and those
// digits. `text` is ASCII or UTF-8.
template <typename Char, typename Upper>
void AppendNatural(std::basic_string_view<Char> text, Upper upper, std::string& keys)
{
    for (std::size_t i = 0; i < text.size();) {
        if (!IsDigit(static_cast<char>(text[i]))) {
            keys += upper(text[i++]);
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsDigit(static_cast<char>(text[end])))
            ++end;
        while (i < end && text[i] == '0')
            ++i;
        keys += '0';
        keys += static_cast<char>(std::min<std::size_t>(end - i, 255));
        for (; i < end; ++i)
            keys += static_cast<char>(text[i]);
    }
}

// Appends the collation key of `name`: the name in upper case as UTF-8 (the
// order of the letters' code points, whatever the file system's form of the
// name), with numbers written so that they compare by value: "A2" before
// "A10". Keys compare byte by byte, unsigned.
void AppendCollationKey(NativeView name, std::string& keys)
{
    if (IsAscii(name)) {
        AppendNatural(name, [](NameChar c) { return static_cast<char>(AsciiUpper(c)); }, keys);
        return;
    }
    const std::string upper = ToText(name).toUpper().toStdString();
    AppendNatural(std::string_view(upper), [](char c) { return c; }, keys);
}

// How many leading units of every name can be left out of their keys: the
// longest start they all share that is ASCII (so each unit's key is that
// unit in upper case, the same for all) and does not end inside a number.
std::size_t CommonStart(const NameList& names)
{
    if (names.Size() == 0)
        return 0;
    const NativeView first = names[0];
    std::size_t shared = first.size();
    for (std::size_t i = 1; i < names.Size() && shared > 0; ++i) {
        const NativeView name = names[i].substr(0, shared);
        shared = static_cast<std::size_t>(std::mismatch(name.begin(), name.end(), first.begin()).first - name.begin());
    }
    std::size_t cut = 0;
    for (std::size_t i = 0; i < shared && IsAscii(first.substr(i, 1)); ++i)
        if (!IsDigit(static_cast<char>(first[i])))
            cut = i + 1;
    return cut;
}

// The first 16 bytes of a name's collation key as two big-endian numbers, so
// that most comparisons in the sort are two integer compares. Names are
// rarely longer; those that share the 16 bytes compare by their whole key.
struct SortEntry {
    std::uint64_t high;
    std::uint64_t low;
    std::uint32_t index;
};

// A listing's working memory, kept by each thread between listings: reading
// a folder again then writes to memory already mapped, which costs far less
// than fresh pages. What a huge folder needed is given back.
struct ListingBuffers {
    NameList found;  // in the folder's own order
    std::string keys;
    std::vector<std::size_t> keyEnds;  // where each name's key ends in keys
    std::vector<SortEntry> order;
    std::vector<SortEntry> spare;  // the radix sort's other half

    static constexpr std::size_t kKeptBytes = 8 << 20;  // each; a folder of ~100,000 screens

    void Clear()
    {
        found.Clear();
        keys.clear();
        keyEnds.clear();
        order.clear();
        spare.clear();
    }

    void ReleaseIfLarge()
    {
        if (found.CapacityBytes() > kKeptBytes)
            found = {};
        if (keys.capacity() > kKeptBytes)
            keys = {};
        if (keyEnds.capacity() * sizeof(std::size_t) > kKeptBytes)
            keyEnds = {};
        if (order.capacity() * sizeof(SortEntry) > kKeptBytes)
            order = {};
        if (spare.capacity() * sizeof(SortEntry) > kKeptBytes)
            spare = {};
    }
};

std::uint64_t BigEndian(const char* bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// Orders `entries` by `high` alone, keeping the order of equal ones: a
// byte-wise radix sort, which for a folder of names takes a fraction of a
// comparison sort's time. Bytes that every entry shares are skipped.
void SortByHigh(std::vector<SortEntry>& entries, std::vector<SortEntry>& spare)
{
    constexpr int kBytes = 8;
    std::array<std::array<std::size_t, 256>, kBytes> counts{};
    for (const SortEntry& entry : entries)
        for (int byte = 0; byte < kBytes; ++byte)
            ++counts[byte][(entry.high >> (8 * byte)) & 0xFF];
    spare.resize(entries.size());
    for (int byte = 0; byte < kBytes; ++byte) {
        std::array<std::size_t, 256>& count = counts[byte];
        if (std::find(count.begin(), count.end(), entries.size()) != count.end())
            continue;  // one value for all
        std::size_t start = 0;
        for (std::size_t& slot : count)
            start += std::exchange(slot, start);
        for (const SortEntry& entry : entries)
            spare[count[(entry.high >> (8 * byte)) & 0xFF]++] = entry;
        entries.swap(spare);
    }
}

}  // namespace

bool IsScreenFileName(NativeView name, screen::Formats formats)
{
    if (formats != screen::Formats::Screen) {
        char ending[screen::kLongestEnding];
        return screen::IsScreenEnding({ending, screen::EndingInto(name, ending)}, formats);
    }
    constexpr std::string_view extension = ".SCR";
    if (name.size() < extension.size())
        return false;
    const NativeView tail = name.substr(name.size() - extension.size());
    return std::equal(tail.begin(), tail.end(), extension.begin(),
                      [](NameChar c, char upper) { return AsciiUpper(c) == static_cast<NameChar>(upper); });
}

NameList FindScreenFiles(NativeView folder, ListingProgress* progress, screen::Formats formats, std::string* failure)
{
    thread_local ListingBuffers buffers;
    buffers.Clear();
    NameList& found = buffers.found;
    std::string reason = ForEachEntry(folder, [&found, progress, formats](NativeView name) {
        if (IsScreenFileName(name, formats))
            found.Append(name);
        if (!progress)
            return true;
        progress->entriesRead.fetch_add(1, std::memory_order_relaxed);
        return !progress->cancelled.load(std::memory_order_relaxed);
    });
    if (failure)
        *failure = std::move(reason);
    if (progress && progress->cancelled) {
        buffers.ReleaseIfLarge();
        return {};
    }

    // Each name's key is built once, all in one buffer.
    std::string& keys = buffers.keys;
    std::vector<std::size_t>& keyEnds = buffers.keyEnds;
    std::vector<SortEntry>& order = buffers.order;
    // A start that all names share is left out: it orders nothing, and
    // names that share a long one would make long keys.
    const std::size_t commonStart = CommonStart(found);
    keys.reserve(found.CharCount() - found.Size() * commonStart + found.Size() * 2);
    keyEnds.reserve(found.Size());
    for (std::size_t i = 0; i < found.Size(); ++i) {
        AppendCollationKey(found[i].substr(commonStart), keys);
        keyEnds.push_back(keys.size());
    }
    const auto key = [&](std::size_t i) {
        const std::size_t begin = i == 0 ? 0 : keyEnds[i - 1];
        return std::string_view(keys).substr(begin, keyEnds[i] - begin);
    };

    // The bytes that every key shares decide nothing: the integer prefixes
    // start after them, so that names alike in their first 30 bytes sort as
    // fast as short ones.
    std::size_t shared = found.Size() > 0 ? key(0).size() : 0;
    for (std::size_t i = 1; i < found.Size() && shared > 0; ++i) {
        const std::string_view a = key(0), b = key(i);
        shared = static_cast<std::size_t>(
            std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(shared, b.size())), b.begin()).first -
            a.begin());
    }
    order.reserve(found.Size());
    for (std::uint32_t i = 0; i < found.Size(); ++i) {
        const std::string_view rest = key(i).substr(shared);
        char prefix[16] = {};
        std::memcpy(prefix, rest.data(), std::min(rest.size(), sizeof prefix));
        order.push_back({BigEndian(prefix), BigEndian(prefix + 8), i});
    }

    // By the first 8 bytes, then each run that shares them by the rest.
    SortByHigh(order, buffers.spare);
    const auto before = [&](const SortEntry& a, const SortEntry& b) {
        if (a.low != b.low)
            return a.low < b.low;
        if (const int byKey = key(a.index).compare(key(b.index)); byKey != 0)
            return byKey < 0;
        // Names equal but for case or leading zeros fall back to their own
        // units: the order is total.
        return found[a.index] < found[b.index];
    };
    for (auto run = order.begin(); run != order.end();) {
        const auto end = std::find_if(run, order.end(), [&](const SortEntry& e) { return e.high != run->high; });
        if (end - run > 1)
            std::sort(run, end, before);
        run = end;
    }

    NameList sorted;
    sorted.Reserve(found.Size(), found.CharCount());
    for (const SortEntry& entry : order)
        sorted.Append(found[entry.index]);
    buffers.ReleaseIfLarge();
    return sorted;
}

}  // namespace files
