#!/usr/bin/env bash
# Fails when the sources, the CMake link graph or the build break the order of the layers. The
# layers, lowest first (the same order as in CMakeLists.txt and the design notes):
#
#   platform   the system, behind interfaces: includes nothing of the project but itself
#   core       pure values, without Qt; of platform/ only platform/calendar and platform/json
#   storage    \
#   reminders   } each over core and platform, without Qt Gui or Widgets, and none over another
#   updates    /
#   ui         the declarative view layer; of platform/ only what drawing needs: calendar,
#              localization, login, runtime and the build's facts (platform/buildinfo)
#   kit/brand  the kit's looks: brand, palette, fonts, metrics, over ui
#   kit/panel  the drawn pieces (rows, cards, notices, the focus ring), over kit/brand
#   kit/windows  the windows and their content, over kit/panel and kit/brand
#   views      the application's views, over kit and ui
#   app        the application, over all of them
#
# ui, kit and views draw and know nothing of the model: they use none of core, storage,
# reminders or updates, nor the live services of platform/; app alone joins the two sides.
# tests/, bench/ and tools/ stand above app and may use any layer. Any other folder holding
# sources is an error, so that a new folder is placed in the order before it is used.
#
# The build holds the order first: each target has on its include path only its own folder and
# those of what it links (cmake/Layers.cmake), so that a header of a layer it does not link does
# not compile. What is checked here:
# - every #include of every source file under each folder, compiled or not ("quoted", <angled>
#   and relative ones, resolved against the including file's folder; one through a macro is
#   refused, since only the compiler knows what it names), and the Qt modules core/ and the
#   model layers may use;
# - that each layer folder CMakeLists.txt lists has its own CMakeLists.txt (else the layer and
#   its tests silently leave the build);
# - given a link graph, every link between two of the project's targets, as written, in every
#   configuration (cmake/LinkGraph.cmake);
# - given a built tree (CMake's file API and Ninja), what the compiler saw: each target's
#   sources, its include path (no folder of a layer it may not use, no Qt where its layer has
#   none), its link closure (each target in it one the layer may use, or brought by one), and
#   every header each object really included, from the compiler's dependency files.
#
# Usage: check-layers.sh <source root> <Qt include root> [<link graph> [<build tree>]]
#   the Qt include root holds QtCore/, QtGui/, QtWidgets/ (for example
#   /usr/include/x86_64-linux-gnu/qt6); it tells which bare <QName> headers are Gui or Widgets.
#   The link graph has a line "<folder> <linked folder> <target> <linked target>" per link, the
#   folders relative to the source root, as cmake/LinkGraph.cmake writes it ("-" for none). The
#   build tree is configured with cmake/Layers.cmake (which asks for the file API's codemodel)
#   by the Ninja generator, and built.
set -euo pipefail

links=${3:-}
[[ $links == - ]] && links=""
build=${4:-}
if [[ $# -lt 2 || $# -gt 4 || ! -d $1 || ! -d $2/QtGui || (-n $links && ! -f $links) ||
    (-n $build && ! -d $build) ]]; then
    echo "usage: $0 <source root> <Qt include root with QtGui/> [<link graph>|- [<build tree>]]" >&2
    exit 2
fi
root=$(realpath "$1")
qt=$(realpath "$2")
[[ -n $build ]] && build=$(realpath "$build")
gui_modules=(QtGui QtWidgets)

layers=(platform core storage reminders updates ui kit/brand kit/panel kit/windows views app)
# Folders that only hold layers of their own, one level down.
parents=(kit)
consumers=(tests bench tools)
# Folders that hold no sources of the project's own.
ignored=(build cmake data scripts)

