#!/usr/bin/env bash
# What release/build, sign, verify and rebuild share. Run on its own, 'release/lib.sh repack DIR
# EXE' writes DIR's Windows zip again with EXE as its hello.exe, as the zip was first written,
# and DIR's SHA256SUMS again: sign does so with the signed program, and rebuild in the fresh
# system with the rebuilt program, the published signature attached. 'release/lib.sh sums DIR'
# writes SHA256SUMS alone.
set -euo pipefail
# Tools' messages and sorting the same for everyone.
export LC_ALL=C
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
die() { echo "release/${0##*/}: $*" >&2; exit 1; }
# field DIR NAME: a field of DIR's BUILDINFO.
field() { sed -n "s/^$2: //p" "$1/BUILDINFO"; }
# sums DIR: SHA256SUMS of every other file of DIR but its signature, as sha256sum -c reads it.
sums() {
  (cd "$1" && find . -maxdepth 1 -type f ! -name SHA256SUMS ! -name SHA256SUMS.asc -printf '%P\n' |
    LC_ALL=C sort | xargs -r -d '\n' sha256sum -- >SHA256SUMS)
}
# trust REPO: git from here on trusts the checkout REPO (its full path, as git is given it), which
# may be another user's (a download's, or a fresh system's copy of one): reading it is safe. The
# git that serves a clone takes the folders it trusts from settings files alone, so they are in
# a file of the caller's work folder, in place of the user's and the system's. A clone reads a
# checkout through its .git, and a linked worktree through its folder in the main repository.
trust() {
  local dir
  export GIT_CONFIG_GLOBAL=$work/gitconfig GIT_CONFIG_NOSYSTEM=1
  for dir in "$1" "$1/.git"; do git config --global --add safe.directory "$dir"; done
  if dir=$(git -C "$1" rev-parse --absolute-git-dir 2>/dev/null); then
    git config --global --add safe.directory "$dir"
  fi
}
# unpack ARCHIVE FOLDER: ARCHIVE's files in FOLDER. cmake takes an archive's path in the locale's
# encoding, and in the C locale opens none whose path is not ASCII, and says nothing.
unpack() { mkdir -p "$2" && (cd "$2" && LC_ALL=C.UTF-8 cmake -E tar xf "$1"); }
# zip_of DIR: the Windows package of the release.
zip_of() {
  local zips=("$1"/hello-*-win32.zip)
  [ -f "${zips[0]}" ] && [ ${#zips[@]} = 1 ] || die "$1 holds no single Windows package"
  echo "${zips[0]}"
}
repack() {
  local dir=$1 exe=$2 zip work name
  zip=$(zip_of "$dir")
  name=$(basename "$zip" .zip)
  work=$(mktemp -d -t hello-release.XXXXXX)
  trap 'rm -rf "$work"' RETURN
  unpack "$zip" "$work"
  cp "$exe" "$work/$name/bin/hello.exe"
  SOURCE_DATE_EPOCH=$(field "$dir" Commit-Time) cmake "-DFOLDER=$work/$name" "-DARCHIVE=$zip" \
    -P "$top/cmake/archive.cmake"
  sums "$dir"
}
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  case ${1-}:$# in
  repack:3) repack "$2" "$3" ;;
  sums:2) sums "$2" ;;
  *) die "usage: release/lib.sh repack DIR EXE, or release/lib.sh sums DIR" ;;
  esac
fi
