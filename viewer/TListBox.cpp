#include "TListBox.h"

#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

int TListBoxItems::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(names_.Size());
}

QVariant TListBoxItems::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const files::NativeView name = names_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return files::ToText(name);
    if (role == Qt::ToolTipRole) {
        // The whole name, which the list may cut off, and the size.
        const std::int64_t size = SizeOfRow(index.row());
        if (size < 0)
            return files::ToText(name);
        return tr("%1\n%L2 bytes").arg(files::ToText(name)).arg(size);
    }
    return {};
}

// Each size is told once, then asked again: a file may change meanwhile.
std::int64_t TListBoxItems::SizeOfRow(int row) const
{
    const auto take = [this, row]() -> std::int64_t {
        const auto told = sizes_.find(row);
        if (told == sizes_.end())
            return -1;
        const std::int64_t size = told->second;
        sizes_.erase(told);
        return size;
    };
    if (sizes_.contains(row) || sizeCall_.Running())
        return take();
    sizeAsked_ = row;
    sizeCall_.Start(
        [path = files::Join(folder_, names_[static_cast<std::size_t>(row)]), sizeOf = sizeOf_] {
            return sizeOf ? sizeOf(path) : files::SizeOf(path);
        },
        kSizeWait);
    return take();
}

void TListBoxItems::Assign(files::NameList names, files::NativeString folder)
{
    beginResetModel();
    names_ = std::move(names);
    folder_ = std::move(folder);
    sizeCall_.Cancel();
    sizes_.clear();
    endResetModel();
}

TListBox::TListBox(QWidget* parent)
    : QListView(parent),
      reader_(
          this,
          [this](std::exception_ptr failure, files::NameList names, files::NativeString folder) {
              if (reading_)
                  reading_->hide();
              if (failure)
                  std::rethrow_exception(failure);
              SetItems(std::move(names), std::move(folder));
              if (const int row = selectWhenRead_.empty() ? -1 : RowOf(selectWhenRead_); row >= 0)
                  SetItemIndex(row);
          },
          [this](std::size_t entriesRead) { ShowReading(entriesRead); })
{
    setModel(&items_);
    // Every row is one line of text: Qt then measures one row, not each of
    // a folder's many thousand names, when the list is filled.
    setUniformItemSizes(true);
}

void TListBox::ReadFolder(files::NativeString folder, std::chrono::milliseconds wait, files::NativeString select)
{
    // The names shown belong to the folder read before: they go at once.
    SetItems({});
    if (reading_)
        reading_->hide();
    selectWhenRead_ = std::move(select);
    reader_.Read(std::move(folder), wait);
}

void TListBox::ShowReading(std::size_t entriesRead)
{
    // Made when first needed: most folders are read before it would show.
    if (!reading_) {
        reading_ = new QLabel(viewport());
        reading_->setMargin(4);
        reading_->setEnabled(false);
    }
    reading_->setText(tr("Reading the folder\u2026 %L1 entries").arg(entriesRead));
    reading_->adjustSize();
    reading_->show();
}

void TListBox::SetItems(files::NameList names, files::NativeString folder)
{
    items_.Assign(std::move(names), std::move(folder));
    if (!refilledByThisEvent_) {
        refilledByThisEvent_ = true;
        // Runs once control is back in the event loop, before the next input.
        QTimer::singleShot(0, this, [this] { refilledByThisEvent_ = false; });
    }
}

int TListBox::Count() const { return items_.rowCount(); }

int TListBox::ItemIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TListBox::SetItemIndex(int row)
{
    setCurrentIndex(items_.index(row));
}

int TListBox::RowOf(files::NativeView name) const
{
    for (int row = 0; row < Count(); ++row)
        if (items_.NameView(row) == name)
            return row;
    return -1;
}

QString TListBox::ItemText(int row) const { return items_.data(items_.index(row), Qt::DisplayRole).toString(); }

void TListBox::focusInEvent(QFocusEvent* event)
{
    // Qt makes the first item current when focus arrives with none; the
    // first arrow key would then skip it. Focus alone selects nothing here.
    const bool hadCurrent = currentIndex().isValid();
    QListView::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void TListBox::mousePressEvent(QMouseEvent* event)
{
    if (refilledByThisEvent_) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void TListBox::showEvent(QShowEvent* event)
{
    // A folder read while the window was being made fills the list before
    // its first paint.
    reader_.PollGuarded();
    QListView::showEvent(event);
}
