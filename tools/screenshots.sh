#!/bin/sh
# Takes the README's pictures from the game itself under a virtual X server: the main
# menu, mode selection, mission selection, the weapon store, a level with its HUD and
# the mission-completed panel. Each picture is one scripted run from a fresh save, so
# the pictures follow the content and the code.
#
#   tools/screenshots.sh [FPS_BINARY] [OUT_DIR]     (defaults: build/release/fps, docs/screenshots)
set -eu
cd "$(dirname "$0")/.."
FPS=${1:-build/release/fps}
OUT=${2:-docs/screenshots}
SIZE=${SCREENSHOT_SIZE:-1280x720}
[ -x "$FPS" ] || { echo "no game binary at $FPS (./run build makes build/release/fps)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: apt-get install xvfb" >&2; exit 1; }
mkdir -p "$OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# shot NAME SECONDS SCRIPT-LINES: plays the script from a fresh save and keeps the
# picture of the frame at SECONDS (60 frames a second).
shot() {
    name=$1; at=$2; shift 2
    printf '%s\n' "0.5 call StarterScriptConsent.AcceptBtnClicked" "$@" > "$WORK/$name.script"
    frame=$(awk "BEGIN { printf \"%d\", $at * 60 }")
    rm -f "$WORK/$name.sqlite"
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} xvfb-run -a -s "-screen 0 ${SIZE}x24" \
        "$FPS" --size "$SIZE" --prefs "$WORK/$name.sqlite" --script "$WORK/$name.script" \
        --screenshot "$frame" "$OUT/$name.png" --frames $((frame + 1)) >/dev/null
    echo "$OUT/$name.png"
}

# The tour of the first start is closed first on every menu picture but the first.
TOUR="4.0 call MainMenuTutorial.DisableAll"
shot main_menu 5
shot mode_selection 5.5 "$TOUR" "4.5 tap PlayButton"
shot mission_selection 7 "$TOUR" "4.3 tap PlayButton" "4.6 tap Campaign/Play"
shot weapon_store 6.5 "$TOUR" "4.5 tap WeaponsButton"
shot level_hud 14 "$TOUR" "4.3 tap PlayButton" "4.6 tap Campaign/Play" "4.9 tap StartButton" "12.5 tap TapToPlay"
shot mission_completed 22 "$TOUR" "4.3 tap PlayButton" "4.6 tap Campaign/Play" "4.9 tap StartButton" \
    "12.5 tap TapToPlay" "13.0 call InGameController.MissionComplete"
