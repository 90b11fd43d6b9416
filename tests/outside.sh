#!/bin/sh
# What the suite could leave outside its build tree, listed before its first test and again
# after its last, when nothing may be new and no process of the suite's may be left.
#
#   outside.sh before|after FILE TESTS-FOLDER
#
# Every test's HOME and TMPDIR are in the tests' folder, so only this is listed, and other
# programs may make and remove files meanwhile: the suite's temporary folders (hello-*) in the
# user's TMPDIR and /tmp, where one lands whose test lost its TMPDIR; a socket folder of gpg's
# agent, in /run/user/<uid>/gnupg where that exists, that serves a GnuPG home of the tests; and
# a binfmt_misc handler named hello-*, which only Wine's own namespace may see. A process left
# is one that still has the tests' HOME ten seconds after the last test.
set -u
tests=$3
list() {
  find "${TMPDIR:-/tmp}" /tmp -maxdepth 1 -name 'hello-*' -user "$(id -u)" 2>/dev/null |
    HELLO_TESTS=$tests awk 'index($0, ENVIRON["HELLO_TESTS"]) != 1'
  ls -d "/run/user/$(id -u)/gnupg/d."* 2>/dev/null
  ls -A /proc/sys/fs/binfmt_misc 2>/dev/null | sed -n 's|^hello-|binfmt_misc: &|p'
}
# gnupg FOLDER: the GnuPG homes of the tests whose agent's socket folder it is. Asking gpgconf
# makes a home's folder: an empty one is removed again.
gnupg() {
  find "$tests" -path "$tests/wine-*" -prune -o -name pubring.kbx -printf '%h\n' | while IFS= read -r home; do
    [ "$(GNUPGHOME=$home gpgconf --list-dirs socketdir)" = "$1" ] && echo "$1 (gpg's agent for $home)" ||
      GNUPGHOME=$home gpgconf --remove-socketdir
  done 2>/dev/null
}
processes() {
  for p in /proc/[0-9]*; do
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qxF "HOME=$tests/home" &&
      echo "process ${p#/proc/} ($(cat "$p/comm" 2>/dev/null))"
  done
}
case $1 in
before) list | LC_ALL=C sort -u >"$2" ;;
after)
  for _ in $(seq 10); do
    [ -n "$(processes)" ] || break
    sleep 1
  done
  left=$(list | LC_ALL=C sort -u | LC_ALL=C comm -13 "$2" - | while IFS= read -r entry; do
    case $entry in /run/user/*) gnupg "$entry" ;; *) echo "$entry" ;; esac
  done; processes)
  [ -z "$left" ] || { printf 'FAIL the suite left, outside its build tree:\n%s\n' "$left"; exit 1; }
  echo "PASS nothing left outside the build tree"
  ;;
esac