# What the drawing side (ui, kit, views) may use of platform/: dates, texts, the event loop and
# clock, the login switch and the build's facts; the live services (the tray, notifications,
# the desktop's settings, system events, ...) reach the views only through app/.
drawing="platform/buildinfo platform/calendar platform/localization platform/login platform/runtime"
# What each layer may use, itself included; a consumer uses anything.
declare -A uses=(
    [platform]="platform"
    [core]="core platform/calendar platform/json"
    [storage]="storage core platform"
    [reminders]="reminders core platform"
    [updates]="updates core platform"
    [ui]="ui $drawing"
    [kit/brand]="kit/brand ui $drawing"
    [kit/panel]="kit/panel kit/brand ui $drawing"
    [kit/windows]="kit/windows kit/panel kit/brand ui $drawing"
    [views]="views kit ui $drawing"
    [app]="app views kit ui updates reminders storage core platform"
)

contains() {
    local item=$1
    shift
    local each
    for each in "$@"; do [[ $each == "$item" ]] && return 0; done
    return 1
}

status=0
breach() {
    echo "$1: $2" >&2
    status=1
}

# The layer a path relative to the root lies in, or none, in $layer_found.
layer_of() {
    layer_found=${1%%/*}
    if contains "$layer_found" "${parents[@]}"; then
        local rest=${1#*/}
        [[ $rest == "$1" ]] && rest=""
        layer_found=$layer_found/${rest%%/*}
    fi
    contains "$layer_found" "${layers[@]}" || layer_found=""
}

# Whether a layer may use a path relative to the root (a header or a folder).
may_use() {
    local layer=$1 path=$2 allowed
    contains "$layer" "${consumers[@]}" && return 0
    for allowed in ${uses[$layer]}; do
        [[ $path == "$allowed" || $path == "$allowed"/* ]] && return 0
    done
    return 1
}

# Any Qt header, QCoro included: a class (<QString>), a module's header (<QtCore>), one inside a
# module's folder (<QtCore/QDate>) or a lower-case file (<qstring.h>).
is_qt() {
    [[ $1 =~ ^(Qt[A-Za-z]*/|qcoro/|QCoro) || $1 =~ ^Q[A-Za-z0-9]*$ || $1 =~ ^q[a-z0-9_]+\.h$ ]]
}

