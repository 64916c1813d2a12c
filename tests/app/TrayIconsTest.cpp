#include "app/TrayIcons.h"

#include "ui/SymbolCatalogue.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A hicolor theme of its own holding the drop's status icon, as the install lays it out; the
// test's theme settings are put back when it ends.
class TrayIconsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(themes_.isValid());
        const QDir hicolor(themes_.filePath(QStringLiteral("hicolor")));
        ASSERT_TRUE(hicolor.mkpath(QStringLiteral("16x16/status")));
        QFile index(hicolor.filePath(QStringLiteral("index.theme")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=16x16/status\n\n"
                    "[16x16/status]\nSize=16\nContext=Status\nType=Threshold\n");
        index.close();
        const QPixmap drop =
            DewlightApp::trayGlyphOf(symbols_, QStringLiteral("drop")).pixmap(QSize(16, 16));
        ASSERT_TRUE(drop.save(hicolor.filePath(QStringLiteral("16x16/status/dewlight-drop.png"))));
        QIcon::setThemeSearchPaths({themes_.path()});
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
    void TearDown() override {
        QIcon::setThemeSearchPaths(searchPaths_);
        QIcon::setThemeName(themeName_);
    }

    const QStringList searchPaths_ = QIcon::themeSearchPaths();
    const QString themeName_ = QIcon::themeName();
    QTemporaryDir themes_;
    ui::SymbolCatalogue symbols_;
};

// An installed icon goes to the tray by its name, so that a panel draws it at its own size and
// in its theme; a symbol the theme lacks (nor any name its own falls back to) goes as its glyph
// alone, in every size it holds.
TEST_F(TrayIconsTest, NamesTheInstalledIconAndElseSendsTheGlyph) {
    EXPECT_EQ(DewlightApp::trayIconOf(symbols_, QStringLiteral("drop")).name(),
              QStringLiteral("dewlight-drop"));

    const QString warning = QStringLiteral("exclamationmark.triangle.fill");
    const QIcon bare = DewlightApp::trayIconOf(symbols_, warning);
    EXPECT_TRUE(bare.name().isEmpty());
    EXPECT_EQ(bare.availableSizes(), DewlightApp::trayGlyphOf(symbols_, warning).availableSizes());
    EXPECT_FALSE(bare.availableSizes().isEmpty());
}

// The names data/CMakeLists.txt installs the menu's symbols under.
TEST(TrayIconName, IsTheSymbolWithDashesAfterTheApplication) {
    const std::pair<QString, QString> names[] = {
        {QStringLiteral("drop"), QStringLiteral("dewlight-drop")},
        {QStringLiteral("drop.fill"), QStringLiteral("dewlight-drop-fill")},
        {QStringLiteral("exclamationmark.triangle.fill"),
         QStringLiteral("dewlight-exclamationmark-triangle-fill")},
    };
    for (const auto& [symbol, name] : names)
        EXPECT_EQ(DewlightApp::trayIconName(symbol), name) << symbol.toStdString();
}

} // namespace
