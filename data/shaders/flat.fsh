// The flat colour: the vertices' colour, nothing else.
varying vec4 colour;

void main() {
  fragColour = colour;
}
