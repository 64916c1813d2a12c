#!/usr/bin/env bash
# Runs the layering check on small trees, in this test's own fixture folder, and compares its
# verdict with the rule's: trees of one file with one include, trees whose CMakeLists.txt lists
# the layers, link graphs, small CMake projects whose graph cmake/LinkGraph.cmake writes, and a
# small project of the layers built as the build holds them (cmake/Layers.cmake), once clean
# and once with each breach a grep of its sources cannot see.
# Usage: check-layers-test.sh <check-layers.sh> <fixture folder> <Qt include root> <cmake>
#            <LinkGraph.cmake> <Layers.cmake> <C++ compiler> <Qt6_DIR>
set -euo pipefail
check=$1
fixtures=$2
qt=$3
cmake=$4
link_graph=$5
layers_cmake=$6
compiler=$7
qt_dir=$8

mismatches=0
index=0
# verdict <expected> <description> <check arguments...>
verdict() {
    local expected=$1 description=$2 got
    shift 2
    index=$((index + 1))
    if bash "$check" "$@" 2>/dev/null; then got=pass; else got=fail; fi
    if [[ $got != "$expected" ]]; then
        echo "case $index: $description: expected $expected, got $got" >&2
        mismatches=$((mismatches + 1))
    fi
}

# file | include line | verdict
includes=(
    'core/Day.h|#include "core/Date.h"|pass'
    'core/Day.h|#include "platform/calendar/Calendar.h"|pass'
    'core/Day.h|#include "platform/json/Json.h"|pass'
    'core/Day.h|#include <queue>|pass'
    'core/Day.h|#include <nlohmann/json.hpp>|pass'
    'core/Day.h|#include "platform/runtime/Clock.h"|fail'
    'core/Day.h|#include <QString>|fail'
    'core/Day.cpp|#include <QtCore/QDate>|fail'
    'core/Day.cpp|#include <qcoro/qcorotask.h>|fail'
    'core/Day.cpp|#include "storage/RozivData.h"|fail'
    'core/Day.cpp|#include "./Date.h"|pass'
    'core/Day.cpp|#include "../platform/runtime/Clock.h"|fail'
    'core/Day.cpp|#include "../../outside.h"|fail'
    'core/Day.cpp|#define CLOCK "platform/runtime/Clock.h"\n#include CLOCK|fail'
    # platform is the bottom: it includes nothing of the project but itself
    'platform/tray/Tray.cpp|#include "platform/runtime/Job.h"|pass'
    'platform/tray/Tray.cpp|#include "app/AppModel.h"|fail'
    'platform/calendar/Calendar.h|#include "core/Date.h"|fail'
    'platform/tray/Tray.cpp|#include "../../ui/Node.h"|fail'
    'platform/tray/Tray.cpp|#include <QImage>|pass'
    # storage, reminders and updates: over core and platform, none over another
    'storage/Store.cpp|#include <QString>|pass'
    'storage/Store.cpp|#include "platform/storage/UserDefaults.h"|pass'
    'storage/Store.cpp|#include "core/Ledger.h"|pass'
    'storage/Store.cpp|#include "ui/Node.h"|fail'
    'storage/Store.cpp|#include <QImage>|fail'
    'storage/Store.cpp|  #  include <QtWidgets/QWidget>|fail'
    'storage/Store.cpp|#include "reminders/ReminderService.h"|fail'
    'storage/Store.cpp|#include "updates/UpdateChecker.h"|fail'
    'reminders/Plan.cpp|#include "storage/RozivData.h"|fail'
    'reminders/Plan.cpp|#include "app/AppModel.h"|fail'
    'reminders/Plan.cpp|#include "views/RozivViewState.h"|fail'
    'updates/Checker.h|#include "kit/panel/UpdateNotifier.h"|fail'
    'updates/Checker.h|#include "storage/RozivData.h"|fail'
    'updates/Checker.h|#include <QGuiApplication>|fail'
    'updates/Checker.h|#include <QNetworkReply>|pass'
    # the drawing side: ui < kit/brand < kit/panel < kit/windows < views, and nothing of the model
    'ui/Node.cpp|#include "platform/localization/Localizer.h"|pass'
    'ui/Node.cpp|#include "kit/brand/KestraBrand.h"|fail'
    'ui/Node.cpp|#include "app/AppModel.h"|fail'
    'ui/Node.cpp|#include <app/AppModel.h>|fail'
    'ui/Node.cpp|#include "storage/RozivData.h"|fail'
    'ui/Node.cpp|// #include "kit/brand/KestraBrand.h" in a comment|pass'
    'kit/panel/Row.cpp|#include "ui/Node.h"|pass'
    'kit/panel/Row.cpp|#include "kit/brand/KestraBrand.h"|pass'
    'kit/panel/Row.cpp|#include "../brand/KestraBrand.h"|pass'
    'kit/windows/Chrome.cpp|#include "kit/panel/FocusRing.h"|pass'
    'kit/windows/Chrome.cpp|#include "kit/brand/KestraFont.h"|pass'
    'kit/panel/Row.cpp|#include "kit/windows/WelcomeLayout.h"|fail'
    'kit/panel/Row.cpp|#include "../windows/WelcomeLayout.h"|fail'
    'kit/brand/Font.cpp|#include "kit/panel/Text.h"|fail'
    'kit/brand/Font.cpp|#include "kit/windows/FixedWindow.h"|fail'
    'kit/panel/Row.cpp|#include "views/RozivViewState.h"|fail'
    'kit/panel/Row.cpp|#include "core/Date.h"|fail'
    'kit/panel/Row.cpp|#include "updates/UpdateOffer.h"|fail'
    'kit/windows/Chrome.cpp|#include "storage/RozivData.h"|fail'
    'kit/windows/Chrome.cpp|#include "reminders/ReminderService.h"|fail'
    'kit/windows/Chrome.h|#include "../../app/AppModel.h"|fail'
    'views/MenuView.cpp|#include "kit/panel/UpdateCard.h"|pass'
    'views/MenuView.cpp|#include "ui/Node.h"|pass'
    'views/MenuView.cpp|#include "app/AppModel.h"|fail'
    'views/MenuView.h|#include "../app/AppModel.h"|fail'
    'views/MenuView.cpp|#include "storage/RozivData.h"|fail'
    'views/MenuView.cpp|#include "core/Date.h"|fail'
    'views/MenuView.cpp|#include "updates/UpdateOffer.h"|fail'
    'views/MenuView.cpp|#include "platform/runtime/EventLoop.h"|pass'
    'views/MenuView.cpp|#include "platform/notifications/LiveNotificationCenter.h"|fail'
    'kit/panel/Row.cpp|#include "platform/buildinfo/BuildInfo.h"|pass'
    'kit/panel/Row.cpp|#include "platform/tray/PanelWindow.h"|fail'
    'ui/Node.cpp|#include "platform/desktop/DesktopFont.h"|fail'
    # Qt in core by any name, in any kind of source file, compiled or not
    'core/Day.cpp|#include <QtCore>|fail'
    'core/Day.cc|#include <QString>|fail'
    'core/Day.hpp|#include <QString>|fail'
    'core/Day.cxx|#include <qstring.h>|fail'
    'storage/Store.cc|#include <QtWidgets>|fail'
    # app joins all; only tests, benchmarks and tools stand above it
    'app/main.cpp|#include "views/MenuView.h"|pass'
    'app/main.cpp|#include "storage/RozivData.h"|pass'
    'app/main.cpp|#include "tests/support/ModelHarness.h"|fail'
    'tests/app/AppTest.cpp|#include "app/AppModel.h"|pass'
    'bench/core/Bench.cpp|#include "core/Date.h"|pass'
    # a folder of sources outside the order
    'sync/Sync.cpp|#include "core/Date.h"|fail'
    'kit/shared/Look.cpp|#include "ui/Node.h"|fail'
    'kit/Look.cpp|#include "ui/Node.h"|fail'
)

