// Screen-quad pass: the quad's place, its colour and the texture coordinates of unit 0.
varying vec4 colour;
varying vec2 uv;

void main() {
  colour = clamp(vertexColour, 0.0, 1.0);  // as the fixed pipeline clamps colours
  uv = vertexTexCoord.st;
  gl_Position = modelViewProjectionMatrix * vertexPosition;
}
