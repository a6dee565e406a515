// Depth from the sun, for the shadow map. SKINNED (with MAX_BONES) places
// each vertex by its bone's matrix, as the mesh shader does.
precision highp float;

layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
#ifdef SKINNED
layout(location = 9) in float aBone;
uniform mat4 uBones[MAX_BONES];
#endif

uniform mat4 uLightViewProjection;

void main()
{
#ifdef SKINNED
    mat4 model = uBones[int(aBone + 0.5)];
#else
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
#endif
    gl_Position = uLightViewProjection * (model * vec4(aPosition, 1.0));
}
