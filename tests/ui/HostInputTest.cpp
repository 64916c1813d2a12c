// Mouse, hover, keyboard focus, shortcuts, wheel and tooltips routed to the tree.
#include "HostFixture.h"
#include "ui/Controls.h"
#include "ui/HostWidgets.h"

#include <QAccessible>
#include <QWheelEvent>

using namespace ui;

namespace {

// A 32 × 32 plain button whose hit shape is its circle, as the panel's footer buttons are.
Node circleButton(QString id, std::function<void()> action) {
    // The frame sets the 32 × 32 box and contentShape narrows hits to the circle inscribed in it,
    // so corners of the box are outside the button even though the fill's frame covers them.
    return button(fill(Shape::circle(), Color::primary().opacity(0.06))
                      .frame(32, 32)
                      .contentShape(Shape::circle()),
                  std::move(action))
        .buttonStyle(ButtonStyle::plain)
        .id(std::move(id));
}

TEST_F(HostTest, ClicksFollowTheHitShapeAndSkipDisabledControls) {
    int fired = 0, disabledFired = 0;
    auto host = makeHost([&] {
        // The second button is built the same way but disabled, so it differs from the first only
        // in that flag.
        return vstack({circleButton("round", [&] { ++fired; }),
                       circleButton("off", [&] { ++disabledFired; }).disabled()});
    });
    const QRectF round = frame(*host, u"round");
    ASSERT_EQ(round.size(), QSizeF(32, 32));

    // The centre is (16, 16) inside the frame, and (2, 2) lies √(14² + 14²) ≈ 19.8 from it, beyond
    // the radius of 16, so this click falls through the hit shape.
    click(*host, round.topLeft() + QPointF(2, 2)); // the corner, outside the circle
    EXPECT_EQ(fired, 0);
    click(*host, round.center());
    EXPECT_EQ(fired, 1);
    // A press that ends outside the control is cancelled.
    press(*host, round.center());
    // 20 px left of the frame's left edge, the release is outside even the square box, so the
    // press started on the button ends without firing it.
    release(*host, round.topLeft() + QPointF(-20, -2));
    EXPECT_EQ(fired, 1);

    // Clicking the disabled button's centre must not reach its action, even though its hit shape
    // is identical to the working one.
    click(*host, centre(*host, u"off"));
    EXPECT_EQ(disabledFired, 0);
}

TEST_F(HostTest, AControlOverATappableBackgroundTakesTheClick) {
    int card = 0, inner = 0;
    auto host = makeHost([&] {
        // The button's id is set before the padding, so the "inner" frame excludes the 20 px of
        // padding that the tappable background still covers.
        return button(verbatim("Inner"), [&] { ++inner; })
            .id("inner")
            .padding(20)
            .background(fill(Shape::rectangle(), Color::black()).onTap([&] { ++card; }));
    });
    click(*host, centre(*host, u"inner"));
    // 10 px up and left of the button lies within the 20 px padding: only the background is hit
    // there, so each handler fires once.
    click(*host, frame(*host, u"inner").topLeft() - QPointF(10, 10));
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(card, 1);
}

TEST_F(HostTest, HoverEntersAndLeavesOnceEach) {
    std::vector<bool> reports;
    auto host = makeHost([&] {
        return fill(Shape::rectangle(), Color::black())
            .frame(60, 40)
            .onHover([&](bool on) { reports.push_back(on); })
            .id("row");
    });
    const QRectF row = frame(*host, u"row");
    // Two moves inside the row and two outside check that staying inside or outside reports
    // nothing more, giving one true and one false.
    move(*host, row.center());
    move(*host, row.center() + QPointF(5, 5));
    move(*host, row.bottomRight() + QPointF(20, 20));
    move(*host, row.bottomRight() + QPointF(30, 20));
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    move(*host, row.center());
    leave(*host);
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true, false}));
    // A window hidden under the pointer gets no Leave: hiding ends the hover, and showing
    // again starts none until the pointer moves.
    move(*host, row.center());
    // Hiding while the pointer rests on the row ends the hover that the preceding move began,
    // adding the sixth report, a false.
    host->hide();
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true, false, true, false}));
    host->show();
    // Showing again leaves the count at 6: no hover starts until the next move.
    EXPECT_EQ(reports.size(), 6u);
    move(*host, row.center());
    EXPECT_EQ(reports.back(), true);
}

