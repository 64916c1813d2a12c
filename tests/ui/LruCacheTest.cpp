#include "ui/LruCache.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Steps on a table of two, "+a" keeping a and "?a" looking it up, then which of a, b, c are kept.
// A lookup that finds an entry saves it from the next eviction; one that misses changes nothing.
TEST(LruCacheTest, EvictsTheLeastRecentlyUsed) {
    struct Case {
        const char* steps;
        QString kept;
    };
    const Case cases[] = {
        {"+a +b", "ab"},
        {"+a +b +c", "bc"},
        {"+a +b ?a +c", "ac"},
        {"+a +b ?b ?a +c", "ac"},
        {"+a +b ?a ?b +c", "bc"},
        {"+a +b ?c +c", "bc"},
        {"+a +b ?a +c ?a +b", "ab"},
    };
    for (const Case& c : cases) {
        LruCache<QString, int> cache(2);
        QHash<QString, int> last; // the value each key was last kept with
        int made = 0;
        for (const QString& step : QString::fromLatin1(c.steps).split(u' ')) {
            const QString key = step.mid(1);
            if (step.startsWith(u'+'))
                cache.insert(key, last[key] = ++made);
            else
                cache.find(key);
        }
        QString kept;
        for (const QString& key : QStringList{"a", "b", "c"})
            if (const int* value = cache.find(key)) {
                kept += key;
                EXPECT_EQ(*value, last.value(key)) << c.steps << " " << key.toStdString();
            }
        EXPECT_EQ(kept, c.kept) << c.steps;
    }
}

} // namespace
