#version 110
// Full-screen copy of the tree image; coordinates passed through.
varying vec2 uv;

void main() {
  uv = gl_MultiTexCoord0.xy;
  gl_Position = ftransform();
}
