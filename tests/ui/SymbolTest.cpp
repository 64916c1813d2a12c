/*
 * Checks symbol drawing through one catalogue shared by every test here, drawing each symbol into
 * a transparent 32×32 image and reading its pixels back. One test compares images from a catalogue
 * kept across rounds with images from a fresh one, so whatever the catalogue keeps between draws
 * must not change its output. Other tests check that numbered-circle names resolve, that malformed
 * names are refused, and that every symbol name written as a literal in the source folders is
 * known to the catalogue.
 */
#include "GuiTest.h"
#include "ui/SymbolCatalogue.h"
#include "ui/SymbolName.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <set>

using namespace ui;

namespace {

class SymbolTest : public GuiTest {
protected:
    // Draws the symbol in pure red and counts the pixels it covers; -1 when drawing fails.
    // `otherHue` tells whether any pixel carries green or blue.
    static int coveredPixels(const QString& name, bool* otherHue = nullptr) {
        // The image starts fully transparent, so any pixel with alpha comes from the symbol.
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const bool drawn = catalogue.draw(painter, name, QRectF(0, 0, 32, 32), Qt::red);
        painter.end();
        // -1 tells a refused name apart from a symbol that draws but covers nothing.
        if (!drawn)
            return -1;
        int covered = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QRgb pixel = image.pixel(x, y); qAlpha(pixel) > 0) {
                    // Only near-opaque pixels count, while every tinted pixel is checked for hue.
                    // A pixel with alpha 128 adds nothing to the count, but a green component in
                    // it still sets `otherHue`.
                    covered += qAlpha(pixel) > 200;
                    if (otherHue && (qGreen(pixel) || qBlue(pixel)))
                        *otherHue = true;
                }
        return covered;
    }
    // Inline static: one catalogue for every test in the file, so whatever it keeps from one
    // test's draws is still there in the next.
    static inline SymbolCatalogue catalogue;
};

TEST_F(SymbolTest, EveryCatalogueNameDrawsATintedSymbol) {
    for (const QString& name : SymbolCatalogue::names()) {
        bool otherHue = false;
        // More than 10 of the 1024 pixels must be near-opaque.
        EXPECT_GT(coveredPixels(name, &otherHue), 10) << name.toStdString();
        EXPECT_FALSE(otherHue) << name.toStdString();
    }
}

// A catalogue keeps what it drew for drawing again: each symbol, size and colour still draws as
// a catalogue drawing it for the first time does.
TEST_F(SymbolTest, DrawingAgainDrawsAsTheFirstTime) {
    struct Drawing {
        QString name;
        QRectF rect;
        QColor colour;
    };
    // Each case changes one thing from a 20×20 red drop: the colour, the size, the filled variant,
    // a numbered circle, or a fractional offset of 2.4.
    const Drawing drawings[] = {
        {"drop", {2, 2, 20, 20}, Qt::red},      {"drop", {2, 2, 20, 20}, Qt::blue},
        {"drop", {2, 2, 24, 24}, Qt::red},      {"drop.fill", {2, 2, 20, 20}, Qt::red},
        {"12.circle", {0, 0, 30, 30}, Qt::red}, {"drop", {2.4, 2.4, 20, 20}, Qt::red},
    };
    const auto draw = [](const SymbolCatalogue& symbols, const Drawing& d) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        symbols.draw(painter, d.name, d.rect, d.colour);
        painter.end();
        return image;
    };
    // The second round draws from what `kept` held after the first, and each image is compared
    // with one from a new catalogue.
    const SymbolCatalogue kept;
    for (int round = 0; round < 2; ++round)
        for (const Drawing& d : drawings) {
            SCOPED_TRACE(d.name.toStdString() + " " + d.colour.name().toStdString());
            // QImage equality compares every pixel, so a reused drawing that is off by one pixel
            // fails.
            EXPECT_EQ(draw(kept, d), draw(SymbolCatalogue(), d));
        }
}

TEST_F(SymbolTest, NumberedCirclesExistForEveryNumber) {
    // Covers one, two and three digits, including the points where each width begins.
    for (int number : {0, 1, 9, 10, 12, 99, 100}) {
        const QString name = SymbolName::numberedCircle(number).name();
        EXPECT_TRUE(catalogue.contains(name)) << number;
        EXPECT_GT(coveredPixels(name), 10) << number;
    }
}

TEST_F(SymbolTest, UnknownNamesAreRefused) {
    // Each name must fail both checks: `contains` is false and `draw` reports failure, so
    // `coveredPixels` returns -1.
    for (const char* name : {"", "drop.empty", "01.circle", "circle.dashed", "1000.circle",
                             "1x.circle", "+12.circle", "12.Circle", ".circle"}) {
        EXPECT_FALSE(catalogue.contains(QString::fromLatin1(name))) << name;
        EXPECT_EQ(coveredPixels(QString::fromLatin1(name)), -1) << name;
    }
}

// Symbol names are written as literals given to ui::symbol or ui::SymbolName; each must resolve.
TEST_F(SymbolTest, EverySymbolNameInTheCodeResolves) {
    // Captures the first string literal after `symbol` or `SymbolName` and an opening parenthesis
    // or brace. For example, `symbol("drop.fill")` yields drop.fill. The match is not anchored, so
    // an identifier ending in `symbol` also matches. The capture stops at the first quote.
    const QRegularExpression literal(
        QStringLiteral(R"re((?:symbol|SymbolName)\s*[({]\s*"([^"]*)")re"));
    std::set<QString> used;
    for (const char* folder : {"ui", "kit", "views", "app"}) {
        QDirIterator files(QStringLiteral(DEWLIGHT_SOURCE_DIR "/") + QLatin1String(folder),
                           {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // Stops the test at the first file that cannot be read, rather than skipping it.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QString source = QString::fromUtf8(file.readAll());
            for (auto match = literal.globalMatch(source); match.hasNext();) {
                const QString name = match.next().captured(1);
                used.insert(name);
                EXPECT_TRUE(catalogue.contains(name))
                    << name.toStdString() << " in " << file.fileName().toStdString();
            }
        }
    }
    // Without this check, a scan that found no literals at all, for example in a wrong source
    // folder, would pass.
    EXPECT_FALSE(used.empty());
}

} // namespace
