// Menus, text fields and the accessibility bridge.
#include "HostFixture.h"
#include "ui/Controls.h"
#include "ui/HostAccessible.h"
#include "ui/HostWidgets.h"
#include "ui/TreeQuery.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QImage>
#include <QLineEdit>
#include <QMenu>

using namespace ui;

namespace ui {
// A change as a failed expectation shows it.
void PrintTo(const AccessibleChange& change, std::ostream* out) {
    *out << "{" << change.identity.toStdString() << ", " << int(change.kind) << "}";
}
} // namespace ui

namespace {

// The model behind the glass picker. glass is the value the picker shows, 250 of the three
// offered. sent records every value handed to the picker's send callback, in order, so a test can
// check what was sent.
struct Picked {
    int glass = 250;
    std::vector<int> sent;
};

// A picker over 200, 250 and 300 whose label reads the current value with " ml". The send callback
// captures model by reference, so the model must outlive every host built from this node. The
// ".id("glass")" lets tests find its frame and centre.
Node glassPicker(Picked& model) {
    return picker<int>(
               verbatim(QString::number(model.glass) + " ml"), model.glass, {200, 250, 300},
               [](const int& ml) {
                   return MenuItem{QString::number(ml) + " ml", false, true};
               },
               [&model](const int& ml) { model.sent.push_back(ml); })
        .id("glass");
}

// A page whose button asks before it erases, as the settings card does.
Node erasePage(int& erased) {
    // The flag starts false and lives in the host's state. The button writes true through the
    // binding, which presents the dialog on a later turn, so tests settle after clicking. The
    // confirm action captures erased by reference, so the counter must outlive the host.
    return withState<bool>([] { return false; },
                           [&erased](const Binding<bool>& asking) {
                               return button(verbatim("Erase…"), [asking] { asking.set(true); })
                                   .id("erase")
                                   .confirmationDialog(asking,
                                                       {.title = "Erase glasses and settings?",
                                                        .message = "Everything recorded goes.",
                                                        .confirm = "Erase data"},
                                                       [&erased] { ++erased; });
                           });
}

// Collects the label of each node the walk visits and joins them with '|'. The callback always
// returns false, so no node ends the walk, giving for instance "Cancel|Erase data".
QString texts(const std::vector<AccessibleNode>& nodes) {
    QStringList labels;
    firstAccessible(nodes, [&](const AccessibleNode& node) {
        labels << node.label;
        return false;
    });
    return labels.join(u'|');
}

TEST_F(HostTest, AConfirmationDialogAnswersOncePerPresentation) {
    int erased = 0;
    auto host = makeHost([&] { return erasePage(erased); });
    // Each ask clicks the erase button and settles, so the rebuild queued by the state write runs
    // and the dialog is up. It returns the open dialog, or nullptr if none opened.
    auto ask = [&] {
        click(*host, centre(*host, u"erase"));
        settle();
        return host->openDialog();
    };
    // Before any click the host has no dialog open.
    EXPECT_EQ(host->openDialog(), nullptr);

    // A modal window of the asking one, titled in full, its texts drawn by the layer.
    ConfirmationWindow* box = ask();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Erase glasses and settings?");
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->parentWidget(), host.get());
    EXPECT_EQ(&box->content().clock(), &clock)
        << "the dialog animates on the asking window's clock";
    EXPECT_EQ(texts(box->content().accessibleNodes()),
              "Erase glasses and settings?|Everything recorded goes.|Cancel|Erase data");
    // The dialog is at least confirmationWidth wide, whatever its texts need.
    EXPECT_GE(box->width(), int(confirmationWidth));
    // The desktop turns dark while it is up: the dialog follows.
    Environment dark = environment();
    dark.scheme = ColorScheme::dark;
    host->setEnvironment(dark);
    EXPECT_EQ(box->content().environment().scheme, ColorScheme::dark);

    // Return goes to the cancel button, which has the focus: nothing is sent.
    EXPECT_EQ(box->content().focusedAccessible()->label, "Cancel");
    // Return acts on the focused Cancel button. After settling, the dialog is gone and the erase
    // action never ran.
    key(box->content(), Qt::Key_Return);
    settle();
    EXPECT_EQ(host->openDialog(), nullptr);
    EXPECT_EQ(erased, 0);

