#!/bin/sh
# The program's faults, one row each: the fault, which faulty.cpp builds into a program of its
# own, and the cases of program.sh that must catch it.
#
#   faults.sh --list              the rows, "FAULT CASE..." one a line
#   faults.sh CASES OS COMMAND... each of CASES (those of the row that this target runs) on the
#                                 faulty program that COMMAND runs: it fails if one passes it
table() {
#   fault       the cases that must catch it
row stderr      no-arguments through-a-pipe closed full open-input console calls
row newline     no-arguments through-a-pipe terminal console calls
row twice       no-arguments through-a-pipe terminal console calls
row extra-byte  no-arguments through-a-pipe terminal calls
row file        calls
row thread      calls
row stdin       open-input terminal console calls
row status      no-arguments through-a-pipe closed full console
}
set -u
row() { [ $# -ge 2 ] || { echo "faults.sh: the row '$*' names no case" >&2; exit 2; }; echo "$*"; }
[ "$1" != --list ] || { table; exit 0; }
cases=$1
shift
# The cases run at once, each in a folder of its own, as some wait for a program that never ends.
out=$(mktemp -d -t hello-fault.XXXXXX) || exit 1
trap 'rm -rf "$out"' EXIT
for case in $cases; do
  { sh "$(dirname "$0")/program.sh" "$case" "$@" >"$out/$case"; echo $? >"$out/$case.status"; } &
done
wait
passed=""
for case in $cases; do
  case $(cat "$out/$case.status") in
  0) passed="$passed $case" ;;
  1) sed "1s/^FAIL $case: /caught by $case: /; 3q" "$out/$case" ;;
  *) cat "$out/$case"; echo "FAIL $case did not run"; exit 1 ;;
  esac
done
[ -z "$passed" ] || { echo "FAIL these cases pass the faulty program:$passed"; exit 1; }
echo "PASS every case of the row catches the fault"
