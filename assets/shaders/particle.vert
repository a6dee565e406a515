// Particles: one camera-facing square per instance, its corners from the vertex index.
precision highp float;

layout(location = 0) in vec4 aCentre;  // world position, edge length
layout(location = 1) in vec4 aColor;

uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uCameraPos;
uniform vec2 uFog;      // start, end (metres)
uniform float uNearFade;  // metres: nearer than this, a particle fades out

out vec2 vUv;
out vec4 vColor;
out float vFog;

void main()
{
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vUv = corner;
    float d = distance(aCentre.xyz, uCameraPos);
    // A particle by the lens would cover the screen: it fades out instead.
    float near = clamp(d / max(uNearFade, 0.001), 0.0, 1.0);
    vColor = vec4(aColor.rgb, aColor.a * near * near);
    float fog = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    vFog = fog * fog;
    vec2 offset = (corner - 0.5) * aCentre.w;
    gl_Position = uViewProjection * vec4(aCentre.xyz + uRight * offset.x + uUp * offset.y, 1.0);
}
