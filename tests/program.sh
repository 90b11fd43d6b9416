#!/bin/sh
# Every behaviour of the program, one row each, and the runner that checks one row:
#
#   program.sh CASE OS COMMAND...   OS: linux or windows; COMMAND: the program, or its emulator
#                                   (qemu, or Wine through wine.sh) and then the program
#   program.sh --list               each row's case, where it runs and what it needs, one a line;
#                                   a malformed row is refused, named
#
# A row runs the program once, in an empty folder, as its columns say, and checks that the exit
# status is the row's, that nothing reached standard error, that standard output, where it can
# be read, holds exactly "Hello", and that the folder is still empty.
#
#   on       all; or linux, or windows, for the few rows that differ between them
#   needs    a tool the row needs beside the program, or -
#   env      -; empty (no variable at all), no-locale (a locale no system has, in every locale
#            variable), large (five thousand variables)
#   stdin    null (/dev/null); open (a pipe that never ends: the program must not wait for it)
#   stdout   file; pipe (read through od, so a stray NUL counts); closed; full (/dev/full); gone
#            (a pipe whose reader has gone); terminal (script's, standard input one that never
#            ends, byte for byte); screen (a tmux terminal as all three streams: within seconds,
#            nothing typed, it shows "Hello" and the shell's "<status>" right after it, on the
#            same line); calls (one run traced: see calls() below)
#   status   the exit status; and then the arguments, as shell words
table() {
#   case              on       needs   env        stdin  stdout    status  arguments
row no-arguments      all      -       -          null   file      0
row through-a-pipe    all      -       -          null   pipe      0
row options           all      -       -          null   file      0       --help -h -v --version '/?' /help -
row wildcards         all      -       -          null   file      0       '*' '?' '*.*' '[a-z]*' '~' ...
row empty-and-blank   all      -       -          null   file      0       '' ' ' "$tab" "two${nl}lines" '' 'a b'
row shell-and-quotes  all      -       -          null   file      0       '"' "'" '\' 'a;b' '[' '$HOME' '%PATH%' '|' '>out' '<in' '&&'
row non-ascii         all      -       -          null   file      0       héllo Привет 日本語 "$invalid_utf8"
row many-arguments    all      -       -          null   file      0       $many
row empty-environment linux    -       empty      null   file      0
row missing-locale    all      -       no-locale  null   file      0
row large-environment all      -       large      null   file      0
row closed            all      -       -          null   closed    0
row full              all      -       -          null   full      0
row open-input        all      -       -          open   file      0
row terminal          linux    script  -          open   terminal  0
row console           all      tmux    -          null   screen    0
row broken-pipe       linux    -       -          null   gone      141
row broken-pipe       windows  -       -          null   gone      0
row calls             all      strace  -          null   calls     0
}
set -u
tab=$(printf '\t')
nl='
'
invalid_utf8=$(printf '\300\377')
many=$(seq -f 'argument-%g' 1000)
if [ "$1" = --list ]; then
  # among WORDS VALUE COLUMN: the row is refused unless the value is one of the words.
  among() { case " $1 " in *" $2 "*) ;; *) echo "program.sh: the row '$row' has $3 '$2'" >&2; exit 2 ;; esac; }
  row() {
    row=$*
    among "7" "$(($# < 7 ? $# : 7))" "a column count of"
    among "all linux windows" "$2" on
    among "- empty no-locale large" "$4" env
    among "null open" "$5" stdin
    among "file pipe closed full gone terminal screen calls" "$6" stdout
    case $7 in '' | *[!0-9]*) among "" "$7" status ;; esac
    echo "$1 $2 $3"
  }
  table; exit 0
fi
# The shells that script and tmux start are this one, whatever the user's login shell is.
export SHELL=/bin/sh
unset TMUX TMUX_TMPDIR
case=$1 os=$2 && shift 2
eval "program=\${$#}"
# Named hello-*, as the suite's temporary folders are, so that one left outside is known.
dir=$(mktemp -d -t hello-case.XXXXXX) || exit 1
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/cwd" && cd "$dir/cwd" || exit 1
fail() { echo "FAIL $case: $*"; exit 1; }
# quote WORD...: the words as the shell reads them back.
quote() { for word; do printf " '%s'" "$(printf '%s' "$word" | sed "s/'/'\\\\''/g")"; done; }
command=$(quote "$@")
limit="timeout -k 1 10"

