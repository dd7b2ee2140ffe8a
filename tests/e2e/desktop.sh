#!/usr/bin/env bash
# Vestrel on a Russian desktop: its window belongs to its desktop entry (on
# X11 the window's class is the entry's StartupWMClass), and Qt's own texts,
# such as the message box's buttons, follow the system's language while the
# program's texts stay its own.
source "$(dirname "$0")/lib.sh"
require_root_namespace
entry="$(dirname "$0")/../../resources/desktop/ru.kestov.Vestrel.desktop"
start_display
scratch_volume 4

# A Russian desktop's locale, made for this check alone.
mkdir "$WORK/locale"
localedef -i ru_RU -f UTF-8 "$WORK/locale/ru_RU.UTF-8" || fail "no ru_RU locale source (package locales)"
LOCPATH=$WORK/locale LANG=ru_RU.UTF-8 start_vestrel
dialog=$(window "Vestrel - подготовка")
class=$(xprop -id "$dialog" WM_CLASS | sed 's/.*= //')
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ "$class" = "\"vestrel\", \"$wm_class\"" ] || fail "WM_CLASS $class, the entry says $wm_class"

accept_setup 1048576 "$VOLUME"
prompt=$(window "Kestov - Vestrel")  # the write-failure prompt of the full volume
activate "$prompt"
text=$(copied)
grep -q "Ошибка при записи EAT файла. Удалить все EAT файлы в каталоге?" <<<"$text" ||
  fail "the program's text changed: $text"
grep -q "Отмена" <<<"$text" || fail "the box's buttons are not Russian: $text"
keys Escape
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "vestrel exited with $EXIT_STATUS"
note "desktop passed"
