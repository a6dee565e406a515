// Particles: one camera-facing square per instance, its corners from the vertex index.
precision highp float;

layout(location = 0) in vec4 aCentre;  // world position, edge length
layout(location = 1) in vec4 aColor;

uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;

out vec2 vUv;
out vec4 vColor;

void main()
{
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vUv = corner;
    vColor = aColor;
    vec2 offset = (corner - 0.5) * aCentre.w;
    gl_Position = uViewProjection * vec4(aCentre.xyz + uRight * offset.x + uUp * offset.y, 1.0);
}
