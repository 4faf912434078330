#!/usr/bin/env bash
# Renders the game's sprites: content/art/*.svg -> content/sprites/NAME.png.
#
# Which sprite comes from which part of which drawing is listed in
# content/art/sprites.txt (format described there and in docs/art.md).
#
#   tools/render_art.sh                 render every sprite
#   tools/render_art.sh NAME...         render only the named sprites
#   tools/render_art.sh --check         render into a scratch folder and report
#                                       sprites that are missing or out of date
#   tools/render_art.sh --contact FILE  also write a contact sheet of every
#                                       sprite (for reviewing art; not content)
#   tools/render_art.sh --list          print the sprite table as the script reads it
#
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
art="$root/content/art"
out="$root/content/sprites"
manifest="$art/sprites.txt"

check=0
contact=""
list=0
only=()
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1 ;;
    --contact) shift; contact="${1:?--contact needs a file name}" ;;
    --list) list=1 ;;
    -h|--help) sed -n '2,16p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "render_art: unknown option $1" >&2; exit 2 ;;
    *) only+=("$1") ;;
  esac
  shift
done

if ! command -v rsvg-convert >/dev/null; then
  echo "render_art: rsvg-convert not found; install the Debian package librsvg2-bin" >&2
  exit 2
fi

# The manifest as one line per sprite:
#   name sheet left top page-width page-height x-zoom y-zoom
table() {
  awk '
    function fail(msg) { printf "sprites.txt:%d: %s\n", NR, msg > "/dev/stderr"; bad = 1; exit 2 }
    { sub(/#.*/, "") }
    NF == 0 { next }
    $1 == "sheet" {
      # sheet FILE cell W H [at X Y] png PW PH
      if (NF != 8 && NF != 11) fail("expected: sheet FILE cell W H [at X Y] png PW PH")
      file = $2; cw = $4; ch = $5; ox = 0; oy = 0; i = 6
      if ($6 == "at") { ox = $7; oy = $8; i = 9 }
      if ($3 != "cell" || $i != "png") fail("expected: sheet FILE cell W H [at X Y] png PW PH")
      pw = $(i + 1); ph = $(i + 2)
      if (cw <= 0 || ch <= 0 || pw <= 0 || ph <= 0) fail("sizes must be positive")
      next
    }
    {
      # NAME COLUMN ROW [COLUMNS ROWS]
      if (file == "") fail("a sprite before any sheet line")
      if (NF != 3 && NF != 5) fail("expected: NAME COLUMN ROW [COLUMNS ROWS]")
      if ($1 !~ /^[a-z0-9_]+$/) fail("sprite names are lower case letters, digits and underscores: " $1)
      if ($1 in seen) fail("sprite " $1 " is listed twice")
      seen[$1] = 1
      span_x = (NF == 5) ? $4 : 1; span_y = (NF == 5) ? $5 : 1
      zx = pw / cw; zy = ph / ch
      printf "%s %s %.4f %.4f %d %d %.6f %.6f\n", $1, file, -(ox + $2 * cw) * zx, -(oy + $3 * ch) * zy, \
             pw * span_x, ph * span_y, zx, zy
    }
  ' "$manifest"
}

rows="$(table)"
if [ "$list" = 1 ]; then printf '%s\n' "$rows"; exit 0; fi

if [ ${#only[@]} -gt 0 ]; then
  for n in "${only[@]}"; do
    if ! printf '%s\n' "$rows" | awk -v n="$n" '$1 == n { f = 1 } END { exit !f }'; then
      echo "render_art: no sprite '$n' in content/art/sprites.txt" >&2
      exit 2
    fi
  done
  rows="$(printf '%s\n' "$rows" | awk -v list=" ${only[*]} " 'index(list, " " $1 " ")')"
fi

dest="$out"
if [ "$check" = 1 ]; then
  dest="$(mktemp -d)"
  trap 'rm -rf "$dest"' EXIT
fi
mkdir -p "$dest"

render() {  # name sheet left top width height zx zy
  rsvg-convert --left="$3" --top="$4" --page-width="$5" --page-height="$6" -x "$7" -y "$8" \
    -o "$dest/$1.png" "$art/$2"
}

count=0
while read -r name sheet left top w h zx zy; do
  [ -n "$name" ] || continue
  render "$name" "$sheet" "$left" "$top" "$w" "$h" "$zx" "$zy"
  count=$((count + 1))
done <<< "$rows"

if [ "$check" = 1 ]; then
  stale=0
  while read -r name _; do
    [ -n "$name" ] || continue
    if ! cmp -s "$dest/$name.png" "$out/$name.png"; then
      echo "out of date or missing: content/sprites/$name.png"
      stale=1
    fi
  done <<< "$rows"
  [ "$stale" = 0 ] && echo "render_art: all $count sprites are up to date"
  exit "$stale"
fi
echo "render_art: rendered $count sprites into content/sprites"

if [ -n "$contact" ]; then
  # One SVG that lays every sprite out in a grid with its name, rendered once.
  # librsvg only loads images from the SVG's own folder, so it goes next to
  # copies of the sprites.
  scratch="$(mktemp -d)"
  cp "$dest"/*.png "$scratch"/
  sheet="$scratch/contact.svg"
  cols=8; cell=200; label=24
  n=$(printf '%s\n' "$rows" | grep -c .)
  rows_n=$(( (n + cols - 1) / cols ))
  height=$(( rows_n * (cell + label) ))
  {
    echo "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"$((cols * cell))\" height=\"$height\">"
    echo "<rect width=\"100%\" height=\"100%\" fill=\"#9aa3b5\"/>"
    i=0
    while read -r name _ _ _ w h _ _; do
      [ -n "$name" ] || continue
      row=$(( i / cols ))
      x=$(( i % cols * cell )); y=$(( row * (cell + label) ))
      echo "<rect x=\"$((x + 4))\" y=\"$((y + 4))\" width=\"$((cell - 8))\" height=\"$((cell - 8))\" fill=\"#c9cfdb\"/>"
      echo "<image x=\"$((x + 8))\" y=\"$((y + 8))\" width=\"$((cell - 16))\" height=\"$((cell - 16))\" href=\"$name.png\" preserveAspectRatio=\"xMidYMid meet\"/>"
      echo "<text x=\"$((x + cell / 2))\" y=\"$((y + cell + 16))\" font-family=\"DejaVu Sans\" font-size=\"13\" text-anchor=\"middle\">$name ${w}x$h</text>"
      i=$((i + 1))
    done <<< "$rows"
    echo "</svg>"
  } > "$sheet"
  rsvg-convert -o "$contact" "$sheet"
  rm -rf "$scratch"
  echo "render_art: contact sheet in $contact"
fi
