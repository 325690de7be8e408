// Octopus balls: the quad's place, the ball's colour and its sprite coordinates.
varying vec2 uv;
varying vec4 creature;

void main() {
  uv = vertexTexCoord.st;
  creature = vertexColour;
  gl_Position = modelViewProjectionMatrix * vertexPosition;
}
