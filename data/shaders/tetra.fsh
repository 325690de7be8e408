#version 110
// Dark tetrahedra in golden light. The two lights hang among them, in front of the flare, and
// fall off quickly: most of the field stays a dark bronze with warm rims, and a pool of light
// follows the swaying light through it. Opaque: alpha 1.
uniform sampler2D tex0;  // engraved surface, bright along the face edges
uniform vec4 light1;     // eye-space position in xyz, swaying left of the centre
uniform vec4 light2;     // eye-space position in xyz, right of the centre

varying vec3 eyePosition;
varying vec3 eyeNormal;
varying vec2 uv;

vec3 Light(vec3 position, vec3 n, vec3 v, vec3 colour) {
  vec3 toLight = position - eyePosition;
  float distance = length(toLight);
  vec3 l = toLight / distance;
  float attenuation = 1.0 / (1.0 + 0.08 * distance * distance);
  // wrapped diffuse: faces turned a little away from the light still catch some of it
  float wrap = dot(n, l) * 0.5 + 0.5;
  float diffuse = wrap * wrap;
  float glint = pow(max(dot(reflect(-l, n), v), 0.0), 24.0);
  return colour * (attenuation * (3.5 * diffuse + 3.0 * glint));
}

void main() {
  vec3 n = normalize(eyeNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(-eyePosition);
  vec3 surface = texture2D(tex0, uv).rgb;
  vec3 body = vec3(0.2, 0.16, 0.12) * (0.4 + 0.8 * surface);
  vec3 lit = body * 0.03;
  lit += body * Light(light1.xyz, n, v, vec3(1.0, 0.72, 0.32));
  lit += body * Light(light2.xyz, n, v, vec3(1.0, 0.58, 0.22));
  // faces turned edge-on catch a warm rim, and the bright borders of every face a faint gold,
  // so each tetrahedron reads on its own against the ones behind it
  float rim = pow(1.0 - abs(dot(n, v)), 3.0);
  float border = smoothstep(0.75, 0.92, surface.r);
  lit += vec3(0.5, 0.32, 0.12) * (rim * surface.r * 0.25 + border * 0.16);
  gl_FragColor = vec4(lit, 1.0);
}
