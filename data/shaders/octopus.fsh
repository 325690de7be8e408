#version 110
// Octopus balls: colour times sprite. The sprite carries premultiplied colour (its rim fades to
// black with its alpha), so the colour is not weighted by alpha again; the blend composites the
// balls front to back through the target's alpha.
uniform sampler2D tex0;  // ball sprite

void main() {
  gl_FragColor = gl_Color * texture2D(tex0, gl_TexCoord[0].st);
}
