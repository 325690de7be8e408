// The picture (tex0) with its glow (tex1) laid over it. The glow is added as light but blended
// like a screen, so it lifts the dark surroundings of bright parts and never clips to a flat
// white; bluralpha is the glow's strength (0.5 is the usual).
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float bluralpha;
uniform vec3 tex1Border;  // the glow is magnified: it fades at its edges as a black border would fade it
varying vec2 uv;

void main() {
  // both inputs cover the same screen: unit 0's coordinates
  vec4 base = texture2D(tex0, uv);
  vec4 glow = texture2D(tex1, uv) * (BorderWeight(uv, tex1Border) * 3.0 * bluralpha);
  vec3 light = clamp(glow.rgb, 0.0, 1.0);
  fragColour = vec4(1.0 - (1.0 - base.rgb) * (1.0 - light), max(base.a, glow.a));
}
