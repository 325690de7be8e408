// Point sprites: the texture over the square times the colour.
uniform sampler2D tex0;
varying vec4 colour;

void main() {
  fragColour = texture2D(tex0, pointCoord) * colour;
}
