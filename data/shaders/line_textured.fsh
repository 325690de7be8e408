// Smoothed lines of a texture times their colour: as "line", the texture on unit 0 read along
// each line from its first end to its second.
uniform sampler2D tex0;
varying vec4 colour;
varying vec2 uv;
varying vec4 coverage;

void main() {
  vec4 c = texture2D(tex0, uv) * colour;
  vec2 inside = clamp(coverage.yw - abs(coverage.xz), 0.0, 1.0);
  float covered = inside.x * min(inside.y, coverage.w * 2.0 - 1.0);
  fragColour = vec4(c.rgb, c.a * covered);
}
