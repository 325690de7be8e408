// Screen-quad pass: the quad's place and the texture coordinates of unit 0.
varying vec2 uv;

void main() {
  uv = vertexTexCoord.st;
  gl_Position = modelViewProjectionMatrix * vertexPosition;
}