    // The destructive button confirms once, however often it is pressed.
    box = ask();
    ASSERT_NE(box, nullptr);
    // The confirm button is found by the fixed confirmationConfirmId rather than a test-chosen id.
    const QPointF confirm = centre(box->content(), QString::fromLatin1(confirmationConfirmId));
    // Two clicks land before any settle. The count of 1 below shows the second press is ignored
    // once the first has answered.
    click(box->content(), confirm);
    click(box->content(), confirm);
    settle();
    EXPECT_EQ(erased, 1);
    EXPECT_EQ(host->openDialog(), nullptr);

    // Closing the window with the dialog up answers nothing, and it does not come back.
    ASSERT_NE(ask(), nullptr);
    // Closing the host while the dialog is up dismisses it without running either action. Showing
    // the host again does not bring it back, and erased stays at 1 from the earlier confirm.
    host->close();
    settle();
    EXPECT_EQ(host->openDialog(), nullptr);
    host->show();
    settle();
    EXPECT_EQ(host->openDialog(), nullptr);
    EXPECT_EQ(erased, 1);
}

TEST_F(HostTest, AMenuOpensAQMenuWithTheCheckMarkAndSendsOnlyANewChoice) {
    Picked model;
    auto host = makeHost([&] { return glassPicker(model); });
    // A click on the picker's centre opens a real QMenu that the host exposes through openMenu().
    click(*host, centre(*host, u"glass"));
    QMenu* menu = host->openMenu();
    ASSERT_NE(menu, nullptr);
    // One action per offered value, in the order given: 200, 250, 300. Only the current value,
    // 250, is checked.
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    std::vector<std::pair<QString, bool>> shown;
    for (QAction* action : actions)
        shown.emplace_back(action->text(), action->isChecked());
    EXPECT_EQ(shown, (std::vector<std::pair<QString, bool>>{
                         {"200 ml", false}, {"250 ml", true}, {"300 ml", false}}));

    // Triggering the checked entry sends nothing, since it matches the shown value.
    actions[1]->trigger(); // the shown value again
    EXPECT_TRUE(model.sent.empty());
    // Closing the menu and settling clears openMenu(), so the keyboard path below starts from a
    // closed menu.
    menu->close();
    settle();
    EXPECT_EQ(host->openMenu(), nullptr);

    // Tab moves focus to the picker, the only focusable control, and Space opens the menu.
    key(*host, Qt::Key_Tab);
    key(*host, Qt::Key_Space); // the keyboard opens it too
    ASSERT_NE(host->openMenu(), nullptr);
    // Entry 2 is 300, a new value, so exactly one send of 300 is recorded.
    host->openMenu()->actions()[2]->trigger();
    EXPECT_EQ(model.sent, (std::vector<int>{300}));
    host->openMenu()->close();
    settle();
}

// An open menu is read where it shows: inside the window, a menu whose items are the entries,
// the current one checked and focused, and the control that opened it no longer focused.
TEST_F(HostTest, AnOpenMenuReadsAsAMenuOfTheWindowWithTheFocusOnItsEntry) {
    Picked model;
    auto host = makeHost([&] { return vstack({verbatim("Glass size"), glassPicker(model)}); });
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(host.get());
    // The number of accessible children before the menu opens. The menu must be added after them.
    const int elements = window->childCount();
    key(*host, Qt::Key_Tab);
    key(*host, Qt::Key_Space);
    ASSERT_NE(host->openMenu(), nullptr);
    // The open menu is one extra child of the window, at index elements, the end of the list.
    ASSERT_EQ(window->childCount(), elements + 1);
    QAccessibleInterface* menu = window->child(elements);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
    EXPECT_EQ(menu->parent(), window);
    EXPECT_EQ(window->indexOfChild(menu), elements);
    struct Item {
        QString name;
        bool checked, focused;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> items;
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface* item = menu->child(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::MenuItem);
        EXPECT_EQ(item->parent(), menu);
        EXPECT_EQ(menu->indexOfChild(item), i);
        items.push_back({item->text(QAccessible::Name), bool(item->state().checked),
                         bool(item->state().focused)});
    }
    EXPECT_EQ(items,
              (std::vector<Item>{
                  {"200 ml", false, false}, {"250 ml", true, true}, {"300 ml", false, false}}));
    // The window's focus child is the menu's second item, the current choice of 250. Neither the
    // window nor any of its original children reports focus while the menu is open.
    EXPECT_EQ(window->focusChild(), menu->child(1));
    EXPECT_FALSE(window->state().focused);
    for (int i = 0; i < elements; ++i)
        EXPECT_FALSE(window->child(i)->state().focused) << i;

    // The keys move the focus along the entries; a reader's press picks one and closes the menu.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Key_Down goes straight to the QMenu, and the accessible focus follows it from item 1 to item
    // 2.
    QCoreApplication::sendEvent(host->openMenu(), &down);
    EXPECT_TRUE(menu->child(2)->state().focused);
    EXPECT_FALSE(menu->child(1)->state().focused);
    // A reader's press on item 2 picks 300 and closes the menu. The window's child count falls
    // back to what it was before.
    menu->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(model.sent, (std::vector<int>{300}));
    EXPECT_EQ(host->openMenu(), nullptr);
    EXPECT_EQ(window->childCount(), elements);
}

