#!/bin/sh
# Installs the Tockwhirl3 plug-ins from this folder for you alone, into the folders where Linux
# hosts look for a user's own plug-ins: ~/.lv2, ~/.vst3, ~/.vst and ~/.clap. A copy there from
# before is replaced. Nothing outside your home folder is touched, and no root rights are needed.
#
#   ./install.sh               install, and print where each plug-in went
#   ./install.sh --uninstall   remove what install.sh put there
set -eu

usage() {
  echo "usage: $0 [--uninstall]"
  echo "Installs the Tockwhirl3 plug-ins into ~/.lv2, ~/.vst3, ~/.vst and ~/.clap."
}

action=install
case "${1:-}" in
  "") ;;
  --uninstall) action=uninstall ;;
  -h | --help)
    usage
    exit 0
    ;;
  *)
    usage >&2
    exit 2
    ;;
esac
[ $# -le 1 ] || {
  usage >&2
  exit 2
}
[ -n "${HOME:-}" ] || {
  echo "install.sh: HOME is not set" >&2
  exit 1
}

here=$(cd "$(dirname "$0")" && pwd)
found=0

# One plug-in: its file or bundle in this folder, the folder under HOME, the format's name.
place() {
  source=$here/$1
  [ -e "$source" ] || return 0
  found=1
  target=$HOME/$2/$(basename "$source")
  if [ "$action" = install ]; then
    mkdir -p "$HOME/$2"
    rm -rf "$target"
    cp -R "$source" "$target"
    printf '%-6s %s\n' "$3:" "$target"
  elif [ -e "$target" ]; then
    rm -rf "$target"
    printf 'removed %s\n' "$target"
  fi
}

place lv2/Tockwhirl3.lv2 .lv2 LV2
place vst3/Tockwhirl3.vst3 .vst3 "VST 3"
place vst/Tockwhirl3.so .vst "VST 2"
place clap/Tockwhirl3.clap .clap CLAP

if [ "$found" -eq 0 ]; then
  echo "install.sh: no plug-in next to this script in $here" >&2
  exit 1
fi
if [ "$action" = install ]; then
  echo "Rescan plug-ins in your host and look for Tockwhirl3 by larkwisper."
fi
