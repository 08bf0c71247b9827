#!/bin/sh
# Installs the Debian packages given as arguments that are not installed yet; NAME:ARCH names a
# package of another architecture, which is added to dpkg's first.
# As root it runs apt-get; otherwise it prints the one command to run and fails.
set -eu
missing=""
for pkg in "$@"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $pkg" ;;
  esac
done
[ -z "$missing" ] && exit 0
# A package of another architecture (NAME:ARCH) is found only once dpkg knows that architecture.
foreign=""
for pkg in $missing; do
  case "$pkg" in
    *:*)
      arch=${pkg##*:}
      if [ "$arch" != "$(dpkg --print-architecture)" ] &&
         ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        case " $foreign " in *" $arch "*) ;; *) foreign="$foreign $arch" ;; esac
      fi ;;
  esac
done
if [ "$(id -u)" -eq 0 ]; then
  for arch in $foreign; do
    echo "Adding the architecture $arch"
    dpkg --add-architecture "$arch"
  done
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends $missing
else
  echo "Missing Debian packages. Run, then try again:"
  for arch in $foreign; do
    echo "  sudo dpkg --add-architecture $arch && sudo apt-get update"
  done
  echo "  sudo apt-get install -y$missing"
  exit 1
fi
