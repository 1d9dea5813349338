#include "TChoicesMenu.h"

#include "SavedChoices.h"
#if !defined(_WIN32)
#include "UserThumbnailer.h"
#endif

#include <QAction>
#include <QStandardPaths>
#include <QWidget>

#include <atomic>
#include <mutex>

namespace {

QAction* AddCheckItem(QWidget* widget, const QString& text, const QKeySequence& shortcut)
{
    auto* action = new QAction(text, widget);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setCheckable(true);
    widget->addAction(action);
    return action;
}

}  // namespace

TChoicesMenu::TChoicesMenu(QWidget* widget, screen::Choices choices) : QObject(widget)
{
    auto* separator = new QAction(widget);
    separator->setSeparator(true);
    widget->addAction(separator);
    spectrumColours_ = AddCheckItem(widget, tr("Spectrum colours"), QKeySequence(Qt::CTRL | Qt::Key_B));
    allFormats_ = AddCheckItem(widget, tr("All screen formats"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    border_ = AddCheckItem(widget, tr("Border"), QKeySequence());
    SetChoices(choices);
    // triggered, not toggled: only the user's own changes are saved.
    connect(spectrumColours_, &QAction::triggered, this, &TChoicesMenu::Choose);
    connect(allFormats_, &QAction::triggered, this, &TChoicesMenu::Choose);
    connect(border_, &QAction::triggered, this, &TChoicesMenu::Choose);
}

void TChoicesMenu::SetChoices(screen::Choices choices)
{
    choices_ = choices;
    spectrumColours_->setChecked(choices.colours == screen::Colours::Spectrum);
    allFormats_->setChecked(choices.formats == screen::Formats::All);
    border_->setChecked(choices.border);
}

void TChoicesMenu::Choose()
{
    const screen::Choices before = choices_;
    choices_.colours = spectrumColours_->isChecked() ? screen::Colours::Spectrum : screen::Colours::Plain;
    choices_.formats = allFormats_->isChecked() ? screen::Formats::All : screen::Formats::Screen;
    choices_.border = border_->isChecked();
    if (choices_.colours != before.colours)
        screen::SaveChoice(choices_.colours);
    if (choices_.formats != before.formats)
        screen::SaveChoice(choices_.formats);
    if (choices_.border != before.border)
        screen::SaveBorderChoice(choices_.border);
    HandToThumbnailers();
    emit ChoicesChanged(before);
}

void TChoicesMenu::HandToThumbnailers()
{
#if !defined(_WIN32)
    // Each change's job runs whole, and one that finds a later change has
    // been made leaves the entry to that one's job.
    static std::mutex oneAtATime;
    static std::atomic<unsigned> latest{0};
    const unsigned change = ++latest;
    thumbnailers_.Start(
        [change, dataHome = files::FromText(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)),
         cacheHome = files::FromText(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))] {
            const std::lock_guard lock(oneAtATime);
            if (change != latest || dataHome.empty() || cacheHome.empty())
                return true;
            // The saved choices, not this run's: a choice given on the
            // command line holds for this run alone.
            screen::SaveUserThumbnailer(dataHome, screen::SavedChoices());
            screen::DropScreenThumbnails(cacheHome);
            return true;
        },
        std::chrono::milliseconds::zero());
#endif
}
