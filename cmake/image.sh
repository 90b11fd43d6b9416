#!/bin/sh
# Writes the container image of Linux packages as one OCI image layout, in a tar archive that
# 'podman load' and 'skopeo copy --all oci-archive:ARCHIVE' read:
#
#   image.sh ARCHIVE PACKAGE.tar.gz...
#
# Each package (hello-<version>-Linux-<uname -m>.tar.gz) gives the image of its platform: one
# layer with its program at /hello and its notes under /share/doc/hello, as the package has
# them, and nothing else, run as /hello. One index lists them all, tagged <version> in the
# layout. The manifests and the index carry the version, the commit that the package's bill
# names, the time of that commit and, where the source's git remote 'origin' is a web address
# (or HELLO_SOURCE_URL says one), that, with no user or token in it; the packages must agree
# on all but the platform. The time is the package's own (the commit's): the same packages give
# the same bytes, whoever writes them, wherever and under any umask.
#
#   image.sh --source     prints that address, or nothing
#
# umoci writes an index whose entries name no platform, which a multi-platform image needs, so
# the layout is written here, with tar, gzip and sha256sum, as the packages are.
set -eu
export LC_ALL=C TZ=UTC0
unset TAR_OPTIONS GZIP
# The source's web address, without what stands before an '@' in its host (a user, a token),
# and none with a quote, a backslash, a space or a control character.
url=${HELLO_SOURCE_URL-$(git -C "$(dirname "$0")/.." remote get-url origin 2>/dev/null || true)}
case $url in
*[\"\\\ ]* | *[[:cntrl:]]*) url="" ;;
https://* | http://*) url=$(printf '%s\n' "$url" | sed 's|^\([a-z]*://\)[^/]*@|\1|') ;;
*) url="" ;;
esac
[ "${1-}" != --source ] || { printf '%s\n' "$url"; exit 0; }
[ $# -ge 2 ] || { echo "usage: image.sh ARCHIVE PACKAGE.tar.gz..." >&2; exit 2; }
archive=$1 && shift
work=$(mktemp -d "${TMPDIR:-/tmp}/hello-image.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/layout/blobs/sha256"

# The OCI's name for each machine's platform: architecture, and variant where it has them.
platform() {
  case $1 in
  x86_64) set -- amd64 ;; aarch64) set -- arm64 v8 ;; armv7l) set -- arm v7 ;; armv5tel) set -- arm v5 ;;
  i686) set -- 386 ;; riscv64|ppc64le|s390x) ;; *) echo "image.sh: no platform for $1" >&2; exit 1 ;;
  esac
  printf '"architecture":"%s","os":"linux"%s' "$1" "${2:+,\"variant\":\"$2\"}"
}
# tarball FOLDER: FOLDER's entries, sorted, owner and group 0, rwxr-xr-x or rw-r--r--, at $time.
tarball() {
  (cd "$1" && find . -mindepth 1 -printf '%P\n' | sort |
    tar --create --file=- --no-recursion --format=gnu --owner=0 --group=0 --numeric-owner \
      --mode=a-s,u=rwX,go=rX --mtime="@$time" --files-from=-)
}
# blob FILE: FILE stored by its digest; sets digest and size.
blob() {
  digest=sha256:$(sha256sum <"$1" | cut -d' ' -f1) size=$(wc -c <"$1" | tr -d ' ')
  mv "$1" "$work/layout/blobs/sha256/${digest#sha256:}"
}
# descriptor TYPE: the descriptor of the blob just stored, left open for the fields that follow.
descriptor() { printf '{"mediaType":"application/vnd.oci.image.%s","digest":"%s","size":%s' "$1" "$digest" "$size"; }

manifests="" shared=""
for package; do
  name=$(basename "$package" .tar.gz)
  version=${name#hello-} && version=${version%-Linux-*}
  machine=${name##*-} && os_arch=$(platform "$machine")
  rm -rf "$work/package" "$work/root" && mkdir -p "$work/package" "$work/root/share/doc"
  tar -xzf "$package" -C "$work/package"
  cp -p "$work/package/$name/bin/hello" "$work/root/hello"
  cp -Rp "$work/package/$name/share/doc/hello" "$work/root/share/doc/"
  time=$(stat -c %Y "$work/root/hello")
  created=$(date -u -d "@$time" +%Y-%m-%dT%H:%M:%SZ)
  commit=$(sed -n 's/.*"uid": *"\([^"]*\)".*/\1/p' "$work/root/share/doc/hello/bom.cdx.json" | head -n 1)
  annotations=$(printf '"annotations":{"org.opencontainers.image.created":"%s","org.opencontainers.image.revision":"%s",%s"org.opencontainers.image.title":"hello","org.opencontainers.image.version":"%s"}' \
    "$created" "$commit" "${url:+\"org.opencontainers.image.source\":\"$url\",}" "$version")
  [ "${shared:=$annotations}" = "$annotations" ] ||
    { echo "image.sh: $package is of another version, commit or time than the first" >&2; exit 1; }

  tarball "$work/root" >"$work/layer.tar"
  diff_id=sha256:$(sha256sum <"$work/layer.tar" | cut -d' ' -f1)
  gzip -9 -n <"$work/layer.tar" >"$work/layer" && rm "$work/layer.tar" && blob "$work/layer"
  layer="$(descriptor layer.v1.tar+gzip)}"
  printf '{%s,"config":{"Entrypoint":["/hello"]},"created":"%s","rootfs":{"type":"layers","diff_ids":["%s"]}}' \
    "$os_arch" "$created" "$diff_id" >"$work/config" && blob "$work/config"
  printf '{"schemaVersion":2,"mediaType":"application/vnd.oci.image.manifest.v1+json","config":%s},"layers":[%s],%s}' \
    "$(descriptor config.v1+json)" "$layer" "$annotations" >"$work/manifest" && blob "$work/manifest"
  manifests="$manifests${manifests:+,}$(descriptor manifest.v1+json),\"platform\":{$os_arch}}"
done
printf '{"schemaVersion":2,"mediaType":"application/vnd.oci.image.index.v1+json","manifests":[%s],%s}' \
  "$manifests" "$annotations" >"$work/index" && blob "$work/index"
printf '{"schemaVersion":2,"mediaType":"application/vnd.oci.image.index.v1+json","manifests":[%s,"annotations":{"org.opencontainers.image.ref.name":"hello:%s"}}]}' \
  "$(descriptor index.v1+json)" "$version" >"$work/layout/index.json"
printf '{"imageLayoutVersion":"1.0.0"}' >"$work/layout/oci-layout"
tarball "$work/layout" >"$work/archive" && mv "$work/archive" "$archive"
