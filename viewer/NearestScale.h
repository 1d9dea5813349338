// Nearest-neighbour scaling that picks, for every target pixel, the same
// source pixel as Qt's QImage::scaled(..., Qt::FastTransformation), without
// Qt's general transform: a table of source columns (runs of equal ones
// filled at once), and each distinct row built once and copied where it
// repeats.
#pragma once

#include <QImage>

#include <vector>

class NearestScale {
public:
    // Fills `target` (32-bit, any size) from `source` (32-bit).
    void Into(const QImage& source, QImage& target);

private:
    // The source index Qt's scaling takes for each of `to` positions along
    // an axis of `from` pixels.
    static std::vector<int> Mapping(int from, int to, bool horizontal);

    QSize source_, target_;
    std::vector<int> columns_, rows_;
    std::vector<std::size_t> runStarts_;  // where each run of one source column starts
};
