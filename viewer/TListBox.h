// The list of a folder's screen files. Each item keeps its name exactly as
// the file system holds it, for opening, and shows it as text; the list
// does not sort.
#pragma once

#include "TFolderReader.h"
#include "TWorkerCall.h"
#include "files.h"

#include <QAbstractListModel>
#include <QListView>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <unordered_map>

class QLabel;

class TListBoxItems : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    files::NativeView NameView(int row) const { return names_[static_cast<std::size_t>(row)]; }
    files::NativeString Name(int row) const { return files::NativeString(NameView(row)); }
    // `folder` holds the names; their tooltips tell each one's size.
    void Assign(files::NameList names, files::NativeString folder);

    // Tells a file's size as files::SizeOf does.
    using SizeOf = std::function<std::int64_t(files::NativeView path)>;
    // Replaces the asking of sizes (tests slow it down).
    void setSizeOf(SizeOf sizeOf) { sizeOf_ = std::move(sizeOf); }

private:
    // A short wait for a size: a local file's shows in the tooltip asked
    // for, one that takes longer in the next.
    static constexpr std::chrono::milliseconds kSizeWait{30};

    // The size of `row`'s file, or -1 while it is not known.
    std::int64_t SizeOfRow(int row) const;

    files::NameList names_;
    files::NativeString folder_;
    SizeOf sizeOf_;  // empty: files::SizeOf
    // Sizes are asked on a worker, one at a time: a share that stops
    // answering holds neither the window nor more than one thread.
    mutable std::unordered_map<int, std::int64_t> sizes_;  // told, not yet shown, by row; -1: cannot be told
    mutable int sizeAsked_ = -1;                           // the row being asked
    mutable TWorkerCall<std::int64_t> sizeCall_{this, [this](std::exception_ptr failure, std::int64_t size) {
                                                    if (failure)
                                                        std::rethrow_exception(failure);
                                                    sizes_[sizeAsked_] = size;
                                                }};
};

class TListBox : public QListView {
    Q_OBJECT
public:
    explicit TListBox(QWidget* parent = nullptr);

    // Replaces every item with `names`, the entries of `folder`.
    void SetItems(files::NameList names, files::NativeString folder = {});

    // Fills the list with the screen files of `folder`, read on a worker
    // thread. A reading done within `wait`, or by the time the list is first
    // shown, fills the list before this returns or before it is painted;
    // otherwise the list is empty (and after a moment says it is reading)
    // until the names arrive. A new reading cancels one in progress. Once
    // read, the entry named `select`, if any, is selected.
    void ReadFolder(files::NativeString folder, std::chrono::milliseconds wait, files::NativeString select = {});
    bool Reading() const { return reader_.Reading(); }
    // Replaces the folder listing (tests slow it down).
    void setLister(TFolderReader::Lister lister) { reader_.setLister(std::move(lister)); }
    // Replaces the asking of the sizes that tooltips tell (tests slow it down).
    void setSizeOf(TListBoxItems::SizeOf sizeOf) { items_.setSizeOf(std::move(sizeOf)); }
    // Which files are screen files, from the next reading on.
    void setFormats(screen::Formats formats) { reader_.setFormats(formats); }

    int Count() const;
    // The selected row, or -1 when nothing is selected.
    int ItemIndex() const;
    void SetItemIndex(int row);
    files::NativeString ItemName(int row) const { return items_.Name(row); }
    QString ItemText(int row) const;
    // The row of the entry named exactly `name`, or -1.
    int RowOf(files::NativeView name) const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowReading(std::size_t entriesRead);

    TListBoxItems items_;
    TFolderReader reader_;
    QLabel* reading_ = nullptr;
    files::NativeString selectWhenRead_;
    // Set while the event that refilled the list is still being handled: a
    // click on the list that first takes the focus from an edited folder
    // field refills the list, and must not then select whatever row has
    // come under the pointer.
    bool refilledByThisEvent_ = false;
};
