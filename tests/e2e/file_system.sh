#!/usr/bin/env bash
# A whole run on the file systems people fill: a stop, then a fill to the
# full volume and the deletion, with sentinels, on a scratch image of the
# given file system (at most 64 MiB, or the file system's smallest size),
# mounted in this check's own namespace and deleted afterwards. Writes what
# the file system reports at its end to $SHOTS/../file-systems/<fs>.
# Argument: ext4, xfs, btrfs, vfat, exfat or ntfs.
source "$(dirname "$0")/lib.sh"
require_root_namespace
fs=${1:?ext4, xfs, btrfs, vfat, exfat or ntfs}
image=$WORK/volume.img
mkdir -p "$WORK/volume"
VOLUME=$WORK/volume
report_dir=$(dirname "$SHOTS")/file-systems
mkdir -p "$report_dir"

# Skips with the package that gives the missing tool.
need() { command -v "$1" >/dev/null || { echo "SKIP: $fs needs $1 (package $2)"; exit 77; }; }
kernel_has() { grep -qw "$1" /proc/filesystems; }

ignores_case=no
case $fs in
  ext4)
    need mkfs.ext4 e2fsprogs
    truncate -s 64M "$image" && mkfs.ext4 -q -F "$image"
    mount -o loop "$image" "$VOLUME" ;;
  xfs)
    need mkfs.xfs xfsprogs
    kernel_has xfs || { echo "SKIP: the kernel has no XFS driver"; exit 77; }
    truncate -s 300M "$image" && mkfs.xfs -q "$image"  # XFS refuses less
    mount -o loop "$image" "$VOLUME" ;;
  btrfs)
    need mkfs.btrfs btrfs-progs
    kernel_has btrfs || { echo "SKIP: the kernel has no Btrfs driver"; exit 77; }
    truncate -s 64M "$image" && mkfs.btrfs -q --mixed "$image"
    mount -o loop "$image" "$VOLUME" ;;
  vfat)
    need mkfs.vfat dosfstools
    truncate -s 64M "$image" && mkfs.vfat "$image" >/dev/null
    if kernel_has vfat; then
      mount -o loop "$image" "$VOLUME"
    else
      need fusefat fusefat
      fusefat -o rw+ "$image" "$VOLUME" >/dev/null  # read-only unless asked
    fi
    ignores_case=yes ;;
  exfat)
    need mkfs.exfat exfatprogs
    need mount.exfat-fuse exfat-fuse
    truncate -s 64M "$image" && mkfs.exfat "$image" >/dev/null
    loop=$(losetup -f --show "$image")  # exfat-fuse as root wants a device
    mount.exfat-fuse "$loop" "$VOLUME" >/dev/null 2>&1
    ignores_case=yes ;;
  ntfs)
    need mkntfs ntfs-3g
    truncate -s 64M "$image" && mkntfs -F -Q "$image" >/dev/null 2>&1
    ntfs-3g "$image" "$VOLUME"
    ignores_case=yes ;;
  *) fail "unknown file system $fs" ;;
esac
cleanup_volume() {
  umount "$VOLUME" 2>/dev/null || umount -l "$VOLUME" 2>/dev/null || true
  [ -n "${loop:-}" ] && losetup -d "$loop" 2>/dev/null
  rm -f "$image"
}
trap 'cleanup_volume; cleanup' EXIT
# The program's own view of the volume: the folder it is given.
total=$(df -B1 --output=size "$VOLUME" | tail -n1 | tr -d ' ')
limit=$((64 << 20))
[ "$fs" = xfs ] && limit=$((300 << 20))
[ "$total" -le "$limit" ] || fail "the scratch $fs volume is $total bytes"
chmod 777 "$VOLUME" 2>/dev/null || true

echo sentinel >"$VOLUME/notes.txt"
echo lower >"$VOLUME/x.eat"
mkdir "$VOLUME/sub.EAT" && echo inner >"$VOLUME/sub.EAT/inner.EAT"
start_display
# The progress lines are read as a screen reader reads them, over a session
# bus of the check's own.
start_session_bus
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

