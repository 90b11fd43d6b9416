#!/bin/sh
# Cuts a run of the Windows cases short, as when CTest is killed, and checks that no Wine server
# of the prefix that WINEPREFIX names is left a minute later.
#   cut-short.sh making    while a new prefix is being made: its server is up, 'wine.sh start' runs
#   cut-short.sh started   once 'wine.sh start' is done
set -u
wine=$(dirname "$0")/wine.sh when=$1
fail() { echo "FAIL cut-short ($when): $*"; exit 1; }
alive() { for p; do sh "$wine" alive "$p" && return; done; false; }  # whether any of them runs
servers() {
  for p in $(pgrep '^wineserver'); do
    tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$p"
  done
}

# A stand-in for CTest starts 'start' and is killed, as CTest is when a run is cut short. It
# lasts no longer than this script, however this script is stopped.
[ "$when" = started ] || rm -rf "$WINEPREFIX"
rm -f "$WINEPREFIX.started"
sh -c 'sh "$0" start >"$1.cut.log" 2>&1 && : >"$1.started" || exit
  i=0; while [ $((i += 1)) -le 600 ] && sh "$0" alive "$2"; do sleep 1; done' "$wine" "$WINEPREFIX" "$$" &
stand_in=$!
for _ in $(seq 600); do
  if [ "$when" = started ]; then [ -f "$WINEPREFIX.started" ]; else [ -n "$(servers)" ]; fi && break
  alive "$stand_in" && sleep 0.5 || { cat "$WINEPREFIX.cut.log"; fail "'start' stopped"; }
done
[ -n "$(servers)" ] || { cat "$WINEPREFIX.cut.log"; fail "no server was up to cut short"; }
starter=$(pgrep -P "$stand_in")
kill -KILL "$stand_in"
for _ in $(seq 60); do [ -n "$(servers)" ] || break; sleep 1; done
left=$(servers)
# What the stand-in ran ('start', while the prefix is being made), cut off from its parent, ends
# by itself: it is waited for, a minute at most, and a prefix whose making was cut short goes too.
for _ in $(seq 60); do alive $starter || break; sleep 1; done
! alive $starter || { kill -KILL $starter; fail "'start' ran on a minute after it was cut off"; }
[ "$when" = started ] || rm -rf "$WINEPREFIX"
[ -z "$left" ] || fail "a Wine server of the prefix outlived a run cut short by a minute"
echo "PASS cut-short ($when): no Wine server of the prefix a minute after the run was cut short"
