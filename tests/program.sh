#!/bin/sh
# Every behaviour of the program, one row each, and the runner that checks one row:
#   program.sh CASE OS TRACE COMMAND...   OS: linux or windows; TRACE: strace's path, qemu,
#                                         wine or none; COMMAND: the program, or qemu or wine.sh and it
#   program.sh --list                     each row's case, where it runs and what it needs
# A row runs the program once, as its columns say, with a working folder, HOME and TMPDIR of its
# own, traced; it exits 1 with "FAIL <case>: <what>" for a fault of the program, 2 for its own.
#   on       all; or linux, or windows, where they differ
#   needs    a tool the row needs beside the program, or -
#   setting  -; empty (no variable at all); no-locale (one no system has); german; large (five
#            thousand variables); files (ones a program might read its greeting from, around it)
#   stdin    null; open (a pipe that never ends: the program must not wait); file (a regular one)
#   stdout   file; pipe (through od, so a stray NUL counts); closed; full (/dev/full); gone (a
#            pipe whose reader has gone); terminal (script's, byte for byte); screen (what tmux
#            shows, colours included: "Hello" and the shell's "<status>" on the same line)
#   status   the exit status; and then the arguments, as shell words
table() {
#   case              on       needs   setting    stdin  stdout    status  arguments
row no-arguments      all      -       -          null   file      0
row through-a-pipe    all      -       -          null   pipe      0
row options           all      -       -          null   file      0       --help -h -v --version '/?' /help -
row more-options      all      -       -          null   file      0       -n World --name=World -g Hallo --greeting=Hallo -l de --lang=de -q --quiet -c --color=always -o out --output=out /Q --
row wildcards         all      -       -          null   file      0       '*' '?' '*.*' '[a-z]*' '~' ...
row empty-and-blank   all      -       -          null   file      0       '' ' ' "$tab" "two${nl}lines${nl}" '' 'a b'
row shell-and-quotes  all      -       -          null   file      0       '"' "'" '\' 'a;b' '[' '$HOME' '%PATH%' '|' '>out' '<in' '&&'
row non-ascii         all      -       -          null   file      0       héllo Привет 日本語 "$invalid_utf8"
row many-arguments    all      -       -          null   file      0       $many
row empty-environment linux    -       empty      null   file      0
row missing-locale    all      -       no-locale  null   file      0
row german            all      -       german     null   file      0
row large-environment all      -       large      null   file      0
row files-around      all      -       files      null   file      0
row closed            all      -       -          null   closed    0
row full              all      -       -          null   full      0
row open-input        all      -       -          open   file      0
row file-input        all      -       -          file   file      0
row terminal          linux    script  -          open   terminal  0
row console           all      tmux    -          null   screen    0
row broken-pipe       linux    -       -          null   gone      141
row broken-pipe       windows  -       -          null   gone      0
}
set -u
here=$(cd "$(dirname "$0")" && pwd) || exit 2
tab=$(printf '\t')
nl='
'
invalid_utf8=$(printf '\300\377')
many=$(seq -f 'argument-%g' 1000)
if [ "$1" = --list ]; then
  among() { case " $1 " in *" $2 "*) ;; *) echo "program.sh: the row '$row' has $3 '$2'" >&2; exit 2 ;; esac; }
  row() {
    row=$* && among 7 "$(($# < 7 ? $# : 7))" "a column count of" && among "all linux windows" "$2" on
    among "- empty no-locale german large files" "$4" setting && among "null open file" "$5" stdin
    among "file pipe closed full gone terminal screen" "$6" stdout
    case $7 in '' | *[!0-9]*) among "" "$7" status ;; esac
    echo "$1 $2 $3"
  }
  table; exit 0
