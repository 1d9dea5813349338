#include "choices_ini.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace screen {

namespace {

// What QSettings skips before a line.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// `text` without white space at either end, as QByteArrayView::trimmed
// takes it: vertical tabs and form feeds too.
std::string_view Trimmed(std::string_view text)
{
    constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// The character a name's "%XX" stands for: ASCII as itself, anything else
// as a byte that no name we look for holds.
char Decoded(unsigned code) { return code < 0x80 ? static_cast<char>(code) : '\x80'; }

// Whether `c` is a digit in `base`, and which.
bool IsDigit(char c, unsigned base, unsigned& digit)
{
    return std::from_chars(&c, &c + 1, digit, static_cast<int>(base)).ec == std::errc();
}

// One line of an INI file as QSettings cuts them: it ends at a line break or
// ';' (a comment to the line's end) outside double quotes; a backslash
// escapes the next character. `equals` is where its first '=' outside
// quotes is, npos when none.
struct Line {
    std::string_view text;
    std::size_t equals = std::string_view::npos;
};

std::optional<Line> NextLine(std::string_view ini, std::size_t& position)
{
    for (;;) {
        while (position < ini.size() && IsSpace(ini[position]))
            ++position;
        if (position >= ini.size())
            return std::nullopt;
        if (ini[position] != ';')
            break;
        while (position < ini.size() && ini[position] != '\n' && ini[position] != '\r')
            ++position;
    }
    Line line;
    const std::size_t start = position;
    bool quoted = false;
    for (; position < ini.size(); ++position) {
        const char c = ini[position];
        if (c == '\\') {
            ++position;
            // "\\\r\n" and "\\\n\r" continue the line as "\\\n" does.
            if (position + 1 < ini.size() && (ini[position] == '\n' || ini[position] == '\r') &&
                (ini[position + 1] == '\n' || ini[position + 1] == '\r') && ini[position + 1] != ini[position])
                ++position;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == '=' && !quoted && line.equals == std::string_view::npos) {
            line.equals = position - start;
        } else if ((c == '\n' || c == '\r' || c == ';') && !quoted) {
            break;
        }
    }
    position = std::min(position, ini.size());  // past a backslash that ends the text
    line.text = ini.substr(start, position - start);
    return line;
}

// A section's or key's name: "\" stands for "/", "%XX" and "%UXXXX" for
// the character with that code. Qt decodes the whole name as UTF-8 first,
// which drops a byte order mark that begins it.
std::string UnescapedKey(std::string_view key)
{
    if (key.starts_with("\xEF\xBB\xBF"))
        key.remove_prefix(3);
    std::string name;
    for (std::size_t i = 0; i < key.size();) {
        if (key[i] == '\\') {
            name += '/';
            ++i;
            continue;
        }
        if (key[i] == '%' && i + 1 < key.size()) {
            const std::size_t first = key[i + 1] == 'U' ? i + 2 : i + 1;
            const std::size_t digits = key[i + 1] == 'U' ? 4 : 2;
            unsigned code = 0;
            if (first + digits <= key.size()) {
                const char* end = key.data() + first + digits;
                if (std::from_chars(key.data() + first, end, code, 16).ptr == end) {
                    name += Decoded(code);
                    i = first + digits;
                    continue;
                }
            }
        }
        name += key[i++];
    }
    return name;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// How many bytes a UTF-8 sequence that begins with `lead` takes, as Qt's
// decoder reads it; 0 for a byte that begins none (0xC0 and 0xC1 would
// only begin overlong forms, 0xF5 and up code points past U+10FFFF).
std::size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    return lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

// How many bytes at the end of `utf8` begin a sequence that they do not
// finish: Qt's decoder keeps them for more input, and drops them when none
// comes.
std::size_t UnfinishedTail(std::string_view utf8)
{
    std::size_t continuations = 0;
    while (continuations < 3 && continuations < utf8.size() &&
           IsContinuation(static_cast<unsigned char>(utf8[utf8.size() - 1 - continuations])))
        ++continuations;
    if (continuations == utf8.size())
        return 0;
    const std::size_t length = SequenceLength(static_cast<unsigned char>(utf8[utf8.size() - 1 - continuations]));
    return continuations + 1 < length ? continuations + 1 : 0;
}

// The string a value stands for, as QSettings unquotes and unescapes it;
// nothing for a list (a ',' outside quotes), a value of another type
// ("@Invalid()", "@Rect(...)", ...) or one with characters outside ASCII,
// which no choice's name has.
std::optional<std::string> UnescapedValue(std::string_view value)
{
    std::string text;
    std::string bytes;  // the value's own bytes, which Qt decodes as UTF-8, one stream for the whole value
    std::vector<std::size_t> highBytes;  // where those outside ASCII stand in `text`
    bool beyondAscii = false;  // an escape stood for a character outside ASCII
    std::size_t i = 0;
    bool quoted = false, wasQuoted = false;
    std::size_t keep = 0;  // trailing spaces before here are the value's own
    const auto skipSpaces = [&] {
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
            ++i;
        keep = text.size();
    };
    // Digits in `base` from value[i] on, as many as come, as one UTF-16 unit.
    const auto number = [&](unsigned base) {
        unsigned code = 0, digit = 0;
        while (i < value.size() && IsDigit(value[i], base, digit)) {
            code = (code * base + digit) & 0xFFFF;
            ++i;
        }
        if (code < 0x80)
            text += static_cast<char>(code);
        else
            beyondAscii = true;
    };
    skipSpaces();
    while (i < value.size()) {
        const char c = value[i++];
        if (c == '\\') {
            if (i == value.size()) {
                keep = text.size();  // QSettings chops no spaces then
                break;
            }
            const char escaped = value[i++];
            constexpr std::string_view kFrom = "abfnrtv\"?'\\", kTo = "\a\b\f\n\r\t\v\"?'\\";
            unsigned digit = 0;
            if (const std::size_t at = kFrom.find(escaped); at != std::string_view::npos) {
                text += kTo[at];
            } else if (escaped == 'x') {
                if (i < value.size() && IsDigit(value[i], 16, digit))
                    number(16);
            } else if (IsDigit(escaped, 8, digit)) {
                --i;  // the first of the digits
                number(8);
            } else if ((escaped == '\n' || escaped == '\r') && i < value.size() &&
                       (value[i] == '\n' || value[i] == '\r') && value[i] != escaped) {
                ++i;  // a line continued after "\\\r\n" or "\\\n\r"
            }  // any other escaped character is dropped
            keep = text.size();
        } else if (c == '"') {
            wasQuoted = true;
            quoted = !quoted;
            if (!quoted)
                skipSpaces();
        } else if (c == ',' && !quoted) {
            return std::nullopt;
        } else {
            if (static_cast<unsigned char>(c) >= 0x80)
                highBytes.push_back(text.size());
            text += c;
            bytes += c;
        }
    }
    // Qt's decoder drops a byte order mark that begins its stream and a
    // sequence left unfinished at its end; any other byte outside ASCII
    // becomes a character outside ASCII.
    const std::size_t dropped = (bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0) + UnfinishedTail(bytes);
    if (beyondAscii || highBytes.size() > dropped)
        return std::nullopt;
    for (auto at = highBytes.rbegin(); at != highBytes.rend(); ++at) {
        text.erase(*at, 1);
        if (*at < keep)
            --keep;
    }
    if (!wasQuoted)
        while (text.size() > keep && (text.back() == ' ' || text.back() == '\t'))
            text.pop_back();
    if (text.starts_with('@')) {
        // Another type's value. A string is written as "@String(...)" when
        // it holds NUL, bytes as "@ByteArray(...)"; "@@" begins a string
        // that begins with "@", which is no choice's name.
        for (const std::string_view form : {"@String(", "@ByteArray("})
            if (text.starts_with(form) && text.ends_with(')'))
                return text.substr(form.size(), text.size() - form.size() - 1);
        return std::nullopt;
    }
    return text;
}

}  // namespace

Choices ChoicesFromIni(std::string_view ini)
{
    if (ini.starts_with("\xEF\xBB\xBF"))  // a UTF-8 byte order mark
        ini.remove_prefix(3);
    // Every section, as "name/" ("" for [General]), and the last values
    // of ours in [picture] (a repeated section counts as one).
    std::set<std::string> sections;
    bool inPicture = false;
    std::optional<std::string> colours, formats, border;
    std::size_t position = 0;
    while (const std::optional<Line> line = NextLine(ini, position)) {
        if (line->text.starts_with('[')) {
            const std::string_view name = Trimmed(line->text.substr(1, line->text.find(']') - 1));
            const std::string_view general = name.starts_with('%') ? name.substr(1) : name;
            const bool isGeneral = general.size() == 7 && std::equal(general.begin(), general.end(), "general",
                                                                     [](char a, char b) { return (a | 0x20) == b; });
            const std::string section =
                isGeneral ? (name == general ? std::string() : std::string(general) + '/') : UnescapedKey(name) + '/';
            sections.insert(section);
            inPicture = section == "picture/";
        } else if (inPicture && line->equals != std::string_view::npos) {
            const std::string key = UnescapedKey(Trimmed(line->text.substr(0, line->equals)));
            if (key == "colours")
                colours = UnescapedValue(line->text.substr(line->equals + 1));
            else if (key == "formats")
                formats = UnescapedValue(line->text.substr(line->equals + 1));
            else if (key == "border")
                border = UnescapedValue(line->text.substr(line->equals + 1));
        }
    }
    // QSettings reads a section when a key is first asked for: the last
    // section, in name order, at or before the key. Another section there
    // ([picture\\a] before picture/colours) leaves [picture] unread and the
    // key unknown. The window's choice asks for colours first.
    const auto readsPicture = [&sections](const std::string& key) {
        const auto after = sections.upper_bound(key);
        return after != sections.begin() && *std::prev(after) == "picture/";
    };
    const bool coloursFound = readsPicture("picture/colours");
    const bool formatsFound = coloursFound || readsPicture("picture/formats");
    const bool borderFound = formatsFound || readsPicture("picture/border");
    Choices choices;
    if (coloursFound && colours)
        Parse(*colours, choices.colours);
    if (formatsFound && formats)
        Parse(*formats, choices.formats);
    if (borderFound && border)
        ParseBorder(*border, choices.border);
    return choices;
}

}  // namespace screen