TEST_F(HostTest, TabAndShiftTabWalkFocusStopsInTreeOrder) {
    auto host = makeHost([&] {
        // Between "two" and "three", the disabled button and the plain fill are not focus stops,
        // so Tab passes over them.
        return vstack({button(verbatim("One"), [] {}).id("one"),
                       hstack({toggleSwitch(verbatim("Two"), false, [](bool) {}).id("two"),
                               button(verbatim("Skipped"), [] {}).disabled(),
                               fill(Shape::rectangle(), Color::black()).frame(10, 10)}),
                       button(verbatim("Three"), [] {}).id("three")});
    });
    std::vector<QString> walk;
    auto focusedExplicit = [&] {
        // The focus stop sits just inside the node carrying the id.
        for (QStringView id : {u"one", u"two", u"three"})
            if (host->focusedIdentity().startsWith(host->layout()->find(id)->identity))
                return id.toString();
        // Focus on none of the three ids yields an empty string, which would appear in the walk
        // and fail the comparison.
        return QString();
    };
    // Four Tabs go one, two, three, then wrap back to one; the two Shift-Tabs then wrap backwards
    // from one to three and on to two.
    for (int i = 0; i < 4; ++i) {
        key(*host, Qt::Key_Tab);
        walk.push_back(focusedExplicit());
    }
    key(*host, Qt::Key_Backtab, Qt::ShiftModifier);
    walk.push_back(focusedExplicit());
    key(*host, Qt::Key_Backtab, Qt::ShiftModifier);
    walk.push_back(focusedExplicit());
    EXPECT_EQ(walk, (std::vector<QString>{"one", "two", "three", "one", "three", "two"}));
    // Walking focus with the keyboard leaves the host marking the keyboard as used.
    EXPECT_TRUE(host->keyboardUsed());
}

// A clicked button keeps no focus for a later Space or Return, and the click hides the focus
// indicator; Tab goes on from the clicked button. A text field keeps the focus a click gives.
TEST_F(HostTest, AClickLeavesNoHiddenFocusAndTabGoesOnFromTheClickedControl) {
    int ones = 0, twos = 0;
    auto host = makeHost([&] {
        return vstack({button(verbatim("One"), [&] { ++ones; }).id("one"),
                       button(verbatim("Two"), [&] { ++twos; }).id("two"),
                       textField("", [](const QString&) {}).id("field")});
    });
    auto focusedIs = [&](QStringView id) {
        // The emptiness check keeps an unfocused host from ever matching an id.
        return !host->focusedIdentity().isEmpty() &&
               host->focusedIdentity().startsWith(host->layout()->find(id)->identity);
    };
    key(*host, Qt::Key_Tab);
    ASSERT_TRUE(focusedIs(u"one"));
    // A Tab-given focus draws the indicator, which the click below must take away.
    ASSERT_TRUE(host->focusIndicator());
    click(*host, centre(*host, u"two"));
    EXPECT_EQ(twos, 1);
    EXPECT_TRUE(host->focusedIdentity().isEmpty());
    EXPECT_FALSE(host->keyboardUsed());
    EXPECT_FALSE(host->focusIndicator());
    // With no focus after the click, neither Space nor Return can press "One" or "Two"; both
    // counts stay as they were.
    key(*host, Qt::Key_Space);
    key(*host, Qt::Key_Return);
    EXPECT_EQ(ones, 0);
    EXPECT_EQ(twos, 1);
    // Space marked the keyboard used but nothing is focused: still nothing to draw.
    EXPECT_FALSE(host->focusIndicator());
    // A second click on "Two" sets the place Tab goes on from: the next stop after it is the text
    // field.
    click(*host, centre(*host, u"two"));
    key(*host, Qt::Key_Tab);
    EXPECT_TRUE(focusedIs(u"field"));

    // Unlike a button, the field keeps the focus the click gave it.
    click(*host, centre(*host, u"field"));
    EXPECT_TRUE(focusedIs(u"field"));
}

