#!/bin/sh
# Saves a picture of the Tallybox window after a measurement, for the README:
# lengthtool/doc/tallybox.png. Needs a built tallybox (default preset).
set -eu
cd "$(dirname "$0")/.."
bin=${1:-build/default/lengthtool/tallybox}
mkdir -p lengthtool/doc
xvfb-run -a -s "-screen 0 1280x1024x24" sh lengthtool/tests/run_tallybox.sh "$bin" \
    lengthtool/doc/tallybox.png '<order id="42"><item>绿茶</item><qty>3</qty></order>'
