#!/usr/bin/env bash
# For developers: renders the segment wizard's pages (also under the "Oceano" skin), the segment chooser, the
# monthly-closing converter, the numeric and money editors with their calculator, the data grid (selection
# column, two fixed columns; a user's saved layout under two interface skins), the two export file boxes, the
# record pickers (selection form, key edit), the month/year edit with its month picker, the value combo box,
# the search form (detail grid, selected list), the credit check's waiting window, the digital certificate
# choice, a legend dialog, a report preview, the report tools over the parts stock ("Abre tela programa"), the
# main window with its menu open, the environment dialog, the about box (and the main window once its OK closed
# it), the windows tiled by "Janelas" > "Lado a Lado", the four windows of the internal mail, every page of the
# company and dealer form with its legends, and Qt's own widgets as the program shows them (a date picker's
# calendar, a message box with a long title, the file dialog, the page set-up) to PNG files under Xvfb with
# LANG=C, a locale that is not Portuguese (on an embedded demo database of the test suite).
#   scripts/screenshots.sh [output folder]      default: build/screenshots
# SCREENSHOTS_DISPLAY=:N uses an X server already running on that display (1280x800) instead of xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/screenshots}")
mkdir -p "$out"
./scripts/install-deps.sh
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja "${launcher[@]}" >/dev/null
cmake --build build --target test_shell test_shell_empresa_revenda test_mail
cd build/bin
em_x() {
  if [ -n "${SCREENSHOTS_DISPLAY:-}" ]; then
    LANG=C LC_ALL= PELMAR_SCREENSHOTS="$out" QT_QPA_PLATFORM=xcb DISPLAY="$SCREENSHOTS_DISPLAY" "$@"
  else
    LANG=C LC_ALL= PELMAR_SCREENSHOTS="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$@"
  fi
}
em_x ./test_shell --gtest_filter='ScreenshotsTest*.*:TelasPrograma.ToolsOpenTheirDialogsAndWriteTheirFiles'
em_x ./test_shell_empresa_revenda --gtest_filter='*Screenshots'
em_x ./test_mail --gtest_filter='*Screenshots*'
echo "Screenshots in $out:"
ls -1 "$out"/*.png
