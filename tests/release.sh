#!/bin/sh
# The release as a stranger gets it: made, signed with throwaway keys, and checked.
#   release.sh keys|build|sign           the steps, in WORK (the environment names it)
#   release.sh verify CASE               release/verify on the signed release, changed as the row
#                                        says: it passes the good one, and names every other's fault
#   release.sh cut-short SIGINT|SIGTERM  release/verify cut short as it rebuilds: it leaves nothing
#   release.sh --list                    the table's cases, one a line
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAIL $*"; exit 1; }
# resign DIR: SHA256SUMS made and signed again, as a releaser's tampered machine would.
resign() { bash "$top/release/lib.sh" sums "$1" && sqop sign "$keys/secret.asc" <"$1/SHA256SUMS" >"$1/SHA256SUMS.asc"; }
# flip FILE: FILE's 101st byte changed.
flip() { dd if="$1" bs=1 skip=100 count=1 2>/dev/null | tr '\000-\377' '\001-\377\000' | dd of="$1" bs=1 seek=100 conv=notrunc 2>/dev/null; }
# image DIR layer|index: DIR's container image with its layer (its largest blob) changed, or its
# index pointed at its first platform's manifest; packed and signed again.
image() {
  d=$work/image && rm -rf "$d" && mkdir "$d" && tar -xf "$1"/hello-*-oci.tar -C "$d" || return
  case $2 in
  layer) flip "$(ls -S "$d"/blobs/sha256/* | head -n 1)" ;;
  index) i=$(grep -o 'sha256:[0-9a-f]*' "$d/index.json") &&
    sed -i "s/$i/$(grep -o 'sha256:[0-9a-f]*' "$d/blobs/sha256/${i#sha256:}" | head -n 1)/" "$d/index.json" ;;
  esac && tar -cf "$(ls "$1"/hello-*-oci.tar)" -C "$d" . && resign "$1"
}
zip_exe() { mkdir -p "$2" && (cd "$2" && cmake -E tar xf "$1") && ls "$2"/*/bin/hello.exe; }

table() {
#   case                 expected message                                               change
row good                 'every file of .* is signed, listed and rebuilt byte for byte'  :
row changed-byte         'x86_64.tar.gz: does not match SHA256SUMS'                      'flip "$(ls "$1"/*x86_64.tar.gz)"'
row changed-sums-line    'SHA256SUMS: not signed by the key'                             'sed -i "1s/^0/1/;t;1s/^./0/" "$1/SHA256SUMS"'
row other-key            'SHA256SUMS: not signed by the key'                             'sqop sign "$keys/other.asc" <"$1/SHA256SUMS" >"$1/SHA256SUMS.asc"'
row unlisted-file        'notes.txt: in the folder, but not in SHA256SUMS'               'echo extra >"$1/notes.txt"'
row stripped-signature   'bin/hello.exe carries no Authenticode signature'               'cp "$work"/built/*.zip "$1/" && resign "$1"'
row other-source         'x86_64.tar.gz: differs from the rebuild, in: .*bin/hello'      'cp "$work"/other/*x86_64.tar.gz "$1/" && resign "$1"'
row changed-layer        'oci.tar: differs from the rebuild, in: .*blobs/sha256/'        'image "$1" layer'
row index-elsewhere      'oci.tar: differs from the rebuild, in: index.json'             'image "$1" index'
row missing-version      'BUILDINFO: it records zip 9.9-1, which no mirror has'          'sed -i "s/^ zip (= .*)/ zip (= 9.9-1)/" "$1/BUILDINFO" && resign "$1"'
}
digest() { (cd "$1" && find . -type f -exec sha256sum {} + | LC_ALL=C sort) | sha256sum; }

if [ "${1-}" = --list ]; then
  row() { [ $# = 3 ] || { echo "release.sh: the row ${1-} has $# columns, not 3" >&2; exit 1; }; echo "$1"; }
  table; exit
fi
work=$WORK
keys=$work/keys
case $1 in
keys)
  # Two OpenPGP keys as 'gpg --export-secret-keys --armor' writes them, and a code-signing certificate.
  rm -rf "$keys" && mkdir -m 700 -p "$keys/gnupg" || exit 1
  export GNUPGHOME="$keys/gnupg"
  for key in secret other; do
    gpg --batch --quiet --passphrase '' --quick-gen-key "hello $key <$key@example.invalid>" ed25519 sign never &&
      gpg --batch --export-secret-keys --armor "$key@example.invalid" >"$keys/$key.asc" || fail "gpg made no key"
  done
  gpg --batch --export --armor secret@example.invalid >"$keys/cert.asc"
  gpgconf --kill all && gpgconf --remove-socketdir 2>/dev/null
  openssl req -x509 -newkey rsa:3072 -nodes -keyout "$keys/code.key" -out "$keys/code.pem" -days 3650 \
    -subj "/CN=hello test signer" -addext extendedKeyUsage=codeSigning 2>/dev/null || fail "openssl made no certificate"
  echo "PASS keys: throwaway OpenPGP keys and a code-signing certificate in $keys"
  ;;
build)
  rm -rf "$work/built" "$work/other" && "$top/release/build" "$work/built" || fail "release/build failed"
  # The same commit with another greeting, as a package built from other source.
  rm -rf "$work/other-src" && git -c "safe.directory=$top" clone -q "$top" "$work/other-src" &&
    sed -i 's/"Hello"/"Hallo"/' "$work/other-src/xs05kn5.cpp" && cd "$work/other-src" &&
    cmake --preset default -DBUILD_TESTING=OFF >/dev/null && cmake --build --preset default >/dev/null &&
    cpack --preset default -B "$work/other" >/dev/null || fail "the package from other source was not made"
  # A package made from a checkout with changes says so.
  tar -xzOf "$work"/other/hello-*.tar.gz --wildcards '*/share/doc/hello/NOTICE' | head -n 1 | grep -q " commit $(git -C "$work/other-src" rev-parse HEAD)-dirty\$" ||
    fail "the package from other source does not name its commit -dirty"
  echo "PASS build: $(ls "$work/built" | wc -l) files, and a package from other source"
  ;;
sign)
  rm -rf "$work/signed" && cp -R "$work/built" "$work/signed" &&
    "$top/release/sign" "$work/signed" --openpgp "$keys/secret.asc" --authenticode "$keys/code.key" "$keys/code.pem" ||
    fail "release/sign failed"
  exe=$(zip_exe "$(ls "$work"/signed/*.zip)" "$work/signed-exe")
  osslsigncode verify -CAfile "$keys/code.pem" -in "$exe" >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "osslsigncode does not accept the signed hello.exe"; }
  grep -q 'Message digest algorithm *: SHA256' "$work/log" || fail "hello.exe's signature is not SHA-256"
  sqop verify "$work/signed/SHA256SUMS.asc" "$keys/cert.asc" <"$work/signed/SHA256SUMS" >/dev/null ||
    fail "sqop does not accept SHA256SUMS.asc"
  GNUPGHOME=$work/verifier && rm -rf "$GNUPGHOME" && mkdir -m 700 "$GNUPGHOME" && export GNUPGHOME
  gpg --batch --quiet --import "$keys/cert.asc" 2>/dev/null &&
    gpg --batch --verify "$work/signed/SHA256SUMS.asc" "$work/signed/SHA256SUMS" 2>"$work/log" ||
    { cat "$work/log"; fail "gpg does not accept SHA256SUMS.asc"; }
  gpgconf --kill all && gpgconf --remove-socketdir 2>/dev/null
  (cd "$work/signed" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
  echo "PASS sign: osslsigncode, sqop and gpg accept the signatures"
  ;;
verify)
  case=$2
  row() {
    [ "$1" = "$case" ] || return 0
    dir=$work/tampered-$1 want=$2 change=$3
    rm -rf "$dir" && cp -R "$work/signed" "$dir" && (set -- "$dir" && eval "$change") ||
      fail "$case: the release was not changed"
    [ "$case" = good ] || [ "$(digest "$dir")" != "$(digest "$work/signed")" ] || fail "$case: its change left the release as it was"
    # Rows that reach the rebuild with the same record share it.
    "$top/release/verify" "$dir" --signer "$keys/cert.asc" --rebuilt "$work/rebuilt" >"$dir.log" 2>&1
    status=$?
    grep -v '^ok ' "$dir.log" | tail -n 20
    grep -Eq -- "$want" "$dir.log" || fail "$case: release/verify did not say '$want'"
    if [ "$case" = good ]; then [ "$status" = 0 ]; else [ "$status" != 0 ]; fi ||
      fail "$case: release/verify exited with $status"
    echo "PASS verify $case"
    exit 0
  }
  table
  fail "no row $case"
  ;;
