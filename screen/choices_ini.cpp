#include "choices_ini.h"

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>

namespace screen {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A character that stands for one QSettings decoded as a number: ASCII as
// itself, anything else as a byte that no choice's name holds.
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
        if (position == ini.size())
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
    line.text = ini.substr(start, std::min(position, ini.size()) - start);
    return line;
}

// A section's or key's name: "\" stands for "/", "%XX" and "%UXXXX" for
// the character with that code.
std::string UnescapedKey(std::string_view key)
{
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

// The string a value stands for, as QSettings unquotes and unescapes it;
// nothing for a list (a ',' outside quotes) or a value of another type
// ("@Invalid()", "@Rect(...)", ...).
std::optional<std::string> UnescapedValue(std::string_view value)
{
    std::string text;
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
        text += Decoded(code);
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
            text += c;
        }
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
    // QSettings looks a key up in its section alone (a repeated section
    // counts as one): "picture\\colours" in [General] is not read.
    bool inPicture = false;
    std::optional<std::string> colours, formats;
    std::size_t position = 0;
    while (const std::optional<Line> line = NextLine(ini, position)) {
        if (line->text.starts_with('[')) {
            inPicture = UnescapedKey(Trimmed(line->text.substr(1, line->text.find(']') - 1))) == "picture";
        } else if (inPicture && line->equals != std::string_view::npos) {
            const std::string key = UnescapedKey(Trimmed(line->text.substr(0, line->equals)));
            if (key == "colours")
                colours = UnescapedValue(line->text.substr(line->equals + 1));
            else if (key == "formats")
                formats = UnescapedValue(line->text.substr(line->equals + 1));
        }
    }
    Choices choices;
    if (colours)
        Parse(*colours, choices.colours);
    if (formats)
        Parse(*formats, choices.formats);
    return choices;
}

}  // namespace screen
