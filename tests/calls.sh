#!/bin/sh
# Reads the trace of one run of the program, and checks that the program writes to nothing but
# standard output, reads nothing, opens no file (but the dynamic loader's, with shared runtimes),
# creates, removes or renames nothing, and starts no thread or process.
#
#   calls.sh strace TRACE
#                   what 'strace -f -qq -o TRACE' wrote; its first line, the program's own
#                   start, is left out
#   calls.sh qemu TRACE
#                   qemu's own trace of the program (QEMU_STRACE)
#   calls.sh wine TRACE PROGRAM
#                   Wine's trace of the Windows program (WINEDEBUG=+pid,+loaddll,+relay): the
#                   calls that the program's own code makes (their return address lies in its
#                   image); the objdump that HELLO_OBJDUMP names reads the program, and the
#                   msvcrt.dll of the prefix that WINEPREFIX names
#
# It prints "PASS calls ..." or "FAIL calls: ..." and exits with 0 or 1.
set -u
fail() { echo "FAIL calls: $*"; exit 1; }
trace=$2
case $1 in
strace | qemu)
  if [ "$1" = strace ]; then sed 1d "$trace"; else cat "$trace"; fi >"$trace.calls"
  # Every call that would break a promise. A read-only open of the loader's cache or of a
  # shared library is the loader's.
  calls='(read|readv|pread64|preadv2?|recv|recvfrom|recvmsg)\(0,'
  calls=$calls'|(write|writev|pwrite64|pwritev2?|send|sendto|sendmsg|sendfile)\(([02-9]|1[0-9])'
  calls=$calls'|(open|openat2?|creat|open_by_handle_at)\('
  calls=$calls'|(mkdir|mknod|unlink|rmdir|rename|link|symlink)(at2?)?\(|f?truncate\('
  calls=$calls'|(clone3?|fork|vfork|execve|execveat)\('
  loader='open(at)?\((AT_FDCWD, )?"(/etc/ld\.so\.(cache|preload)|/[^"]*\.so(\.[0-9]+)*)"'
  loader=$loader', O_RDONLY\|O_CLOEXEC\)'
  broken=$(grep -E "^[0-9]+ +($calls)" "$trace.calls" | grep -vE "^[0-9]+ +$loader")
  [ -z "$broken" ] || fail "system calls it must not make:
$broken"
  # A trace that holds no write of the greeting has stopped working.
  grep -Eq '^[0-9]+ +write\(1, ?[^,]+, ?5\) += 5' "$trace.calls" ||
    fail "the trace shows no write of 5 bytes to standard output: $(head -c 2000 "$trace.calls")"
  echo "PASS calls: $(wc -l <"$trace.calls") system calls, the greeting written, none it must not make"
  ;;
