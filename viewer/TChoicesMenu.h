// The picture's choices, two check items of its context menu: "Spectrum
// colours" (Ctrl+B) shows BRIGHT cells bright and FLASH cells flashing;
// "All screen formats" (Ctrl+Shift+A) reads and lists the other screen
// layouts too; "Border" frames the picture as the machine shows it. What
// the user chooses here is saved for the next start and
// for thumbnails and the image plugin; nothing is saved until then. Where
// desktops run thumbnailers that cannot read the saved choice, it is handed
// to them too (UserThumbnailer.h).
#pragma once

#include "TWorkerCall.h"
#include "formats.h"

#include <QObject>

class QAction;
class QWidget;

class TChoicesMenu : public QObject {
    Q_OBJECT
public:
    // Adds the items to `widget`'s actions, checked as `choices` says.
    TChoicesMenu(QWidget* widget, screen::Choices choices);

    screen::Choices Choices() const { return choices_; }
    // Takes `choices` for this run, unsaved; tells no one.
    void SetChoices(screen::Choices choices);

signals:
    // The user changed a choice (saved already); `before` is what it was.
    void ChoicesChanged(screen::Choices before);

private:
    void Choose();
    // On a worker: the user's thumbnailer entry, and the thumbnails made
    // in the choice before dropped. What fails is shown by the application.
    void HandToThumbnailers();

    screen::Choices choices_;
    QAction* spectrumColours_;
    QAction* allFormats_;
    QAction* border_;
    TWorkerCall<bool> thumbnailers_{this, [](std::exception_ptr failure, bool) {
                                        if (failure)
                                            std::rethrow_exception(failure);
                                    }};
};
