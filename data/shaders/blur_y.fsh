// Vertical half of the glow blur: nine Gaussian taps, blurscale apart (texture space), so the
// blur reaches 4 x blurscale to either side. The sum is scaled by bluralpha: the glow fades a
// little with every pass it goes through.
uniform sampler2D tex0;
uniform float blurscale;
uniform float bluralpha;
varying vec2 uv;

// The picture is read clamped to its edge texels, the software renderer's fast path, but the
// glow fades towards the edges as if black lay beyond them: a tap within half a texel of an
// edge, or past it, takes its edge texel at half to full weight, as a clamp to a black border
// gives it.
float texels;  // across the picture along this pass's axis

vec4 Tap(vec2 uv, float s) {
  float weight = clamp(min(s, 1.0 - s) * texels + 0.5, 0.5, 1.0);
  return texture2D(tex0, vec2(uv.s, s)) * weight;
}

void main() {
  texels = 1.0 / abs(dFdy(uv.t));  // the pass draws its source at its own size
  float s = uv.t;
  vec4 sum = Tap(uv, s) * 0.2270270;
  sum += (Tap(uv, s + blurscale) + Tap(uv, s - blurscale)) * 0.1945946;
  sum += (Tap(uv, s + 2.0 * blurscale) + Tap(uv, s - 2.0 * blurscale)) * 0.1216216;
  sum += (Tap(uv, s + 3.0 * blurscale) + Tap(uv, s - 3.0 * blurscale)) * 0.0540541;
  sum += (Tap(uv, s + 4.0 * blurscale) + Tap(uv, s - 4.0 * blurscale)) * 0.0162162;
  fragColour = sum * bluralpha;
}
