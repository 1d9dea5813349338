#include "QuotedName.h"

#if defined(_WIN32)
#include <QDir>
#endif

#include <cstdint>

namespace convert {

namespace {

bool IsPlain(unsigned char c, char separator)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("%+,-./:=@_^").find(static_cast<char>(c)) != std::string_view::npos ||
           c == static_cast<unsigned char>(separator);
}

// The length of the UTF-8 sequence at `at` (its bytes well formed), or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                                                             : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and what lies past U+10FFFF are not text.
    const std::uint32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

// How many bytes of text start at `at`: a printable character or a whole
// UTF-8 sequence; 0 for a control character or a byte that is not text.
std::size_t TextLength(std::string_view name, std::size_t at)
{
    const auto c = static_cast<unsigned char>(name[at]);
    if (c >= 0x80)
        return Utf8Length(name, at);
    return c >= 0x20 && c != 0x7F ? 1 : 0;
}

std::string Escaped(unsigned char c)
{
    switch (c) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: {
        const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                              static_cast<char>('0' + (c & 7))};
        return std::string(octal, sizeof octal);
    }
    }
}

}  // namespace

#if defined(_WIN32)
std::string QuotedPath(files::NativeView path)
{
    // Shown as Windows shows paths, whichever separator made them.
    return QuotedName(QDir::toNativeSeparators(files::ToText(path)).toStdString(), '\\');
}
#else
std::string QuotedPath(files::NativeView path) { return QuotedName(path); }
#endif

std::string QuotedName(std::string_view name, char separator)
{
    bool plain = !name.empty();
    for (std::size_t i = 0; i < name.size() && plain;) {
        const auto c = static_cast<unsigned char>(name[i]);
        const std::size_t length = c < 0x80 ? (IsPlain(c, separator) ? 1 : 0) : Utf8Length(name, i);
        plain = length > 0;
        i += length;
    }
    if (plain)
        return std::string(name);

    // A single quote among text that double quotes keep as it is: in
    // double quotes, as GNU does.
    bool control = false;
    for (std::size_t i = 0; i < name.size() && !control;) {
        const std::size_t text = TextLength(name, i);
        control = text == 0;
        i += text;
    }
    if (!control && name.find('\'') != name.npos && name.find_first_of("\"$`\\!") == name.npos)
        return '"' + std::string(name) + '"';

    std::string quoted = "'";
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        const std::size_t text = TextLength(name, i);
        if (text == 0) {
            quoted += "'$'" + Escaped(c) + "''";
            ++i;
        } else if (c == '\'') {
            quoted += "'\\''";
            ++i;
        } else {
            quoted.append(name.substr(i, text));
            i += text;
        }
    }
    quoted += '\'';
    // An escape at either end leaves an empty pair of quotes there: GNU
    // drops the one at the end.
    if (quoted.size() > 2 && quoted.ends_with("'''"))
        quoted.resize(quoted.size() - 2);
    return quoted;
}

}  // namespace convert
