# Sourced by image.sh: podman as it runs here, and the runs of an image, which use image.sh's
# fail, skip and elf, and its work folder $w.

# Podman runs rootless, whoever runs the test, so that its containers use no system-wide
# cgroup, lock or folder:
# - its files are in a folder of its own, with runc, and the limits that a host with hybrid
#   cgroups and a low limit on open files allows;
# - root runs it as nobody, in a PID namespace whose first process, a shell, reaps the conmon
#   that each run leaves, and ends podman's pause process with it; the PID that process left in
#   a file would name another process in the next namespace, so it is removed first;
# - a user ends that process after the test: podman cannot run in a namespace of the user's own.
podman() { within "podman --log-level=fatal \"\$@\"" "$@"; }
within() {
  command=$1 && shift
  if [ "$(id -u)" = 0 ]; then
    unshare --pid --fork --kill-child --mount-proc setpriv --reuid=65534 --regid=65534 --clear-groups \
      sh -c "cd \"\$HOME\" && rm -f \"\$XDG_RUNTIME_DIR/libpod/tmp/pause.pid\"; $command; exit \$?" sh "$@"
  else (cd "$HOME" && sh -c "$command" sh "$@"); fi
}
# Its files have a short path, as conmon's sockets among them must: in /tmp, which is the build
# tree's where the test has a namespace, and are removed as the test ends. It runs there, and
# reads images from there: nobody may not reach the build tree.
finish() {
  [ "$(id -u)" = 0 ] || kill $(cat "$XDG_RUNTIME_DIR/libpod/tmp/pause.pid" 2>/dev/null) 2>/dev/null
  chmod -R u+w "$HOME"; rm -rf "$HOME"
}
engine() {
  HOME=$(mktemp -d /tmp/hello-podman.XXXXXX) || exit 2
  export HOME XDG_RUNTIME_DIR="$HOME/run" TMPDIR="$HOME/tmp" CONTAINERS_CONF="$HOME/containers.conf"
  export CONTAINERS_STORAGE_CONF="$HOME/storage.conf" policy="$HOME/policy.json"
  trap finish EXIT
  mkdir -m 700 "$XDG_RUNTIME_DIR" "$TMPDIR" && printf '%s\n' '[containers]' 'netns = "none"' \
    'default_ulimits = ["nofile=1024:1024", "nproc=1024:1024"]' '[engine]' 'runtime = "runc"' \
    'lock_type = "file"' 'cgroup_manager = "cgroupfs"' 'events_logger = "none"' >"$CONTAINERS_CONF" &&
    printf '[storage]\ndriver = "vfs"\n' >"$CONTAINERS_STORAGE_CONF" &&
    printf '{"default": [{"type": "insecureAcceptAnything"}]}' >"$policy" || exit 2
  [ "$(id -u)" != 0 ] || chown -R 65534:65534 "$HOME" || exit 2
  within 'test -w "$HOME"' || skip "podman runs here as nobody, who cannot reach $HOME"
}
# runs PROGRAM: whether a container here runs PROGRAM, a good one, or else says why not: this
# machine runs it, itself or by a qemu handler of binfmt_misc (one it cannot run, a shell runs
# as a script), and for another CPU than the shell's, every handler is one that a container can
# use, which the kernel opened as it was registered (flag F).
runs() {
  [ "$("$1" 2>/dev/null </dev/null)" = Hello ] ||
    { echo "this machine runs no $(elf "$1") program (neither its CPU nor a qemu handler of binfmt_misc)"; return 1; }
  [ "$(elf "$1")" != "$(elf /bin/sh)" ] || return 0
  for handler in /proc/sys/fs/binfmt_misc/*; do
    grep -qx enabled "$handler" 2>/dev/null || continue
    ! grep -q '^interpreter' "$handler" || grep -q '^flags:.*F' "$handler" ||
      { echo "binfmt_misc has a handler without flag F, which no container can use, that a $(elf "$1") program may need"; return 1; }
  done
}
# run IMAGE: podman runs IMAGE, its standard output a pipe, a file and a terminal.
run() {
  for how in pipe file terminal; do
    case $how in
    pipe) { podman run --rm --log-driver passthrough "$1" 2>"$w/err" </dev/null; echo $? >"$w/status"; } | cat >"$w/out" ;;
    file) podman run --rm --log-driver passthrough "$1" >"$w/out" 2>"$w/err" </dev/null; echo $? >"$w/status" ;;
    terminal) within "SHELL=/bin/sh script -qec 'podman --log-level=fatal run --rm -t $1' /dev/null" </dev/null >"$w/out" 2>"$w/err"
      echo $? >"$w/status" ;;
    esac
    status=$(cat "$w/status") shown=$(od -An -c "$w/out" | tr -d ' \n')
    [ "$status" != 125 ] || skip "podman cannot run a container here: $(cat "$w/out" "$w/err")"
    [ "$status" = 0 ] || fail "stdout a $how: exit status $status, expected 0 ($(cat "$w/err"))"
    [ ! -s "$w/err" ] || fail "stdout a $how: standard error [$(cat "$w/err")]"
    [ "$shown" = Hello ] || fail "stdout a $how: output [$shown], expected [Hello]"
  done
}
