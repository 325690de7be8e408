# Start-up failures of the shader and post-processing modules as the viewer meets them: an error
# box, then the demo ends with exit code 1 and the reason in demo.log. A shader that does not
# compile is only logged: the demo runs on and ends with 0.
source "$(dirname "$0")/lib.sh" "$@"

BOX_CAPTION="Pew Pew!"

# Starts the demo in the first display mode (640 x 480, quick to start on a software renderer).
start_small() {
  start_demo
  dialog=$(wait_window "$DIALOG_TITLE") || { fail "no dialog"; return 1; }
  # from "Go!" back over Sound, Fullscreen and FSAA to the display-mode list, then 7 rows up
  keys_to "$dialog" shift+Tab shift+Tab shift+Tab shift+Tab Up Up Up Up Up Up Up Return
}

# Waits for the error box, checks its text (the box also writes it to stderr) and presses Return.
dismiss_box() {
  local text=$1 box
  if box=$(wait_window "$BOX_CAPTION" 60); then
    grep -qF -- "$BOX_CAPTION: $text" "$WORK/out.txt" || fail "the box did not say: $text"
    keys_to "$box" Return
  else
    fail "no error box titled '$BOX_CAPTION'"
  fi
}

begin_case "a vertex shader of a program the demo needs, without its pixel shader, stops the start"
rm -f "$WORK/data/shaders/combine.fsh"
if start_small; then
  dismiss_box "Ouch!. Shaders loading error. Read demo.log for more info."
fi
expect_exit 1
expect_log_line "File not found - data/shaders/combine.fsh"

begin_case "a missing blur program stops the post-processing start"
rm -f "$WORK/data/shaders/blur_x.vsh" "$WORK/data/shaders/blur_x.fsh"
if start_small; then
  dismiss_box "Ouch Error!. PostProcess Module failed."
fi
expect_exit 1
expect_log_line "ShaderManager:: Can't find shader  - blur_x"
expect_log_line "Error loading BlurX - (null)"
grep -qF "Error loading BlurY" "$WORK/demo.log" && fail "only the first missing program is reported"

begin_case "a shader that does not compile is logged and the demo runs on"
printf '#version 120\nvoid main() { gl_FragColor = vec4(1.0) }\n' > "$WORK/data/shaders/radial.fsh"
if start_small; then
  if window=$(wait_window "$WINDOW_TITLE"); then
    sleep 2
    [ -z "$(xdotool search --name "^$BOX_CAPTION\$" 2>/dev/null)" ] || fail "an error box opened"
    keys_to "$window" Escape
  else
    fail "no render window"
  fi
fi
expect_exit 0
expect_log_line "Pixel Shader error - "
expect_log_line "Shader link error - data/shaders/radial.vsh"

finish
