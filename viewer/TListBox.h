// The list of a folder's screen files. Each item keeps its name's exact bytes
// for opening and shows it decoded for reading; the list does not sort.
#pragma once

#include "NameList.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QListView>


class TListBoxItems : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    QByteArray Name(int row) const { return names_.Bytes(static_cast<std::size_t>(row)); }
    void Assign(NameList names);

private:
    NameList names_;
};

class TListBox : public QListView {
    Q_OBJECT
public:
    explicit TListBox(QWidget* parent = nullptr);

    void Clear();
    void SetItems(NameList names);  // replaces every item

    int Count() const;
    // The selected row, or -1 when nothing is selected.
    int ItemIndex() const;
    void SetItemIndex(int row);
    QByteArray ItemName(int row) const { return items_.Name(row); }
    QString ItemText(int row) const;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    TListBoxItems items_;
};