for entry in "${includes[@]}"; do
    IFS='|' read -r file line expected <<<"$entry"
    root=$fixtures/include-$((index + 1))
    rm -rf "$root"
    mkdir -p "$(dirname "$root/$file")"
    printf '#pragma once\n%b\n' "$line" >"$root/$file"
    verdict "$expected" "$file with '$line'" "$root" "$qt"
done

# A tree without a views/ folder is checked all the same, and a clean tree passes.
root=$fixtures/clean
rm -rf "$root"
mkdir -p "$root/core" "$root/ui"
printf '#include "core/Date.h"\n' >"$root/core/Day.h"
printf '#include "ui/Node.h"\n#include <QImage>\n' >"$root/ui/Text.cpp"
verdict pass "a clean tree" "$root" "$qt"

# The layers CMakeLists.txt lists: each a layer with a CMakeLists.txt of its own, all of them.
all_layers='platform core storage reminders updates ui kit/brand kit/panel kit/windows views app'
# listed layers | folders without a CMakeLists.txt | verdict
listings=(
    "$all_layers||pass"
    "$all_layers|storage|fail"
    "$all_layers|kit/windows|fail"
    "platform core storage reminders updates ui kit/brand kit/panel kit/windows views||fail"
    "platform core storage reminders updates ui kit/panel kit/windows views app||fail"
    "$all_layers sync||fail"
)
for entry in "${listings[@]}"; do
    IFS='|' read -r listed unbuilt expected <<<"$entry"
    root=$fixtures/listing-$((index + 1))
    rm -rf "$root"
    mkdir -p "$root"
    printf 'set(DEWLIGHT_LAYERS\n    %s)\n' "$listed" >"$root/CMakeLists.txt"
    for folder in $listed; do
        mkdir -p "$root/$folder"
        [[ " $unbuilt " == *" $folder "* ]] || touch "$root/$folder/CMakeLists.txt"
    done
    verdict "$expected" "DEWLIGHT_LAYERS '$listed' without CMakeLists.txt in '$unbuilt'" "$root" "$qt"
