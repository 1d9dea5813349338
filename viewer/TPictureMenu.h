// The picture's context menu and its shortcuts, which work anywhere in the
// window: Copy picture (Ctrl+C; the folder field keeps its own copy), Save
// picture as... (Ctrl+S), and whole-number zoom of the natural-size picture
// (Ctrl++, Ctrl+-, Ctrl+0, Fit).
#pragma once

#include "TWorkerCall.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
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

    // Writes a PNG file: WritePng, unless a test stands in for a slow disk.
    using PngSaver = std::function<void(QByteArrayView png, const QString& path)>;

    // Replaces the desktop's save dialog (tests stand in for it).
    void setSaveChooser(SaveChooser chooser) { chooser_ = std::move(chooser); }
    void setPngSaver(PngSaver saver) { saver_ = std::move(saver); }

    // How long a save holds the window before it goes on writing unseen: a
    // disk that answers has written the PNG by then.
    static constexpr std::chrono::milliseconds kSaveWait{100};

    void CopyPicture();
    // Writes the PNG on a worker thread, so that a share that stops
    // answering never holds the window. When the file cannot be written,
    // nothing is left behind, and the failure is thrown from here if known
    // within kSaveWait, otherwise shown by the application when it is.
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
    PngSaver saver_ = WritePng;
    PngWriter png_;
    // One for each save under way: a later save never hides an earlier
    // one's failure.
    std::list<TWorkerCall<bool>> saves_;
    QAction* copy_;
    QAction* save_;
    QAction* fit_;
};