// A single choice: the entries are exclusive and only the current one is drawn with a mark,
// on the ground of the window's scheme.
TEST_F(HostTest, AMenuMarksOnlyTheCurrentChoiceInTheWindowsScheme) {
    // The same checks run once per scheme. SCOPED_TRACE tags any failure with the scheme's name.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        Picked model;
        auto host = makeHost([&] { return glassPicker(model); });
        Environment env = environment();
        env.scheme = scheme;
        host->setEnvironment(env);
        click(*host, centre(*host, u"glass"));
        QMenu* menu = host->openMenu();
        ASSERT_NE(menu, nullptr);
        // The entries share one action group, and it is exclusive, so checking one unchecks the
        // others.
        ASSERT_NE(menu->actions()[0]->actionGroup(), nullptr);
        EXPECT_TRUE(menu->actions()[0]->actionGroup()->isExclusive());
        EXPECT_EQ(menu->activeAction(), menu->actions()[1]); // the keys start from it

        // The menu is grabbed as an image. Pixel (2,2), just inside the corner, is taken as its
        // ground: lighter than 0.5 only in the light scheme.
        const QImage picture = menu->grab().toImage();
        const double ground = picture.pixelColor(2, 2).lightnessF();
        EXPECT_EQ(ground > 0.5, scheme == ColorScheme::light) << ground;
        std::vector<bool> marked;
        for (QAction* action : menu->actions()) {
            // The row's own ground, then anything else drawn before its text.
            const QRect row = menu->actionGeometry(action);
            // The row's ground is sampled 3 px in from the row's right edge at mid-height.
            const QColor rowGround = picture.pixelColor(row.right() - 3, row.center().y());
            bool drawn = false;
            // Scans the band 4 px in from the row's top and bottom, over x from left+4 to left+27.
            // Any pixel differing from the row's ground counts as drawn. Only the 250 row should
            // show a mark there.
            for (int y = row.top() + 4; y <= row.bottom() - 4; ++y)
                for (int x = row.left() + 4; x < row.left() + 28; ++x)
                    drawn = drawn || picture.pixelColor(x, y) != rowGround;
            marked.push_back(drawn);
        }
        EXPECT_EQ(marked, (std::vector<bool>{false, true, false}));
        menu->close();
        settle();
    }
}

