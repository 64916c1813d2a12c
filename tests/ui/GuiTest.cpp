#include "GuiTest.h"

#include "ui/Font.h"
#include "ui/SymbolCatalogue.h"

#include <QDir>
#include <QFile>
#include <QThread>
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
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        long long& switches = threads[task];
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("voluntary_ctxt_switches:") ||
                    line.startsWith("nonvoluntary_ctxt_switches:"))
                    switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return threads;
}

bool poolStayedIdle(const PoolThreads& before) {
    const auto idle = [&](const PoolThreads& now) {
        return std::all_of(now.begin(), now.end(), [&](const auto& thread) {
            const auto was = before.find(thread.first);
            return was != before.end() && was->second == thread.second;
        });
    };
    if (idle(pooledThreads()))
        return true;
    QThread::msleep(100);
    return idle(pooledThreads());
}

// Fontconfig keeps the patterns of fonts added at run time until the process ends; those are
// not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
