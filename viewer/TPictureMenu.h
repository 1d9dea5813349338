// The picture's context menu and its shortcuts, which work anywhere in the
// window: Copy picture (Ctrl+C; the folder field keeps its own copy), Save
// picture as... (Ctrl+S), and whole-number zoom of the natural-size picture
// (Ctrl++, Ctrl+-, Ctrl+0, Fit).
#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class TImage;

class TPictureMenu : public QObject {
    Q_OBJECT
public:
    // Where and how large to save: a file path and a whole-number scale.
    struct SaveTarget {
        QString path;
        int scale = 1;
    };
    // Asks the user where to save, suggesting `suggestedPath`; nothing when
    // the user cancels.
    using SaveChooser = std::function<std::optional<SaveTarget>(QWidget* parent, const QString& suggestedPath)>;

    static constexpr int kMaxZoom = 8;
    static constexpr int kMaxSaveScale = 8;

    // The shown picture as PNG, enlarged `scale` times: the window gives
    // the converter's.
    using PngWriter = std::function<std::vector<std::uint8_t>(int scale)>;

    TPictureMenu(TImage* image, PngWriter png);

    // Replaces the desktop's save dialog (tests stand in for it).
    void setSaveChooser(SaveChooser chooser) { chooser_ = std::move(chooser); }

    void CopyPicture();
    // Throws when the file cannot be written; nothing is left behind then.
    void SavePicture();
    void ZoomIn();
    void ZoomOut();

    // Writes `png` to `path`, whole or not at all; only a regular file is
    // replaced.
    static void WritePng(QByteArrayView png, const QString& path);

private:
    void UpdateActions();

    TImage* image_;
    SaveChooser chooser_;
    PngWriter png_;
    QAction* copy_;
    QAction* save_;
    QAction* fit_;
};
