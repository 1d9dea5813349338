// The bounded read on any file contents and any limit: it returns exactly
// the first bytes, never more than asked, and never fails on a regular file.
#include "files.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Removed with its folder when the fuzzer exits.
const files::NativeString& FuzzFile()
{
    static const QTemporaryDir folder;
    static const files::NativeString path = files::FromText(folder.filePath(QStringLiteral("input.scr")));
    return path;
}

}  // namespace

// Input: two bytes of limit (little-endian, up to 65535), then the contents.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype limit = data[0] | (data[1] << 8);
    const QByteArray contents(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    QFile file(files::ToText(FuzzFile()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        std::abort();
    file.close();

    if (files::ReadPrefix(FuzzFile(), limit) != contents.left(limit))
        std::abort();
    return 0;
}
