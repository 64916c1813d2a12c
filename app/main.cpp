#include "app/CommandLine.h"
#include "app/LiveMain.h"
#include "app/SnapshotMode.h"
#include "kit/brand/KestraSnapshot.h"

#include <optional>

int main(int argc, char* argv[]) {
    if (const std::optional<int> answered = DewlightApp::answerCommandLine(argc, argv))
        return *answered;
    // Any "--snapshot-" argument: a picture with fixed data, and nothing of the live application.
    if (KestraUI::KestraSnapshot::isActive())
        return DewlightApp::snapshotMain(argc, argv);
    return dewlightLiveMain(argc, argv);
}