TEST_F(HostTest, ATextFieldIsARealLineEditThatSendsEdits) {
    QString name = "Ada";
    std::vector<QString> edits;
    auto host = makeHost([&] {
        return vstack({button(verbatim("Before"), [] {}),
                       textField(
                           name, [&](const QString& text) { edits.push_back(text); }, "Name")
                           .frame(160, 28)
                           .id("field")});
    });
    // The field's element may wrap others. The loop follows the first child down to the innermost
    // element, whose identity keys the host's QLineEdit.
    const Element* field = host->layout()->find(u"field");
    const Element* inner = field;
    while (!inner->children.empty())
        inner = &inner->children.front();
    QLineEdit* edit = host->lineEdit(inner->identity);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Ada");
    EXPECT_EQ(edit->placeholderText(), "Name");
    // The line edit sits exactly on the innermost element's frame, rounded outward to whole
    // pixels.
    EXPECT_EQ(QRectF(edit->geometry()), inner->frame.toAlignedRect());

    // Typing "a" with the cursor at 3, after "Ada", makes "Adaa". Exactly one edit is reported.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    edit->setCursorPosition(3);
    QCoreApplication::sendEvent(edit, &typed);
    EXPECT_EQ(edits, (std::vector<QString>{"Adaa"}));

    // The published text replaces the field's while the user is not typing in it.
    name = "Grace";
    // After rebuild the same QLineEdit object shows the new bound text, "Grace".
    host->rebuild();
    EXPECT_EQ(edit->text(), "Grace");

    // Tab reaches the field through the host's chain; ending the edit leaves it.
    key(*host, Qt::Key_Tab);
    key(*host, Qt::Key_Tab);
    EXPECT_EQ(host->focusedIdentity(),
              host->layout()->find(u"field")->children.front().children.front().identity);
    // endEditing returns true when it clears a focused field, leaving no focused identity. A
    // second call finds nothing to end and returns false.
    EXPECT_TRUE(host->endEditing());
    EXPECT_TRUE(host->focusedIdentity().isEmpty());
    EXPECT_FALSE(host->endEditing());
}

TEST_F(HostTest, TheAccessibilityTreeReadsRolesNamesAndStates) {
    auto host = makeHost(
        [&] {
            return vstack(
                {verbatim("Settings").accessibility({.traits = Accessibility::header}),
                 hstack({symbol("drop").accessibilityHidden(), verbatim("Reminders"), spacer(),
                         toggleSwitch(verbatim("Reminders"), true, [](bool) {})
                             .accessibility({.hint = QString("Only during working hours")})}),
                 hstack({verbatim("Glass"), verbatim("250 ml")})
                     .accessibility({.combineChildren = true}),
                 button(verbatim("General"), [] {})
                     .accessibility({.traits = Accessibility::selected}),
                 button(verbatim("Erase"), [] {}).disabled(), symbol("gearshape"),
                 // Qt's bridge reads no text value: the description carries it.
                 button(verbatim("9:00"), [] {})
                     .accessibility({.label = QString("Start"), .value = QString("9:00")}),
                 button(verbatim("A glass"), [] {})
                     .accessibility({.value = QString("2 grouped entries"),
                                     .hint = QString("A good time for a glass")})});
        },
        {320, 400});
    // The host's accessible interface is the root whose direct children are read below.
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(host.get());
    ASSERT_NE(root, nullptr);
    struct Row {
        QAccessible::Role role;
        QString name;
        bool disabled, selected, checked;
        QString description;
    };
    std::vector<Row> rows;
    // Reads role, name, the disabled, selected and checked states, and the description of each
    // direct child. Every child must report the root as its parent and its own index.
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->parent(), root);
        EXPECT_EQ(root->indexOfChild(child), i);
        const QAccessible::State state = child->state();
        rows.push_back({child->role(), child->text(QAccessible::Name), bool(state.disabled),
                        bool(state.selected), bool(state.checked),
                        child->text(QAccessible::Description)});
    }
    // Nine rows. The hidden symbol and the spacer give none. The inner hstack's text and switch
    // appear directly under the root. The combined row reads its texts joined by ", ". A
    // description joins value and hint the same way, "2 grouped entries, A good time for a glass".
    const std::vector<std::tuple<QAccessible::Role, QString, bool, bool, bool, QString>> expected{
        {QAccessible::Heading, "Settings", false, false, false, ""},
        {QAccessible::StaticText, "Reminders", false, false, false, ""},
        {QAccessible::CheckBox, "Reminders", false, false, true, "Only during working hours"},
        {QAccessible::StaticText, "Glass, 250 ml", false, false, false, ""},
        {QAccessible::Button, "General", false, true, false, ""},
        {QAccessible::Button, "Erase", true, false, false, ""},
        {QAccessible::Graphic, "", false, false, false, ""},
        {QAccessible::Button, "Start", false, false, false, "9:00"},
        {QAccessible::Button, "A glass", false, false, false,
         "2 grouped entries, A good time for a glass"},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& [role, name, disabled, selected, checked, description] = expected[i];
        EXPECT_EQ(rows[i].role, role) << i;
        EXPECT_EQ(rows[i].name, name) << i;
        EXPECT_EQ(rows[i].disabled, disabled) << i;
        EXPECT_EQ(rows[i].selected, selected) << i;
        EXPECT_EQ(rows[i].checked, checked) << i;
        EXPECT_EQ(rows[i].description, description) << i;
    }
}

