#version 110
// Screen-quad pass: the quad's own transform, colour and texture coordinates of unit 0.
void main() {
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_FrontColor = gl_Color;
  gl_Position = ftransform();
}
