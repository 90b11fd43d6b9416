#!/bin/sh
# What a test can reach outside its build tree, and what the suite left there:
#   outside.sh run TMP COMMAND...        the command with /tmp and /run/user/<uid> (gpg's agent's
#                                        sockets) bound to TMP (anyone's, as /tmp is) and TMP/run,
#                                        in a namespace of its own
#   outside.sh before FILE TESTS [private]  the first test: binfmt_misc's handlers listed, and its
#                                        /tmp checked to be TESTS/tmp
#   outside.sh after FILE TESTS          the last: no hello-* handler new (only Wine's namespace
#                                        may have one), no process whose HOME lies in TESTS left
set -u
fail() { printf 'FAIL %s\n' "$*"; exit 1; }
case $1 in
run)
  tmp=$2 && shift 2
  # A build tree under /tmp stays where it is: its first folder there is bound back in.
  bind='mkdir -p "$0/run" && chmod 1777 "$0" && { [ ! -d "/run/user/$1" ] || mount --bind "$0/run" "/run/user/$1"; } &&
    case $0 in /tmp/*/*) top=${0#/tmp/} && top=${top%%/*} && mkdir -p "$0/$top" &&
      mount --rbind "/tmp/$top" "$0/$top" ;; esac && mount --rbind "$0" /tmp || exit 125'
  if [ "$(id -u)" = 0 ]; then
    exec unshare --mount sh -c "$bind"' && shift 2 && exec "$@"' "$tmp" 0 "$(id -g)" "$@"
  fi
  # Root of a user namespace of its own to mount; then this user again, as the test expects.
  exec unshare --user --map-root-user --mount sh -c "$bind"' &&
    user=$1 group=$2 && shift 2 && exec unshare --user --map-user="$user" --map-group="$group" -- "$@"' \
    "$tmp" "$(id -u)" "$(id -g)" "$@"
  ;;
esac
handlers() { ls -A /proc/sys/fs/binfmt_misc 2>/dev/null | grep '^hello-'; }
processes() {
  for p in /proc/[0-9]*; do
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null |
      HOME=$3/ awk 'index($0, "HOME=" ENVIRON["HOME"]) == 1 { f = 1 } END { exit !f }' &&
      echo "process ${p#/proc/} ($(cat "$p/comm" 2>/dev/null))"
  done
}
case $1 in
before)
  [ -z "${4-}" ] || [ /tmp -ef "$3/tmp" ] || fail "the tests' /tmp is not $3/tmp"
  handlers >"$2"
  echo "PASS before the suite: binfmt_misc listed${4:+, /tmp is the build tree's}"
  ;;
after)
  for _ in $(seq 10); do [ -n "$(processes "$@")" ] && sleep 1; done
  left=$(handlers | grep -vxF -f "$2"; processes "$@")
  [ -z "$left" ] || fail "the suite left, outside its build tree:$(printf '\n%s' "$left")"
  echo "PASS nothing left outside the build tree"
  ;;
esac
