#version 300 es
// The outline pass: back faces pushed out from the mesh centre, so boxes
// keep closed corners.
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;

uniform mat4 uViewProj;
uniform vec3 uMeshCenter;
uniform float _OutlineWidth;

void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec3 world = (model * vec4(aPosition, 1.0)).xyz;
  vec3 centre = (model * vec4(uMeshCenter, 1.0)).xyz;
  vec3 d = world - centre;
  float len = length(d);
  if (len > 1e-5) world += d / len * _OutlineWidth * 0.006;
  gl_Position = uViewProj * vec4(world, 1.0);
}
