#!/usr/bin/env bash
# Sets up the data root for every clerk account of the installation, as root, once (running it again changes
# nothing that is already right):
#   scripts/setup-data-root.sh GROUP [DATA_ROOT]
# GROUP is the clerks' group (created when missing; add each clerk with `usermod -aG GROUP CLERK`). DATA_ROOT is
# the program's data root, `<KYX_COMMON_APPDATA>/XOQKYX` by default. The data root and the deal-import folder
# beside it (XoqImport; XoqExport too when present) then belong to GROUP: folders 2770 (their set-group-id bit
# hands GROUP on to whatever the program makes inside), files 660, the field key FieldCipher.key 640 (the group
# reads it, nobody writes it). Other users can read nothing there. Owners are left as they are.
# Run it while no clerk is working.
set -euo pipefail

refuse() {
  echo "setup-data-root: $*" >&2
  exit 2
}

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  refuse "usage: $0 GROUP [DATA_ROOT]"
fi
group=$1
root=${2:-}
if [ -z "$root" ]; then
  [ -n "${KYX_COMMON_APPDATA:-}" ] || refuse "name the data root, or set KYX_COMMON_APPDATA"
  root=${KYX_COMMON_APPDATA%/}/XOQKYX
fi

[ "$(id -u)" -eq 0 ] || refuse "run it as root: it creates the group and hands the files to it"

# A group name as useradd accepts it; never one whose members are not the installation's clerks.
[[ "$group" =~ ^[a-z_][a-z0-9_-]{0,31}$ ]] || refuse "\"$group\" is not a group name (lower-case letters, digits, _ and -)"

# The data root: an absolute, plain path (no ".", "..", control characters or symbolic links on the way) whose
# last folder is the program's, so that a slip of the keyboard cannot hand a system folder to the group.
while [ "${#root}" -gt 1 ] && [ "${root%/}" != "$root" ]; do root=${root%/}; done
[[ "$root" == /* ]] || refuse "the data root \"$root\" is not an absolute path"
[[ "$root" != *[[:cntrl:]]* ]] || refuse "the data root contains a control character"
case "$root/" in
  */./* | */../* | *//*) refuse "the data root \"$root\" is not a plain path (., .. or //)" ;;
esac
[ "$(basename -- "$root")" = XOQKYX ] || refuse "the data root must be the program's folder XOQKYX, not \"$root\""
[ "$(realpath -m -- "$root")" = "$root" ] || refuse "the data root \"$root\" leads through a symbolic link"
if [ -e "$root" ] && [ ! -d "$root" ]; then
  refuse "\"$root\" exists and is not a folder"
fi

if ! getent group "$group" >/dev/null; then
  groupadd -- "$group"
  echo "created the group $group"
fi
gid=$(getent group "$group" | cut -d: -f3)
[ "$gid" -ge 1000 ] || refuse "\"$group\" is a system group (id $gid): use a group of the clerks only"

# Hands one folder and all it holds to the group, following no symbolic link.
share_folder() {
  local folder=$1
  mkdir -p -- "$folder"
  [ ! -L "$folder" ] || refuse "\"$folder\" is a symbolic link"
  chgrp -R -h -P -- "$group" "$folder"
  find -P "$folder" -type d -exec chmod 2770 -- {} +
  find -P "$folder" -type f -exec chmod 660 -- {} +
}

common=$(dirname -- "$root")
share_folder "$root"
share_folder "$common/XoqImport"
[ ! -d "$common/XoqExport" ] || share_folder "$common/XoqExport"
key=$root/FieldCipher.key
if [ -f "$key" ] && [ ! -L "$key" ]; then
  chmod 640 -- "$key"
fi

# The clerks reach the data root through the folders above it: the first one that stops a member of the group
# (tried as the unprivileged user "nobody" in that group alone) is named.
path=
IFS=/ read -r -a parts <<<"${common#/}"
for part in "${parts[@]}"; do
  path=$path/$part
  if ! setpriv --reuid=65534 --regid="$gid" --clear-groups -- test -x "$path" 2>/dev/null; then
    echo "note: the group $group cannot pass through $path; give it search permission (x)" >&2
    break
  fi
done
echo "the data root $root is set up for the group $group"