wine)
  objdump=$HELLO_OBJDUMP program=$3
  size=$("$objdump" -p "$program" | sed -n 's/^SizeOfImage[[:space:]]*//p')
  # The program's process, and where the program and msvcrt.dll were loaded in it: other Wine
  # processes may be in the trace too, and load at the same address.
  name=$(basename "$program")
  loaded=$(grep -F "\\\\$name\" at " "$trace" | head -n 1)
  [ -n "$loaded" ] || fail "no '$name' loaded in the trace"
  at() { sed -n 's/.*" at \([0-9A-Fa-f]*\):.*/\1/p'; }
  pid=${loaded%%:*}
  base=$(echo "$loaded" | at)
  crt=$(grep "^$pid:.*Loaded L\".*\\\\msvcrt\.dll\" at " "$trace" | at)
  # msvcrt's standard output stream is the second FILE (32 bytes each) of its export _iob,
  # read off the 32-bit msvcrt.dll in the prefix.
  for dll in "$WINEPREFIX"/drive_c/windows/syswow64/msvcrt.dll "$WINEPREFIX"/drive_c/windows/system32/msvcrt.dll; do
    [ -f "$dll" ] && break
  done
  exports=$("$objdump" -p "$dll")
  # binutils 2.40 lists a name as "[ 429] _iob", 2.44 as "[ 429] +base[ 430]  01ad _iob".
  ordinal=$(echo "$exports" | sed -En 's/^[[:space:]]*\[ *([0-9]+)\]( \+base\[ *[0-9]+\] +[0-9a-f]+)? _iob$/\1/p')
  rva=$(echo "$exports" | sed -n "s/^[[:space:]]*\[ *$ordinal\] +base\[ *[0-9]*\] *\([0-9a-f]*\) Export RVA.*/\1/p")
  [ -n "$crt" ] && [ -n "$rva" ] || fail "msvcrt.dll's _iob not found"
  # Addresses as 8 lower-case hex digits, as Wine prints them, so that awk compares them as
  # strings.
  low=$(printf %08x "$((0x$base))")
  high=$(printf %08x "$((0x$base + 0x$size))")
  stdout_stream=$(printf %08x "$((0x$crt + 0x$rva + 0x20))")
  # Lines are pid:tid:Call DLL.Function(arguments) ret=address. Kept: the calls from the
  # program's image, each followed by what it breaks, if anything. Standard output's handle
  # is what GetStdHandle(STD_OUTPUT_HANDLE) returned in the process, whoever asked.
  LC_ALL=C awk -v pid="$pid" -v low="$low" -v high="$high" -v stream="$stdout_stream" '
    function last(args) { sub(/\)$/, "", args); sub(/.*,/, "", args); return args }
    function first(args) { sub(/^[^(]*\(/, "", args); sub(/[,)].*/, "", args); return args }
    index($0, pid ":") != 1 { next }
    function thread(line) { sub(/:(Call|Ret) .*/, "", line); return line }
    /:Call KERNEL32\.GetStdHandle\(fffffff5\)/ && asked == "" { asked = thread($0); next }
    /:Ret  KERNEL32\.GetStdHandle\(\)/ && thread($0) == asked && handle == "" {
      handle = $0; sub(/.*retval=/, "", handle); sub(/ .*/, "", handle); next
    }
    !/:Call / { next }
    {
      ret = $0; sub(/.* ret=/, "", ret)
      if (length(ret) != 8 || ret < low || ret >= high) next
      call = $0; sub(/^[^ ]*:Call /, "", call); sub(/ ret=[0-9a-f]*$/, "", call)
      fn = call; sub(/\(.*/, "", fn); sub(/.*\./, "", fn)
      why = ""
      if (fn ~ /^(Nt)?WriteFile(Ex|Gather)?$|^WriteConsole(Output)?[AW]?$/ && first(call) != handle)
        why = "a write to a handle other than standard output (" handle ")"
      else if (fn == "_write" && first(call) != "00000001")
        why = "a write to a descriptor other than 1"
      else if (fn ~ /^(_?fwrite(_nolock)?|fputw?s|_?fputw?c(_nolock)?|putw?c)$/ && last(call) != stream)
        why = "a write to a stream other than stdout (" stream ")"
      else if (fn ~ /^v?fw?printf(_s)?$/ && first(call) != stream)
        why = "a write to a stream other than stdout (" stream ")"
      print call (why == "" ? "" : "   <- " why)
    }' "$trace" >"$trace.calls"
  [ -s "$trace.calls" ] || fail "the trace holds no call from the program's image"
  file='(CreateFile[AW2]?|OpenFile|_lopen|_lcreat|Nt(Create|Open|Delete)File|_w?fopen(_s)?|fopen(_s)?'
  file=$file'|_w?fsopen|_w?freopen|freopen|_w?sopen(_s)?|_w?open|_w?creat|tmpfile|DeleteFile[AW]'
  file=$file'|(Create|Remove)Directory(Ex)?[AW]|_w?mkdir|_w?rmdir|_w?unlink|_w?remove|remove|_w?rename|rename'
  file=$file'|(Move|Copy|Replace)File(Ex|WithProgress)?[AW]|Create(Hard|Symbolic)Link[AW]|FindFirstFile(Ex)?[AW]'
  file=$file'|_w?findfirst|SetFileInformationByHandle|NtSetInformationFile)'
  read='((Nt)?ReadFile(Ex|Scatter)?|ReadConsole(Input)?[AW]?|PeekConsoleInput[AW]|_read|fread|fgetw?c|getw?c'
  read=$read'|_getw?c_nolock|fgetw?s|getw?char|_?getws|gets|f?w?scanf|_getw?ch|_getw?che|_kbhit)'
  start='(Create(Remote)?Thread(Ex)?|_beginthread(ex)?|NtCreateThread(Ex)?|NtCreate(User)?Process(Ex)?'
  start=$start'|RtlCreateUserThread|CreateProcess(AsUser|WithLogon)?[AW]|WinExec|ShellExecute(Ex)?[AW]|_w?system'
  start=$start'|_w?spawn[lv]p?e?|_w?exec[lv]p?e?|_w?popen|QueueUserWorkItem|CreateThreadpool(Work|Timer|Wait)'
  start=$start'|TrySubmitThreadpoolCallback|perror|_cw?printf|_putw?ch)'
  broken=$(grep -E "^[A-Za-z0-9_]+\.($file|$read|$start)\(|   <- " "$trace.calls")
  [ -z "$broken" ] || fail "calls it must not make:
$broken"
  echo "PASS calls: $(wc -l <"$trace.calls") calls from the program, to" \
    "$(sed 's/(.*//' "$trace.calls" | sort -u | wc -l) functions, none it must not make"
  ;;
*) echo "unknown trace: $1"; exit 2 ;;
esac
