#!/bin/sh
# The container image as a user gets it, made by cmake/image.sh, and checked: valid as
# oci-image-tool reads it; every blob its digest; each platform's layer exactly /hello and the
# notes of its package, /hello the program tested; the platform its ELF header's; and run by
# podman, stdout a pipe, a file and a terminal, where this machine runs that CPU.
#   image.sh check|run ROW PACKAGE PROGRAM STRIP FAULTY WORK
#                          the image of PACKAGE, whose program is PROGRAM stripped, changed as
#                          ROW says: it passes the good row and names every other's fault
#                          (FAULTY: the folder of faults.sh's programs); run also runs it
#   image.sh release DIR WORK   the release's image, checked against its packages, pushed to a
#                          registry of the test's own, pulled back by platform, compared and run
#   image.sh --list        the rows, "ROW KIND" one a line
set -u
fail() { printf 'FAIL %s\n' "$*"; exit 1; }
skip() { printf 'skipped: %s\n' "$*"; exit 0; }

table() {
#   row                kind   what the check says                                  change: to the package ($p, $machine),
#                                                                                  the image (later), or the program tested
row good               check  -                                                    :
row other-program      check  'files differ from the package.s: hello $'           'cp "$faulty/faulty-newline" "$p/bin/hello"'
row extra-note         check  'in the layer, not the package: .*share/doc/hello/x' 'echo x >"$p/share/doc/hello/x"'
row other-platform     check  'index lists linux/(s390x|amd64), but the programs'  'to=s390x && [ "$machine" != s390x ] || to=x86_64; machine=$to'
row changed-blob       check  'digest mismatch|does not match its digest'          'later flip'
row broken-index       check  'schemaVersion is required'                          'later unversion'
row entrypoint         check  'does not run /hello alone'                          'later entrypoint'
row diff-id            check  'content is not the config.s diff_id'                'later diff_id'
row index-platform     check  'the index lists linuy/'                             'later index_os'
row source-token       check  'not named https://example.org/hello.git'            'later token'
row newline            run    'a pipe: output \[Hello.n\]'                         'tested faulty-newline'
row stderr             run    'a pipe: standard error \['                          'tested faulty-stderr'
row stderr-on-terminal run    'a terminal: output \[Hello.+\]'                     'tested faulty-stderr-on-terminal'
row status             run    'a pipe: exit status 1'                              'tested faulty-status'
}
if [ "${1-}" = --list ]; then row() { echo "$1 $2"; }; table; exit; fi

# Podman, as this machine lets it run a container: engine, podman, run and runs.
. "$(dirname "$0")/podman.sh"
# elf FILE: the platform of FILE's ELF header (and for ARM, of its attributes).
elf() {
  set -- "$1" $(od -An -tu1 -j4 -N2 "$1") $(od -An -tu1 -j18 -N2 "$1")
  [ "$3" = 1 ] && machine=$(($4 + 256 * $5)) || machine=$(($4 * 256 + $5))
  case $machine in
  62) echo linux/amd64 ;; 183) echo linux/arm64/v8 ;; 3) echo linux/386 ;; 243) echo linux/riscv64 ;;
  21) [ "$3" = 1 ] && echo linux/ppc64le || echo linux/ppc64 ;; 22) echo linux/s390x ;;
  40) echo linux/arm/$(readelf -A "$1" | sed -n 's/^ *Tag_CPU_arch: \(v[0-9]*\).*/\1/p') ;;
  *) echo "elf-machine-$machine" ;;
  esac
}
digests() { grep -o "$1{[^}]*\"digest\":\"sha256:[0-9a-f]*\"" | sed 's/.*sha256:\([0-9a-f]*\)"$/\1/'; }
field() { sed -n "s/.*\"$1\":\"\\([^\"]*\\)\".*/\\1/p"; }