cut-short)
  # release/verify, cut short by $2 once mmdebstrap has begun the rebuild, leaves no process and no
  # folder a minute later (SIGINT set back to its default, which sh ignores for a job). It makes its
  # folders in a TMPDIR of its own, and its processes name that in environment, root or work folder.
  cut=$work/cut-short-$2 && rm -rf "$cut" && mkdir -p "$cut/tmp" || fail "$cut cannot be made"
  own() { for p in /proc/[0-9]*; do { tr '\0' '\n' <$p/environ; readlink $p/root $p/cwd; } 2>/dev/null | sed 's|$|/|' | grep -qF "$cut/" && echo ${p#/proc/}; done; }
  HELLO_CUT_SHORT=$cut/ TMPDIR=$cut/tmp env --default-signal=INT "$top/release/verify" "$work/signed" \
    --signer "$keys/cert.asc" --rebuilt "$cut/rebuilt" >"$cut/log" 2>&1 &
  for _ in $(seq 900); do ! grep -q '^I: ' "$cut/log" && kill -0 $! 2>/dev/null && sleep 1 || break; done
  grep -q '^I: ' "$cut/log" && kill -s "${2#SIG}" $! || { kill $!; cat "$cut/log"; fail "$2: mmdebstrap did not start"; }
  start=$(date +%s) && while [ -n "$(own)" ] && [ $(($(date +%s) - start)) -lt 60 ]; do sleep 1; done
  left=$(own); [ -z "$left" ] || { ps -o pid=,args= -p "$(echo $left)" | cut -c -150; kill -KILL $left; fail "$2: a process of release/verify outlived it by a minute"; }
  left=$(cd "$cut" && find tmp rebuilt -mindepth 1 -maxdepth 1) && [ -z "$left" ] || fail "$2: release/verify left $left"
  echo "PASS cut-short $2: release/verify left no folder, and its processes ended within $(($(date +%s) - start)) s"
  ;;
*) fail "unknown step $1" ;;
esac
