#version 300 es
precision mediump float;

in vec2 vUV;
in vec4 vColor;

uniform sampler2D uTex;
#ifdef DISTANCE_FIELD
uniform vec4 uOutlineColor;
uniform float uOutlineWidth;  // in distance-field units (0.5 spans 12 px of the 48 px bake)
#endif

out vec4 fragColor;

// Images and plain colours, or (compiled with DISTANCE_FIELD) text from a
// font atlas's distance field with its outline.
void main() {
  vec4 t = texture(uTex, vUV);
#ifndef DISTANCE_FIELD
  fragColor = t * vColor;
#else
  float d = t.a;
  float w = max(fwidth(d), 1e-4) * 0.7;
  float fill = smoothstep(0.5 - w, 0.5 + w, d);
  float inner = 0.5 - clamp(uOutlineWidth, 0.0, 0.45);
  float edge = smoothstep(inner - w, inner + w, d) * uOutlineColor.a;
  vec4 c = mix(vec4(uOutlineColor.rgb, edge), vColor, fill);
  c.a = max(fill * vColor.a, edge);
  fragColor = c;
#endif
}
