#pragma once

#include <QImage>
#include <algorithm>
#include <cstdlib>

namespace DewlightTest {

// The largest difference of one channel between two pixels.
inline int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// The largest difference of one channel between two pictures of one size, pixel by pixel.
inline int largestChannelDistance(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            largest = std::max(largest, channelDistance(a.pixel(x, y), b.pixel(x, y)));
    return largest;
}

} // namespace DewlightTest
