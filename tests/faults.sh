#!/bin/sh
# The program's faults, one row each: the fault (faulty.cpp builds it), where it is one, what
# each case that catches it reports (an extended regular expression), and the cases that must.
#   faults.sh --list                            the rows, "FAULT ON CASE..." one a line
#   faults.sh FAULT CASES OS TRACE COMMAND...   CASES (those of the row that run here) on the
#                                               faulty program: it fails if one passes it, or
#                                               fails it for another reason
table() {
#   fault                  on      what its cases report                             cases
row stderr                 all     'standard error: .*!|shows \[Hello!<0>|write\(2,' no-arguments through-a-pipe closed full open-input console
row stderr-on-terminal     all     'standard error|48656c6c6f0d|<0>lo|write\(2,'    terminal console
row newline                all     '\[48656c6c6f(0d)?0a\]|shows \[Hello$'            no-arguments through-a-pipe terminal console
row twice                  all     '48656c6c6f48656c6c6f|shows \[HelloHello'         no-arguments through-a-pipe terminal console
row extra-byte             all     '\[48656c6c6f00\]'                                no-arguments through-a-pipe terminal
row colour                 all     '1b5b316d48656c6c6f|\[1mHello'                    terminal console
row arguments              all     'output \[48656c6c6f2c20'                         options more-options wildcards empty-and-blank shell-and-quotes non-ascii many-arguments
row german                 all     'output \[48616c6c6f\]'                           german
row config-file            all     'output \[48616c6c6f\]|hello\.conf'               files-around no-arguments
row locale                 all     'exit status (134|3), expected 0; .*terminat'     missing-locale
row needs-home             linux   'exit status 13[49], expected 0'                  empty-environment
row limits                 all     'exit status 1, expected 0; .*too many'           many-arguments large-environment
row file                   all     'files made or changed|hello\.tmp'                no-arguments console
row home-file              all     'hello_history'                                   no-arguments
row temp-file-on-terminal  all     'hello\.log'                                      terminal console
row thread                 all     'clone3?\(|starts a thread'                      terminal console
row pool-thread            all     'clone3?\(|starts a thread'                      no-arguments
row socket                 all     'socket\(|SOCKET\(|WSAStartup'                   no-arguments
row stdin                  all     'did not end|read standard input|read\(0,|getc'   open-input file-input terminal no-arguments
row stdin-regular          all     'read standard input'                             file-input
row status                 all     'exit status 1, expected 0$|Hello<1>'             no-arguments through-a-pipe closed full console
row status-on-failed-write all     'exit status 3, expected 0'                       closed full
row status-on-broken-pipe  windows 'exit status 3, expected 0'                       broken-pipe
row sigpipe                linux   'exit status 0, expected 141'                     broken-pipe
}
set -u
here=$(cd "$(dirname "$0")" && pwd) || exit 2
if [ "$1" = --list ]; then
  row() {
    case " all linux windows " in *" ${2-} "*) [ $# -ge 4 ] ;; *) false ;; esac ||
      { echo "faults.sh: the row '$*' has no cases, or no 'on' of all, linux or windows" >&2; exit 2; }
    fault=$1 on=$2 && shift 3 && echo "$fault $on $*"
  }
  table; exit 0
fi
fault=$1 cases=$2 words="" && shift 2
row() { [ "$1" != "$fault" ] || words=$3; }
table
[ -n "$words" ] || { echo "faults.sh: no row $fault"; exit 2; }
# The cases run at once, each in a folder of its own, as some wait for a program that never ends.
out=$(mktemp -d -t hello-fault.XXXXXX) || exit 2
trap 'rm -rf "$out"' EXIT
for case in $cases; do
  { sh "$here/program.sh" "$case" "$@" >"$out/$case"; echo $? >"$out/$case.status"; } &
done
wait
failed=""
for case in $cases; do
  status=$(cat "$out/$case.status")
  if [ "$status" = 1 ] && grep -Eq -- "$words" "$out/$case"; then
    sed "1s/^FAIL $case: /caught by $case: /; 4q" "$out/$case"
  else
    printf 'FAIL %s: %s:\n' "$case" "$([ "$status" = 0 ] && echo passes the faulty program || echo "does not report '$words'")"
    head -n 5 "$out/$case"; failed="$failed $case"
  fi
done
[ -z "$failed" ] || { echo "FAIL these cases do not catch the fault as they must:$failed"; exit 1; }
echo "PASS every case of the row catches the fault"
