#version 110
// Vertical half of the glow blur: nine Gaussian taps, blurscale apart (texture space), so the
// blur reaches 4 x blurscale to either side. The sum is scaled by bluralpha: the glow fades a
// little with every pass it goes through.
uniform sampler2D tex0;
uniform float blurscale;
uniform float bluralpha;

void main() {
  vec2 uv = gl_TexCoord[0].st;
  vec2 stride = vec2(0.0, blurscale);
  vec4 sum = texture2D(tex0, uv) * 0.2270270;
  sum += (texture2D(tex0, uv + stride) + texture2D(tex0, uv - stride)) * 0.1945946;
  sum += (texture2D(tex0, uv + 2.0 * stride) + texture2D(tex0, uv - 2.0 * stride)) * 0.1216216;
  sum += (texture2D(tex0, uv + 3.0 * stride) + texture2D(tex0, uv - 3.0 * stride)) * 0.0540541;
  sum += (texture2D(tex0, uv + 4.0 * stride) + texture2D(tex0, uv - 4.0 * stride)) * 0.0162162;
  gl_FragColor = sum * bluralpha;
}
