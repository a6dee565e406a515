// One triangle over the whole screen, drawn after the opaque world where
// nothing else covered the far plane. The view ray is found per corner: the
// far plane is parallel to the screen, so its points (and the rays from the
// eye to them) are a linear function of the screen position.
precision highp float;

uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPos;

out vec3 vRay;

void main()
{
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vRay = far.xyz / far.w - uCameraPos;
    gl_Position = vec4(p, 1.0, 1.0);
}
