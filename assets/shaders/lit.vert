// Lit and unlit meshes, drawn instanced: each instance brings its model
// matrix and tint. The backend prepends the #version line (330 core on
// desktops, 300 es on phones) and the variant's defines (LIT, TEXTURED,
// SHADOW_TAPS 1 or 4, SKINNED with MAX_BONES), so that no pixel pays for what
// its surface lacks. A skinned mesh places each vertex by its bone's matrix
// from the palette instead of the instance's matrix.
precision highp float;

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aTint;
#ifdef SKINNED
layout(location = 9) in float aBone;
uniform mat4 uBones[MAX_BONES];
#endif

uniform mat4 uViewProjection;
uniform vec3 uCameraPos;
uniform vec2 uFog;  // start, end (metres)
#ifdef TEXTURED
uniform vec2 uTexScale;
out vec2 vUv;
#endif
#ifdef LIT
out vec3 vNormal;
#endif
#ifdef SHADOW_TAPS
uniform mat4 uLightViewProjection;
out vec3 vShadow;
#endif
out vec4 vColor;
out float vFog;

void main()
{
#ifdef SKINNED
    mat4 model = uBones[int(aBone + 0.5)];
#else
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
#endif
    vec4 world = model * vec4(aPosition, 1.0);
#ifdef LIT
    // The inverse transpose of a scale-rotate matrix: each column over its
    // squared length, which keeps normals right under uneven scale.
    vec3 c0 = model[0].xyz;
    vec3 c1 = model[1].xyz;
    vec3 c2 = model[2].xyz;
    vNormal = c0 * (aNormal.x / max(dot(c0, c0), 1e-8)) + c1 * (aNormal.y / max(dot(c1, c1), 1e-8)) +
              c2 * (aNormal.z / max(dot(c2, c2), 1e-8));
#endif
#ifdef TEXTURED
    vUv = aUv * uTexScale;
#endif
#ifdef SHADOW_TAPS
    // The sun's orthographic view has w = 1: the map coordinates interpolate as they are.
    vShadow = (uLightViewProjection * world).xyz * 0.5 + 0.5;
#endif
    vColor = aColor * aTint;
    // Fog by vertex: the meshes are fine enough that the pixels cannot tell,
    // and a software rasteriser saves a square root per pixel.
    float fog = clamp((distance(world.xyz, uCameraPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    vFog = fog * fog;
    gl_Position = uViewProjection * world;
}
