#!/usr/bin/env bash
# Makes docs/panel.png, the README's picture of the panel: the built program on a private X server
# (Xvfb, openbox, trayer) with a made-up history, its panel opened at the start and captured with
# ImageMagick's import. Touches no real history, display or session bus.
#   tools/screenshot.sh [program] [output]
# Needs the test packages of tools/bootstrap.sh (xvfb, openbox, trayer, x11-utils, xdotool,
# imagemagick).
set -euo pipefail
cd "$(dirname "$0")/.."

program=$(realpath "${1:-build/Sources/Clipboard/quillbox}")
output=$(realpath -m "${2:-docs/panel.png}")
[ -x "$program" ] || { echo "no program at $program (build it first: tools/bootstrap.sh run)" >&2; exit 1; }

root=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT

export HOME=$root/home XDG_DATA_HOME=$root/home/.local/share XDG_CONFIG_HOME=$root/home/.config
export XDG_RUNTIME_DIR=$root/runtime
mkdir -p "$HOME/Documents" "$XDG_DATA_HOME/Quillbox/images" "$XDG_CONFIG_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER

# The X server writes its display number to the pipe once it accepts clients.
mkfifo "$root/displayfd"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$root/displayfd" 2>/dev/null &
pids+=($!)
read -r number <"$root/displayfd"
export DISPLAY=:$number
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1 &
pids+=($!)
sleep 1

# The history: a morning's copies, newest first, one pinned. A picture is stored under the
# SHA-256 of its bytes, as the program stores it.
picture=$root/chart.png
convert -size 960x540 gradient:'#1f2a44-#2c3e66' \
    -fill '#4f7cff' -draw 'rectangle 120,340 220,460' \
    -fill '#7c5cff' -draw 'rectangle 300,260 400,460' \
    -fill '#a855f7' -draw 'rectangle 480,180 580,460' \
    -fill '#f472b6' -draw 'rectangle 660,120 760,460' \
    -fill '#e5e7eb' -draw 'rectangle 100,460 860,464' "$picture"
stored=$XDG_DATA_HOME/Quillbox/images/$(sha256sum "$picture" | cut -d' ' -f1).png
cp "$picture" "$stored"
report="$HOME/Documents/Quarterly report.pdf"
printf '%%PDF-1.4\n' >"$report"

python3 - "$XDG_DATA_HOME/Quillbox/history.json" "$stored" "$report" <<'EOF'
import json, sys, time, uuid
path, picture, report = sys.argv[1:4]
now = time.time() - 978307200  # seconds since 2001-01-01
clips = [
    ("text", "Thanks, that works for me. See you on Thursday!", "Mail", "org.gnome.Evolution", 26 * 3600, True),
    ("link", "https://www.debian.org/releases/bookworm/", "Web Browser", "org.gnome.Epiphany", 40, False),
    ("code", "for (const ClipItem &clip : history)\n    index.insert(clip.id, clip);", "Text Editor", "org.gnome.TextEditor", 3 * 60, False),
    ("color", "#4F7CFF", "Drawing", "com.github.maoschanz.drawing", 9 * 60, False),
    ("image", picture, "Screenshot", "org.gnome.Screenshot", 17 * 60, False),
    ("text", "Meeting moved to 10:30 in room 4B", "Chat", "im.chat.Desktop", 34 * 60, False),
    ("file", report, "Files", "org.gnome.Nautilus", 2 * 3600, False),
    ("code", '{"name": "quillbox", "version": "0.1.0"}', "Terminal", "org.gnome.Terminal", 3 * 3600, False),
    ("text", "Alexanderplatz 1, 10178 Berlin", "Maps", "org.gnome.Maps", 5 * 3600, False),
]
records = [{"id": str(uuid.uuid4()).upper(), "type": kind, "content": content, "sourceApp": app,
            "bundleID": bundle, "createdAt": now - age, "isPinned": pinned}
           for kind, content, app, bundle, age, pinned in clips]
with open(path, "w") as f:
    json.dump(records, f)
EOF

CLIPBOARD_SHOW_PANEL=1 "$program" >/dev/null 2>&1 &
pids+=($!)
panel=
for _ in $(seq 100); do
    panel=$(xwininfo -root -children | awk '/"Quillbox"/ && / 620x540\+/ { print $1; exit }')
    [ -n "$panel" ] && break
    sleep 0.1
done
[ -n "$panel" ] || { echo "the panel did not open" >&2; exit 1; }
# The picture's row selected, past the entrance animation and the thumbnails' decoding.
sleep 0.5
xdotool key Down Down Down Down
sleep 1.5
mkdir -p "$(dirname "$output")"
import -window "$panel" "$output"
echo "wrote $output"
