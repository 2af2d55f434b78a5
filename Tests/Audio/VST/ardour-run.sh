#!/bin/sh
# Runs Ardour headless with a plug-in bundle:
#   ardour-run.sh BUNDLE WORK SCRIPT.lua PASS_LINE [CLASS_NAME]
# A private HOME under WORK holds the bundle (~/.vst3), Ardour's settings
# (the Dummy backend shown) and the scanner's cache. Ardour reads plug-ins
# only from that cache and ignores an entry whose .so is newer than it, so
# the .so is touched into the past before the scan. With CLASS_NAME, the
# scan must have found a class of that name. The Lua script gets the lines
#   session_dir = "..."
#   ardour_session = "..."   (ArdourSession.lua here: the shared steps)
# in front of it; the run passes when it prints PASS_LINE and exits with 0.
set -eu
bundle=$1
work=$2
script=$3
pass=$4
class=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$bundle" .vst3)
rm -rf "$work"
mkdir -p "$work/home/.vst3" "$work/home/.config/ardour7"
cp -r "$bundle" "$work/home/.vst3/"
touch -d '2020-01-01 00:00:00' "$work/home/.vst3/$name.vst3/Contents/x86_64-linux/$name.so"
cat > "$work/home/.config/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
XML
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$work/home/.vst3/$name.vst3"
if [ -n "$class" ]; then
  if grep -rqsF "name=\"$class\"" "$XDG_CACHE_HOME/ardour7/vst"; then
    echo "the scanner found \"$class\""
  else
    echo "the scanner did not find \"$class\""
    exit 1
  fi
fi
{ echo "session_dir = \"$work/session\""; echo "ardour_session = \"$here/ArdourSession.lua\""; cat "$script"; } > "$work/run.lua"
cd "$work"
# Both the pass line and the exit code count.
run() {
  status=0
  rm -rf "$work/session"
  timeout 300 ardour7-lua "$work/run.lua" > "$work/ardour.log" 2>&1 || status=$?
  cat "$work/ardour.log"
}
run
# Under load ardour7-lua has crashed once while it started its engine and
# session, before any plug-in was made: that one case runs again.
if [ "$status" -ge 128 ] && ! grep -qF ": session ready" "$work/ardour.log"; then
  echo "ardour7-lua ended with status $status before its session was ready; running it again"
  run
fi
grep -qxF "$pass" "$work/ardour.log" && [ "$status" -eq 0 ]
