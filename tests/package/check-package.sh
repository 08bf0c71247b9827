#!/bin/sh
# The Debian package's cases (tests/package/CMakeLists.txt):
#   build DIR CPACK CONFIG            makes the package into DIR, as `make deb` does
#   control DIR VERSION SOURCE BUILD  its control fields, its Depends against what its binaries
#                                     link, their RUNPATH, and no file naming SOURCE or BUILD
#   run DIR                           unpacked into a temporary root: every library resolves inside
#                                     it, quelvo-host --help, quelvo-demo and a report run from
#                                     there; the same again once the tree is moved elsewhere
#   fresh-install DIR                 apt, told that nothing is installed, installs the package with
#                                     what it depends on from the machine's package lists (skipped,
#                                     status 77, where apt has none)
#   find-package DIR CONSUMER CMAKE VERSION
#                                     the outside project CONSUMER configured, built and run
#                                     against the unpacked tree
# Each case works in a temporary folder of its own, removed when it ends.
set -eu

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

the_package() {
  set -- "$1"/quelvo_*.deb
  [ $# -eq 1 ] && [ -f "$1" ] || fail "no single quelvo_*.deb in $(dirname "$1")"
  echo "$1"
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quelvo-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

unpack() { # DEB ROOT
  mkdir -p "$2"
  dpkg-deb -x "$1" "$2"
}

is_elf() {
  [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = '177ELF' ]
}

elf_files() { # ROOT: the ELF files of the tree, links left out
  find "$1" -type f | while read -r file; do
    if is_elf "$file"; then echo "$file"; fi
  done
}

# What is not found, and every library of ours that resolves outside ROOT, fails.
check_resolves_inside() { # ROOT
  elf_files "$1" >"$scratch/elves"
  [ -s "$scratch/elves" ] || fail "no binaries under $1"
  while read -r file; do
    ldd "$file" >"$scratch/ldd" 2>&1 || fail "ldd $file: $(cat "$scratch/ldd")"
    if grep -q 'not found' "$scratch/ldd"; then
      fail "$file: $(grep 'not found' "$scratch/ldd")"
    fi
    grep 'libquelvo_' "$scratch/ldd" | while read -r name arrow path rest; do
      case "$path" in
        "$1"/*) ;;
        *) fail "$file takes $name from $path, outside $1" ;;
      esac
    done
  done <"$scratch/elves"
}

# Runs the programs of the tree at ROOT, by their own paths and by the links in usr/bin.
check_runs() { # ROOT
  root=$1
  work=$(mktemp -d "$scratch/run.XXXXXX")
  check_resolves_inside "$root"

  "$root/opt/quelvo/bin/quelvo-host" --help >"$work/help" 2>&1 || fail "quelvo-host --help: $(cat "$work/help")"
  grep -q -- '--plugin' "$work/help" || fail "quelvo-host --help printed: $(cat "$work/help")"

  "$root/usr/bin/quelvo-demo" "$work/demo.db" >"$work/demo" 2>&1 || fail "quelvo-demo: $(cat "$work/demo")"
  "$root/opt/quelvo/bin/quelvo-demo" --summary "$work/demo.db" >"$work/summary" 2>&1 ||
    fail "quelvo-demo --summary: $(cat "$work/summary")"
  grep -q 'NM_DIZEM' "$work/summary" || fail "quelvo-demo --summary printed: $(cat "$work/summary")"

  # Started by its link, the host finds the plug-in beside itself, the plug-in its libraries,
  # the report its layout (inside its library) and its fonts (through fontconfig).
  "$root/usr/bin/quelvo-host" --database "$work/demo.db" --user DEMO --company 5 --pdf "$work/report.pdf" \
    >"$work/report" 2>&1 || fail "quelvo-host --pdf: $(cat "$work/report")"
  pdffonts "$work/report.pdf" >"$work/fonts" || fail "the report is no PDF"
  grep -q '^LiberationSans ' "$work/fonts" && grep -q '^LiberationSansNarrow ' "$work/fonts" ||
    fail "the report's fonts: $(cat "$work/fonts")"
}

case "${1:-}" in
  build)
    dir=$2 cpack=$3 config=$4
    rm -rf "$dir"
    mkdir -p "$dir"
    "$cpack" -G DEB --config "$config" -B "$dir" >"$scratch/cpack" 2>&1 || fail "cpack: $(cat "$scratch/cpack")"
    the_package "$dir" >/dev/null
    ;;

  control)
    deb=$(the_package "$2") version=$3 source=$4 build=$5
    [ "$(dpkg-deb -f "$deb" Package)" = quelvo ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version: $(dpkg-deb -f "$deb" Version), not $version"
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] ||
      fail "Architecture: $(dpkg-deb -f "$deb" Architecture)"

    # Each dependency names a package this machine has in a version that satisfies it: apt
    # finds the same packages for a fresh machine of this release.
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "$depends" | tr ',' '\n' | sed 's/^ *//' >"$scratch/depends"
    while read -r dependency; do
      satisfied=no
      for choice in $(echo "$dependency" | tr '|' '\n' | sed 's/ *(\(.*\)) *$/:\1/; s/ //g'); do
        name=${choice%%:*}
        case "$name" in *-dev) fail "Depends on the development package $name" ;; esac
        installed=$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null || true)
        case "$installed" in "install ok installed "*) ;; *) continue ;; esac
        if [ "$choice" = "$name" ]; then
          satisfied=yes
        else
          relation=$(echo "${choice#*:}" | sed 's/[^<>=].*//')
          wanted=${choice#*:}
          wanted=${wanted#"$relation"}
          case "$relation" in '>=') op=ge ;; '<=') op=le ;; '=') op=eq ;; '>>') op=gt ;; '<<') op=lt ;; *) op= ;; esac
          [ -n "$op" ] || fail "Depends: cannot read '$dependency'"
          if dpkg --compare-versions "${installed##* }" "$op" "$wanted"; then satisfied=yes; fi
        fi
      done
      [ "$satisfied" = yes ] || fail "Depends: '$dependency' names no package installed here in that version"
    done <"$scratch/depends"
    # Found at run time, not linked: the report's fonts.
    grep -qx 'fonts-liberation' "$scratch/depends" || fail "Depends lacks fonts-liberation: $depends"

    root=$scratch/root
    unpack "$deb" "$root"
    # Every library a binary links that the package does not carry comes from a Debian
    # package named in Depends.
    elf_files "$root" >"$scratch/elves"
    while read -r file; do
      ldd "$file" >"$scratch/ldd" 2>&1 || fail "ldd $file: $(cat "$scratch/ldd")"
      readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | while read -r needed; do
        case "$needed" in libquelvo_*) continue ;; esac
        # "name => path (address)", or "path (address)" for the dynamic loader
        path=$(sed -n -e "s|^[[:space:]]*$needed => \([^ ]*\) .*|\1|p" \
                      -e "s|^[[:space:]]*\(/[^ ]*/$needed\) .*|\1|p" "$scratch/ldd")
        [ -n "$path" ] || fail "$file: $needed is not found"
        owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null ||
                dpkg -S "${path#/usr}" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null || true)
        owner=${owner%%:*}
        [ -n "$owner" ] || fail "$file: no Debian package holds $path ($needed)"
        grep -q "^$owner\( \|$\)" "$scratch/depends" || fail "$file links $needed of $owner, which Depends lacks"
      done
    done <"$scratch/elves"

    # The programs and the plug-in look in ../lib, the libraries beside themselves; nothing
    # names a folder of this machine.
    while read -r file; do
      dynamic=$(readelf -d "$file")
      case "$file" in
        "$root"/opt/quelvo/bin/*) expected='$ORIGIN/../lib' ;;
        *) expected='$ORIGIN' ;;
      esac
      echo "$dynamic" | grep -q '(RPATH)' && fail "$file has an RPATH"
      runpath=$(echo "$dynamic" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
      [ "$runpath" = "$expected" ] || fail "$file: RUNPATH [$runpath], not [$expected]"
    done <"$scratch/elves"
    for folder in "$source" "$build"; do
      named=$(grep -r -l -a -F -- "$folder" "$root" || true)
      [ -z "$named" ] || fail "files naming $folder: $named"
    done
    ;;

  run)
    deb=$(the_package "$2")
    unset LD_LIBRARY_PATH LD_PRELOAD
    export QT_QPA_PLATFORM=offscreen QUELVO_PASSWORD=package-check
    unpack "$deb" "$scratch/first"
    check_runs "$scratch/first"
    # $ORIGIN: the tree, moved, runs its own libraries; the first place is gone.
    mkdir "$scratch/elsewhere"
    mv "$scratch/first" "$scratch/elsewhere/moved"
    check_runs "$scratch/elsewhere/moved"
    ;;

  fresh-install)
    deb=$(the_package "$2")
    eval "$(apt-config shell lists Dir::State::Lists/d)"
    set -- "$lists"*_Packages*
    if [ ! -e "$1" ]; then
      echo "SKIP: apt has no package lists in $lists (apt-get update makes them)"
      exit 77
    fi
    # An empty status file: a machine with no package at all, not even the essential ones.
    : >"$scratch/status"
    apt-get install --simulate -o Dir::State::status="$scratch/status" "$deb" >"$scratch/apt" 2>&1 ||
      fail "apt cannot install the package on a fresh machine: $(cat "$scratch/apt")"
    grep -q '^Inst quelvo ' "$scratch/apt" || fail "apt did not install quelvo: $(cat "$scratch/apt")"
    ;;

  find-package)
    deb=$(the_package "$2") consumer=$3 cmake=$4 version=$5
    root=$scratch/root
    unpack "$deb" "$root"
    "$cmake" -S "$consumer" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Release -DQUELVO_VERSION="$version" \
      -DCMAKE_PREFIX_PATH="$root/opt/quelvo" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$scratch/configure" 2>&1 ||
      fail "configure: $(cat "$scratch/configure")"
    found=$(sed -n 's/^Quelvo_DIR:PATH=//p' "$scratch/build/CMakeCache.txt")
    [ "$found" = "$root/opt/quelvo/lib/cmake/Quelvo" ] || fail "Quelvo found in $found"
    "$cmake" --build "$scratch/build" >"$scratch/compile" 2>&1 || fail "build: $(cat "$scratch/compile")"
    output=$("$scratch/build/consumer") || fail "consumer: $output"
    [ "$output" = "$(printf '1235\nrefused')" ] || fail "consumer printed: $output"
    ;;

  *)
    fail "usage: $0 build|control|run|fresh-install|find-package ..."
    ;;
esac