done

# folder | linked folder | verdict: a link between two targets of those folders
links=(
    'core|platform/calendar|pass'
    'core|platform/json|pass'
    'core|platform/runtime|fail'
    'platform/shell|platform/tray|pass'
    'platform/runtime|core|fail'
    'storage|core|pass'
    'storage|reminders|fail'
    'updates|storage|fail'
    'ui|platform/localization|pass'
    'ui|storage|fail'
    'kit/panel|kit/brand|pass'
    'kit/windows|kit/panel|pass'
    'kit/panel|kit/windows|fail'
    'kit/brand|kit/panel|fail'
    'kit/panel|core|fail'
    'views|kit/windows|pass'
    'views|updates|fail'
    'views|platform/notifications|fail'
    'kit/brand|platform/buildinfo|pass'
    'views|app|fail'
    'app|views|pass'
    'app|storage|pass'
    'tests/app|app|pass'
)
root=$fixtures/links
rm -rf "$root"
mkdir -p "$root"
for entry in "${links[@]}"; do
    IFS='|' read -r from to expected <<<"$entry"
    printf '%s %s dewlight_a dewlight_b\n' "$from" "$to" >"$root/graph.txt"
    verdict "$expected" "a target of $from/ linking one of $to/" "$root" "$qt" "$root/graph.txt"
done

# folder | linked folder | the link as CMakeLists.txt writes it, LINKED the linked target |
# verdict: a CMake project of one target in each folder, its graph written by cmake/LinkGraph.cmake
cmake_links=(
    'core|platform/calendar|LINKED|pass'
    'core|platform/calendar|$<$<CONFIG:Debug>:LINKED>|pass'
    'core|platform/runtime|$<$<CONFIG:Debug>:LINKED>|fail'
    'core|platform/runtime|$<TARGET_FILE:LINKED>|fail'
)
for entry in "${cmake_links[@]}"; do
    IFS='|' read -r from to how expected <<<"$entry"
    root=$fixtures/cmake-$((index + 1))
    rm -rf "$root"
    mkdir -p "$root/$from" "$root/$to"
    printf 'cmake_minimum_required(VERSION 3.25)\nproject(fixture LANGUAGES NONE)\n' >"$root/CMakeLists.txt"
    printf 'add_subdirectory(%s)\nadd_subdirectory(%s)\n' "$from" "$to" >>"$root/CMakeLists.txt"
    printf 'include(%s)\ndewlight_write_link_graph(${CMAKE_BINARY_DIR}/graph.txt)\n' \
        "$link_graph" >>"$root/CMakeLists.txt"
    printf 'add_library(dewlight_a INTERFACE)\ntarget_link_libraries(dewlight_a INTERFACE %s)\n' \
        "${how//LINKED/dewlight_b}" >"$root/$from/CMakeLists.txt"
    printf 'add_library(dewlight_b INTERFACE)\n' >"$root/$to/CMakeLists.txt"
    # The graph is written while configuring; generating may still refuse an expression that
    # needs a file of the interface target, which does not matter here.
    "$cmake" -S "$root" -B "$root/build" >/dev/null 2>&1 || true
    if [[ ! -f $root/build/graph.txt ]]; then
        index=$((index + 1))
        echo "case $index: $from linking $to as '$how': no link graph was written" >&2
        mismatches=$((mismatches + 1))
        continue
    fi
    # Only the graph is checked: the tree beside it is empty.
    mkdir -p "$root/tree"
    verdict "$expected" "a target of $from/ linking one of $to/ as '$how'" "$root/tree" "$qt" \
        "$root/build/graph.txt"
done

