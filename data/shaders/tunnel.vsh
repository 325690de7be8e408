#version 110
// Cloud background of the opening: a textured quad, coordinates passed through.
varying vec2 uv;

void main() {
  uv = gl_MultiTexCoord0.xy;
  gl_FrontColor = gl_Color;
  gl_Position = ftransform();
}
