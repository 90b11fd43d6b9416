#!/bin/sh
# Cuts a run of the Windows cases short, as when CTest is killed, and checks that no Wine server
# of the prefix that WINEPREFIX names is left a minute later.
#
#   cut-short.sh making|started
#                   cut short while the prefix is being made (a new one: its server is up and
#                   'wine.sh start' still runs), or once 'wine.sh start' is done
set -u
wine=$(dirname "$0")/wine.sh
when=$1
fail() { echo "FAIL cut-short ($when): $*"; exit 1; }
alive() { sh "$wine" alive "$1"; }

# servers: the Wine servers of this prefix that are up, by process id.
servers() {
  for environ in /proc/[0-9]*/environ; do
    p=${environ%/environ}
    case $(cat "$p/comm" 2>/dev/null) in wineserver*) ;; *) continue ;; esac
    tr '\0' '\n' <"$environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "${p#/proc/}"
  done
}

# A stand-in for CTest starts 'start' and is killed, as CTest is when a run is cut short. It
# lasts no longer than this script, however this script is stopped.
[ "$when" = started ] || rm -rf "$WINEPREFIX"
rm -f "$WINEPREFIX.started"
sh -c 'sh "$0" start >"$1.cut.log" 2>&1 && : >"$1.started" || exit
  i=0; while [ $((i += 1)) -le 600 ] && sh "$0" alive "$2"; do sleep 1; done' \
  "$wine" "$WINEPREFIX" "$$" &
stand_in=$!
for _ in $(seq 600); do
  [ "$when" = started ] && [ -f "$WINEPREFIX.started" ] && break
  [ "$when" != started ] && [ -n "$(servers)" ] && break
  alive "$stand_in" || { cat "$WINEPREFIX.cut.log"; fail "'start' stopped"; }
  sleep 0.5
done
[ -n "$(servers)" ] || { cat "$WINEPREFIX.cut.log"; fail "no server was up to cut short"; }
starter=$(pgrep -P "$stand_in")
kill -KILL "$stand_in"
for _ in $(seq 60); do [ -n "$(servers)" ] || break; sleep 1; done
left=$(servers)
# What the stand-in ran ('start', while the prefix is being made), cut off from its parent,
# ends by itself: it is waited for, a minute at most, and a prefix whose making was cut short
# goes with it.
for p in $starter; do
  for _ in $(seq 60); do alive "$p" || break; sleep 1; done
  ! alive "$p" || { kill -KILL "$p"; fail "'start' ran on a minute after it was cut off"; }
done
[ "$when" = started ] || rm -rf "$WINEPREFIX"
[ -z "$left" ] || fail "a Wine server of the prefix outlived a run cut short by a minute"
echo "PASS cut-short ($when): no Wine server of the prefix a minute after the run was cut short"
