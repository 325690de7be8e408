# Renders contact sheets of the scenes with the frame renderer, as a 30 fps playback (the
# scenes step at the same rate as at 60 fps), into the build's contact-sheets folder, and fails
# when the tool fails or the demo logged anything while playing. The GL debug mode is on: any GL
# error is a log line, and the count is checked too.
# Usage: render_sheets.sh <render-frames> <output folder>
set -u
tool=$1
out=$2
mkdir -p "$out"
failures=0

sheet() {
  local name=$1; shift
  local report
  report=$("$tool" --gl-debug --fps 30 --columns 4 --thumb 320 --sheet "$out/$name.png" "$@" 2>&1)
  local status=$?
  echo "$report" | tail -n 1
  if [ $status -ne 0 ]; then
    echo "FAIL: $name: render-frames exited with $status"
    echo "$report"
    failures=$((failures + 1))
  elif ! echo "$report" | tail -n 1 | grep -q "demo.log has 0 lines; GL errors ([A-Za-z_]*): 0"; then
    echo "FAIL: $name: the demo logged problems while playing:"
    echo "$report" | tail -n 1
    failures=$((failures + 1))
  elif [ ! -s "$out/$name.png" ]; then
    echo "FAIL: $name: no sheet written"
    failures=$((failures + 1))
  fi
}

sheet tree 1000:34600:2400
sheet tunnel 34700:56500:1800
sheet octopus 56600:77600:2000
sheet tetras 77800:101000:2000
sheet medusas 101100:125000:2000
sheet kernel 125100:148000:2000
sheet credits 148100:180000:2000
# The whole demo, one frame every 5 s, played from 0 at 3 frames a second (a later --fps wins):
# 2 minutes on the busy 2-core test machine with three scenes in, about 4 with all seven.
# Clock-driven animation is the same at any rate; the simulations catch up at most eight steps a
# frame (of 30 a second), so at 3 fps their particles lag behind the 30 fps sheets above.
sheet demo 0:180000:5000 --fps 3 --from 0 --columns 6 --thumb 240

[ $failures -eq 0 ] || exit 1
echo "sheets in $out"
