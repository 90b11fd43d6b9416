#!/bin/sh
# Wine for the tests, in the prefix WINEPREFIX names, of the kind WINEARCH names:
#   wine.sh route          how Wine's 32-bit side runs here (configure asks once; the tests get it as
#                          HELLO_WINE_RUN): native, native-plain, "qemu <version>" or "skipped: <why>"
#   wine.sh start | stop   the prefix made if need be and its server started, with a watcher that
#                          ends it once the CTest run has gone; or the watcher and the server ended
#   wine.sh run COMMAND... a Wine command, run the way 'route' chose
#   wine.sh alive PID      whether the process runs; a zombie (as orphans stay where CTest is the
#                          first process of a PID namespace) does not
set -u
tools=$(dirname "$0")/../cmake/tools.sh
fail() { echo "FAIL $1 (${WINEARCH-}): $2"; exit 1; }
skip() { echo "skipped: $*"; exit 0; }

# A 32-bit x86 ELF header, executable or position-independent, any OS ABI; and the bits that count.
elf_i386='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
elf_i386_mask='\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00\xfe\xff\xff\xff'

# isolate QEMU COMMAND...: the command without TMPDIR, as Debian 13's Wine server fails whenever
# it is set (the test's /tmp is the build tree's, outside.sh run), and without core files: under
# qemu, Debian 13's Wine loses two driver hosts (winedevice.exe) to a segmentation fault as a
# 32-bit prefix starts, which a console program does not need. With QEMU, in a user and mount
# namespace whose own binfmt_misc hands 32-bit x86 programs to that qemu-i386 (flag F: opened as
# it is registered), one user namespace further in, as this user again. Status 125: no namespace.
isolate() {
  [ -n "$1" ] || { shift && (ulimit -c 0 && exec env -u TMPDIR "$@"); return; }
  unshare --user --map-root-user --mount sh -c '
    uid=$1 gid=$2 elf=$3 mask=$4 qemu=$5 fs=/proc/sys/fs/binfmt_misc; shift 5; ulimit -c 0
    { mount -t binfmt_misc binfmt_misc "$fs" && printf "%s" ":hello-i386:M::$elf:$mask:$qemu:F" >"$fs/register"; } \
      2>/dev/null || exit 125
    exec unshare --user --map-user="$uid" --map-group="$gid" -- env -u TMPDIR "$@"' \
    sh "$(id -u)" "$(id -g)" "$elf_i386" "$elf_i386_mask" "$@"
}

wine() {
  case ${HELLO_WINE_RUN-} in
  native) isolate "" "$@" ;;
  native-plain) "$@" ;;
  qemu*) isolate "$HELLO_QEMU_I386" "$@" ;;
  *) echo "wine.sh: Wine cannot run here: ${HELLO_WINE_RUN-no route was chosen}" >&2; exit 2 ;;
  esac
}

