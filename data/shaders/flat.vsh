// The flat colour: the vertices' colour, nothing else (what the fixed pipeline drew without a
// texture).
varying vec4 colour;

void main() {
  colour = vertexColour;
  gl_Position = modelViewProjectionMatrix * vertexPosition;
}