# A header of Qt Gui or Qt Widgets, named bare (<QImage>) or with its module (<QtGui/QImage>).
is_gui() {
    local module
    for module in "${gui_modules[@]}"; do
        [[ $1 == "$module/"* ]] && return 0
        [[ $1 != */* && -e $qt/$module/$1 ]] && return 0
    done
    return 1
}

# --- the folders: each holding sources is a layer or a consumer; each listed layer is built ---
# Every kind of C++ source or header a compiler takes, and the configured headers' templates.
source_globs=('*.h' '*.hh' '*.hpp' '*.hxx' '*.h.in' '*.inl' '*.ipp' '*.c' '*.cc' '*.cpp' '*.cxx')
find_sources=(-false)
grep_sources=()
for glob in "${source_globs[@]}"; do
    find_sources+=(-o -name "$glob")
    grep_sources+=("--include=$glob")
done
has_sources() {
    [[ -n $(find "$@" -type f \( "${find_sources[@]}" \) -print -quit) ]]
}
while IFS= read -r -d '' folder; do
    name=${folder##*/}
    [[ $name == .* ]] && continue
    if contains "$name" "${parents[@]}"; then
        # Sources directly in it, or in a folder of it that is no layer, are placed nowhere.
        has_sources "$folder" -maxdepth 1 &&
            breach "$name/" "sources beside its layers: move them into one of them"
        while IFS= read -r -d '' child; do
            contains "$name/${child##*/}" "${layers[@]}" && continue
            has_sources "$child" &&
                breach "$name/${child##*/}/" "a folder of sources that is no layer: place it in scripts/check-layers.sh"
        done < <(find "$folder" -mindepth 1 -maxdepth 1 -type d -print0)
        continue
    fi
    contains "$name" "${layers[@]}" "${consumers[@]}" "${ignored[@]}" && continue
    if has_sources "$folder"; then
        breach "$name/" "a folder of sources that is no layer: place it in scripts/check-layers.sh"
    fi
done < <(find "$root" -mindepth 1 -maxdepth 1 -type d -print0)

if [[ -f $root/CMakeLists.txt ]]; then
    # The list in "set(DEWLIGHT_LAYERS ...)", which may span lines.
    listed=$(tr '\n' ' ' <"$root/CMakeLists.txt" |
        sed -nE 's/.*set\(DEWLIGHT_LAYERS[[:space:]]+([^)]*)\).*/\1/p')
    for folder in $listed; do
        layer_of "$folder"
        [[ -n $layer_found ]] ||
            breach "CMakeLists.txt" "DEWLIGHT_LAYERS lists $folder, which is no layer"
        [[ -f $root/$folder/CMakeLists.txt ]] ||
            breach "CMakeLists.txt" "the layer folder $folder/ has no CMakeLists.txt"
    done
    for layer in "${layers[@]}"; do
        [[ " $listed " == *" $layer "* || " $listed " == *" $layer/"* ]] ||
            breach "CMakeLists.txt" "DEWLIGHT_LAYERS leaves out the layer $layer/"
    done
fi

# --- the includes ---
checked=("${layers[@]}" "${consumers[@]}")
for top in "${checked[@]}"; do
    [[ -d $root/$top ]] || continue
    while IFS=: read -r file line text; do
        relative=${file#"$root"/}
        if ! [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]]; then
            # A header named through a macro is known only to the compiler: name it.
            breach "$relative:$line" "an include through a macro cannot be checked: name the header"
            continue
        fi
        quoted=${BASH_REMATCH[1]}
        header=${BASH_REMATCH[2]}
        here=${relative%/*}
        target=""
        if [[ $header == ./* || $header == ../* ]]; then
            # A relative include names a file beside the including one.
            target=$(realpath -m --relative-to="$root" "$root/$here/$header")
            if [[ $target == ../* ]]; then
                breach "$relative:$line" "\"$header\" reaches out of the source tree"
                continue
            fi
        elif [[ $header == */* ]] && contains "${header%%/*}" "${layers[@]}" "${parents[@]}" "${consumers[@]}"; then
            target=$header # a project header, named from the root, quoted or angled
        elif [[ $quoted == '"' && $header != */* ]]; then
            target=$here/$header # a header beside the file
        fi
        if [[ -n $target ]]; then
            layer_of "$target"
            to=$layer_found
            if [[ -z $to ]] && contains "${target%%/*}" "${consumers[@]}" &&
                ! contains "$top" "${consumers[@]}"; then
                breach "$relative:$line" "$top/ must not include ${target%%/*}/ (\"$header\")"
            elif [[ -n $to ]] && ! may_use "$top" "$target"; then
                if [[ $top == core && $to == platform ]]; then
                    breach "$relative:$line" "core/ may use only platform/calendar/ and platform/json/ of platform/, not \"$header\""
                else
                    breach "$relative:$line" "$top/ must not include $to/ (\"$header\")"
                fi
            fi
            continue
        fi
        if [[ $top == core ]] && is_qt "$header"; then
            breach "$relative:$line" "core/ must not include Qt (<$header>)"
        fi
        case $top in
        storage | reminders | updates)
            is_gui "$header" &&
                breach "$relative:$line" "$top/ must not include Qt Gui or Widgets (<$header>)"
            ;;
        esac
    done < <(grep -rnE "${grep_sources[@]}" \
        '^[[:space:]]*#[[:space:]]*include' "$root/$top" || true)
done

# --- what the build made: each target's sources, include path, link closure and headers ---
# The Qt module of a folder or header path, or nothing for one outside Qt: "QtWidgets" for one
# in <Qt include root>/QtWidgets/, "Qt" for the root itself or Qt's mkspecs, "QCoro" for QCoro's.
qt_module_of() {
    module_found=""
    case $1 in
    "$qt") module_found=Qt ;;
    "$qt"/*)
        module_found=${1#"$qt"/}
        module_found=${module_found%%/*}
        ;;
    */qt6/mkspecs | */qt6/mkspecs/*) module_found=Qt ;;
    */qcoro6 | */qcoro6/*) module_found=QCoro ;;
    esac
    [[ -n $module_found ]]
}

# Breaches a Qt module brings to a layer: none in core, no Gui or Widgets in the model layers.
qt_breach() {
    local layer=$1 module=$2 where=$3 what=$4
    if [[ $layer == core ]]; then
        breach "$where" "core/ must not see Qt: $what"
    elif [[ $layer =~ ^(storage|reminders|updates)$ ]] && contains "$module" "${gui_modules[@]}"; then
        breach "$where" "$layer/ must not see Qt Gui or Widgets: $what"
    fi
}

# Lines "<layer> <target> <header>" (tab-separated), one per layer and header that the objects of
# a layer's targets included, from Ninja's record of the compiler's dependency files: the header
# resolved to its real path, and only those the rules look at (of the source tree, the build's
# generated headers, and Qt's where the layer has a Qt rule).
included_headers() {
    local table target
    table=$(for target in "${!layer_of_target[@]}"; do
        if [[ -n ${layer_of_target[$target]} ]]; then
            printf '%s\t%s\n' "$target" "${layer_of_target[$target]}"
        fi
    done)
    local pairs paths=() resolved=()
    # "<object>: #deps ..." and then its headers, indented; the object's target is named by its
    # folder CMakeFiles/<target>.dir/.
    pairs=$(ninja -C "$build" -t deps 2>/dev/null |
        awk '/^[^ \t]/ { t = ""; if (match($0, /CMakeFiles\/[^\/]+\.dir\//)) t = substr($0, RSTART + 11, RLENGTH - 16); next }
             t != "" && NF { print t "\t" $1 }' | sort -u)
    [[ -z $pairs ]] && return 0
    mapfile -t paths < <(cut -f2 <<<"$pairs" | sort -u)
    mapfile -t resolved < <(cd "$build" && realpath -m -- "${paths[@]}")
    awk -F '\t' -v root="$root/" -v qt="$qt/" \
        'FILENAME == ARGV[1] { n = split($0, f, "\t"); layer[f[1]] = f[2]; next }
         FILENAME == ARGV[2] { path[$1] = $2; next }
         !($1 in layer) { next }
         {
             l = layer[$1]; h = path[$2]
             qtish = index(h, qt) == 1 || h ~ /\/qcoro6\// || h ~ /\/qt6\/mkspecs\//
             if (qtish && l !~ /^(core|storage|reminders|updates)$/) next
             if (!qtish && index(h, root) != 1) next
             if (!((l, h) in seen)) { seen[l, h] = 1; print l "\t" $1 "\t" h }
         }' <(printf '%s\n' "$table") <(paste <(printf '%s\n' "${paths[@]}") <(printf '%s\n' "${resolved[@]}")) \
        <(printf '%s\n' "$pairs")
}

if [[ -n $build ]]; then
    reply=$build/.cmake/api/v1/reply
    index=$({ find "$reply" -maxdepth 1 -name 'index-*.json' 2>/dev/null || true; } | sort | tail -n 1)
    if [[ -z $index || ! -f $build/build.ninja ]]; then
        # cmake/Layers.cmake asks for the reply, which CMake writes from the next configure on.
        echo "$build: no CMake file API reply or no Ninja build: configure it again with Ninja" >&2
        exit 2
    fi
    codemodel=$reply/$(jq -r '.reply["client-dewlight"]["codemodel-v2"].jsonFile' "$index")
    mapfile -t target_files < <(jq -r '.configurations[0].targets[].jsonFile' "$codemodel")
    # One line per fact: T target folder, S target source, I target include folder, D target
    # dependency (every target of its link closure and what it waits for).
    declare -A folder_of=() layer_of_target=() deps_of=()
    facts=$(cd "$reply" && jq -r '.name as $n |
        "T\t\($n)\t\(.paths.source)",
        (.sources[]? | select((.isGenerated // false) | not) | "S\t\($n)\t\(.path)"),
        (.compileGroups[]?.includes[]? | "I\t\($n)\t\(.path)"),
        (.dependencies[]? | "D\t\($n)\t\(.id | sub("::@.*$"; ""))")' "${target_files[@]}")
    while IFS=$'\t' read -r kind target value; do
        case $kind in
        T)
            folder_of[$target]=$value
            layer_of "$value"
            layer_of_target[$target]=$layer_found
            ;;
        D) deps_of[$target]+=" $value" ;;
        esac
    done <<<"$facts"
    relative_build=${build#"$root"/}
    declare -A root_folder=()
    while IFS=$'\t' read -r kind target value; do
        layer=${layer_of_target[$target]}
        [[ -z $layer ]] && continue
        folder=${folder_of[$target]}
        where="$folder/CMakeLists.txt"
        case $kind in
        S)
            # A source of its own folder, or one the build made.
            [[ $value == "$folder"/* || $value == "$relative_build"/* || $value == "$build"/* ]] ||
                breach "$where" "$target compiles $value, outside $folder/"
            ;;
        I)
            value=${value%/}
            if qt_module_of "$value"; then
                qt_breach "$layer" "$module_found" "$where" "$target has $value on its include path"
            elif [[ $value == "$build"/folders/* ]]; then
                # A folder's root (cmake/Layers.cmake) shows that folder alone.
                if [[ -z ${root_folder[$value]:-} ]]; then
                    shown=$(find "$value" -type l -print -quit)
                    root_folder[$value]=${shown#"$value"/}
                fi
                may_use "$layer" "${root_folder[$value]}" ||
                    breach "$where" "$target has ${root_folder[$value]}/ on its include path"
            elif [[ $value == "$build" || $value == "$build"/* ]]; then
                : # what the build generates: its headers are checked as they are included
            elif [[ $value == "$root" ]]; then
                breach "$where" "$target has the whole source tree on its include path"
            elif [[ $value == "$root"/* ]]; then
                may_use "$layer" "${value#"$root"/}" ||
                    breach "$where" "$target has ${value#"$root"/}/ on its include path"
            fi
            ;;
        esac
    done <<<"$facts"

    # The link closure: each target in it is one the layer may use, or comes with one.
    for target in "${!layer_of_target[@]}"; do
        layer=${layer_of_target[$target]}
        [[ -z $layer ]] && continue
        declare -A brought=()
        for dependency in ${deps_of[$target]:-}; do
            if may_use "$layer" "${folder_of[$dependency]:-?}"; then
                brought[$dependency]=1
                for more in ${deps_of[$dependency]:-}; do brought[$more]=1; done
            fi
        done
        for dependency in ${deps_of[$target]:-}; do
            [[ -n ${brought[$dependency]:-} ]] ||
                breach "${folder_of[$target]}/CMakeLists.txt" "$target links $dependency of ${folder_of[$dependency]:-?}/"
        done
        unset brought
    done

    declare -A qt_seen=()
    # The headers each object included, as the compiler wrote them down: one line per layer and
    # header, of those in the source tree, generated by the build, or of Qt.
    while IFS=$'\t' read -r layer target header; do
        if [[ $header == "$build"/generated/* ]]; then
            used=${header#"$build"/generated/}
        elif [[ $header == "$build"/* ]]; then
            continue
        elif [[ $header == "$root"/* ]]; then
            used=${header#"$root"/}
        else
            # One line per module: its first header says enough.
            if qt_module_of "$header" && [[ -z ${qt_seen[$layer $module_found]:-} ]]; then
                qt_seen[$layer $module_found]=1
                qt_breach "$layer" "$module_found" "$layer/" "$target includes $header"
            fi
            continue
        fi
        may_use "$layer" "$used" || breach "$layer/" "$target includes $used"
    done < <(included_headers)
fi

# --- the link graph ---
if [[ -n $links ]]; then
    while read -r from to from_target to_target; do
        [[ -z $from ]] && continue
        layer_of "$from"
        layer=$layer_found
        layer_of "$to"
        [[ -z $layer || -z $layer_found ]] && continue
        may_use "$layer" "$to" ||
            breach "$from/CMakeLists.txt" "$from_target must not link $to_target of $to/"
    done <"$links"
fi

if [[ $status -ne 0 ]]; then
    echo "layering: the sources break the order of the layers (see scripts/check-layers.sh)" >&2
fi
exit $status
