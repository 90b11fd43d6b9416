#!/bin/sh
# What the suite could leave outside its build tree, listed before its first test and again
# after its last: nothing may be new then, and no process of the suite's may be left.
#
#   outside.sh before|after FILE TESTS-FOLDER
#
# Every test runs with HOME and TMPDIR in the tests' folder of the build tree, Wine with a /tmp
# of its own there, fontconfig with its cache there and tmux with its socket in the test's own
# folder, so what those keep cannot land outside. What still could is listed, and only that, so
# that other programs may make and remove files meanwhile: the suite's temporary folders, named
# hello-*, in the user's TMPDIR and /tmp (where one lands whose test lost its TMPDIR); a socket
# folder of gpg's agent (in /run/user/<uid>/gnupg, where that exists) of a GnuPG home in the
# build tree; and a handler named hello-* in the machine's binfmt_misc (Wine's for 32-bit
# programs, which only Wine's own namespace may see). A process left is one that still has the
# tests' HOME ten seconds after the last test.
set -u
tests=$3
uid=$(id -u)
list() {
  for folder in "${TMPDIR:-/tmp}" /tmp; do
    find "$folder" -maxdepth 1 -name 'hello-*' -user "$uid" 2>/dev/null
  done | HELLO_TESTS=$tests awk 'index($0, ENVIRON["HELLO_TESTS"]) != 1' | sort -u
  ls -d "/run/user/$uid/gnupg/d."* 2>/dev/null
  ls -A /proc/sys/fs/binfmt_misc 2>/dev/null | sed -n 's|^hello-|binfmt_misc: &|p'
}
# ours FOLDER: the socket folder, and the GnuPG home of the build tree it serves, if one does.
# Asking gpgconf makes a home's folder: an empty one is removed again.
ours() {
  find "$tests" -path "$tests/wine-*" -prune -o -name pubring.kbx -printf '%h\n' | while IFS= read -r home; do
    socket=$(GNUPGHOME=$home gpgconf --list-dirs socketdir 2>/dev/null)
    [ "$socket" != "$1" ] || echo "$1, gpg's agent's sockets of $home"
    [ "$socket" = "$1" ] || GNUPGHOME=$home gpgconf --remove-socketdir 2>/dev/null
  done
}
# processes: this user's processes that have the tests' HOME.
processes() {
  for environ in /proc/[0-9]*/environ; do
    p=${environ%/environ}
    { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "HOME=$tests/home" &&
      echo "process ${p#/proc/} ($(cat "$p/comm" 2>/dev/null))"
  done
}
case $1 in
before) list | LC_ALL=C sort >"$2" ;;
after)
  for _ in $(seq 10); do
    [ -n "$(processes)" ] || break
    sleep 1
  done
  left=$(list | LC_ALL=C sort | LC_ALL=C comm -13 "$2" - | while IFS= read -r entry; do
    case $entry in /run/user/*) ours "$entry" ;; *) echo "$entry" ;; esac
  done; processes)
  [ -n "$left" ] || { echo "PASS nothing left outside the build tree"; exit 0; }
  echo "FAIL the suite left, outside its build tree:"
  echo "$left"
  exit 1
  ;;
esac