row() {
  [ "$1" = "$case" ] && { [ "$2" = all ] || [ "$2" = "$os" ]; } || return 0
  env=$4 stdin=$5 stdout=$6 want=$7 && shift 7
  eval "set -- $command \"\$@\""
  case $env in
  empty) set -- env -i "$@" ;;
  no-locale) for name in LC_ALL LC_CTYPE LC_MESSAGES LANG LANGUAGE; do export "$name=xx_XX.UTF-8"; done ;;
  large) i=0; while [ "$((i += 1))" -le 5000 ]; do export "HELLO_FILLER_$i=value-$i"; done ;;
  esac
  # A FIFO open for reading and writing never ends: a program that waits for it times out.
  mkfifo "$dir/in" "$dir/gone" || exit 1
  if [ "$stdin" = open ]; then exec 3<>"$dir/in"; else exec 3</dev/null; fi
  case $stdout in
  file) $limit "$@" <&3 >"$dir/out" 2>"$dir/err" ;;
  pipe)
    { $limit "$@" <&3 2>"$dir/err"; echo "$?" >"$dir/status"; } | od -An -tx1 -v >"$dir/hex"
    read -r status <"$dir/status" && (exit "$status") ;;
  closed) $limit "$@" <&3 2>"$dir/err" >&- ;;
  full) $limit "$@" <&3 2>"$dir/err" >/dev/full ;;
  # The write end is opened while a reader exists; then that reader is closed.
  gone) exec 4<>"$dir/gone" 5>"$dir/gone" 4<&- && $limit "$@" <&3 2>"$dir/err" >&5 ;;
  terminal) timeout -k 1 5 script -qec "$(quote "$@")" /dev/null <&3 >"$dir/out" 2>"$dir/err" ;;
  screen) screen "$@" ;;
  calls) calls "$@" ;;
  esac
  status=$?
  [ "$status" = "$want" ] || fail "exit status $status, expected $want"
  [ ! -s "$dir/err" ] || fail "standard error: $(od -c "$dir/err" | head -c 2000)"
  [ ! -e "$dir/out" ] || od -An -tx1 -v "$dir/out" >"$dir/hex"
  out=$(tr -d ' \n' 2>/dev/null <"$dir/hex") || out=48656c6c6f  # where it cannot be read
  [ "$out" = 48656c6c6f ] || fail "standard output [$out], expected [48656c6c6f]"
  [ -z "$(ls -A)" ] || fail "files left behind: $(ls -A)"
  echo "PASS $case"
  exit 0
}

# screen COMMAND...: the command in a tmux terminal of a server of its own, whose socket is in
# this run's folder, named relative to it (a socket's path is limited to about 100 bytes). The
# pane takes this environment, and its shell stays alive until the screen has been read.
screen() {
  tmux() { command tmux -S ../tmux -f /dev/null "$@"; }
  trap 'tmux kill-server 2>/dev/null; rm -rf "$dir"' EXIT
  tmux new-session -d -x 80 -y 5 sh -c '"$@"; printf "<%s>" "$?"; exec sleep 60' sh "$@" || exit 1
  for _ in $(seq 50); do
    shown=$(tmux capture-pane -p) || exit 1
    case $shown in *\>*) break ;; esac
    sleep 0.1
  done
  [ "$shown" = "Hello<0>" ] || fail "the terminal shows [$shown], expected [Hello<0>]"
}

# calls COMMAND...: one run traced, and read by calls.sh if standard error is empty (if not, the
# row's own check says what is there): under strace, or qemu's own trace where qemu runs it, or
# Wine's relay trace, whose every line on the program's standard error starts with pid:tid.
calls() {
  case $os:${1##*/} in
  windows:*)
    WINEDEBUG=+pid,+loaddll,+relay $limit "$@" <&3 >"$dir/out" 2>"$dir/trace" || return
    grep -v '^[0-9a-f]\{4,\}:[0-9a-f]\{4,\}:' "$dir/trace" >"$dir/err"
    set -- wine "$dir/trace" "$program" ;;
  *:qemu-*)
    QEMU_STRACE=1 QEMU_LOG_FILENAME=$dir/trace $limit "$@" <&3 >"$dir/out" 2>"$dir/err" || return
    set -- qemu "$dir/trace" ;;
  *)
    $limit strace -f -qq -o "$dir/trace" "$@" <&3 >"$dir/out" 2>"$dir/err" || return
    set -- strace "$dir/trace" ;;
  esac
  [ -s "$dir/err" ] || sh "$(dirname "$0")/calls.sh" "$@" || exit 1
}

table
echo "program.sh: no row $case for $os"
exit 2
