#!/usr/bin/env bash
# Presses every Alt and Ctrl+Alt command in a stock xterm (Xvfb, xdotool)
# and checks that the editor got each as its key (its key log) and did what
# the key stands for (its screen), that xterm was asked for Alt as ESC in
# front and had its own setting back afterwards. Not part of the tests: it
# needs an X server and, the first time, root for apt-get.
#   scripts/xterm-keys.sh [EDITOR]     (default: build/test/orvelled)
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
editor="${1:-$here/build/test/orvelled}"
[ -x "$editor" ] || { echo "xterm-keys: no editor at $editor (build first, or name it)"; exit 2; }
# The editor runs from the scratch directory: a relative name must not point elsewhere there.
editor="$(cd "$(dirname "$editor")" && pwd)/$(basename "$editor")"

missing=()
for tool in Xvfb xterm xdotool xdpyinfo cc script; do command -v "$tool" >/dev/null || missing+=("$tool"); done
[ -e /usr/include/vterm.h ] || missing+=(libvterm)
if [ ${#missing[@]} -gt 0 ]; then
  [ "$(id -u)" -eq 0 ] || { echo "xterm-keys: missing ${missing[*]}; run as root to install them"; exit 2; }
  DEBIAN_FRONTEND=noninteractive apt-get install -y xvfb xterm xdotool x11-utils gcc libvterm-dev \
    bsdutils >/dev/null || exit 2
fi

work="$(mktemp -d)"
xvfb=""
term=""
cleanup() {
  # An editor that did not end would outlive its xterm under script.
  [ -s "$work/editor.pid" ] && kill "$(cat "$work/editor.pid")" 2>/dev/null
  [ -n "$term" ] && kill "$term" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $2 tenths of a second for the command $1 to succeed.
waitFor() {
  local n=0
  until eval "$1"; do
    n=$((n + 1))
    [ $n -ge "$2" ] && return 1
    sleep 0.1
  done
}

# The screen the editor drew, played back from its output (which script
# keeps) through libvterm, as the terminal tests see it.
cat >"$work/screen.c" <<'END'
#include <stdio.h>
#include <vterm.h>
int main(int argc, char** argv) {
  FILE* f = argc > 1 ? fopen(argv[1], "rb") : NULL;
  if (!f) return 1;
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) vterm_input_write(vt, buf, n);
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      VTermScreenCell cell;
      VTermPos pos = {row, col};
      vterm_screen_get_cell(screen, pos, &cell);
      unsigned c = cell.chars[0] ? cell.chars[0] : ' ';
      if (c < 0x80) putchar((int)c);
      else if (c < 0x800) printf("%c%c", 0xC0 | c >> 6, 0x80 | (c & 0x3F));
      else printf("%c%c%c", 0xE0 | c >> 12, 0x80 | ((c >> 6) & 0x3F), 0x80 | (c & 0x3F));
    }
    putchar('\n');
  }
  return 0;
}
END
cc -o "$work/screen" "$work/screen.c" -lvterm || { echo "xterm-keys: cannot build the screen reader"; exit 2; }

