#include "Unit1.h"

#include "PosixFiles.h"
#include "ScreenFileSearch.h"
#include "TAnchors.h"
#include "TApplication.h"
#include "TWinXP.h"
#include "screen.h"

#include <QFile>
#include <QItemSelectionModel>

#include <new>
#include <span>

// A slot that hands whatever the handler throws to the application, so that
// no exception unwinds through Qt's signal delivery.
template <typename Handler>
auto TForm1::Guarded(Handler handler)
{
    return [this, handler] { TApplication::Instance()->Run([this, handler] { (this->*handler)(); }); };
}

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    WinXP1 = new TWinXP(this);
    setupUi(this);
    new TAnchors(this);
    move(203, 166);  // the designed position; Designer keeps only the size of a top-level window

    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded(&TForm1::ListBox1Click));
    connect(CheckBox1, &QCheckBox::toggled, this, Guarded(&TForm1::CheckBox1Click));
    connect(DirectoryEdit1, &TJvDirectoryEdit::FolderChanged, this, Guarded(&TForm1::DirectoryEdit1Change));

    Guarded(&TForm1::FormCreate)();
}

// The controls outlive this part of the window: a field losing focus while
// the window closes must not call a handler on a window half taken down.
TForm1::~TForm1()
{
    DirectoryEdit1->disconnect(this);
    ListBox1->selectionModel()->disconnect(this);
    CheckBox1->disconnect(this);
}

void TForm1::FormCreate() { ListScreenFiles(); }

void TForm1::ListBox1Click()
{
    const int index = ListBox1->ItemIndex();
    if (index < 0)
        return;
    const QByteArray path = ExpandedFolderPath() + '/' + ListBox1->ItemName(index);
    const QByteArray stream = ReadFilePrefix(path, static_cast<qsizetype>(screen::kFileSize));
    Image1->setPicture(ScreenToBitmap(stream));
}

void TForm1::CheckBox1Click() { Image1->setStretch(CheckBox1->isChecked()); }

void TForm1::DirectoryEdit1Change() { ListScreenFiles(); }

QImage TForm1::ScreenToBitmap(QByteArrayView Stream)
{
    QImage bitmap(screen::kWidth, screen::kHeight, QImage::Format_RGB32);
    if (bitmap.isNull())
        throw std::bad_alloc();
    // 256 RGB32 pixels make a 1024-byte row with no padding, so the decoder
    // writes the whole picture in place.
    const std::span<screen::Pixel, screen::kPixelCount> pixels(reinterpret_cast<screen::Pixel*>(bitmap.bits()),
                                                               screen::kPixelCount);
    screen::Decode(std::as_bytes(std::span(Stream.data(), static_cast<std::size_t>(Stream.size()))), pixels,
                   screen::TopByte::Opaque);
    return bitmap;
}

void TForm1::ListScreenFiles()
{
    ListBox1->Clear();
    ListBox1->SetItems(FindScreenFiles(ExpandedFolderPath()));
}

QByteArray TForm1::ExpandedFolderPath() const { return QFile::encodeName(DirectoryEdit1->text()); }