note "a stop on $fs"
start_vestrel
accept_setup 65536 "$VOLUME"
progress=$(window "Vestrel")
wait_fill_files 3 "$VOLUME"
activate "$progress"
keys Escape
prompt=$(window "Kestov - Vestrel")
activate "$prompt"
grep -q "^Удалить все EAT файлы в каталоге?\$" <<<"$(copied)" || fail "not the stop prompt"
stopped=$(find "$VOLUME" -maxdepth 1 -name 'Big File*' | wc -l)
keys Escape  # Cancel: the files stay
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS"
check_complete_files "$VOLUME" 65536 "$stopped"

earlier=$(find "$VOLUME" -maxdepth 1 -name 'Big File*' | sort)
note "a fill of the whole $fs volume"
# About 64 files to the full volume, whatever its size.
size=$(( (total / 64) / 65536 * 65536 ))
[ "$size" -ge 524288 ] || size=524288
start_vestrel
accept_setup "$size" "$VOLUME"
window "Vestrel" >/dev/null
prompt=$(window "Kestov - Vestrel")
# The four lines as they stand under the prompt. (Copied by hand during the
# run, the last of them came after the run's end on a slow machine.)
lines=""
for label in Files Written Free Total; do
  lines+="$("$(dirname "$0")/atspi_check.py" line " $label:")"$'\n' || fail "the $label line could not be read"
done
activate "$prompt"
text=$(copied)
grep -q "Ошибка при записи EAT файла. Удалить все EAT файлы в каталоге?" <<<"$text" ||
  fail "not the write-failure prompt: $text"
for label in Files Free Written Total; do
  grep -q "^ $label: " <<<"$lines" || fail "no $label line: $lines"
done
ended_with=$(grep -o "Ошибка [0-9]*: .*" <<<"$text" | sed 's/^Ошибка //')
this_run=$(comm -13 <(echo "$earlier") <(find "$VOLUME" -maxdepth 1 -name 'Big File*' | sort))
run_files=$(grep -c . <<<"$this_run")
# Every file before the last is complete and all of the fill byte; the last,
# the write that failed, may be short (and was not counted).
counted=$(grep -o '^ Files: *[0-9]*' <<<"$lines" | grep -o '[0-9]*$')
[ "$run_files" -gt "$counted" ] || fail "$run_files files of this run, $counted counted already"
n=0
while IFS= read -r file; do
  n=$((n + 1))
  bytes=$(stat -c %s "$file")
  if [ "$n" -lt "$run_files" ]; then
    [ "$bytes" -eq "$size" ] || fail "$file is $bytes bytes, not $size"
    byte=$(head -c1 "$file" | od -An -to1 | tr -d ' ')
    [ "$(tr -d "\\$byte" <"$file" | wc -c)" -eq 0 ] || fail "$file is not all one byte"
  else
    [ "$bytes" -le "$size" ] || fail "the last file is $bytes bytes"
  fi
done <<<"$this_run"
keys Return  # OK: every "*.EAT" goes
wait_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS"

[ -z "$(find "$VOLUME" -maxdepth 1 -name 'Big File*')" ] || fail "fill files left"
[ "$(cat "$VOLUME/notes.txt")" = sentinel ] || fail "notes.txt was touched"
[ -f "$VOLUME/sub.EAT/inner.EAT" ] || fail "a subfolder was touched"
if [ "$ignores_case" = yes ]; then
  [ ! -e "$VOLUME/x.eat" ] || fail "x.eat stays, though $fs ignores case"
else
  [ -f "$VOLUME/x.eat" ] || fail "x.eat went, though $fs keeps case"
fi
# Written once the volume is gone, below: what the run ended with.
report="$fs|$(findmnt -n -o FSTYPE "$VOLUME")|$((total >> 20))|$ended_with|$run_files"
echo "$report" >"$report_dir/$fs"
note "$fs passed: the run ended with $ended_with after $run_files files"