# valid TYPE FILE: FILE is a TYPE as the OCI's validator reads it.
valid() { oci-image-tool validate --type "$1" "$2" >"$l.log" 2>&1 || fail "oci-image-tool: $(tr '\n' ' ' <"$l.log")"; }
# check LAYOUT: the image in LAYOUT holds a platform for each folder of expected/ (named for it,
# with the files its layer should have), and no other.
check() {
  l=$1 && shift
  valid image "$l"
  for blob in "$l"/blobs/sha256/*; do
    [ "$(sha256sum <"$blob" | cut -d' ' -f1)" = "${blob##*/}" ] || fail "the blob ${blob##*/} does not match its digest"
  done
  b=$l/blobs/sha256 index=$(digests '"manifests":\[' <"$l/index.json")
  valid imageIndex "$b/$index"
  listed=$(grep -o '"platform":{[^}]*}' "$b/$index" | sed 's/"platform":{"architecture":"\([^"]*\)","os":"\([^"]*\)"\(,"variant":"\([^"]*\)"\)\?}/\2\/\1\/\4/; s|/$||' | sort)
  programs=$(ls "$l/../expected" | tr _ / | sort)
  [ "$listed" = "$programs" ] || fail "the index lists $(echo $listed), but the programs are $(echo $programs)"
  for manifest in $(grep -o '"digest":"sha256:[0-9a-f]*"' "$b/$index" | cut -d: -f3 | tr -d '"'); do
    config=$(digests '"config":' <"$b/$manifest") layer=$(digests '"layers":\[' <"$b/$manifest")
    valid manifest "$b/$manifest" && valid config "$b/$config"
    platform=$(field os <"$b/$config")/$(field architecture <"$b/$config")/$(field variant <"$b/$config")
    platform=${platform%/} x=$l/../layer-$manifest expected=$l/../expected/$(echo "$platform" | tr / _)
    grep '"Entrypoint":\["/hello"\]' "$b/$config" | grep -qv '"Cmd"' || fail "$platform does not run /hello alone"
    [ -z "$source" ] || grep -q "\"org.opencontainers.image.source\":\"$source\"" "$b/$manifest" ||
      fail "$platform: the source is not named $source, without its user and token"
    echo "$platform $config" >>"$l.configs"
    [ -d "$expected" ] || fail "the image is $platform, but its program was not"
    mkdir -p "$x" && tar -xpzf "$b/$layer" -C "$x" || fail "$platform: its layer is no tar.gz"
    [ "sha256:$(gzip -dc "$b/$layer" | sha256sum | cut -d' ' -f1)" = "$(sed -n 's/.*"diff_ids":\["\([^"]*\)"\].*/\1/p' "$b/$config")" ] ||
      fail "$platform: the layer's content is not the config's diff_id"
    (cd "$x" && find . -mindepth 1 -printf '%M %P\n' | sort) >"$x.list"
    (cd "$expected" && find . -mindepth 1 -printf '%M %P\n' | sort) >"$x.want"
    extra=$(comm -23 "$x.list" "$x.want" | tr '\n' ' ') missing=$(comm -13 "$x.list" "$x.want" | tr '\n' ' ')
    [ -z "$extra$missing" ] || fail "$platform: in the layer, not the package: [$extra]; in the package, not the layer: [$missing]"
    differ=$(cd "$x" && diff -rq . "$expected" | sed 's|^Files \./||; s| and .*||' | tr '\n' ' ')
    [ -z "$differ" ] || fail "$platform: the layer's files differ from the package's: $differ"
    [ "$(elf "$x/hello")" = "$platform" ] || fail "the image is $platform, its program $(elf "$x/hello")"
  done
}
# expect PACKAGE PROGRAM: PACKAGE's /hello and notes, PROGRAM for its program, as a layer should have them.
expect() {
  rm -rf "$w/e" && mkdir -p "$w/e" && tar -xzf "$1" -C "$w/e" || fail "$1 cannot be read"
  d=$w/expected/$(elf "$2" | tr / _) && mkdir -p "$d/share/doc" && cp "$2" "$d/hello" && cp -R "$w"/e/*/share/doc/hello "$d/share/doc/"
  chmod -R a-s,u=rwX,go=rX "$d" && chmod 755 "$d/hello"
}

source=""
case $1 in
check|run)
  kind=$1 case=$2 package=$3 program=$4 strip=$5 faulty=$6 w=$7
  rm -rf "$w" && mkdir -p "$w/p" && tar -xzf "$package" -C "$w/p" || fail "$package cannot be read"
  name=$(basename "$package" .tar.gz) && p=$w/p/$name machine=${name##*-} changes=""
  later() { changes=$1; }
  flip() { f=$(ls -S "$l"/blobs/sha256/* | head -n 1) && dd if="$f" bs=1 skip=99 count=1 2>/dev/null |
    tr '\000-\377' '\001-\377\000' | dd of="$f" bs=1 seek=99 conv=notrunc 2>/dev/null; }
  unversion() { sed -i s/schemaVersion/schemaversion/ "$l/index.json" && grep -q schemaversion "$l/index.json"; }
  # A config, a manifest or the index changed (its size kept), stored by its new digest, as is
  # each blob that names it, up to index.json.
  entrypoint() { edit '"/hello"' 's|"/hello"|"/hellp"|'; }
  index_os() { edit '"platform"' 's/"os":"linux"/"os":"linuy"/'; }
  token() { edit '"layers":\[' 's|"https://ex|"https://t@|'; }  # a user, in as many bytes
  diff_id() { edit diff_ids 's/\("diff_ids":\["sha256:\)\([0-9a-f]*\)[0-9a-f]"/\10\2"/'; }
  edit() { f=$(grep -l "$1" "$l"/blobs/sha256/*) && cp "$f" "$w/was" && sed -i "$2" "$f" && ! cmp -s "$f" "$w/was" && redigest "$f"; }
  redigest() (
    was=${1##*/} now=$(sha256sum <"$1" | cut -d' ' -f1) && mv "$1" "${1%/*}/$now" || exit
    grep -l "$was" "$l"/blobs/sha256/* "$l/index.json" | while IFS= read -r f; do
      sed -i "s/$was/$now/" "$f" && { [ "$f" = "$l/index.json" ] || redigest "$f"; }
    done
  )
  tested() { program=$faulty/$1 && "$strip" -o "$p/bin/hello" "$program"; }
  row() { [ "$1" = "$case" ] || return 0; [ "$2" = check ] || kind=$2; want=$3 found=1 && eval "$4" || fail "$case: the change failed"; }
  found="" && table && [ -n "$found" ] || fail "no row $case"
  [ "$name" = "${name%-*}-$machine" ] || mv "$p" "$w/p/${name%-*}-$machine" || fail "$case: the change failed"
  # The source is named with a user and a token, which the image must leave out, and it is made
  # in a TMPDIR whose folders take its group (setgid), which its layer must not keep.
  source=https://example.org/hello.git
  (cd "$w/p" && tar -czf "$w/${name%-*}-$machine.tar.gz" "${name%-*}-$machine") && mkdir -m 2755 "$w/tmp" &&
    TMPDIR=$w/tmp HELLO_SOURCE_URL=https://builder:token@example.org/hello.git \
      sh "$(dirname "$0")/../cmake/image.sh" "$w/image.tar" "$w/${name%-*}-$machine.tar.gz" || fail "cmake/image.sh failed"
  "$strip" -o "$w/tested" "$program" && expect "$package" "$w/tested" && cp "$4" "$w/good" ||
    fail "the program tested cannot be stripped"
  mkdir "$w/layout" && tar -xf "$w/image.tar" -C "$w/layout" && l=$w/layout && eval "$changes" || fail "$case: the change failed"
  # image: checks the image, and for run has podman run it, where a container here runs its CPU.
  image() {
    check "$w/layout"
    [ "$kind" = run ] || return 0
    why=$(runs "$w/good") || skip "$why"
    engine "$w" && cp "$w/image.tar" "$HOME/" &&
      podman pull -q --signature-policy "$policy" --platform "$(elf "$w/tested")" oci-archive:image.tar >"$w/id" ||
      fail "podman cannot load the image"
    run "$(cat "$w/id")"
  }
  result=$(image) && status=0 || status=$?
  case $case:$status:$kind:$result in
  *:0:*:skipped:*) printf '%s\n' "$result" ;;
  good:0:check:*) echo "PASS the image is valid" ;;
  good:0:*) echo "PASS the image is valid, and runs" ;;
  good:*) printf '%s\n' "$result"; exit 1 ;;
  *:0:*) fail "$case: the check passed it" ;;
  *) printf '%s\n' "$result"; printf '%s\n' "$result" | grep -Eq -- "$want" || fail "$case: the check did not say '$want'"; echo "PASS the check names the fault" ;;
  esac
  ;;
release)
  dir=$2 w=$3
  rm -rf "$w" && mkdir -p "$w/layout" || fail "$w cannot be made"
  set -- "$dir"/hello-*-oci.tar && [ $# = 1 ] && [ -f "$1" ] || fail "$dir holds no single image"
  archive=$1 version=${1##*/hello-} && version=${version%-oci.tar}
  for package in "$dir"/hello-*-Linux-*.tar.gz; do
    rm -rf "$w/p" && mkdir "$w/p" && tar -xzf "$package" -C "$w/p" && expect "$package" "$w"/p/*/bin/hello || exit
  done
  tar -xf "$archive" -C "$w/layout" && check "$w/layout" && engine "$w" || exit
  printf 'version: 0.1\nstorage:\n  filesystem:\n    rootdirectory: %s\nhttp:\n  addr: 127.0.0.1:0\n' "$w/registry" >"$w/registry.yml"
  timeout 600 docker-registry serve "$w/registry.yml" >"$w/registry.log" 2>&1 &
  registry=$! && trap 'kill $registry 2>/dev/null; finish' EXIT
  for _ in $(seq 100); do
    address=$(sed -n 's/.*listening on \(127[0-9.]*:[0-9]*\).*/\1/p' "$w/registry.log") && [ -n "$address" ] && break; sleep 0.1
  done
  [ -n "$address" ] || fail "the registry did not start: $(cat "$w/registry.log")"
  ref=$address/hello:$version
  skopeo --policy "$policy" copy -q --all --dest-tls-verify=false "oci-archive:$archive" "docker://$ref" 2>"$w/err" ||
    fail "skopeo could not push the image: $(cat "$w/err")"
  index=$(digests '"manifests":\[' <"$w/layout/index.json")
  pushed=$(skopeo inspect --raw --tls-verify=false "docker://$ref" | sha256sum | cut -d' ' -f1)
  [ "$pushed" = "$index" ] || fail "the registry has the index as sha256:$pushed, the release as sha256:$index"
  ran=""
  for platform in $(ls "$w/expected" | tr _ /); do
    podman pull -q --tls-verify=false --signature-policy "$policy" --platform "$platform" "$ref" >"$w/id" 2>"$w/err" ||
      fail "podman could not pull $platform: $(cat "$w/err")"
    id=$(cat "$w/id") config=$(sed -n "s|^$platform ||p" "$w/layout.configs")
    [ "$(podman image inspect --format '{{.Id}}' "$id")" = "$config" ] ||
      fail "podman pulled $platform as $(podman image inspect --format '{{.Id}}' "$id"), the release has $config"
    if runs "$w/expected/$(echo "$platform" | tr / _)/hello" >/dev/null; then run "$id" && ran="$ran $platform"; fi
  done
  # As a user loads it: this machine's platform, tagged with the version.
  cp "$archive" "$HOME/" && podman load -q -i "${archive##*/}" >"$w/out" 2>"$w/err" &&
    grep -qx "Loaded image: localhost/hello:$version" "$w/out" ||
    fail "podman load: $(cat "$w/out" "$w/err")"
  [ -z "$ran" ] || run "localhost/hello:$version"
  echo "PASS the release's image: pushed to a registry with its digest, pulled back by platform and loaded; ran:${ran:- none here}"
  ;;
*) fail "unknown step $1" ;;
esac
