#version 110
// Octopus balls: the fixed transform, the ball's colour and its sprite coordinates.
void main() {
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_FrontColor = gl_Color;
  gl_Position = ftransform();
}