// A screen reader announces a window by its role: a frame, or a dialog when it is modal, never
// the filler Qt makes of a plain widget; the host inside a window is the window's content.
TEST_F(HostTest, WindowsReadAsFramesOrDialogs) {
    // Reads the accessible role Qt reports for a widget through its interface.
    const auto roleOf = [](QWidget& widget) {
        return QAccessible::queryAccessibleInterface(&widget)->role();
    };
    // A host shown on its own is a top-level window, so it reads as Window.
    auto alone = makeHost([] { return verbatim("Alone"); });
    EXPECT_EQ(roleOf(*alone), QAccessible::Window);

    // A host made as the child of a plain window reads as Client, and its accessible parent is
    // that window's interface.
    QWidget window(nullptr, Qt::Window);
    Host inside([] { return verbatim("Inside"); }, environment(), clock, &window);
    window.show();
    settle();
    EXPECT_EQ(roleOf(window), QAccessible::Window);
    EXPECT_EQ(roleOf(inside), QAccessible::Client);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&inside)->parent(),
              QAccessible::queryAccessibleInterface(&window));

    // The same kind of window made application-modal reads as Dialog.
    QWidget modal(nullptr, Qt::Window);
    modal.setWindowModality(Qt::ApplicationModal);
    EXPECT_EQ(roleOf(modal), QAccessible::Dialog);
    QWidget part(&window); // not a window: Qt's own reading stays
    EXPECT_EQ(roleOf(part), QAccessible::Client);
}

TEST_F(HostTest, ContainersAreOneElementWhoseChildrenStayReachable) {
    int allowed = 0;
    auto host = makeHost(
        [&] {
            // A notice with a trailing control, a status row with a combined text block, and
            // a container inside a button, which reads as the button alone.
            return vstack({hstack({symbol("info.circle").accessibilityHidden(),
                                   verbatim("Notifications are off"), spacer(0),
                                   button(verbatim("Allow"), [&] { ++allowed; }).id("allow")})
                               .accessibility({.container = true}),
                           hstack({symbol("clock").accessibilityHidden(),
                                   vstack({verbatim("Paused"), verbatim("Until 9:00")})
                                       .accessibility({.combineChildren = true}),
                                   button(verbatim("Resume"), [] {})})
                               .accessibility({.label = QString("Status"), .container = true}),
                           button(hstack({verbatim("Open"), verbatim("Settings")})
                                      .accessibility({.container = true}),
                                  [] {}),
                           verbatim("Version 1.0")});
        },
        {320, 320});
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(host.get());
    // Four elements: the notice group, the status group, the button, and the version text.
    ASSERT_EQ(root->childCount(), 4);
    auto describe = [](QAccessibleInterface* element) {
        return std::make_tuple(element->role(), element->text(QAccessible::Name),
                               element->childCount());
    };
    using Row = std::tuple<QAccessible::Role, QString, int>;
    // Containers read as Grouping with two children each. Hidden symbols and the spacer give
    // nothing. Only the status group carries a name, "Status". The button's inner container is
    // folded into its name, "Open, Settings", with no children.
    EXPECT_EQ(describe(root->child(0)), Row(QAccessible::Grouping, "", 2));
    EXPECT_EQ(describe(root->child(1)), Row(QAccessible::Grouping, "Status", 2));
    EXPECT_EQ(describe(root->child(2)), Row(QAccessible::Button, "Open, Settings", 0));
    EXPECT_EQ(describe(root->child(3)), Row(QAccessible::StaticText, "Version 1.0", 0));

    QAccessibleInterface* notice = root->child(0);
    EXPECT_EQ(describe(notice->child(0)), Row(QAccessible::StaticText, "Notifications are off", 0));
    EXPECT_EQ(describe(notice->child(1)), Row(QAccessible::Button, "Allow", 0));
    EXPECT_EQ(describe(root->child(1)->child(0)),
              Row(QAccessible::StaticText, "Paused, Until 9:00", 0));
    EXPECT_EQ(describe(root->child(1)->child(1)), Row(QAccessible::Button, "Resume", 0));

    // The nested control knows where it lies, acts, and takes the focus.
    QAccessibleInterface* allow = notice->child(1);
    EXPECT_EQ(allow->parent(), notice);
    EXPECT_EQ(notice->parent(), root);
    EXPECT_EQ(notice->indexOfChild(allow), 1);
    // The Allow button's centre, mapped to screen coordinates. A hit test resolves to the notice
    // at the root and to Allow inside the notice.
    const QPoint inside = host->mapToGlobal(centre(*host, u"allow").toPoint());
    EXPECT_EQ(root->childAt(inside.x(), inside.y()), notice);
    EXPECT_EQ(notice->childAt(inside.x(), inside.y()), allow);
    // The accessible press runs the button's closure directly, raising allowed to 1.
    allow->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(allowed, 1);
    // One Tab focuses Allow, the first focusable control, even though it sits inside a group.
    key(*host, Qt::Key_Tab);
    EXPECT_EQ(root->focusChild(), allow);
    EXPECT_TRUE(allow->state().focused);
}

