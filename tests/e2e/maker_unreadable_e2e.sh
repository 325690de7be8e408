# The maker's mode with the files it watches put out of reach while it runs, each in every way a
# file can be that is not one to read (a FIFO, a link to /dev/zero, a folder, a link to a FIFO, a
# file over its bound): one console line names it and says what it is, a save of the shader's
# partner meanwhile keeps the previous program without a wait, and once the file is back it is
# read again, so the maker never stopped answering. The source folder itself gone and back is
# said once each.
source "$(dirname "$0")/lib.sh" "$@"
# $1 the path to break, $2 how, $3 the bound in MB: prints what the line says it is
put() {
  local at=$1 kind=$2 bound=$3
  rm -rf "$at"
  case $kind in
    fifo) mkfifo "$at"; echo "a FIFO, not a plain file" ;;
    zero) ln -s /dev/zero "$at"; echo "a character device, not a plain file" ;;
    folder) mkdir "$at"; echo "a folder, not a plain file" ;;
    link-to-fifo) rm -f "$WORK/elsewhere.fifo"; mkfifo "$WORK/elsewhere.fifo"; ln -s "$WORK/elsewhere.fifo" "$at"
      echo "a FIFO, not a plain file" ;;
    over) truncate -s $((bound + 1))M "$at"; echo "$((bound + 1)).0 MB, over the bound of $bound MB" ;;
  esac
}

begin_case "files the maker watches turned into what cannot be read, and back"
mkdir -p "$WORK/source"
cp -r "$(dirname "$0")/../../data/shaders" "$WORK/source/"
cp "$(dirname "$0")/../../data/config.txt" "$WORK/source/"
(cd "$WORK" && exec ./morvane --maker --mode 0 --paused --source source/ > out.txt 2>&1) &
DEMO_PID=$!
WINDOW=$(wait_window "$WINDOW_TITLE") || { fail "no maker window"; finish; }
for _ in $(seq 600); do grep -q "^maker: open at" "$WORK/out.txt" && break; sleep 0.1; done

S="$WORK/source/shaders"
cp "$S/tv.fsh" "$WORK/tv.fsh.good"
cp "$WORK/source/config.txt" "$WORK/config.good"
cp "$WORK/data/images/clouds.jpg" "$WORK/clouds.good"
for kind in fifo zero folder link-to-fifo over; do
  # a shader: said when it changes, and refused when its partner's save builds the pair
  mark
  why=$(put "$S/tv.fsh" $kind 4)
  if [ $kind = over ]; then
    wait_exact "maker: reload tv.fsh: $why (previous program kept)"
  else
    wait_exact "maker: source/shaders/tv.fsh: $why"
    mark
    echo "// saved" >> "$S/tv.vsh"
    wait_exact "maker: reload tv.fsh: $why (previous program kept)"
  fi
  mark
  rm -rf "$S/tv.fsh"; cp "$WORK/tv.fsh.good" "$S/tv.fsh"
  wait_exact "maker: reload tv: rebuilt"
  # the config source
  mark
  why=$(put "$WORK/source/config.txt" $kind 4)
  if [ $kind = over ]; then
    wait_exact "maker: reload config.txt: $why (previous config kept)"
  else
    wait_exact "maker: source/config.txt: $why"
  fi
  mark
  rm -rf "$WORK/source/config.txt"; cp "$WORK/config.good" "$WORK/source/config.txt"
  wait_exact "maker: reload config.txt: 12 records read"
  # an image
  mark
  why=$(put "$WORK/data/images/clouds.jpg" $kind 256)
  if [ $kind = over ]; then
    wait_exact "maker: reload clouds.jpg: $why (previous picture kept)"
  else
    wait_exact "maker: data/images/clouds.jpg: $why"
  fi
  mark
  rm -rf "$WORK/data/images/clouds.jpg"; cp "$WORK/clouds.good" "$WORK/data/images/clouds.jpg"
  wait_exact "maker: reload clouds.jpg: loaded"
done
expect_log_line "Live reload - Watched - source/shaders/tv.fsh: a FIFO, not a plain file"
expect_log_line "ShaderManager::Reload - Previous program kept - tv.fsh: a character device, not a plain file"

# the source folder gone and back: said once each, not file by file
mark
mv "$WORK/source" "$WORK/source.away"
wait_exact "maker: source/shaders/ is gone"
wait_exact "maker: source/config.txt is gone"
mv "$WORK/source.away" "$WORK/source"
wait_exact "maker: source/shaders/ is back"
wait_exact "maker: source/config.txt is back"
gone=$(tail -n +$((MARK + 1)) "$WORK/out.txt" | grep -c "is gone")
[ "$gone" = 2 ] || fail "$gone lines say something is gone, expected 2"

keys_to "$WINDOW" Escape
expect_exit 0 30
finish
