// A texture times the colour. A texture bound as clamped to a black border fades at its edge.
uniform sampler2D tex0;
uniform vec3 tex0Border;
varying vec4 colour;
varying vec2 uv;

void main() {
  fragColour = texture2D(tex0, uv) * BorderWeight(uv, tex0Border) * colour;
}
