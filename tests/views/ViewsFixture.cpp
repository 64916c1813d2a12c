/*
 * Builds the environments, windows and plain states the view tests share. Both environments start
 * from the kit's environment for the scheme, set US English, and add a Gregorian calendar in
 * `ViewsTest::zone`. `shipped` adds the application's localizer, while `keyed` leaves texts as
 * keys. `window` lays the view out once to learn its height at the given width, then shows a host
 * of that size and settles it.
 */
#include "ViewsFixture.h"

#include "platform/calendar/Calendar.h"
#include "tests/support/PlainPanel.h"
#include "ui/Localization.h"
#include "ui/TreeQuery.h"
#include "views/ViewEnvironment.h"

using namespace DewlightViews;

namespace {

ui::Environment base(ui::ColorScheme scheme) {
    ui::Environment env = KitTest::environment(scheme);
    env.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    // The calendar is shared through the environment under `CalendarKey`, so views read dates in
    // the fixture's zone.
    env.set(CalendarKey, std::make_shared<const DewlightPlatform::Calendar>(
                             DewlightPlatform::Calendar::gregorian(ViewsTest::zone)));
    return env;
}

} // namespace

ui::Environment ViewsTest::keyed(ui::ColorScheme scheme) {
    return base(scheme);
}

ui::Environment ViewsTest::shipped(ui::ColorScheme scheme) {
    ui::Environment env = base(scheme);
    env.localizer = ui::shippedLocalizer(env.locale);
    return env;
}

std::unique_ptr<ui::Host> ViewsTest::window(const ui::Host::View& view, const ui::Environment& env,
                                            double width) {
    auto host = std::make_unique<ui::Host>(view, env, clock);
    // The height is measured with the width fixed and the height open, then rounded up so the
    // window does not clip the last row.
    const double height = ui::Layout(view(), env, {width, std::nullopt}).size().height();
    host->resize(int(width), int(std::ceil(height)));
    host->show();
    settle();
    return host;
}

QStringList ViewsTest::shownTexts(const ui::Element& element) {
    QStringList found;
    for (const ui::Element* e : texts(element))
        found << e->text;
    return found;
}

bool ViewsTest::shows(const ui::Layout& layout, const QString& id, const QString& text) {
    const ui::Element* element = layout.find(id);
    // A missing id gives false rather than failing the test.
    return element && shownTexts(*element).contains(text);
}

const ui::AccessibleNode* ViewsTest::accessible(const std::vector<ui::AccessibleNode>& tree,
                                                const QString& label) {
    return ui::firstAccessible(tree,
                               [&](const ui::AccessibleNode& node) { return node.label == label; });
}

Date ViewsTest::at(int hour, int minute, int day) {
    const auto calendar = DewlightPlatform::Calendar::gregorian(zone);
    DewlightPlatform::DateComponents parts;
    parts.year = 2026;
    parts.month = 10;
    parts.day = day;
    parts.hour = hour;
    parts.minute = minute;
    // Seconds are zero, so `at(14, 5)` is 14:05:00 on day 23 of month 10 of 2026 in the fixture's
    // zone.
    parts.second = 0;
    return calendar.date(parts).value();
}

RozivPreferencesState ViewsTest::plainPreferences() {
    RozivPreferencesState state;
    state.startMinute = 540;
    state.endMinute = 1080;
    state.days = {1, 2, 3, 4, 5};
    state.glassMilliliters = 250;
    state.intervalMinutes = 60;
    state.lowerRange = 3;
    state.upperRange = 5;
    return state;
}

RozivPanelState ViewsTest::plainState() {
    // The plain panel is built around 14:05 on the default day 23.
    return DewlightTest::plainPanel(at(14, 5));
}
