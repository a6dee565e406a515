// The sky: a gradient from the horizon to the zenith and the sun's disc.
precision highp float;

in vec2 vNdc;

uniform mat4 uInverseViewProjection;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uLightDir;
uniform vec3 uLightColor;

out vec4 fragColor;

void main()
{
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec4 near = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec3 ray = normalize(far.xyz / far.w - near.xyz / near.w);
    float up = clamp(ray.y, 0.0, 1.0);
    vec3 color = mix(uSkyHorizon, uSkyTop, pow(up, 0.6));
    // Below the horizon the fog colour holds, so the world fades into it.
    if (ray.y < 0.0) color = uSkyHorizon;
    float toSun = dot(ray, -uLightDir);
    color += uLightColor * (smoothstep(0.9990, 0.9996, toSun) * 0.8 + pow(max(toSun, 0.0), 64.0) * 0.25);
    fragColor = vec4(color, 1.0);
}
