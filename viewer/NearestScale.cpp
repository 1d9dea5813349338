#include "NearestScale.h"

#include <algorithm>
#include <cstring>

std::vector<int> NearestScale::Mapping(int from, int to, bool horizontal)
{
    // A line of pixels numbered 0, 1, 2, ..., scaled by Qt itself: the
    // numbers that arrive say which source pixel each target pixel took.
    QImage numbered(horizontal ? QSize(from, 1) : QSize(1, from), QImage::Format_RGB32);
    for (int i = 0; i < from; ++i)
        numbered.setPixel(horizontal ? QPoint(i, 0) : QPoint(0, i), 0xFF000000u | static_cast<QRgb>(i));
    const QImage scaled =
        numbered.scaled(horizontal ? QSize(to, 1) : QSize(1, to), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    std::vector<int> mapping(static_cast<std::size_t>(to));
    for (int i = 0; i < to; ++i)
        mapping[static_cast<std::size_t>(i)] =
            static_cast<int>(scaled.pixel(horizontal ? QPoint(i, 0) : QPoint(0, i)) & 0x00FFFFFFu);
    return mapping;
}

void NearestScale::Into(const QImage& source, QImage& target)
{
    if (source.size() != source_ || target.size() != target_) {
        columns_ = Mapping(source.width(), target.width(), true);
        rows_ = Mapping(source.height(), target.height(), false);
        source_ = source.size();
        target_ = target.size();
        runStarts_.clear();
        for (std::size_t x = 0; x < columns_.size(); ++x)
            if (x == 0 || columns_[x] != columns_[x - 1])
                runStarts_.push_back(x);
    }
    const std::size_t rowBytes = static_cast<std::size_t>(target.width()) * sizeof(QRgb);
    for (int y = 0; y < target.height(); ++y) {
        auto* to = reinterpret_cast<QRgb*>(target.scanLine(y));
        const int sourceRow = rows_[static_cast<std::size_t>(y)];
        if (y > 0 && rows_[static_cast<std::size_t>(y) - 1] == sourceRow) {
            std::memcpy(to, target.constScanLine(y - 1), rowBytes);
            continue;
        }
        // The column table rises, so each source pixel fills one run.
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(sourceRow));
        for (std::size_t run = 0; run < runStarts_.size(); ++run) {
            const std::size_t start = runStarts_[run];
            const std::size_t end = run + 1 < runStarts_.size() ? runStarts_[run + 1] : static_cast<std::size_t>(target.width());
            std::fill(to + start, to + end, from[columns_[start]]);
        }
    }
}
