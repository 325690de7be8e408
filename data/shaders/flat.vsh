// The flat colour: the vertices' colour, nothing else (what the fixed pipeline drew without a
// texture).
varying vec4 colour;

void main() {
  colour = clamp(vertexColour, 0.0, 1.0);  // as the fixed pipeline clamps colours
  gl_Position = modelViewProjectionMatrix * vertexPosition;
}