# A small project of the layers, built as the build holds them: each target sees only its own
# folder and those of what it links. Each row plants one breach in a copy of the clean tree; the
# breach is refused when it does not compile, or when the check, reading what the build knows
# (the file API's targets and Ninja's record of the headers each object included), fails.
template=$fixtures/built-template
rm -rf "$template"
# file | content (\n for a new line)
built_files=(
    "CMakeLists.txt|cmake_minimum_required(VERSION 3.25)\nproject(fixture LANGUAGES CXX)\nfind_package(Qt6 REQUIRED COMPONENTS Core Widgets)\ninclude($layers_cmake)\nset(DEWLIGHT_LAYERS\n    $all_layers)\nforeach(layer IN LISTS DEWLIGHT_LAYERS)\n    add_subdirectory(\${layer})\n    dewlight_expose_own_folders(\${CMAKE_CURRENT_SOURCE_DIR}/\${layer})\nendforeach()\ndewlight_write_link_graph(\${CMAKE_BINARY_DIR}/graph.txt)"
    "platform/CMakeLists.txt|add_subdirectory(calendar)\nadd_subdirectory(tray)\nadd_subdirectory(notifications)"
    "platform/calendar/CMakeLists.txt|add_library(dewlight_calendar STATIC Calendar.cpp)"
    "platform/calendar/Calendar.h|#pragma once\nint calendarDay();"
    "platform/calendar/Calendar.cpp|#include \"platform/calendar/Calendar.h\"\nint calendarDay() { return 1; }"
    "platform/tray/CMakeLists.txt|add_library(dewlight_platform_tray STATIC Tray.cpp)\ntarget_link_libraries(dewlight_platform_tray PUBLIC Qt6::Widgets)"
    "platform/tray/PanelWindow.h|#pragma once\n#include <QWidget>\nint panelWidth();"
    "platform/tray/Tray.cpp|int trayItems() { return 1; }"
    "platform/notifications/CMakeLists.txt|add_library(dewlight_platform_notifications STATIC LiveNotificationCenter.cpp)"
    "platform/notifications/LiveNotificationCenter.h|#pragma once\nint notify();"
    "platform/notifications/LiveNotificationCenter.cpp|#include \"platform/notifications/LiveNotificationCenter.h\"\nint notify() { return 1; }"
    "core/CMakeLists.txt|add_library(dewlight_core STATIC Day.cpp)\ntarget_link_libraries(dewlight_core PUBLIC dewlight_calendar)"
    "core/Day.h|#pragma once\n#include \"platform/calendar/Calendar.h\"\nint day();"
    "core/Day.cpp|#include \"core/Day.h\"\nint day() { return calendarDay(); }"
    "storage/CMakeLists.txt|add_library(dewlight_storage STATIC Store.cpp Counts.cpp)\ntarget_link_libraries(dewlight_storage PUBLIC dewlight_core Qt6::Core)"
    "storage/Store.h|#pragma once\nint store();"
    "storage/Store.cpp|#include \"storage/Store.h\"\n#include \"core/Day.h\"\nint store() { return day(); }"
    "storage/Counts.cpp|int counts() { return 2; }"
    "reminders/CMakeLists.txt|"
    "updates/CMakeLists.txt|"
    "ui/CMakeLists.txt|"
    "kit/brand/CMakeLists.txt|add_library(dewlight_kit_brand STATIC Brand.cpp)"
    "kit/brand/Brand.h|#pragma once\nint brand();"
    "kit/brand/Brand.cpp|#include \"kit/brand/Brand.h\"\nint brand() { return 3; }"
    "kit/panel/CMakeLists.txt|add_library(dewlight_kit_panel STATIC Row.cpp)\ntarget_link_libraries(dewlight_kit_panel PUBLIC dewlight_kit_brand)"
    "kit/panel/Row.h|#pragma once\nint row();"
    "kit/panel/Row.cpp|#include \"kit/panel/Row.h\"\n#include \"kit/brand/Brand.h\"\nint row() { return brand(); }"
    "kit/windows/CMakeLists.txt|"
    "views/CMakeLists.txt|add_library(dewlight_views STATIC MenuView.cpp)\ntarget_link_libraries(dewlight_views PUBLIC dewlight_kit_panel)"
    "views/MenuView.cpp|#include \"kit/panel/Row.h\"\nint menu() { return row(); }"
    "app/CMakeLists.txt|add_executable(dewlight main.cpp)\ntarget_link_libraries(dewlight PRIVATE dewlight_views dewlight_storage dewlight_platform_tray)"
    "app/main.cpp|#include \"kit/panel/Row.h\"\n#include \"storage/Store.h\"\nint main() { return row() + store() == 0; }"
)
for entry in "${built_files[@]}"; do
    file=${entry%%|*}
    mkdir -p "$(dirname "$template/$file")"
    printf '%b\n' "${entry#*|}" >"$template/$file"
