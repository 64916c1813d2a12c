#pragma once

#include "ui/Environment.h"

#include <QString>
#include <gtest/gtest.h>
#include <map>

// Fonts and painting need the GUI application of tests/support; the UI font is loaded once for
// the run, as the app does at start.
class GuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static ui::Environment environment();
};

// The threads of Qt's pools in this process, by the name Qt gives them, each with the times it
// has been switched out: the raster engine hands a fill of many spans to its pool, whose threads
// would then wake on every frame. A thread kept idle from an earlier paint shows its use by
// running.
using PoolThreads = std::map<QString, long long>; // switches by thread id
PoolThreads pooledThreads();
// Whether no thread of the pools started or ran since `before` was read. A thread that idled out
// meanwhile runs as it ends: it is looked at again once it is gone.
bool poolStayedIdle(const PoolThreads& before);