// A reader keeps what it read of an element: a name, a value or a state that a rebuild changes in
// place is announced on that element, inside a group too. Of what came or went only the outermost
// element is announced, and an element that stayed is not announced again.
TEST(AccessibleChanges, OnlyWhatCameWentOrChangedIsAnnounced) {
    using Role = AccessibleNode::Role;
    // Builds a flat node from identity, role, label, value and hint. Value and hint default to
    // empty.
    const auto element = [](QString identity, Role role, QString label, QString value = {},
                            QString hint = {}) {
        AccessibleNode node;
        node.identity = identity;
        node.role = role;
        node.label = label;
        node.value = value;
        node.hint = hint;
        return node;
    };
    // Every menu node has identity "start", so the cases compare the same element across before
    // and after.
    const auto menu = [&](QString label, QString value, QString hint = {}) {
        return element("start", Role::menuButton, label, value, hint);
    };
    // Wraps nodes in a group with an empty label. Its identity defaults to "row", so two groups
    // need distinct identities.
    const auto inGroup = [&](std::vector<AccessibleNode> nodes, QString identity = "row") {
        AccessibleNode row = element(identity, Role::group, {});
        row.children = std::move(nodes);
        return row;
    };
    const auto day = [&](bool checked, bool disabled = false) {
        AccessibleNode node = element("monday", Role::toggle, "Monday");
        node.checked = checked;
        node.disabled = disabled;
        return node;
    };
    const auto section = [&](bool selected) {
        AccessibleNode node = element("general", Role::button, "General");
        node.selected = selected;
        return node;
    };
    // Two static texts used as bystanders, which must not be announced unless they change or move.
    const AccessibleNode days = element("days", Role::staticText, "Days");
    const AccessibleNode count = element("count", Role::staticText, "2 glasses");
    using Kind = AccessibleChange::Kind;
    using Changes = std::vector<AccessibleChange>;
    struct Case {
        const char* what;
        std::vector<AccessibleNode> before, after;
        Changes expected;
    };
    // Each case compares before with after. The expected changes are listed in their announced
    // order: name before description, checked before enabled, removals before creations. A role
    // change counts as removal plus creation under the same identity.
    const Case cases[] = {
        {"a new value",
         {menu("Start", "9:00"), days},
         {menu("Start", "9:30"), days},
         {{"start", Kind::description}}},
        {"nothing new", {menu("Start", "9:00"), days}, {menu("Start", "9:00"), days}, {}},
        {"a new name",
         {menu("Start", "9:00"), count},
         {menu("Begin", "9:00"), element("count", Role::staticText, "3 glasses")},
         {{"start", Kind::name}, {"count", Kind::name}}},
        {"both",
         {menu("Start", "9:00")},
         {menu("Begin", "9:30")},
         {{"start", Kind::name}, {"start", Kind::description}}},
        {"a new hint",
         {menu("Start", "9:00")},
         {menu("Start", "9:00", "Your first hour")},
         {{"start", Kind::description}}},
        {"inside a group",
         {inGroup({menu("Start", "9:00")})},
         {inGroup({menu("Start", "9:30")})},
         {{"start", Kind::description}}},
        {"checked", {day(false)}, {day(true)}, {{"monday", Kind::checked}}},
        {"disabled", {day(true)}, {day(true, true)}, {{"monday", Kind::enabled}}},
        {"unchecked and enabled",
         {day(true, true)},
         {day(false)},
         {{"monday", Kind::checked}, {"monday", Kind::enabled}}},
        {"selected", {section(false)}, {section(true)}, {{"general", Kind::selected}}},
        {"one comes, one goes, the rest stays",
         {count, days},
         {count, menu("Start", "9:00")},
         {{"days", Kind::removed}, {"start", Kind::created}}},
        {"a group comes with what it holds",
         {count},
         {count, inGroup({days, menu("Start", "9:00")})},
         {{"row", Kind::created}}},
        {"a group goes with what it holds",
         {inGroup({days, menu("Start", "9:00")}), count},
         {count},
         {{"row", Kind::removed}}},
        {"a new role is a new element",
         {element("start", Role::staticText, "Start")},
         {menu("Start", "9:00")},
         {{"start", Kind::removed}, {"start", Kind::created}}},
        {"moved into another group",
         {inGroup({days}, "first"), inGroup({}, "second")},
         {inGroup({}, "first"), inGroup({days}, "second")},
         {{"days", Kind::removed}, {"days", Kind::created}}},
    };
    // Runs every case. A failure prints the case's text and the changes through PrintTo.
    for (const Case& c : cases)
        EXPECT_EQ(accessibleChanges(c.before, c.after), c.expected) << c.what;
}