display=""
for n in $(seq 90 110); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
[ -n "$display" ] || { echo "xterm-keys: no free display"; exit 2; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY="$display"
waitFor "xdpyinfo >/dev/null 2>&1" 100 || { echo "xterm-keys: Xvfb did not start"; exit 2; }

# A program directory of its own: a rescue copy or a backup must not land
# among the shipped files.
mkdir -p "$work/prog"
cp "$here/data/ORVELLED.CFG" "$here/data/ORVELLED.DOC" "$here/data/ORVELLED.KAL" "$work/prog/"
# A document with a paragraph for each format command.
printf '%s\n' "Rechts steht dieser Absatz." "" "Mitte hat dieser Absatz." "" \
  "      Links beginnt dieser Absatz." "" "Block wird dieser Absatz" "und noch mehr." "" \
  "Aufheben:  diese  Leerzeichen  gehen." >"$work/absatz.txt"
# Inside the xterm: its mode and what it sends for Alt+X before the editor,
# the editor (its output kept by script), its mode afterwards. A read from
# the terminal must run in the foreground, hence timeout --foreground.
mkdir -p "$work/home"
cat >"$work/inside.sh" <<END
#!/bin/sh
cd "$work"
ask() { stty raw -echo; printf '\033[?1036\$p'; timeout --foreground 2 dd bs=1 count=11 2>/dev/null | od -An -c >"\$1"; stty sane; }
ask before.txt
stty raw -echo
touch ready
timeout --foreground 5 dd bs=1 count=2 2>/dev/null | od -An -tx1 >altx-before.txt
stty sane
ORVELLED="$work/prog" ORVELLED_KEYLOG="$work/keys.log" ORVELLED_MEM=16M ORVELLPG=ja SHELL=/bin/sh \\
  script -q -f -c "echo \\\$\\\$ >editor.pid; exec '$editor' absatz.txt" "$work/typescript" || true
ask after.txt
touch done
END
chmod +x "$work/inside.sh"
# A stock xterm: no resources of the user, only the system's defaults.
HOME="$work/home" XENVIRONMENT=/dev/null LANG=C.UTF-8 LC_ALL='' \
  xterm -geometry 80x25+0+0 -e "$work/inside.sh" >"$work/xterm.log" 2>&1 &
term=$!
waitFor "[ -e '$work/ready' ]" 100 || { echo "xterm-keys: the xterm did not start"; cat "$work/xterm.log"; exit 1; }
window="$(xdotool search --pid "$term" | head -1)"
[ -n "$window" ] && xdotool windowfocus "$window" 2>/dev/null
xdotool mousemove 100 100
xdotool key alt+x
waitFor "[ -s '$work/altx-before.txt' ]" 50
echo "xterm $(xterm -version) before the editor:"
echo "  metaSendsEscape:$(tr -s ' ' <"$work/before.txt" | tr -d '\n')"
echo "  Alt+X sends:$(tr -d '\n' <"$work/altx-before.txt")"

screen() { tail -n +2 "$work/typescript" >"$work/played" && "$work/screen" "$work/played"; }
waitFor "[ -s '$work/typescript' ] && screen | grep -q 'Alt-X - Ende'" 100 ||
  { echo "xterm-keys: the editor did not start"; exit 1; }

lines() { [ -f "$work/keys.log" ] && wc -l <"$work/keys.log" || echo 0; }
failures=0
# press KEY TOKEN SHOWN [CLOSE]: presses the key, waits for the token in the
# key log and for the screen to show SHOWN (an extended regular expression;
# empty: no check), then closes what the key opened with Esc when CLOSE is
# given.
press() {
  local key="$1" want="$2" shown="$3" close="${4:-}"
  local before got seen=""
  before="$(lines)"
  xdotool key "$key"
  if waitFor "[ \$(lines) -gt $before ]" 50; then
    got="$(sed -n "$((before + 1))p" "$work/keys.log")"
  else
    got="(nichts)"
  fi
  if [ -n "$shown" ]; then
    if waitFor "screen | grep -qE -- '$shown'" 30; then seen="zeigt: $shown"; else seen="zeigt NICHT: $shown"; fi
  fi
  if [ "$got" = "$want" ] && [[ "$seen" != *NICHT* ]]; then
    printf '  %-14s %-12s ok   %s\n' "$key" "$got" "$seen"
  else
    printf '  %-14s %-12s FEHLER (erwartet %s) %s\n' "$key" "$got" "$want" "$seen"
    failures=$((failures + 1))
  fi
  if [ -n "$close" ]; then
    before="$(lines)"
    xdotool key Escape
    waitFor "[ \$(lines) -gt $before ]" 50
    sleep 0.2  # Esc is Esc only after its pause
  fi
}

echo "Tasten (xdotool, im Schlüsselprotokoll, auf dem Bildschirm):"
press alt+b "Alt+B" "B L O C K" close
press alt+f "Alt+F" "F O R M A T" close
press alt+i "Alt+I" "O R V E L L  -  E D T" close
press alt+k "Alt+K" "K A L E N D E R" close
press alt+v "Alt+V" "Seitenvorschau" close
press alt+t "Alt+T" "T A B U L A T O R E N" close
press alt+a "Alt+A" "ASCII - Tabelle" close
press alt+z "Alt+Z" "ZIFFRANO - Tabelle" close
for digit in 1 2 3 4 5 6 7 8 9 0; do press "alt+$digit" "Alt+$digit" "Ihre Parameter zum Programm" close; done
# Each format command takes one paragraph and goes on to the next; undo
# and redo take the last one back and do it again.
press ctrl+alt+r "Strg+Alt+R" "│ +Rechts steht"
press ctrl+alt+z "Strg+Alt+Z" "│ +Mitte hat dieser Absatz\. +[^ ]"
press ctrl+alt+l "Strg+Alt+L" "│Links beginnt"
press ctrl+alt+b "Strg+Alt+B" "│Block.*[[:alpha:],]  +[[:alpha:]]"
press ctrl+alt+a "Strg+Alt+A" "│Aufheben: diese Leerzeichen"
press alt+BackSpace "Code:0+14" "│Aufheben:  diese  Leerzeichen"
press alt+Insert "Code:0+162" "│Aufheben: diese Leerzeichen"
# Alt+D starts a shell in the xterm; "exit" brings the editor back.
press alt+d "Alt+D" "Mit +EXIT +kehren Sie"
sleep 0.5
xdotool type --delay 30 "exit"
xdotool key Return
waitFor "screen | grep -q 'Alt-X - Ende'" 50 || { echo "  the editor did not come back"; failures=$((failures + 1)); }
# The document is a Linux text (LF, ASCII): a UTF-8 text. Characters
# without a CP437 code come from xterm as themselves: AltGr+E's keysym, and
# typed typographic quotes, dash and ellipsis; F2 writes them as UTF-8.
xdotool key ctrl+End End Return
waitFor "[ \$(lines) -gt 0 ]" 10
xdotool key EuroSign
xdotool type --delay 40 " „Grüße“ – …"
if waitFor "screen | grep -q '€ „Grüße“ – …'" 50; then
  echo "  EuroSign, „Grüße“ – …  ok   zeigt: € „Grüße“ – …"
else
  echo "  EuroSign, „Grüße“ – …  FEHLER: nicht auf dem Bildschirm"
  failures=$((failures + 1))
fi
xdotool key F2
if waitFor "grep -q '€ „Grüße“ – …' '$work/absatz.txt'" 50; then
  echo "  F2 schreibt UTF-8       ok"
else
  echo "  F2 schreibt UTF-8       FEHLER: $(tail -c 40 "$work/absatz.txt" | od -An -c | tr -s ' ')"
  failures=$((failures + 1))
fi
press alt+x "Alt+X" ""
xdotool key n
waitFor "[ -e '$work/done' ]" 50 || { echo "xterm-keys: the editor did not end"; failures=$((failures + 1)); }

sent="$(od -An -c "$work/typescript" | tr -d ' \n')"
# check LABEL yes|no BYTES: whether the editor sent BYTES (as od -c shows them).
check() {
  local found=no
  [[ "$sent" == *"$3"* ]] && found=yes
  if [ "$found" = "$2" ]; then
    printf '  %-24s ok\n' "$1"
  else
    printf '  %-24s FEHLER\n' "$1"
    failures=$((failures + 1))
  fi
}
echo "Was der Editor dem xterm schickte:"
check "fragt ?1036\$p" yes '033[?1036$p'
check "setzt ?1036h" yes '033[?1036h'
check "setzt ?1036l am Ende" yes '033[?1036l'
check "nie ?1034h" no '033[?1034h'
echo "xterm after the editor:"
echo "  metaSendsEscape:$(tr -s ' ' 2>/dev/null <"$work/after.txt" | tr -d '\n')"
if ! cmp -s "$work/before.txt" "$work/after.txt"; then
  echo "  FEHLER: not the mode it had before"
  failures=$((failures + 1))
fi
if [ $failures -eq 0 ]; then echo "xterm-keys: alles in Ordnung"; else echo "xterm-keys: $failures Fehler"; fi
[ $failures -eq 0 ]
