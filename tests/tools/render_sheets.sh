# Renders contact sheets of the scenes with the frame renderer: the frames of a whole play at 30
# fps, every frame before them stepped without drawing, into the build's contact-sheets folder.
# Fails when the tool fails or the demo logged anything while playing. The GL debug mode is on:
# any GL error is a log line, and the count is checked too.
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
# The whole demo, one frame every 5 s of the same 30 fps play.
sheet demo 0:180000:5000 --columns 6 --thumb 240

[ $failures -eq 0 ] || exit 1
echo "sheets in $out"