# Wine's 32-bit side (its loader for 32-bit programs, in a 32-bit prefix and under WoW64 alike) is a
# 32-bit x86 Linux program. Where the host runs those, Wine runs natively: without TMPDIR where the
# tests have a /tmp of their own, or else, as it is, if its server bears TMPDIR. Elsewhere (a kernel
# without IA-32 emulation, a host that is not x86), or with HELLO_WINE_ROUTE=qemu, under qemu-i386,
# registered in a binfmt_misc that only Wine's own namespace sees: nothing system-wide changes.
route() {
  [ -x /usr/lib/wine/wine ] || skip "Wine's 32-bit side is not installed ($(sh "$tools" hint wine))"
  if [ "$HELLO_WINE_ROUTE" != qemu ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
    sh "$(dirname "$0")/outside.sh" run "$TMPDIR" true 2>/dev/null && { echo native; return; }
    probe=$TMPDIR/hello-wine-probe
    mkdir -p "$probe" && WINEPREFIX=$probe LIBC_FATAL_STDERR_=1 wineserver -k >/dev/null 2>&1
    status=$?; rm -rf "$probe"
    [ "$status" -lt 128 ] && { echo native-plain; return; }
    skip "this Wine's server fails whenever TMPDIR is set, and running it with a /tmp of its own" \
      "needs user namespaces, which are refused here"
  fi
  least=$(sh "$tools" version qemu | cut -d: -f2-) package=$(sh "$tools" packages qemu | sed 's/>=.*//')
  need="running Wine's 32-bit side under qemu-i386 needs $package ${least%%[.-]*} or later"
  [ "$HELLO_WINE_ROUTE" = qemu ] || need="this host cannot run Wine's 32-bit side, and $need"
  hint=$(. /etc/os-release && h=$(sh "$tools" hint qemu) && echo "$h; where the release has an older one," \
    "from its backports: ${h%install *}install -t ${VERSION_CODENAME:-<release>}-backports ${h#*install }")
  [ -x "$HELLO_QEMU_I386" ] || skip "$need, which is not installed ($hint)"
  version=$("$HELLO_QEMU_I386" --version | sed -n '1s/^qemu-i386 version \([0-9.]*\).*/\1/p')
  dpkg --compare-versions "${version:-0}" ge "$least" ||
    skip "$need, and this is ${version:-an unknown version} ($hint)"
  unshare --user true 2>/dev/null || skip "$need, and user namespaces, which are refused here"
  isolate "$HELLO_QEMU_I386" true 2>/dev/null ||
    skip "$need, and a binfmt_misc of a user namespace's own (Linux 6.7 or later)"
  echo "qemu $version"
}

alive() { stat=$(cat "/proc/$1/stat" 2>/dev/null) && case ${stat##*) } in [ZX]*) false ;; esac; }

# A server left by a run cut short makes 'wineserver -p' refuse: any of this prefix is ended, its
# watcher first, lest it end the next; a stale file's PID counts only while its process is still
# this prefix's watcher, which names the file among its arguments.
stop() {
  watcher=$(cat "$WINEPREFIX.watcher" 2>/dev/null) &&
    tr '\0' '\n' <"/proc/$watcher/cmdline" 2>/dev/null | grep -qxF "$WINEPREFIX.watcher" && kill "$watcher"
  rm -f "$WINEPREFIX.watcher"
  wine wineserver -k >/dev/null 2>&1
  timeout -k 5 60 sh "$0" run wineserver -w || fail stop "the server did not end within a minute"
  # A Windows process of this prefix that was starting as its server ended is left without one.
  for p in /proc/[0-9]*; do
    case $(tr '\0' ' ' <"$p/cmdline" 2>/dev/null) in *.exe*) ;; *) continue ;; esac
    tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && kill -KILL "${p#/proc/}"
  done; true
}

case $1 in
route) route ;;
start)
  log=$WINEPREFIX.log
  # A prefix whose making was cut short, which Wine will not start in, lacks the mark left below.
  stop
  [ -f "$WINEPREFIX/.complete" ] || rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX" || exit 1
  # A run cut short never reaches 'stop': the watcher, in a session of its own, waits for CTest (this
  # script's parent) to go, then ends the server each second while this script runs, and once more.
  setsid sh -c 'echo $$ >"$1"; i=0; while [ $((i += 1)) -le 86400 ] && sh "$4" alive "$2"; do sleep 1; done
    i=0; while [ $((i += 1)) -le 600 ] && sh "$4" alive "$3"; do sh "$4" run wineserver -k; sleep 1; done
    rm -f "$1"; sh "$4" run wineserver -k' sh "$WINEPREFIX.watcher" "$PPID" "$$" "$0" </dev/null >/dev/null 2>&1 &
  # Started apart, with its output in a log, the server holds no test's output pipe open.
  { wine wineserver -p && wine wineboot -i; } >"$log" 2>&1 || { cat "$log"; fail start "Wine did not start"; }
  : >"$WINEPREFIX/.complete"
  case $HELLO_WINE_RUN in qemu*) how="under qemu-i386 ${HELLO_WINE_RUN#qemu }" ;; *) how=natively ;; esac
  kind=win32 && [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ] || kind=win64  # only a 64-bit one has it
  echo "PASS start ($WINEARCH): server up, prefix $kind, Wine's 32-bit side runs $how"
  ;;
stop) stop ;;
alive) alive "$2" ;;
run) shift; wine "$@" ;;
*) echo "unknown action: $1"; exit 2 ;;
esac