TEST_F(HostTest, AccessibleActionsPressAndToggle) {
    bool on = false;
    int pressed = 0;
    auto host = makeHost([&] {
        return vstack({toggleSwitch(verbatim("Open at Login"), on, [&](bool v) { on = v; }),
                       button(verbatim("Quit"), [&] { ++pressed; })});
    });
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(host.get());
    ASSERT_EQ(root->childCount(), 2);
    // The switch offers only the toggle action and the button only the press action.
    QAccessibleActionInterface* toggle = root->child(0)->actionInterface();
    QAccessibleActionInterface* press = root->child(1)->actionInterface();
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(toggle->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
    EXPECT_EQ(press->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // Each action runs its control's closure directly: the switch's callback sets on to true, and
    // the button's raises pressed to 1.
    toggle->doAction(QAccessibleActionInterface::toggleAction());
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(on);
    EXPECT_EQ(pressed, 1);
}

// A button read as a toggle with what is drawn around it (a day of the week in its ring) is one
// element: checked or not, toggled by its action, and focused when its button has the focus.
TEST_F(HostTest, AButtonReadWithItsRingAsAToggleTakesTheFocus) {
    bool monday = true;
    auto host = makeHost([&] {
        // The bound checked value is read from monday on each build, so rebuild reflects what the
        // button's closure changed.
        return hstack({button(verbatim("M"), [&] { monday = !monday; })
                           .padding(2)
                           .accessibility({.label = QString("Monday"),
                                           .traits = Accessibility::toggle,
                                           .checked = monday}),
                       button(verbatim("Quit"), [] {})});
    });
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(host.get());
    ASSERT_EQ(root->childCount(), 2);
    QAccessibleInterface* day = root->child(0);
    EXPECT_EQ(day->role(), QAccessible::CheckBox);
    EXPECT_EQ(day->text(QAccessible::Name), "Monday");
    EXPECT_TRUE(day->state().checkable);
    EXPECT_TRUE(day->state().checked);
    EXPECT_FALSE(day->state().selected);
    EXPECT_FALSE(day->state().focused);

    // The first Tab focuses the Monday button, and its accessible element reports focus. Quit does
    // not.
    key(*host, Qt::Key_Tab);
    EXPECT_EQ(root->focusChild(), day);
    EXPECT_TRUE(day->state().focused);
    EXPECT_FALSE(root->child(1)->state().focused);

    day->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(monday);
    // After rebuild, child 0 is still the same interface pointer, now reading unchecked.
    host->rebuild(); // the same element, read again
    EXPECT_EQ(root->child(0), day);
    EXPECT_FALSE(day->state().checked);
}

} // namespace

namespace {

TEST_F(HostTest, ControlSizesFixTheHeightOfBorderedButtonsAndSwitches) {
    // The sizes run from smallest to largest, each with a name for failure messages.
    const std::pair<ControlSize, const char*> sizes[] = {{ControlSize::mini, "mini"},
                                                         {ControlSize::small, "small"},
                                                         {ControlSize::regular, "regular"},
                                                         {ControlSize::large, "large"},
                                                         {ControlSize::extraLarge, "extra large"}};
    QSizeF smaller(0, 0); // each size's button is taller and wider than the one before
    for (const auto& [size, name] : sizes) {
        // At each size, a bordered button's height equals controlMetrics(size).height, and a
        // switch's size equals switchSize(size). Each size's button must be taller and wider than
        // the previous one.
        const Layout layout(vstack({button(verbatim("OK"), [] {}).id("button"),
                                    toggleSwitch(verbatim("On"), true, [](bool) {}).id("switch")})
                                .controlSize(size),
                            environment(), {});
        EXPECT_EQ(layout.frame(u"button").height(), controlMetrics(size).height) << name;
        EXPECT_EQ(layout.frame(u"switch").size(), switchSize(size)) << name;
        EXPECT_GT(layout.frame(u"button").height(), smaller.height()) << name;
        EXPECT_GT(layout.frame(u"button").width(), smaller.width()) << name;
        smaller = layout.frame(u"button").size();
        // A plain-style button built without a control size stays shorter than the large control
        // height at every step.
        const Layout plain(button(verbatim("OK"), [] {}).buttonStyle(ButtonStyle::plain).id("b"),
                           environment(), {});
        EXPECT_LT(plain.frame(u"b").height(), controlMetrics(ControlSize::large).height) << name;
    }
}

// Renders the host and its child widgets over an opaque white image, then reads one pixel.
// Translucent paint therefore blends toward white.
QColor pixel(Host& host, QPointF at) {
    QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixelColor(at.toPoint());
}

TEST_F(HostTest, ButtonsDrawTheirPressedAndDisabledStates) {
    auto host = makeHost([&] {
        return vstack({button(verbatim("Go"), [] {}).buttonStyle(ButtonStyle::prominent).id("go"),
                       button(verbatim("Go"), [] {})
                           .buttonStyle(ButtonStyle::prominent)
                           .disabled()
                           .id("off")});
    });
    // Just inside the bezel, clear of the label.
    const QPointF go = frame(*host, u"go").topLeft() + QPointF(14, 14);
    const QPointF off = frame(*host, u"off").topLeft() + QPointF(14, 14);
    // The colour at rest, then while held down. Pressed must be darker, and after release the
    // colour returns exactly to rest.
    const QColor rest = pixel(*host, go);
    press(*host, go);
    const QColor down = pixel(*host, go);
    release(*host, go);
    EXPECT_LT(down.lightness(), rest.lightness());
    EXPECT_EQ(pixel(*host, go), rest);
    // The disabled button's bezel is lighter than the enabled one at rest.
    const QColor faded = pixel(*host, off);
    EXPECT_GT(faded.lightness(), rest.lightness()); // faded over white
    press(*host, off);
    EXPECT_EQ(pixel(*host, off), faded); // a disabled button is never drawn pressed
    release(*host, off);
}

TEST_F(HostTest, ReduceMotionShowsAnimatedValuesAtOnce) {
    double target = 0;
    Environment env = environment();
    env.reduceMotion = true;
    // Fades a black square over one second on a clock the test never advances, so only
    // reduceMotion can make the new value appear.
    Host host(
        [&] {
            return fill(Shape::rectangle(), Color::black())
                .frame(20, 20)
                .animatedOpacity(target, Animation::linear(1));
        },
        env, clock);
    host.resize(20, 20);
    // Opacity 0 lets the white ground show. After the target becomes 1 and the host rebuilds, the
    // pixel is black at once.
    EXPECT_EQ(pixel(host, {10, 10}), QColor(Qt::white));
    target = 1;
    host.rebuild();
    EXPECT_EQ(pixel(host, {10, 10}), QColor(Qt::black));
}

} // namespace
