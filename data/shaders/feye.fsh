// A fish-eye lens over the part of the picture the quad's coordinates choose (0.1 .. 0.9): the
// middle is magnified, the rim squeezed, so the corners reach out to the picture's edges, and
// the light falls off towards the rim. The result is multiplied by the vertex colour: the glow
// is drawn through it again at 0.7 grey.
uniform sampler2D tex0;
varying vec4 colour;
varying vec2 uv;

void main() {
  // -1 .. 1 across the chosen part; the lens works on the band's real proportions
  vec2 centre = vec2(0.5);
  vec2 halfSize = vec2(0.4);
  vec2 p = (uv - centre) / halfSize;
  vec2 q = p * vec2(1.0, 0.5625);
  float r2 = dot(q, q);
  // 0.78 at the middle, 1 on the middle of the long sides, more towards the corners
  vec2 source = centre + p * halfSize * (0.78 + 0.22 * r2 / 1.0);
  // Towards the rim the lens squeezes more than one texel into a pixel. The inputs are render
  // targets whose smaller mipmap levels are never rebuilt: stay on level 0.
  vec3 picture = texture2D(tex0, source, -16.0).rgb;
  float falloff = 1.0 - 0.55 * smoothstep(0.25, 1.3, r2);
  fragColour = vec4(picture * falloff, 1.0) * colour;
}
