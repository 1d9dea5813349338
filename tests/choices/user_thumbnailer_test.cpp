// The user's thumbnailer entry that carries the saved choice to sandboxed
// thumbnailers, and the thumbnails dropped when the choice changes.
#include "UserThumbnailer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The value of `key` in an entry's text.
std::string Line(const std::string& entry, const std::string& key)
{
    const std::size_t at = entry.find("\n" + key + "=");
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + key.size() + 2;
    return entry.substr(start, entry.find('\n', start) - start);
}

TEST(UserThumbnailer, EntryCarriesTheChoicesForTheSystemEntrysTypes)
{
    const std::string system = Read(ORVANE_SYSTEM_THUMBNAILER);
    ASSERT_FALSE(system.empty());
    struct Case {
        screen::Choices choices;
        std::string exec;
    };
    const Case cases[] = {
        {{screen::Colours::Spectrum, screen::Formats::Screen, false},
         "orvane-thumbnailer --colours spectrum --formats screen --size %s %i %o"},
        {{screen::Colours::Plain, screen::Formats::All, false},
         "orvane-thumbnailer --colours plain --formats all --size %s %i %o"},
        {{screen::Colours::Plain, screen::Formats::Screen, true},
         "orvane-thumbnailer --colours plain --formats screen --border --size %s %i %o"},
    };
    for (const Case& c : cases) {
        const std::string entry = screen::UserThumbnailerEntry(c.choices);
        EXPECT_TRUE(entry.starts_with("[Thumbnailer Entry]\n")) << entry;
        EXPECT_EQ(Line(entry, "Exec"), c.exec);
        EXPECT_EQ(Line(entry, "TryExec"), Line(system, "TryExec"));
        EXPECT_EQ(Line(entry, "MimeType"), Line(system, "MimeType"));
    }
}

// Written for a choice but the defaults; removed for those, so that the
// system's entry holds again.
TEST(UserThumbnailer, WrittenForAChoiceRemovedForTheDefaults)
{
    const QTemporaryDir home;
    const QString entry = home.path() + "/thumbnailers/org.orvane.Orvane.thumbnailer";
    const screen::Choices spectrum{screen::Colours::Spectrum, screen::Formats::All, true};
    screen::SaveUserThumbnailer(files::FromText(home.path()), spectrum);
    EXPECT_EQ(Read(entry), screen::UserThumbnailerEntry(spectrum));
    screen::SaveUserThumbnailer(files::FromText(home.path()), {});
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_TRUE(QDir(home.path() + "/thumbnailers").exists());
}

// A thumbnail as file managers cache it: a PNG whose text names the file
// it shows, or none.
void Thumbnail(const QString& path, const QString& uri)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    if (!uri.isEmpty())
        picture.setText("Thumb::URI", uri);
    ASSERT_TRUE(picture.save(path, "PNG")) << path.toStdString();
}

TEST(UserThumbnailer, DropsTheThumbnailsOfScreenAndGameFilesOnly)
{
    const QTemporaryDir cache;
    const QString thumbnails = cache.path() + "/thumbnails";
    struct Case {
        QString path;  // below the cache's thumbnails folder
        QString uri;
        bool dropped;
    };
    const Case cases[] = {
        {"normal/1.png", "file:///home/me/art/game.scr", true},
        {"large/2.png", "file:///home/me/Game%20Tapes/JETPAC.TZX", true},
        {"x-large/3.png", "file:///home/me/art/b.mlt", true},
        {"xx-large/4.png", "file:///home/me/disk.$c", true},
        {"fail/gnome-thumbnail-factory/5.png", "file:///home/me/bad.scr", true},
        {"normal/6.png", "file:///home/me/photo.jpg", false},
        {"normal/7.png", "file:///home/me/games.zip", false},  // no thumbnailer takes zips
        {"normal/8.png", "file:///home/me/scr", false},
        {"normal/9.png", "", false},
    };
    for (const Case& c : cases)
        Thumbnail(thumbnails + "/" + c.path, c.uri);
    QFile notAPicture(thumbnails + "/normal/10.png");
    ASSERT_TRUE(notAPicture.open(QIODevice::WriteOnly));
    notAPicture.write("Thumb::URI file:///a.scr");
    notAPicture.close();

    EXPECT_EQ(screen::DropScreenThumbnails(files::FromText(cache.path())), 5u);
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(thumbnails + "/" + c.path), !c.dropped) << c.path.toStdString();
    EXPECT_TRUE(notAPicture.exists());
    // No cache at all is no cache to clear.
    EXPECT_EQ(screen::DropScreenThumbnails(files::FromText(cache.path() + "/none")), 0u);
}

}  // namespace
