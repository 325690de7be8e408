// Full-screen copy of the tree image; coordinates passed through.
varying vec2 uv;

void main() {
  uv = vertexTexCoord.st;
  gl_Position = modelViewProjectionMatrix * vertexPosition;
}