fi
# script's and tmux's shell is this one, whatever the login shell; rows have the usual TERM.
export SHELL=/bin/sh TERM=xterm-256color
unset TMUX TMUX_TMPDIR
case=$1 os=$2 trace=$3 && shift 3
eval "program=\${$#}"
oops() { echo "program.sh: $case: $*"; exit 2; }
[ -f "$program" ] || oops "no program $program"
case $program in /*) ;; *) program=$PWD/$program ;; esac
dir=$(mktemp -d -t hello-case.XXXXXX) && mkdir "$dir/cwd" "$dir/home" "$dir/tmp" && cd "$dir/cwd" || oops "no folder"
trap 'rm -rf "$dir"' EXIT
[ "$os" = windows ] || export HOME="$dir/home" TMPDIR="$dir/tmp"  # under Wine the prefix's, traced
fail() { echo "FAIL $case: $*"; exit 1; }
quote() { for word; do q=$(printf '%sx' "$word" | sed "s/'/'\\\\''/g") && printf " '%s'" "${q%x}"; done; }  # as sh reads them back
around() { find "$dir/cwd" "$dir/home" "$dir/tmp" -printf '%p %y %s %T@\n' | LC_ALL=C sort; }

row() {
  [ "$1" = "$case" ] && { [ "$2" = all ] || [ "$2" = "$os" ]; } || return 0
  setting=$4 stdin=$5 stdout=$6 want=$7 && shift 7
  # A program that waits for input never ends; any other gets time enough on a busy machine.
  seconds=120 && [ "$stdin" != open ] || seconds=20
  limit="timeout -k 1 $seconds"
  calls="" lines="" && eval "set -- $command $(quote "$@")"
  # The trace to a file, or on standard error (Wine's; qemu's where its file would be fd 1).
  case $trace in
  */strace) set -- "$trace" -f -qq -o "$dir/trace" "$@" ;;
  qemu) qemu=$1 && shift && if [ "$stdout" = closed ]; then set -- "$qemu" -strace "$@" && lines='^([0-9]+ | = )'
    else set -- "$qemu" -strace -D "$dir/trace" "$@"; fi ;;
  wine) export WINEDEBUG=+pid,+loaddll,+relay && lines='^[0-9a-f]{4,}:[0-9a-f]{4,}:' ;;
  esac
  case $setting in
  empty) set -- env -i "$@" ;;
  no-locale | german)
    locale=xx_XX.UTF-8 && [ "$setting" = no-locale ] || locale=de_DE.UTF-8
    for name in LC_ALL LC_CTYPE LC_MESSAGES LANG; do export "$name=$locale"; done
    export LANGUAGE=${locale%%_*} ;;
  large) i=0; while [ "$((i += 1))" -le 5000 ]; do export "HELLO_FILLER_$i=value-$i"; done ;;
  files) mkdir -p .config/hello "$dir/home/.config/hello" && for f in hello.conf hello.ini hello.txt greeting \
    greeting.txt .hello .hellorc .config/hello/config; do echo greeting=Hallo | tee "$dir/home/$f" >"$f"; done || oops "no files" ;;
  esac
  # A FIFO open for reading and writing never ends; 'gone' closes the reader of its write end.
  mkfifo "$dir/in" "$dir/gone" && echo Hallo >"$dir/input" || oops "no FIFO"
  case $stdin in open) exec 3<>"$dir/in" ;; file) exec 3<"$dir/input" ;; *) exec 3</dev/null ;; esac
  around >"$dir/before"
  case $stdout in
  file) $limit "$@" <&3 >"$dir/out" 2>"$dir/err" ;;
  pipe)
    { $limit "$@" <&3 2>"$dir/err"; echo "$?" >"$dir/status"; } | od -An -tx1 -v >"$dir/hex"
    read -r status <"$dir/status" && (exit "$status") ;;
  closed) $limit "$@" <&3 2>"$dir/err" >&- ;;
  full) $limit "$@" <&3 2>"$dir/err" >/dev/full ;;
  gone) exec 4<>"$dir/gone" 5>"$dir/gone" 4<&- && $limit "$@" <&3 2>"$dir/err" >&5 ;;
  terminal) $limit script -qec "$(quote "$@")${lines:+ 2>>$(quote "$dir/err")}" /dev/null <&3 >"$dir/out" 2>"$dir/err" ;;
  screen) screen "$@" ;;
  esac
  status=$?
  [ -z "$lines" ] || { grep -aE "$lines" "$dir/err" >"$dir/trace"; grep -avE "$lines" "$dir/err" >"$dir/e"; mv "$dir/e" "$dir/err"; }
  case $status in 124 | 137) fail "it did not end within $seconds seconds" ;; esac
  # A program that does not start fails here too, and says why on standard error.
  [ "$status" = "$want" ] || fail "exit status $status, expected $want$([ ! -s "$dir/err" ] || printf '; standard error: %s' "$(head -c 300 "$dir/err")")"
  [ ! -s "$dir/err" ] || fail "standard error: $(od -c "$dir/err" | head -c 2000)"
  [ ! -e "$dir/out" ] || od -An -tx1 -v "$dir/out" >"$dir/hex"
  out=$(tr -d ' \n' 2>/dev/null <"$dir/hex") || out=48656c6c6f  # where it cannot be read
  [ "$out" = 48656c6c6f ] || fail "standard output [$out], expected [48656c6c6f]"
  changed=$(around | diff "$dir/before" - | sed -n 's/^[<>] //p')
  [ -z "$changed" ] || fail "files made or changed around it: $changed"
  [ "$stdin" != file ] || { at=$(sed -n 's/^pos:[[:space:]]*//p' "/proc/$$/fdinfo/3") && [ -n "$at" ]; } ||
    oops "standard input's offset cannot be read"
  [ "$stdin" != file ] || [ "$at" = 0 ] || fail "it read standard input, up to byte $at"
  [ "$trace" = none ] || calls=$(sh "$here/calls.sh" "${trace##*/}" "$dir/trace" "$program")
  case $? in 0) ;; 1) fail "$calls" ;; *) oops "the trace cannot be read: $calls" ;; esac
  echo "PASS $case${calls:+ ($calls)}"
  exit 0
}

# screen COMMAND...: the command in a tmux of its own (its socket named relative to this folder, as
# a socket's path is short), standard error in a file where the trace is there, the screen read.
screen() {
  tmux() { command tmux -S ../tmux -f /dev/null "$@"; }
  trap 'tmux kill-server 2>/dev/null; rm -rf "$dir"' EXIT
  err="" && [ -z "$lines" ] || err=$dir/err
  tmux new-session -d -x 80 -y 5 sh -c '[ -z "$0" ] || exec 2>"$0"; "$@"; printf "<%s>" "$?"; exec sleep 60' \
    "$err" "$@" || oops "tmux did not start"
  for _ in $(seq $((seconds * 10))); do
    shown=$(tmux capture-pane -p -e) || oops "tmux shows nothing"
    case $shown in *\>*) break ;; esac
    sleep 0.1
  done
  [ "$shown" = "Hello<0>" ] || fail "the terminal shows [$shown], expected [Hello<0>]"
}

# The program by its full path, as each case runs in a folder of its own.
command=$(i=0 && for word; do [ "$((i += 1))" = $# ] || quote "$word"; done && quote "$program")
table
oops "no row $case for $os"
