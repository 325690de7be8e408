// The colour image (tex0) with the rings' outline (tex1) added as light, a little dimmed so the
// veins along the rim still show.
uniform sampler2D tex0;
uniform sampler2D tex1;
varying vec2 uv;  // both inputs cover the same screen: unit 0's coordinates

void main() {
  vec4 base = texture2D(tex0, uv);
  vec4 outline = texture2D(tex1, uv);
  fragColour = vec4(min(base.rgb + 0.75 * outline.rgb, 1.0), max(base.a, outline.a));
}
