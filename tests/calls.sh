#!/bin/sh
# Reads the trace of one run of the program: it writes to nothing but standard output, reads
# nothing, opens no file (but the dynamic loader's, with shared runtimes) and no socket,
# creates, removes or renames nothing, and starts no thread or process. It prints what it found
# and exits 0; or what the program must not do and 1; or why the trace cannot be read and 2.
#   calls.sh strace TRACE PROGRAM   what 'strace -f -qq -o TRACE' wrote, but its first line (the start)
#   calls.sh qemu TRACE PROGRAM     qemu's own trace of the program (-strace)
#   calls.sh wine TRACE PROGRAM     Wine's trace of the Windows program (WINEDEBUG=+pid,+loaddll,+relay):
#                                   the threads of its process, and the calls that its own code makes
#                                   (their return address lies in its image); the objdump that
#                                   HELLO_OBJDUMP names reads the program, and the msvcrt.dll of the
#                                   prefix that WINEPREFIX names
set -u
oops() { echo "$*"; exit 2; }
trace=$2
[ -s "$trace" ] || oops "the trace is empty"
case $1 in
strace | qemu)
  if [ "$1" = strace ]; then sed 1d "$trace"; else cat "$trace"; fi >"$trace.calls"
  # Calls that break a promise; a read-only open of the loader's cache or of a shared library is the loader's.
  calls='(read|readv|pread64|preadv2?|recv|recvfrom|recvmsg)\(0,|(open|openat2?|creat|open_by_handle_at)\('
  calls=$calls'|(write|writev|pwrite64|pwritev2?|send|sendto|sendmsg|sendfile)\(([02-9]|1[0-9])|f?truncate\('
  calls=$calls'|(mkdir|mknod|unlink|rmdir|rename|link|symlink)(at2?)?\(|(clone3?|fork|vfork|execve|execveat)\('
  calls=$calls'|(socket|socketpair|connect|bind|listen)\('
  loader='open(at)?\((AT_FDCWD, )?"(/etc/ld\.so\.(cache|preload)|/[^"]*\.so(\.[0-9]+)*)", O_RDONLY\|O_CLOEXEC\)'
  broken=$(grep -aE "^[0-9]+ +($calls)" "$trace.calls" | grep -avE "^[0-9]+ +$loader")
  [ -z "$broken" ] || { echo "system calls it must not make:"; echo "$broken"; exit 1; }
  echo "$(wc -l <"$trace.calls") system calls"
  ;;