TEST_F(HostTest, KeysMarkTheKeyboardUsedUntilTheWindowIsActivatedAgain) {
    bool window = false, panel = true;
    auto host = makeHost([&] {
        // Each builder copies the keyboardUsed flag it sees into a local, so the test can read
        // what each subtree was given on its last build.
        return vstack({withEnvironment([&](const Environment& env) {
                           window = env.keyboardUsed;
                           return button(verbatim("One"), [] {});
                       }),
                       withEnvironment([&](const Environment& env) {
                           panel = env.keyboardUsed;
                           return button(verbatim("Two"), [] {});
                       }).ignoresKeyboardUse()});
    });
    EXPECT_FALSE(window);
    key(*host, Qt::Key_Tab);
    EXPECT_TRUE(window);
    EXPECT_FALSE(panel);
    // Activating the window clears the flag for the whole tree and on the host.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(host.get(), &activate);
    EXPECT_FALSE(window);
    EXPECT_FALSE(host->keyboardUsed());
    // Any key, even one nothing handles, marks the keyboard used again.
    key(*host, Qt::Key_A);
    EXPECT_TRUE(window);
    EXPECT_FALSE(panel);
}

// The model of a switch whose owner may refuse a change: the switch shows only what it holds.
struct SwitchModel {
    // The value the switch is built from: it changes only when a request is accepted.
    bool on = false;
    bool refuses = false;
    // Counts every request, accepted or refused, so a repeated or missing action shows up.
    int sent = 0;
    void send(bool value) {
        ++sent;
        // A refusing owner counts the request but keeps the old value.
        if (!refuses)
            on = value;
    }
};

TEST_F(HostTest, SpaceSendsTheFocusedSwitchActionOnceAndItShowsOnlyThePublishedValue) {
    SwitchModel model;
    // Set only after makeHost returns; the action reads it only on a key or click, which all come
    // after that.
    ui::Host* raw = nullptr;
    auto host = makeHost([&] {
        return toggleSwitch(verbatim("Reminders"), model.on,
                            [&](bool value) {
                                model.send(value);
                                raw->invalidate(); // the model publishes a new state
                            })
            .id("switch");
    });
    raw = host.get();
    // The switch is the tree's only node, so the first accessible node's checked state is what it
    // shows; no state reads as off.
    auto shown = [&] { return host->accessibleNodes().front().checked.value_or(false); };
    key(*host, Qt::Key_Tab);
    key(*host, Qt::Key_Space);
    // Lets the rebuild the action asked for by invalidate run before the shown state is read.
    settle();
    EXPECT_EQ(model.sent, 1);
    EXPECT_TRUE(shown());

    // From here on requests are refused, so each further action should raise sent while the shown
    // value stays true.
    model.refuses = true;
    click(*host, centre(*host, u"switch"));
    settle();
    EXPECT_EQ(model.sent, 2);
    EXPECT_TRUE(shown());       // refused: still the old value
    key(*host, Qt::Key_Tab);    // the click left no focus; Tab comes back to the switch
    key(*host, Qt::Key_Return); // no default action in this window: Return presses it
    settle();
    EXPECT_EQ(model.sent, 3);
    EXPECT_TRUE(shown());
}

// A row of the shortcut table: whether the button is built, whether it is enabled, the keys
// pressed and how many times its action should run.
struct ShortcutCase {
    const char* name;
    bool present;
    bool enabled;
    QKeyCombination pressed;
    int fired;
};

