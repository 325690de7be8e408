# The whole timeline twice through the frame renderer at a low frame rate (every scene window,
# two frames a second, the resident size sampled every two seconds of demo clock): once every scene
# has run, the resident size must stay flat (growth under 2 MB over the second pass). Prints the
# figures by scene; also fails on any GL error or log line.
# Usage: memory_timeline.sh <render-frames>
set -u
tool=$1
limit_kb=2048

report=$("$tool" --memory --passes 2 --fps 2 --gl-debug 0:180000:2000 2>&1)
status=$?
echo "$report" | grep -E '^  pass|memory:|GL errors'
if [ $status -ne 0 ]; then
  echo "FAIL: render-frames exited with $status"
  echo "$report"
  exit 1
fi
growth=$(echo "$report" | sed -n 's/.*growth \(-\{0,1\}[0-9]*\) kB.*/\1/p')
if [ -z "$growth" ]; then
  echo "FAIL: no growth figure in the report"
  exit 1
fi
if [ "$growth" -ge "$limit_kb" ]; then
  echo "FAIL: the resident size grew by $growth kB after every scene had run once (limit $limit_kb kB)"
  exit 1
fi
if ! echo "$report" | tail -n 1 | grep -q "demo.log has 0 lines; GL errors ([A-Za-z_]*): 0"; then
  echo "FAIL: the demo logged problems while playing:"
  echo "$report" | tail -n 1
  exit 1
fi
echo "memory flat: $growth kB growth after every scene had run once (limit $limit_kb kB)"
