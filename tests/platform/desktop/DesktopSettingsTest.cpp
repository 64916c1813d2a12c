#include "platform/desktop/DecorationPalette.h"
#include "platform/desktop/DesktopFont.h"
#include "platform/desktop/DesktopLocale.h"
#include "platform/desktop/PortalColorScheme.h"

#include <QDBusVariant>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

namespace {

using DewlightPlatform::DesktopScheme;

TEST(DesktopSchemeTest, ThePortalDecidesAndThePaletteStandsInWithoutAPreference) {
    const QPalette light(QColor(240, 240, 240));
    const QPalette dark(QColor(40, 40, 40));
    struct Case {
        std::optional<quint32> portal;
        const QPalette& palette;
        DesktopScheme expected;
    };
    const Case cases[] = {
        {1u, light, DesktopScheme::dark},  {2u, dark, DesktopScheme::light},
        {0u, dark, DesktopScheme::dark}, // no preference
        {0u, light, DesktopScheme::light}, {std::nullopt, dark, DesktopScheme::dark}, // no portal
        {7u, light, DesktopScheme::light}, // a value of a later version
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portal ? int(*c.portal) : -1);
        EXPECT_EQ(DewlightPlatform::resolveScheme(c.portal, c.palette), c.expected);
    }
}

TEST(DesktopSchemeTest, ThePortalsNumberIsFoundInsideItsVariants) {
    using DewlightPlatform::portalNumber;
    // Read answers a variant inside a variant; SettingChanged and ReadOne answer one.
    const QVariant once = QVariant::fromValue(QDBusVariant(QVariant::fromValue(quint32(1))));
    const QVariant twice = QVariant::fromValue(QDBusVariant(once));
    EXPECT_EQ(portalNumber(once), 1u);
    EXPECT_EQ(portalNumber(twice), 1u);
    EXPECT_EQ(portalNumber(QVariant::fromValue(quint32(2))), 2u);
    EXPECT_EQ(portalNumber(QVariant(QStringLiteral("1"))), std::nullopt);
    EXPECT_EQ(portalNumber(QVariant()), std::nullopt);
}

TEST(DesktopLocaleTest, TheEnvironmentsLocaleButNeverC) {
    struct Case {
        std::map<std::string, std::string> environment;
        const char* expected;
    };
    const Case cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, "de_DE"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_TIME", "fr_FR.UTF-8"}}, "fr_FR"},
        {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_TIME", "fr_FR"}, {"LANG", "de_DE"}}, "en_GB"},
        {{{"LC_ALL", ""}, {"LANG", "sv_SE.utf8@euro"}}, "sv_SE"}, // empty counts as unset
        {{{"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE"}}, "en_US"},
        {{{"LANG", "POSIX"}}, "en_US"},
        {{{"LANG", "C"}}, "en_US"},
        {{}, "en_US"},
        {{{"LANG", "xx_YY"}}, "en_US"}, // unknown to Qt
    };
    for (const Case& c : cases) {
        const QLocale locale =
            DewlightPlatform::desktopLocale([&](const char* name) -> std::optional<std::string> {
                const auto found = c.environment.find(name);
                if (found == c.environment.end())
                    return std::nullopt;
                return found->second;
            });
        EXPECT_EQ(locale.name().toStdString(), c.expected) << c.expected;
    }
}

TEST(DesktopFontTest, OnlyASizeTheDesktopSetCounts) {
    EXPECT_EQ(DewlightPlatform::desktopFontPointSize(QFont(QStringLiteral("Cantarell"), 11)), 11.0);
    QFont pixels(QStringLiteral("Noto Sans"));
    pixels.setPixelSize(14);
    EXPECT_EQ(DewlightPlatform::desktopFontPointSize(pixels), std::nullopt);
    EXPECT_EQ(DewlightPlatform::desktopFontPointSize(QFont(QStringLiteral("Sans Serif"), 9)),
              std::nullopt); // Qt's own stand-in
}