TEST_F(HostTest, AShortcutWorksOnlyWhileItsButtonIsInTheTreeAndEnabled) {
    const QKeyCombination ctrlComma(Qt::ControlModifier, Qt::Key_Comma);
    const ShortcutCase cases[] = {
        {"present and enabled", true, true, ctrlComma, 1},
        {"other modifiers", true, true,
         QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Comma), 0},
        {"no modifier", true, true, QKeyCombination(Qt::Key_Comma), 0},
        {"disabled", true, false, ctrlComma, 0},
        {"absent", false, true, ctrlComma, 0},
    };
    // Each case gets a fresh host and a zeroed count, so no case carries state into the next.
    for (const ShortcutCase& c : cases) {
        int fired = 0;
        auto host = makeHost([&] {
            // The text keeps the stack non-empty when the button is absent.
            std::vector<Node> children{verbatim("Panel")};
            if (c.present)
                children.push_back(button(verbatim("Preferences"), [&] { ++fired; })
                                       .keyboardShortcut(ctrlComma)
                                       .disabled(!c.enabled));
            return vstack(children);
        });
        // The combination is split into key and modifiers for the fixture's key helper.
        key(*host, c.pressed.key(), c.pressed.keyboardModifiers());
        EXPECT_EQ(fired, c.fired) << c.name;
    }
}

// Return and Enter run the default action wherever the focus is; a disabled default keeps the
// key and does nothing, so the focused control is not pressed instead.
TEST_F(HostTest, ReturnRunsTheDefaultActionBeforeTheFocusedControl) {
    // The same steps run with the Return default enabled and disabled; SCOPED_TRACE labels
    // failures with which.
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        int days = 0, continued = 0;
        auto host = makeHost([&] {
            return vstack({button(verbatim("Monday"), [&] { ++days; }),
                           button(verbatim("Continue"), [&] { ++continued; })
                               .keyboardShortcut(QKeyCombination(Qt::Key_Return))
                               .disabled(!enabled)});
        });
        key(*host, Qt::Key_Tab); // Monday
        key(*host, Qt::Key_Return);
        // Keypad Enter counts as Return here, so an enabled default runs twice; a disabled one
        // swallows both keys and "Monday" still gets none.
        key(*host, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(continued, enabled ? 2 : 0);
        EXPECT_EQ(days, 0);
        // Space still presses the focused control, which shows the focus had been on "Monday" all
        // along.
        key(*host, Qt::Key_Space);
        EXPECT_EQ(days, 1);
    }
}

TEST_F(HostTest, PlainKeyShortcutsFireTheirRow) {
    int glasses = 0;
    auto host = makeHost([&] {
        return button(verbatim("A glass"), [&] { ++glasses; })
            .keyboardShortcut(QKeyCombination(Qt::Key_G));
    });
    key(*host, Qt::Key_G);
    // Shift+G does not match the plain G shortcut, so the count stays at 1.
    key(*host, Qt::Key_G, Qt::ShiftModifier);
    EXPECT_EQ(glasses, 1);
}

