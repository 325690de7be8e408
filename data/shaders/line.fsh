// Smoothed lines in their colour: its alpha times the pixel's coverage of the line (falling off
// over the outer pixel to either side and at the ends), as the software renderer smooths them.
// The colour is not scaled: light added with (one, one) is as bright across the whole quad.
varying vec4 colour;
varying vec2 uv;
varying vec4 coverage;

void main() {
  vec2 inside = clamp(coverage.yw - abs(coverage.xz), 0.0, 1.0);
  float covered = inside.x * min(inside.y, coverage.w * 2.0 - 1.0);
  fragColour = vec4(colour.rgb, colour.a * covered);
}
