#include "TListBox.h"

#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTimer>

int TListBoxItems::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(names_.Size());
}

QVariant TListBoxItems::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return files::ToText(names_[static_cast<std::size_t>(index.row())]);
}

void TListBoxItems::Assign(files::NameList names)
{
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}

TListBox::TListBox(QWidget* parent) : QListView(parent)
{
    setModel(&items_);
}

void TListBox::SetItems(files::NameList names)
{
    items_.Assign(std::move(names));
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