wine)
  objdump=$HELLO_OBJDUMP program=$3 name=${3##*/}
  size=$("$objdump" -p "$program" | sed -n 's/^SizeOfImage[[:space:]]*//p')
  # The program's process, and where the program and msvcrt.dll were loaded in it: other Wine
  # processes may be in the trace too, and load at the same address.
  loaded=$(grep -F "\\\\$name\" at " "$trace" | head -n 1)
  [ -n "$loaded" ] || oops "no '$name' loaded in the trace"
  at() { sed -n 's/.*" at \([0-9A-Fa-f]*\):.*/\1/p'; }
  pid=${loaded%%:*} base=$(echo "$loaded" | at)
  crt=$(grep "^$pid:.*Loaded L\".*\\\\msvcrt\.dll\" at " "$trace" | at)
  # Every thread of the process shows in the trace, however it was started: the first is the program's.
  threads=$(grep "^$pid:" "$trace" | cut -d: -f2 | sort -u | wc -l)
  [ "$threads" = 1 ] || { echo "it starts a thread: $threads threads in its process"; exit 1; }
  # stdout is the second FILE (32 bytes each) of _iob, exported by the prefix's 32-bit msvcrt.dll.
  dll=$WINEPREFIX/drive_c/windows/syswow64/msvcrt.dll
  [ -f "$dll" ] || dll=$WINEPREFIX/drive_c/windows/system32/msvcrt.dll
  exports=$("$objdump" -p "$dll")
  # binutils 2.40 lists a name as "[ 429] _iob", 2.44 as "[ 429] +base[ 430]  01ad _iob".
  ordinal=$(echo "$exports" | sed -En 's/^[[:space:]]*\[ *([0-9]+)\]( \+base\[ *[0-9]+\] +[0-9a-f]+)? _iob$/\1/p')
  rva=$(echo "$exports" | sed -n "s/^[[:space:]]*\[ *$ordinal\] +base\[ *[0-9]*\] *\([0-9a-f]*\) Export RVA.*/\1/p")
  [ -n "$crt" ] && [ -n "$rva" ] || oops "msvcrt.dll's _iob not found"
  # Addresses as 8 lower-case hex digits, as Wine prints them, so that awk compares them as strings.
  low=$(printf %08x "$((0x$base))") high=$(printf %08x "$((0x$base + 0x$size))")
  stream=$(printf %08x "$((0x$crt + 0x$rva + 0x20))")
  # Lines are pid:tid:Call DLL.Function(arguments) ret=address. Kept: the calls from the
  # program's image, each followed by what it breaks, if anything. Standard output's handle
  # is what GetStdHandle(STD_OUTPUT_HANDLE) returned in the process, whoever asked.
  LC_ALL=C awk -v pid="$pid" -v low="$low" -v high="$high" -v stream="$stream" '
    function last(args) { sub(/\)$/, "", args); sub(/.*,/, "", args); return args }
    function first(args) { sub(/^[^(]*\(/, "", args); sub(/[,)].*/, "", args); return args }
    function thread(line) { sub(/:(Call|Ret) .*/, "", line); return line }
    index($0, pid ":") != 1 { next }
    /:Call KERNEL32\.GetStdHandle\(fffffff5\)/ && asked == "" { asked = thread($0); next }
    /:Ret  KERNEL32\.GetStdHandle\(\)/ && thread($0) == asked && handle == "" {
      handle = $0; sub(/.*retval=/, "", handle); sub(/ .*/, "", handle); next
    }
    /:Call / {
      ret = $0; sub(/.* ret=/, "", ret)
      if (length(ret) != 8 || ret < low || ret >= high) next
      call = $0; sub(/^[^ ]*:Call /, "", call); sub(/ ret=[0-9a-f]*$/, "", call)
      fn = call; sub(/\(.*/, "", fn); sub(/.*\./, "", fn)
      if (fn ~ /^(Nt)?WriteFile(Ex|Gather)?$|^WriteConsole(Output)?[AW]?$/ && first(call) != handle)
        call = call "   <- a write to a handle other than standard output (" handle ")"
      else if (fn == "_write" && first(call) != "00000001")
        call = call "   <- a write to a descriptor other than 1"
      else if (fn ~ /^(_?fwrite(_nolock)?|fputw?s|_?fputw?c(_nolock)?|putw?c)$/ && last(call) != stream ||
        fn ~ /^v?fw?printf(_s)?$/ && first(call) != stream)
        call = call "   <- a write to a stream other than stdout (" stream ")"
      print call
    }' "$trace" >"$trace.calls"
  [ -s "$trace.calls" ] || oops "the trace holds no call from the program's image"
  # Calls that touch a file or folder, read, start a thread or a process, open a socket, or write
  # to stderr or the console.
  file='(CreateFile[AW2]?|OpenFile|_lopen|_lcreat|tmpfile|Nt(Create|Open|Delete|SetInformation)File'
  file=$file'|(_w?)?(fopen(_s)?|freopen|remove|rename)|_w?(fsopen|sopen(_s)?|open|creat|mkdir|rmdir|unlink)'
  file=$file'|DeleteFile[AW]|(Create|Remove)Directory(Ex)?[AW]|(Move|Copy|Replace)File(Ex|WithProgress)?[AW]'
  file=$file'|Create(Hard|Symbolic)Link[AW]|_w?findfirst|FindFirstFile(Ex)?[AW]|SetFileInformationByHandle)'
  read='((Nt)?ReadFile(Ex|Scatter)?|ReadConsole(Input)?[AW]?|PeekConsoleInput[AW]|_read|fread|fgetw?[cs]'
  read=$read'|getw?c|_getw?c_nolock|getw?char|_?getws|gets|f?w?scanf|_getw?che?|_kbhit)'
  start='(Create(Remote)?Thread(Ex)?|NtCreateThread(Ex)?|RtlCreateUserThread|_beginthread(ex)?|WinExec'
  start=$start'|CreateThreadpool(Work|Timer|Wait)|TrySubmitThreadpoolCallback|QueueUserWorkItem'
  start=$start'|NtCreate(User)?Process(Ex)?|CreateProcess(AsUser|WithLogon)?[AW]|ShellExecute(Ex)?[AW]'
  start=$start'|_w?(system|spawn[lv]p?e?|exec[lv]p?e?|popen)|perror|_cw?printf|_putw?ch)'
  socket='(WSAStartup|WSASocket[AW]|socket|connect|getaddrinfo|GetAddrInfoW|gethostbyname)'
  broken=$(grep -E "^[A-Za-z0-9_]+\.($file|$read|$start|$socket)\(|   <- " "$trace.calls")
  [ -z "$broken" ] || { echo "calls it must not make:"; echo "$broken"; exit 1; }
  echo "$(wc -l <"$trace.calls") calls from the program, to $(sed 's/(.*//' "$trace.calls" | sort -u | wc -l) functions"
  ;;
*) oops "unknown trace: $1" ;;
esac
