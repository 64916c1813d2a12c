#include "GuiTest.h"

#include "ui/Font.h"
#include "ui/SymbolCatalogue.h"

#include <QDir>
#include <QFile>
#include <algorithm>

void GuiTest::SetUpTestSuite() {
    static const bool loaded = ui::loadUiFonts();
    ASSERT_TRUE(loaded);
}

ui::Environment GuiTest::environment() {
    ui::Environment env;
    env.symbols = std::make_shared<ui::SymbolCatalogue>();
    return env;
}

PoolThreads pooledThreads() {
    PoolThreads threads;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (!name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "Thread (pooled)")
            continue;
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        threads[task] = schedstat.open(QIODevice::ReadOnly)
                            ? schedstat.readAll().split(' ').value(0).toLongLong()
                            : -1;
    }
    return threads;
}

bool poolStayedIdle(const PoolThreads& before, const PoolThreads& after) {
    return std::all_of(after.begin(), after.end(), [&](const auto& thread) {
        const auto was = before.find(thread.first);
        return was != before.end() && was->second == thread.second;
    });
}

// Fontconfig keeps the patterns of fonts added at run time until the process ends; those are
// not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