done

# description | the breach, as a command run in the copy's root
breaches=(
    'the clean tree|true'
    'a module header of Qt in a source of core/|printf "#include <QtCore>\n" >>core/Day.cpp'
    'core/ linking Qt Core privately|printf "target_link_libraries(dewlight_core PRIVATE Qt6::Core)\n" >>core/CMakeLists.txt'
    'a .cc source of core/ including <QString>|printf "#include <QString>\nint clock() { return 0; }\n" >core/Clock.cc && printf "target_sources(dewlight_core PRIVATE Clock.cc)\n" >>core/CMakeLists.txt'
    'a .hpp header of core/ including <QString>|printf "#pragma once\n#include <QString>\n" >core/Moment.hpp'
    'Qt reaching core/ through a platform/calendar header|printf "#include <QString>\n" >>platform/calendar/Calendar.h && printf "target_link_libraries(dewlight_calendar PUBLIC Qt6::Core)\n" >>platform/calendar/CMakeLists.txt'
    'Qt Widgets reaching storage/ through platform/tray/PanelWindow.h|printf "#include \"platform/tray/PanelWindow.h\"\n" >>storage/Store.cpp && printf "target_link_libraries(dewlight_storage PUBLIC dewlight_platform_tray)\n" >>storage/CMakeLists.txt'
    'views/ including and linking a live platform service|printf "#include \"platform/notifications/LiveNotificationCenter.h\"\n" >>views/MenuView.cpp && printf "target_link_libraries(dewlight_views PRIVATE dewlight_platform_notifications)\n" >>views/CMakeLists.txt'
    'kit/panel compiling a source of storage/|printf "target_sources(dewlight_kit_panel PRIVATE \${PROJECT_SOURCE_DIR}/storage/Counts.cpp)\n" >>kit/panel/CMakeLists.txt'
    'kit/panel with the folder of storage/ on its include path|printf "target_include_directories(dewlight_kit_panel PRIVATE \${PROJECT_SOURCE_DIR}/storage)\n" >>kit/panel/CMakeLists.txt'
    'kit/panel including a header of storage/ it does not link|printf "#include \"storage/Store.h\"\n" >>kit/panel/Row.cpp'
)

# Runs one row in the background: its verdict, and why, in <folder>/verdict.
built_row() {
    local folder=$1 breach=$2 tree=$1/tree build=$1/build
    rm -rf "$folder"
    mkdir -p "$folder"
    cp -r "$template" "$tree"
    (cd "$tree" && eval "$breach") || { echo "error: the breach could not be planted" >"$folder/verdict"; return; }
    # The file API's query, which cmake/Layers.cmake would make for the next configure.
    mkdir -p "$build/.cmake/api/v1/query/client-dewlight"
    touch "$build/.cmake/api/v1/query/client-dewlight/codemodel-v2"
    if ! "$cmake" -S "$tree" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
        -DQt6_DIR="$qt_dir" >"$folder/configure.log" 2>&1; then
        echo "error: the tree does not configure (see $folder/configure.log)" >"$folder/verdict"
    elif ! "$cmake" --build "$build" >"$folder/build.log" 2>&1; then
        echo "fail: it does not compile" >"$folder/verdict"
    elif ! bash "$check" "$tree" "$qt" "$build/graph.txt" "$build" >"$folder/check.log" 2>&1; then
        echo "fail: the check refuses it" >"$folder/verdict"
    else
        echo "pass" >"$folder/verdict"
    fi
}

row=0
for entry in "${breaches[@]}"; do
    row=$((row + 1))
    built_row "$fixtures/built-$row" "${entry#*|}" &
    # A few at a time: each is a configure and a small build.
    if ((row % 4 == 0)); then wait; fi
done
wait
row=0
for entry in "${breaches[@]}"; do
    row=$((row + 1))
    index=$((index + 1))
    description=${entry%%|*}
    expected=fail
    [[ $description == 'the clean tree' ]] && expected=pass
    verdict=$(cat "$fixtures/built-$row/verdict")
    if [[ ${verdict%%:*} != "$expected" ]]; then
        echo "case $index: $description, built: expected $expected, got $verdict" >&2
        [[ -f $fixtures/built-$row/check.log ]] && sed 's/^/    /' "$fixtures/built-$row/check.log" >&2
        mismatches=$((mismatches + 1))
    fi
done

if [[ $mismatches -ne 0 ]]; then
    echo "$mismatches of $index cases went wrong" >&2
    exit 1
fi