TEST_F(HostTest, TheWheelScrollsWithinTheContentAndTheOffsetSurvivesRebuilds) {
    int revision = 0;
    std::vector<bool> scrolled;
    auto host = makeHost(
        [&] {
            std::vector<Node> rows;
            for (int i = 0; i < 10; ++i)
                rows.push_back(fill(Shape::rectangle(), Color::black()).frame(100, 40));
            return vstack({verbatim(QString::number(revision)),
                           scrollView(vstack(rows, HorizontalAlignment::center, 0).id("content"),
                                      Axis::vertical, [&](bool away) { scrolled.push_back(away); })
                               .frame(100, 100)
                               .id("scroll")});
        },
        {200, 300});
    // With no scroll offset the content's top sits at the scroll view's top, the reference for
    // every offset below.
    const double top = frame(*host, u"scroll").top();
    auto wheel = [&](int notches) {
        const QPointF at = centre(*host, u"scroll");
        // The vertical angle delta is 120 per notch with negative meaning down; the first
        // assertion shows one notch moving the content 60 px.
        QWheelEvent event(at, host->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(host.get(), &event);
    };
    EXPECT_TRUE(scrolled.empty()); // at the top from the start: nothing to tell
    wheel(-1);
    EXPECT_DOUBLE_EQ(frame(*host, u"content").top(), top - 60);
    EXPECT_EQ(scrolled, std::vector<bool>{true});
    // Changing the text above and rebuilding must keep the 60 px offset.
    ++revision;
    host->rebuild();
    EXPECT_DOUBLE_EQ(frame(*host, u"content").top(), top - 60);
    wheel(-10); // 400 of content in a 100 window: at most 300
    EXPECT_DOUBLE_EQ(frame(*host, u"content").top(), top - 300);
    EXPECT_EQ(scrolled, std::vector<bool>{true}); // still away: told once
    // Ten notches up clamp at the top, and returning there is reported once as false.
    wheel(10);
    EXPECT_DOUBLE_EQ(frame(*host, u"content").top(), top);
    EXPECT_EQ(scrolled, (std::vector<bool>{true, false}));
}

// The tooltip of the element under the resting pointer, and what ends it.
TEST_F(HostTest, TooltipsShowTheTextOfTheNodeUnderThePointerUntilItIsDone) {
    // Each case ends a shown tooltip its own way; only the first, a move that stays within the
    // element, is expected to keep it.
    const struct {
        const char* name;
        std::function<void(ui::Host&)> end;
    } cases[] = {
        {"a move within the element keeps it",
         [](ui::Host& host) { move(host, frame(host, u"quit").topLeft() + QPointF(2, 2)); }},
        {"the pointer leaving the element",
         [](ui::Host& host) { move(host, centre(host, u"bare")); }},
        {"the pointer leaving the window", [](ui::Host& host) { leave(host); }},
        {"a key", [](ui::Host& host) { key(host, Qt::Key_Shift); }},
        {"a press", [](ui::Host& host) { press(host, centre(host, u"quit")); }},
        {"the window hiding", [](ui::Host& host) { host.hide(); }},
        // Drawn in the old scheme, it would stand out until it timed out.
        {"the window's scheme switching",
         [](ui::Host& host) {
             // The environment is copied, its scheme changed and set back, so the host sees a new
             // scheme with everything else the same.
             ui::Environment env = host.environment();
             env.scheme = ui::ColorScheme::dark;
             host.setEnvironment(std::move(env));
         }},
        {"time to read it passing",
         [this](ui::Host&) {
             // The test relies on 11 on the fixture clock being longer than a tooltip stays;
             // settle lets the timed end run.
             clock.advance(11);
             settle();
         }},
    };
    // A fresh host per case keeps a tooltip left by one case from reaching the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = makeHost([&] {
            return hstack(
                {fill(Shape::rectangle(), Color::black()).frame(40, 40).help("Quit").id("quit"),
                 fill(Shape::rectangle(), Color::black()).frame(40, 40).id("bare")});
        });
        // Sends the help event Qt delivers when the pointer rests, at the given point and its
        // global position.
        auto ask = [&](QPointF at) {
            QHelpEvent event(QEvent::ToolTip, at.toPoint(), host->mapToGlobal(at.toPoint()));
            QCoreApplication::sendEvent(host.get(), &event);
        };
        ask(centre(*host, u"bare"));
        // The "bare" element has no help text, so asking over it shows nothing.
        EXPECT_EQ(host->toolTip(), nullptr);
        move(*host, centre(*host, u"quit"));
        ask(centre(*host, u"quit"));
        ASSERT_NE(host->toolTip(), nullptr);
        EXPECT_EQ(host->toolTip()->text(), "Quit");
        // Readers hear it as a tooltip, as they heard Qt's own.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(host->toolTip());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->role(), QAccessible::ToolTip);
        EXPECT_EQ(read->text(QAccessible::Name), "Quit");
        c.end(*host);
        // c is an element of cases, so comparing its name pointer with the first element's picks
        // out only the first case.
        EXPECT_EQ(host->toolTip() != nullptr, c.name == cases[0].name);
    }
}

} // namespace