// A change of scheme makes Qt's own frames again, and only those: a window the compositor frames
// (KWin, sway) would get Qt's title bar under the compositor's. On Wayland Qt knows the margins
// of its own frames only; here a window shown full screen is one whose margins Qt knows none of.
TEST(DecorationPaletteTest, OnlyTheFramesQtDrawsAreMadeAgain) {
    QWindow framed;
    QWindow dialog;
    dialog.setFlags(Qt::Dialog);
    QWindow serverFramed;
    QWindow frameless;
    frameless.setFlags(Qt::Window | Qt::FramelessWindowHint);
    QWindow tool;
    tool.setFlags(Qt::Tool);
    QWindow hidden;
    for (QWindow* window : {&framed, &dialog, &serverFramed, &frameless, &tool, &hidden})
        window->resize(200, 100);
    for (QWindow* window : {&framed, &dialog, &frameless, &tool})
        window->show();
    serverFramed.showFullScreen();
    hidden.create();
    ASSERT_FALSE(framed.frameMargins().isNull());
    ASSERT_TRUE(serverFramed.frameMargins().isNull());

    const QList<QWindow*> remade = DewlightPlatform::remakeFrames();
    EXPECT_TRUE(remade.contains(&framed));
    EXPECT_TRUE(remade.contains(&dialog));
    for (QWindow* window : {&serverFramed, &frameless, &tool, &hidden})
        EXPECT_FALSE(remade.contains(window)) << window->flags();
    EXPECT_EQ(serverFramed.flags(), Qt::Window);
    EXPECT_FALSE(framed.frameMargins().isNull()) << "remade with its frame";
}

// Last in this file: the frame's roles stay on the application palette once set.
TEST(DecorationPaletteTest, QtsOwnFrameFollowsTheSchemeOnWaylandOnly) {
    const QPalette desktop = QGuiApplication::palette();
    ASSERT_EQ(DewlightPlatform::resolveScheme(std::nullopt, desktop), DesktopScheme::light);
    struct Case {
        const char* platform;
        DesktopScheme scheme;
        bool frameRolesSet;
    };
    // The X11 cases come last too: there nothing changes, whatever Wayland set before.
    const Case cases[] = {
        {"wayland", DesktopScheme::dark, true},     {"wayland-egl", DesktopScheme::light, true},
        {"wayland", DesktopScheme::dark, true},     {"xcb", DesktopScheme::light, false},
        {"offscreen", DesktopScheme::light, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        const QPalette before = QGuiApplication::palette();
        DewlightPlatform::followDecorations(c.scheme, QString::fromLatin1(c.platform));
        const QPalette after = QGuiApplication::palette();
        if (!c.frameRolesSet) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(after.resolveMask(), before.resolveMask());
            continue;
        }
        const bool dark = c.scheme == DesktopScheme::dark;
        const int ground = after.color(QPalette::Active, QPalette::Window).lightness();
        const int title = after.color(QPalette::Active, QPalette::WindowText).lightness();
        const int inactive = after.color(QPalette::Disabled, QPalette::WindowText).lightness();
        EXPECT_EQ(ground < 128, dark);
        EXPECT_EQ(title < 128, !dark);
        EXPECT_GT(std::abs(inactive - ground), 40); // still readable
        // A light frame has no line of its own: its ground is what parts it from white.
        if (!dark) {
            EXPECT_LT(ground, 210);
        }
        // Only the frame's roles: the rest stays the desktop's.
        EXPECT_EQ(after.color(QPalette::Active, QPalette::Base),
                  desktop.color(QPalette::Active, QPalette::Base));
        EXPECT_EQ(after.color(QPalette::Inactive, QPalette::Window),
                  desktop.color(QPalette::Inactive, QPalette::Window));
        // The scheme's fallback still reads the desktop's light palette.
        EXPECT_EQ(DewlightPlatform::desktopPalette(), desktop);
        EXPECT_EQ(DewlightPlatform::resolveScheme(0u, DewlightPlatform::desktopPalette()),
                  DesktopScheme::light);
    }
}

} // namespace
