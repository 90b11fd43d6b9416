#!/bin/sh
# Reads the trace of one run: the program writes nothing but standard output, reads nothing, opens
# no file (but the loader's) or socket, changes no folder, starts no thread or process. It prints
# what it found (status 0), what the program must not do (1), or why it cannot read the trace (2).
#   calls.sh strace|qemu|wine TRACE PROGRAM   the trace of 'strace -f -qq -o TRACE', but its first
#            line; of qemu -strace; or of Wine (WINEDEBUG=+pid,+loaddll,+relay; HELLO_OBJDUMP reads PROGRAM)
set -u
oops() { echo "$*"; exit 2; }
trace=$2
[ -s "$trace" ] || oops "the trace is empty"
case $1 in
strace | qemu)
  if [ "$1" = strace ]; then sed 1d "$trace"; else cat "$trace"; fi >"$trace.calls"
  # Calls that break a promise; a read-only open of the loader's cache or of a shared library is the loader's.
  calls='(read|readv|pread64|preadv2?|recv|recvfrom|recvmsg)\(0,|(open|openat2?|creat|open_by_handle_at)\('
  calls=$calls'|(write|writev|pwrite64|pwritev2?|send|sendto|sendmsg|sendfile)\(([02-9]|[1-9][0-9]+),|f?truncate\('
  calls=$calls'|(mkdir|mknod|unlink|rmdir|rename|link|symlink)(at2?)?\(|(clone3?|fork|vfork|execve|execveat)\('
  calls=$calls'|(socket|socketpair|connect|bind|listen)\('
  loader='open(at)?\(((AT_FDCWD|-100), ?)?"(/etc/ld\.so\.(cache|preload)|/[^"]*\.so(\.[0-9]+)*)", ?O_RDONLY\|O_CLOEXEC\)'
  # qemu names the socket calls that 32-bit x86 makes through socketcall in capitals.
  broken=$(grep -aiE "^[0-9]+ +($calls)" "$trace.calls" | grep -avE "^[0-9]+ +$loader")
  [ -z "$broken" ] || { echo "system calls it must not make:"; echo "$broken"; exit 1; }
  # A trace that followed the program shows its greeting written, or how it ended.
  grep -aqE '^[0-9]+ +(write\(1,|exit_group\(|\+\+\+ |--- SIG)' "$trace.calls" || oops "the trace shows neither greeting nor end"
  echo "$(wc -l <"$trace.calls") system calls"
  ;;
wine)
  name=${3##*/} size=$("$HELLO_OBJDUMP" -p "$3" | sed -n 's/^SizeOfImage[[:space:]]*//p')
  # The program's process, and where its image lies: other Wine processes may be in the trace.
  loaded=$(grep -aF "\\$name\" at " "$trace" | head -n 1)
  [ -n "$loaded" ] && [ -n "$size" ] || oops "no '$name' loaded in the trace"
  pid=${loaded%%:*} base=$(echo "$loaded" | sed -n 's/.*" at \([0-9A-Fa-f]*\):.*/\1/p')
  # Every thread of the process shows in the trace, however it was started: the first is the program's.
  threads=$(grep -a "^$pid:" "$trace" | cut -d: -f2 | sort -u | wc -l)
  [ "$threads" = 1 ] || { echo "it starts a thread: $threads threads in its process"; exit 1; }
  # The calls from the program's image (pid:tid:Call DLL.Function(arguments) ret=address), the
  # addresses as 8 lower-case hex digits, as Wine prints them, which awk compares as strings.
  LC_ALL=C awk -v pid="$pid" -v low="$(printf %08x "$((0x$base))")" -v high="$(printf %08x "$((0x$base + 0x$size))")" '
    index($0, pid ":") == 1 && /:Call / {
      ret = $0; sub(/.* ret=/, "", ret)
      if (length(ret) == 8 && ret >= low && ret < high) { sub(/^[^ ]*:Call /, ""); sub(/ ret=[0-9a-f]*$/, ""); print }
    }' "$trace" >"$trace.calls"
  [ -s "$trace.calls" ] || oops "the trace holds no call from the program's image"
  # Calls that touch a file or folder, read, start a thread or a process, open a socket, or write
  # to the console; what it writes to standard error is in the case's own check.
  file='(CreateFile[AW2]?|OpenFile|_lopen|_lcreat|tmpfile|Nt(Create|Open|Delete|SetInformation)File'
  file=$file'|(_w?)?(fopen(_s)?|freopen|remove|rename)|_w?(fsopen|sopen(_s)?|open|creat|mkdir|rmdir|unlink)'
  file=$file'|DeleteFile[AW]|(Create|Remove)Directory(Ex)?[AW]|(Move|Copy|Replace)File(Ex|WithProgress)?[AW]'
  file=$file'|Create(Hard|Symbolic)Link[AW]|_w?findfirst|FindFirstFile(Ex)?[AW]|SetFileInformationByHandle'
  file=$file'|GetTempFileName[AW]|WritePrivateProfile[A-Za-z]*|CopyFile2|Reg[A-Z][A-Za-z]*)'
  read='((Nt)?ReadFile(Ex|Scatter)?|ReadConsole(Input)?[AW]?|PeekConsoleInput[AW]|_read|fread|fgetw?[cs]'
  read=$read'|getw?c|_getw?c_nolock|getw?char|_?getws|gets|f?w?scanf|_getw?che?|_kbhit)'
  start='(Create(Remote)?Thread(Ex)?|NtCreateThread(Ex)?|RtlCreateUserThread|_beginthread(ex)?|WinExec'
  start=$start'|CreateThreadpool(Work|Timer|Wait)|TrySubmitThreadpoolCallback|QueueUserWorkItem'
  start=$start'|NtCreate(User)?Process(Ex)?|CreateProcess(AsUser|WithLogon)?[AW]|ShellExecute(Ex)?[AW]'
  start=$start'|_w?(system|spawn[lv]p?e?|exec[lv]p?e?|popen)|WriteConsole(Output)?[AW]?|_cw?printf|_putw?ch)'
  socket='(WSAStartup|WSASocket[AW]|socket|connect|getaddrinfo|GetAddrInfoW|gethostbyname)'
  broken=$(grep -E "^[A-Za-z0-9_]+\.($file|$read|$start|$socket)\(" "$trace.calls")
  [ -z "$broken" ] || { echo "calls it must not make:"; echo "$broken"; exit 1; }
  echo "$(wc -l <"$trace.calls") calls from the program, to $(sed 's/(.*//' "$trace.calls" | sort -u | wc -l) functions"
  ;;
*) oops "unknown trace: $1" ;;
esac
