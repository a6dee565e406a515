/*
 * Draws a RenderFrame with OpenGL. Render writes the matrices and tints of shadow casters and
 * visible entities into one instance buffer, joining neighbours that can share a draw into runs,
 * then draws the shadow map, the 3D view with sky and particles, and the canvases on top. Meshes,
 * textures and particle buffers get their GPU copies when a draw first needs them, cached in
 * State; a mesh or texture is sent again when its version changes. The passes share GL's current
 * program and bindings, so the order of steps matters.
 */
#include "platform/render/gl/GlBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

#include "platform/core/Debug.h"
#include "platform/core/Texture.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace sq {

namespace {

// One vertex as the GPU reads it: 36 bytes. A skinned mesh's bone indices
// ride in a buffer of their own (a byte a vertex), so meshes without bones
// keep their vertices as small as they were.
struct GpuVertex {
    // Upload points attributes 0 to 3 at these four fields by offset, so a field added or resized
    // here needs its attribute pointer changed too.
    float position[3];
    float normal[3];
    uint8_t color[4];
    float uv[2];
};

// One instance: its model matrix and tint.
struct GpuInstance {
    // The matrix travels as four vec4 attributes (4 to 7) and the tint as attribute 8; one
    // instance is 80 bytes.
    float model[16];
    float tint[4];
};

// The GPU copy of one Mesh. The vertex array remembers the layout and the index buffer, so binding
// it is enough to draw once DrawRun has pointed the instance attributes at the right run.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLuint boneVbo = 0;  // skinned meshes only
    GLsizei indexCount = 0;
    // The Mesh::version() last sent; Upload sends the mesh again when the two differ.
    uint32_t version = 0;
    size_t vertexCapacity = 0, indexCapacity = 0;
};

struct GpuTexture {
    GLuint id = 0;
    uint32_t version = 0;
};

// One particle system's instance buffer, reused while the system lives.
struct GpuParticles {
    GLuint vao = 0, vbo = 0;
    size_t capacity = 0;  // particles the buffer holds
    // The frameNumber of the last draw, from which DrawParticles decides when to free the buffer.
    uint64_t lastFrame = 0;
};

struct Program {
    GLuint id = 0;
    // Asks the driver by name on each call, as the sky, particle and canvas passes do while
    // drawing; the mesh variants keep their answers in MeshProgram.
    GLint Uniform(const char* name) const { return glGetUniformLocation(id, name); }
};

// One variant of the mesh shader, its uniform locations looked up once.
struct MeshProgram {
    Program program;
    // A location stays -1 where a variant has no such uniform. GL ignores writes to -1, so UseMesh
    // can set the same list for each variant without asking what it contains.
    GLint viewProjection = -1, lightViewProjection = -1, cameraPos = -1, fog = -1, texScale = -1, mainTex = -1,
          shadowMap = -1, shadowStrength = -1, shadowTexel = -1, lightDir = -1, lightColor = -1, ambient = -1,
          fogColor = -1, bones = -1;
    uint64_t frame = 0;  // the frame whose view and light it was last given
};

// The mesh shader's variants: lit or not, textured or not, skinned or not,
// and for lit surfaces no shadow, one filtered tap or four.
constexpr int kLitBit = 1, kTexturedBit = 2, kSkinnedBit = 4, kShadowShift = 3, kMeshVariants = 24;

// MAX_BONES comes from the constant DrawRun clamps to, so the shader's limit and the number of
// matrices sent agree.
std::string SkinnedDefines()
{
    return "#define SKINNED\n#define MAX_BONES " + std::to_string(SkinnedMeshRenderer::kMaxBones) + "\n";
}

// Turns a variant number back into shader defines. For example 11 is 1 + 2 + 8: lit, textured, and
// 11 >> 3 = 1, so SHADOW_TAPS 1. 23 is 1 + 2 + 4 + 16: lit, textured, skinned, and 23 >> 3 = 2, so
// SHADOW_TAPS 4.
std::string VariantDefines(int variant)
{
    std::string d;
    if (variant & kLitBit) d += "#define LIT\n";
    if (variant & kTexturedBit) d += "#define TEXTURED\n";
    if (variant & kSkinnedBit) d += SkinnedDefines();
    const int taps = variant >> kShadowShift;
    if (taps == 1) d += "#define SHADOW_TAPS 1\n";
    if (taps == 2) d += "#define SHADOW_TAPS 4\n";
    return d;
}

uint8_t Byte(float v)
{
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Refills a buffer the previous frame may still be drawing from. Asking for
// fresh storage first (orphaning) lets the driver hand out a new block
// instead of waiting for the rasteriser to finish with the old one, so this
// frame's work overlaps the last frame's pixels.
void Refill(GLenum target, size_t capacityBytes, size_t bytes, const void* data, GLenum usage)
{
    glBufferData(target, static_cast<GLsizeiptr>(capacityBytes), nullptr, usage);
    // Bytes past the data stay undefined, so a draw must not reach beyond what was sent. The
    // capacity must be at least the data's size, or GL rejects the copy.
    if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// A file that cannot be opened and an empty one both give an empty string, which Build reports as
// not found.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns 0 on failure, which GL never uses as a shader's name; the failed shader is already
// deleted by then. The name only serves the log.
GLuint Compile(GLenum kind, const std::string& source, const std::string& name)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        Debug::LogError("Shader " + name + " did not compile: " + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// What lives from frame to frame: programs, GPU copies, render targets, and lists kept for their
// storage. currentMesh and currentShadow mirror GL's program in use; code in the view's pass that
// calls glUseProgram itself must set currentMesh to -1, or UseMesh would skip a switch it needs.
struct GlBackend::State {
    std::string shaderDir;
    std::string versionLine;
    bool ok = false;

    MeshProgram mesh[kMeshVariants];
    int currentMesh = -1;  // the variant in use during the view's pass
    Program shadow, shadowSkinned, sky, ui, particle;
    GLint shadowSkinnedBones = -1;
    int currentShadow = -1;  // 0 plain, 1 skinned: the program of the shadow pass in use
    const RenderWorld* world = nullptr;  // this frame's, for the skinned entities' palettes
    // Has no attributes. The sky's three vertices are drawn with it because a core profile needs
    // some vertex array bound.
    GLuint emptyVao = 0;
    // One opaque white pixel, TextureId's answer for a texture without usable pixels. DrawRun
    // compares against it to choose the untextured variant.
    GLuint whiteTexture = 0;
    GLuint repeatSampler = 0, clampSampler = 0, shadowSampler = 0;
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    size_t uiVertexCapacity = 0, uiIndexCapacity = 0;

    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 0;

    // The 3D view drawn off screen when it is scaled or multisampled.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    GLuint resolveFbo = 0, resolveColor = 0;
    int sceneWidth = 0, sceneHeight = 0, sceneSamples = -1;

    int lastWidth = 0, lastHeight = 0;

    // Keyed by address. ReleaseMesh has to drop an entry before its mesh goes, or a new mesh at
    // the same address with the same version would be drawn from the old buffers.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    std::unordered_map<uint64_t, GpuParticles> particleBuffers;
    // Render raises it before drawing, so the first frame is 1 and a MeshProgram still at 0 counts
    // as not yet set up.
    uint64_t frameNumber = 0;
    std::vector<GpuVertex> vertexScratch;
    // The shadow casters' instances come first, then the view's; both passes read the same
    // uploaded copy.
    std::vector<GpuInstance> instances;
    // Consecutive entries of `instances` drawn by one call. `entity` is the first of them and
    // supplies the mesh, index range and material for the whole run; it points to the render
    // world's entity, which must stay in place until the run is drawn.
    struct Run {
        const RenderEntity* entity;
        uint32_t firstInstance, count;
    };
    std::vector<Run> runs, shadowRuns;

    // What every mesh variant of this frame is given when first used.
    struct FrameUniforms {
        Matrix4 viewProjection, lightViewProjection;
        Vector3 cameraPos, lightDir, lightColor, ambient, fogColor;
        float fogStart = 0, fogEnd = 1, shadowStrength = 0, shadowTexel = 0;
        int shadowVariant = 0;  // 0 none, 1 one tap, 2 four taps
    } frameUniforms;

    // Reads NAME.vert and NAME.frag, compiles both with the same defines and links them. On
    // failure the reason is logged and p.id is 0, which the destructor takes as nothing to delete.
    bool Build(Program& p, const char* name, const std::string& defines = {})
    {
        const std::string vs = ReadText(shaderDir + "/" + name + ".vert");
        const std::string fs = ReadText(shaderDir + "/" + name + ".frag");
        if (vs.empty() || fs.empty()) {
            Debug::LogError(std::string("Shader ") + name + " not found in " + shaderDir);
            return false;
        }
        // The version line goes first because GLSL allows only blanks and comments before
        // #version. Both shaders are compiled before either result is tested, so errors in both
        // show up in one run.
        GLuint v = Compile(GL_VERTEX_SHADER, versionLine + defines + vs, std::string(name) + ".vert");
        GLuint f = Compile(GL_FRAGMENT_SHADER, versionLine + defines + fs, std::string(name) + ".frag");
        if (!v || !f) {
            if (v) glDeleteShader(v);
            if (f) glDeleteShader(f);
            return false;
        }
        p.id = glCreateProgram();
        glAttachShader(p.id, v);
        glAttachShader(p.id, f);
        glLinkProgram(p.id);
        // Deleting an attached shader only marks it; GL frees it together with the program, so
        // neither has to be remembered.
        glDeleteShader(v);
        glDeleteShader(f);
        GLint linked = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[2048] = {};
            glGetProgramInfoLog(p.id, sizeof log - 1, nullptr, log);
            Debug::LogError(std::string("Shader ") + name + " did not link: " + log);
            glDeleteProgram(p.id);
            p.id = 0;
            return false;
        }
        return true;
    }

    // Builds 16 of the 24 numbers. The other eight are unlit ones with a shadow; DrawRun adds
    // shadow bits to lit materials only and so never asks for them. One failed variant makes the
    // whole backend not ok.
    bool BuildMeshVariants()
    {
        for (int v = 0; v < kMeshVariants; ++v) {
            // Unlit surfaces take no shadow.
            if (!(v & kLitBit) && (v >> kShadowShift) != 0) continue;
            MeshProgram& m = mesh[v];
            if (!Build(m.program, "lit", VariantDefines(v))) return false;
            const Program& p = m.program;
            m.viewProjection = p.Uniform("uViewProjection");
            m.lightViewProjection = p.Uniform("uLightViewProjection");
            m.cameraPos = p.Uniform("uCameraPos");
            m.fog = p.Uniform("uFog");
            m.texScale = p.Uniform("uTexScale");
            m.mainTex = p.Uniform("uMainTex");
            m.shadowMap = p.Uniform("uShadowMap");
            m.shadowStrength = p.Uniform("uShadowStrength");
            m.shadowTexel = p.Uniform("uShadowTexel");
            m.lightDir = p.Uniform("uLightDir");
            m.lightColor = p.Uniform("uLightColor");
            m.ambient = p.Uniform("uAmbient");
            m.fogColor = p.Uniform("uFogColor");
            m.bones = p.Uniform("uBones");
        }
        return true;
    }

    // Switches to a mesh variant, handing it this frame's view and light once.
    MeshProgram& UseMesh(int variant)
    {
        MeshProgram& m = mesh[variant];
        // Relies on currentMesh matching GL's state. Render, DrawSky and DrawParticles set it to
        // -1 when another program takes over.
        if (currentMesh == variant) return m;
        currentMesh = variant;
        glUseProgram(m.program.id);
        // Uniform values belong to the program and survive a switch away from it, so returning to
        // a variant later in the frame, as after the sky, needs only glUseProgram.
        if (m.frame == frameNumber) return m;
        m.frame = frameNumber;
        const FrameUniforms& u = frameUniforms;
        glUniformMatrix4fv(m.viewProjection, 1, GL_FALSE, u.viewProjection.m);
        glUniform3f(m.cameraPos, u.cameraPos.x, u.cameraPos.y, u.cameraPos.z);
        glUniform2f(m.fog, u.fogStart, u.fogEnd);
        glUniform3f(m.fogColor, u.fogColor.x, u.fogColor.y, u.fogColor.z);
        // Texture units, as Render lays them out: 0 for the material's texture, 1 for the shadow
        // map.
        glUniform1i(m.mainTex, 0);
        glUniform1i(m.shadowMap, 1);
        glUniformMatrix4fv(m.lightViewProjection, 1, GL_FALSE, u.lightViewProjection.m);
        glUniform1f(m.shadowStrength, u.shadowStrength);
        glUniform2f(m.shadowTexel, u.shadowTexel, u.shadowTexel);
        glUniform3f(m.lightDir, u.lightDir.x, u.lightDir.y, u.lightDir.z);
        glUniform3f(m.lightColor, u.lightColor.x, u.lightColor.y, u.lightColor.z);
        glUniform3f(m.ambient, u.ambient.x, u.ambient.y, u.ambient.z);
        return m;
    }

    // Returns the mesh's GPU copy, sending it first if it is new or its version has changed. The
    // reference stays good while other meshes are added, as unordered_map does not move its
    // elements. An up-to-date mesh returns without its vertex array being bound, so the caller has
    // to bind it.
    GpuMesh& Upload(const Mesh& mesh)
    {
        GpuMesh& g = meshes[&mesh];
        if (g.vao != 0 && g.version == mesh.version()) return g;
        if (g.vao == 0) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            // From here the vertex array records each attribute pointer together with the buffer
            // bound to GL_ARRAY_BUFFER at that moment, so the vertex buffer must be bound before
            // the pointers are set.
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, color)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
            // Attributes 4 to 8 step once per instance instead of once per vertex. Their pointers
            // are left to DrawRun, because the offset differs from run to run.
            for (int i = 0; i < 5; ++i) {
                glEnableVertexAttribArray(static_cast<GLuint>(4 + i));
                glVertexAttribDivisor(static_cast<GLuint>(4 + i), 1);
            }
            // The vertex array records this binding too. A later upload binds only g.vao and
            // relies on the index buffer coming with it.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        } else {
            glBindVertexArray(g.vao);
        }
        const size_t n = mesh.vertices.size();
        vertexScratch.resize(n);
        for (size_t i = 0; i < n; ++i) {
            GpuVertex& v = vertexScratch[i];
            const Vector3 p = mesh.vertices[i];
            // Arrays shorter than the vertices are filled up: normals point up, colours are white
            // and texture coordinates are zero.
            const Vector3 nn = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
            const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
            const Vector2 t = i < mesh.uv.size() ? mesh.uv[i] : Vector2{0, 0};
            v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
            v.normal[0] = nn.x, v.normal[1] = nn.y, v.normal[2] = nn.z;
            v.color[0] = Byte(c.r), v.color[1] = Byte(c.g), v.color[2] = Byte(c.b), v.color[3] = Byte(c.a);
            v.uv[0] = t.x, v.uv[1] = t.y;
        }
        // Bone indices count only when there is exactly one per vertex. The test runs on each
        // upload, so a mesh that gains or loses its bones switches attribute 9 on or off.
        if (mesh.boneIndices.size() == n && n > 0) {
            if (!g.boneVbo) glGenBuffers(1, &g.boneVbo);
            glBindBuffer(GL_ARRAY_BUFFER, g.boneVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n), mesh.boneIndices.data(), GL_DYNAMIC_DRAW);
            glEnableVertexAttribArray(9);
            // Not normalised: index 7 reaches the shader as 7, not as 7/255.
            glVertexAttribPointer(9, 1, GL_UNSIGNED_BYTE, GL_FALSE, 1, nullptr);
        } else {
            glDisableVertexAttribArray(9);
        }
        // The bone buffer may be the one bound now, and the vertices must not overwrite it.
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        // A mesh that changes every frame (a tube) was drawn last frame: new storage, no wait.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(GpuVertex)), vertexScratch.data(), GL_DYNAMIC_DRAW);
        g.vertexCapacity = n;
        // A mesh that fails Validate is left with no indices; DrawRun then sees an indexCount of 0
        // and draws nothing.
        const bool valid = mesh.Validate();
        const size_t indexCount = valid ? mesh.triangles.size() : 0;
        // The indices of a rebuilt tube stay the same: only a new count is sent again.
        if (indexCount != g.indexCapacity || g.version == 0) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * 4), mesh.triangles.data(), GL_DYNAMIC_DRAW);
            g.indexCapacity = indexCount;
        }
        g.indexCount = static_cast<GLsizei>(indexCount);
        g.version = mesh.version();
        return g;
    }

    // Returns the GL name to bind, sending the pixels on first use or after a version change.
    // Sending binds the texture on whichever unit is active, so unit 0 has to be active during the
    // view's pass or the shadow map on unit 1 would be displaced. A copy that is current is not
    // bound, so callers bind the result themselves.
    GLuint TextureId(const Texture* t)
    {
        // The size test keeps glTexImage2D from reading beyond a short pixel array: a 64 x 64
        // texture needs 16384 bytes.
        if (!t || t->pixels.empty() || t->width <= 0 || t->height <= 0 ||
            t->pixels.size() < static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4) {
            return whiteTexture;
        }
        GpuTexture& g = textures[t];
        if (g.id != 0 && g.version == t->version) return g.id;
        if (g.id == 0) glGenTextures(1, &g.id);
        glBindTexture(GL_TEXTURE_2D, g.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels.data());
        // The samplers' minifying filter reads mipmaps; without a full chain the texture would be
        // incomplete and could not be sampled properly.
        glGenerateMipmap(GL_TEXTURE_2D);
        g.version = t->version;
        return g.id;
    }

    // Makes the map on first use and replaces only its storage when the size changes; the
    // framebuffer and texture names stay the same.
    void EnsureShadowMap(int size)
    {
        if (shadowSize == size) return;
        if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
        if (!shadowTexture) glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        // There is no colour attachment, so colour drawing and reading are turned off. The setting
        // belongs to this framebuffer object and leaves the window's alone.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Debug::LogWarning("Renderer: no shadow map on this GPU; drawing without shadows");
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        shadowSize = size;
    }

    // The off-screen target of the 3D view; false draws straight to the screen.
    bool EnsureScene(int width, int height, int samples, bool scaled)
    {
        if (samples <= 0 && !scaled) return false;
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Clamped before the comparison with sceneSamples. On a GPU limited to 4, a request for 8
        // becomes 4 and matches on the next frame instead of rebuilding the target each time.
        samples = std::min(samples, static_cast<int>(maxSamples));
        if (sceneFbo && width == sceneWidth && height == sceneHeight && samples == sceneSamples) return true;
        if (!sceneFbo) {
            glGenFramebuffers(1, &sceneFbo);
            glGenRenderbuffers(1, &sceneColor);
            glGenRenderbuffers(1, &sceneDepth);
            glGenFramebuffers(1, &resolveFbo);
            glGenRenderbuffers(1, &resolveColor);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
        // 0 samples gives plain single-sampled storage, used when the view is scaled without
        // anti-aliasing. Colour and depth need the same sample count for the framebuffer to be
        // complete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
        // Single-sampled and as large as the scene, because GL resolves a multisampled picture
        // only between rectangles of equal size.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        sceneWidth = width;
        sceneHeight = height;
        sceneSamples = samples;
        if (!complete) {
            Debug::LogWarning("Renderer: no off-screen target; drawing at full size without anti-aliasing");
            glDeleteFramebuffers(1, &sceneFbo);
            sceneFbo = 0;
            return false;
        }
        return true;
    }

    // Each live system's particles: one instanced draw of a four-corner strip,
    // added onto or laid over what is behind as the system's renderer says,
    // tested against depth but never writing it.
    void DrawParticles(const ParticleDrawList& list, const ViewState& view, const LightState& light)
    {
        if (list.batches.empty()) return;
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glUseProgram(particle.id);
        // The particle program has replaced the mesh variant that was in use.
        currentMesh = -1;
        glUniformMatrix4fv(particle.Uniform("uViewProjection"), 1, GL_FALSE, view.viewProjection.m);
        // The camera's right and up axes are the view matrix's first two rows.
        glUniform3f(particle.Uniform("uRight"), view.view.at(0, 0), view.view.at(0, 1), view.view.at(0, 2));
        glUniform3f(particle.Uniform("uUp"), view.view.at(1, 0), view.view.at(1, 1), view.view.at(1, 2));
        glUniform3f(particle.Uniform("uCameraPos"), view.position.x, view.position.y, view.position.z);
        glUniform2f(particle.Uniform("uFog"), light.fogStart, light.fogEnd);
        glUniform3f(particle.Uniform("uFogColor"), light.fogColor.r, light.fogColor.g, light.fogColor.b);
        glUniform1i(particle.Uniform("uTexture"), 0);
        const GLint additiveAt = particle.Uniform("uAdditive");
        const GLint nearFadeAt = particle.Uniform("uNearFade");
        glActiveTexture(GL_TEXTURE0);
        // Clamping keeps a sprite's edge from blending with its opposite edge, as repeating would.
        glBindSampler(0, clampSampler);
        const Texture* boundSprite = nullptr;
        int boundBlend = -1;
        float boundNearFade = -1;
        for (const ParticleBatch& b : list.batches) {
            const Texture* sprite = b.sprite ? b.sprite : list.sprite;
            // boundBlend is still -1 at the first batch, which forces a bind even when its sprite
            // is null and so equals the initial boundSprite. This test must stay ahead of the
            // blend test below, which changes boundBlend.
            if (sprite != boundSprite || boundBlend < 0) {
                boundSprite = sprite;
                glBindTexture(GL_TEXTURE_2D, TextureId(sprite));
            }
            const int blend = static_cast<int>(b.blend);
            if (blend != boundBlend) {
                boundBlend = blend;
                const bool additive = b.blend == ParticleBlend::Additive;
                // Additive keeps what is behind at full strength and adds the sprite's colour
                // times its alpha; otherwise what is behind is first weakened by one minus that
                // alpha.
                glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
                glUniform1i(additiveAt, additive ? 1 : 0);
            }
            if (b.nearFade != boundNearFade) {
                boundNearFade = b.nearFade;
                glUniform1f(nearFadeAt, b.nearFade);
            }
            // A system drawn for the first time gets an empty entry here, and its vao of 0 tells
            // the next test to create the buffers.
            GpuParticles& g = particleBuffers[b.system];
            if (g.vao == 0) {
                glGenVertexArrays(1, &g.vao);
                glGenBuffers(1, &g.vbo);
                glBindVertexArray(g.vao);
                glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
                glEnableVertexAttribArray(0);
                glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(offsetof(ParticleVertex, x)));
                // Both attributes step once per particle, so the four corners of a strip see the
                // same values; no buffer supplies anything per corner.
                glVertexAttribDivisor(0, 1);
                glEnableVertexAttribArray(1);
                glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(offsetof(ParticleVertex, r)));
                glVertexAttribDivisor(1, 1);
            } else {
                glBindVertexArray(g.vao);
                glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            }
            // Grows to at least double, so a slowly growing system is not resized each frame: from
            // a capacity of 100, 120 particles give 200 and 500 give 500.
            if (b.count > g.capacity) g.capacity = std::max<size_t>(b.count, g.capacity * 2);
            Refill(GL_ARRAY_BUFFER, g.capacity * sizeof(ParticleVertex), b.count * sizeof(ParticleVertex),
                   list.vertices.data() + b.first, GL_STREAM_DRAW);
            g.lastFrame = frameNumber;
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.count));
        }
        glBindSampler(0, 0);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        // A system unseen for a while (gone, or long idle) gives its buffer back.
        for (auto it = particleBuffers.begin(); it != particleBuffers.end();) {
            // A buffer last used in frame 1000 is freed in frame 1601 at the earliest. Those drawn
            // just now have a difference of 0 and stay.
            if (frameNumber - it->second.lastFrame > 600) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                it = particleBuffers.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The sky at the far plane where nothing opaque was drawn; writes no depth.
    // Leaves the state of the view's mesh pass as it found it.
    void DrawSky(const ViewState& view, const LightState& light)
    {
        // The inverse of projection * view, from its parts: the view is rigid.
        const Matrix4& p = view.projection;
        Matrix4 invP;
        for (float& v : invP.m) v = 0;
        // Fits a perspective projection whose clip w is the view depth. With clip z = p22 * depth
        // + p23, depth is w itself and the old w of 1 is (z - p22 * w) / p23, which gives the
        // entries below. With p22 = 2, p23 = -3 and depth 1, clip z is -1 and w is 1, and (-1 - 2)
        // / -3 is 1 again.
        invP.at(0, 0) = 1 / p.at(0, 0);
        invP.at(1, 1) = 1 / p.at(1, 1);
        invP.at(3, 2) = 1 / p.at(2, 3);
        invP.at(3, 3) = -p.at(2, 2) / p.at(2, 3);
        invP.at(2, 3) = 1;
        // For a rotation the inverse is the transpose, hence the swapped row and column, and the
        // camera's position becomes the translation. This would be wrong for a view matrix that
        // scales.
        Matrix4 invV;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) invV.at(r, c) = view.view.at(c, r);
        invV.at(0, 3) = view.position.x, invV.at(1, 3) = view.position.y, invV.at(2, 3) = view.position.z;
        const Matrix4 inverse = invV * invP;
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glUseProgram(sky.id);
        // The next DrawRun has to bind its variant again, while that variant's uniforms are still
        // good for this frame.
        currentMesh = -1;
        glUniformMatrix4fv(sky.Uniform("uInverseViewProjection"), 1, GL_FALSE, inverse.m);
        glUniform3f(sky.Uniform("uCameraPos"), view.position.x, view.position.y, view.position.z);
        glUniform3f(sky.Uniform("uSkyTop"), light.skyTop.r, light.skyTop.g, light.skyTop.b);
        glUniform3f(sky.Uniform("uSkyHorizon"), light.skyHorizon.r, light.skyHorizon.g, light.skyHorizon.b);
        glUniform3f(sky.Uniform("uLightDir"), light.direction.x, light.direction.y, light.direction.z);
        glUniform3f(sky.Uniform("uLightColor"), light.color.r, light.color.g, light.color.b);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
    }

    // Draws one run in either pass. The shadow pass picks one of two programs and ignores the
    // material; the view's pass derives a mesh variant from it. Turning blending and depth writes
    // on or off is left to Render.
    void DrawRun(const Run& run, bool shadowPass)
    {
        {
            const RenderEntity& e = *run.entity;
            GpuMesh& g = Upload(*e.mesh);
            if (g.indexCount == 0) return;
            // Needed even straight after Upload, which binds nothing when the mesh is up to date.
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
            // The run's start is put into the attribute pointers because GL 3.3 and GLES 3.0 have
            // no draw call that takes a first instance. At 80 bytes each, a run starting at
            // instance 10 has base 800, its third matrix column at 832 and its tint at 864.
            const size_t base = static_cast<size_t>(run.firstInstance) * sizeof(GpuInstance);
            for (int i = 0; i < 4; ++i) {
                glVertexAttribPointer(static_cast<GLuint>(4 + i), 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                                      reinterpret_cast<void*>(base + offsetof(GpuInstance, model) + static_cast<size_t>(i) * 16));
            }
            glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                                  reinterpret_cast<void*>(base + offsetof(GpuInstance, tint)));
            // A null palette selects the programs without skinning, in both passes.
            const Matrix4* palette = world->palette(e);
            const GLsizei bones = static_cast<GLsizei>(std::min<uint32_t>(e.paletteCount, SkinnedMeshRenderer::kMaxBones));
            if (shadowPass) {
                const int program = palette ? 1 : 0;
                // glUseProgram is called only when the kind changes; Render starts the pass with
                // the plain program bound and currentShadow at 0 to match.
                if (program != currentShadow) {
                    currentShadow = program;
                    glUseProgram(palette ? shadowSkinned.id : shadow.id);
                }
                if (palette) glUniformMatrix4fv(shadowSkinnedBones, bones, GL_FALSE, palette->m);
            } else {
                const Material& m = e.material;
                const GLuint texture = TextureId(m.mainTexture.get());
                const bool lit = m.shader == Shader::Lit || m.shader == Shader::Transparent;
                // A lit, textured, skinned entity that receives four-tap shadows gives 1 + 2 + 4 +
                // (2 << 3) = 23. The white texture counts as untextured, so nothing is bound for
                // it.
                int variant = (lit ? kLitBit : 0) | (texture != whiteTexture ? kTexturedBit : 0) | (palette ? kSkinnedBit : 0);
                if (lit && e.receiveShadows) variant |= frameUniforms.shadowVariant << kShadowShift;
                const MeshProgram& p = UseMesh(variant);
                if (palette) glUniformMatrix4fv(p.bones, bones, GL_FALSE, palette->m);
                if (variant & kTexturedBit) {
                    glActiveTexture(GL_TEXTURE0);
                    glBindTexture(GL_TEXTURE_2D, texture);
                    glUniform2f(p.texScale, m.mainTextureScale.x, m.mainTextureScale.y);
                }
                // The blend function has no effect on opaque runs, as Render enables blending only
                // from the first transparent run on.
                if (m.shader == Shader::Additive) {
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                } else {
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                }
            }
            // A sub-mesh draws its own range of the indices (clamped to what was uploaded).
            const GLsizei first = std::min(static_cast<GLsizei>(e.firstIndex), g.indexCount);
            // An indexCount of 0 means the rest of the mesh. With 300 indices uploaded and a
            // sub-mesh of 90 starting at 240, 60 are drawn, from byte 960 of the index buffer.
            const GLsizei count = e.indexCount ? std::min(static_cast<GLsizei>(e.indexCount), g.indexCount - first)
                                               : g.indexCount - first;
            if (count <= 0) return;
            glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(static_cast<size_t>(first) * 4), static_cast<GLsizei>(run.count));
        }
    }

    // Groups the sorted list into runs of one mesh and material, writing the instances.
    void BuildRuns(const RenderWorld& world, const std::vector<DrawItem>& items, std::vector<Run>& out, bool sameTint)
    {
        // Only neighbours can join, so the list's order decides how many draws there are: meshes
        // A, A, B, A give runs of 2, 1 and 1. `instances` is not cleared here, because the view's
        // list is added behind the shadow casters'.
        out.clear();
        for (const DrawItem& d : items) {
            const RenderEntity& e = world.entity(d.entity);
            GpuInstance inst;
            std::memcpy(inst.model, e.world.m, sizeof inst.model);
            const Color c = e.material.color;
            // Colour travels with the instance, so entities that differ only in tint can still
            // share a run.
            inst.tint[0] = c.r, inst.tint[1] = c.g, inst.tint[2] = c.b, inst.tint[3] = c.a;
            const uint32_t index = static_cast<uint32_t>(instances.size());
            instances.push_back(inst);
            if (!out.empty()) {
                const RenderEntity& prev = *out.back().entity;
                // Transparent things blend in order: each stays its own draw;
                // so does each skinned one, with its own bones.
                const bool joins = prev.mesh == e.mesh && prev.paletteCount == 0 && e.paletteCount == 0 &&
                                   prev.firstIndex == e.firstIndex && prev.indexCount == e.indexCount && out.back().firstInstance + out.back().count == index &&
                                   (!sameTint || (prev.material.mainTexture.get() == e.material.mainTexture.get() &&
                                                  prev.material.shader == e.material.shader &&
                                                  prev.receiveShadows == e.receiveShadows &&
                                                  !e.material.transparent()));
                // With sameTint false, as for shadow casters, the material is not compared, since
                // the shadow pass reads none of it.
                if (joins) {
                    ++out.back().count;
                    continue;
                }
            }
            out.push_back({&e, index, 1});
        }
    }
};

// Needs a current GL context. If a program fails, ok stays false and Render and ReadPixels return
// at once; the buffers, samplers and white texture are created either way.
GlBackend::GlBackend(std::string shaderDirectory) : s_(std::make_unique<State>())
{
    s_->shaderDir = std::move(shaderDirectory);
    // Desktop GL and GLES share the same shader files; the backend changes only this first line
    // between them.
    s_->versionLine = epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\n";
    // && stops at the first program that fails. Both shadow programs come from the same pair of
    // files, the second with the skinning defines added.
    s_->ok = s_->BuildMeshVariants() && s_->Build(s_->shadow, "shadow") &&
             s_->Build(s_->shadowSkinned, "shadow", SkinnedDefines()) && s_->Build(s_->sky, "sky") &&
             s_->Build(s_->ui, "ui") && s_->Build(s_->particle, "particle");
    if (s_->ok) s_->shadowSkinnedBones = s_->shadowSkinned.Uniform("uBones");
    glGenVertexArrays(1, &s_->emptyVao);
    glGenBuffers(1, &s_->instanceBuffer);
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &s_->whiteTexture);
    glBindTexture(GL_TEXTURE_2D, s_->whiteTexture);
    // A 1 x 1 texture is a complete mipmap chain by itself, so the mipmapping samplers accept it
    // without further levels.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // A sampler object overrides the filter and wrap settings of the texture on its unit, so the
    // same texture can tile on a mesh and be clamped as a sprite or canvas picture.
    glGenSamplers(1, &s_->repeatSampler);
    glSamplerParameteri(s_->repeatSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(s_->repeatSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(s_->repeatSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(s_->repeatSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glGenSamplers(1, &s_->clampSampler);
    glSamplerParameteri(s_->clampSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(s_->clampSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(s_->clampSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s_->clampSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenSamplers(1, &s_->shadowSampler);
    glSamplerParameteri(s_->shadowSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(s_->shadowSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(s_->shadowSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s_->shadowSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the result of comparing a depth with the stored one, passing when it
    // is less or equal, instead of the depth itself. The linear filter lets the driver blend
    // neighbouring results, which softens the shadow's edge.
    glSamplerParameteri(s_->shadowSampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glSamplerParameteri(s_->shadowSampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    glGenVertexArrays(1, &s_->uiVao);
    glGenBuffers(1, &s_->uiVbo);
    glGenBuffers(1, &s_->uiIbo);
    // Bound first so that it records the index buffer and the three attributes; Render then only
    // has to bind it and refill the buffers.
    glBindVertexArray(s_->uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, s_->uiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s_->uiIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glBindVertexArray(0);
}

// The context that created these objects must be current here as well, because GL deletes by name
// in the current context.
GlBackend::~GlBackend()
{
    for (auto& [mesh, g] : s_->meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
        if (g.boneVbo) glDeleteBuffers(1, &g.boneVbo);
    }
    for (auto& [tex, g] : s_->textures) glDeleteTextures(1, &g.id);
    for (auto& [system, g] : s_->particleBuffers) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
    }
    for (Program* p : {&s_->shadow, &s_->shadowSkinned, &s_->sky, &s_->ui, &s_->particle})
        if (p->id) glDeleteProgram(p->id);
    for (MeshProgram& m : s_->mesh)
        if (m.program.id) glDeleteProgram(m.program.id);
    glDeleteTextures(1, &s_->whiteTexture);
    glDeleteSamplers(1, &s_->repeatSampler);
    glDeleteSamplers(1, &s_->clampSampler);
    glDeleteSamplers(1, &s_->shadowSampler);
    glDeleteBuffers(1, &s_->instanceBuffer);
    glDeleteVertexArrays(1, &s_->emptyVao);
    glDeleteVertexArrays(1, &s_->uiVao);
    glDeleteBuffers(1, &s_->uiVbo);
    glDeleteBuffers(1, &s_->uiIbo);
    if (s_->shadowFbo) glDeleteFramebuffers(1, &s_->shadowFbo);
    if (s_->shadowTexture) glDeleteTextures(1, &s_->shadowTexture);
    if (s_->sceneFbo) {
        glDeleteFramebuffers(1, &s_->sceneFbo);
        glDeleteFramebuffers(1, &s_->resolveFbo);
        glDeleteRenderbuffers(1, &s_->sceneColor);
        glDeleteRenderbuffers(1, &s_->sceneDepth);
        glDeleteRenderbuffers(1, &s_->resolveColor);
    }
}

bool GlBackend::ok() const
{
    return s_->ok;
}

std::string GlBackend::description() const
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString returns null when it fails, for instance with no current context, and a
    // std::string must not be built from null.
    return std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
}

// Frees the GPU copy and forgets the address. A mesh that was never drawn has no entry, and one
// drawn again later is sent afresh.
void GlBackend::ReleaseMesh(const Mesh& mesh)
{
    auto it = s_->meshes.find(&mesh);
    if (it == s_->meshes.end()) return;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    if (it->second.boneVbo) glDeleteBuffers(1, &it->second.boneVbo);
    s_->meshes.erase(it);
}

void GlBackend::Render(const RenderFrame& frame)
{
    State& s = *s_;
    // The size is recorded only past this test, so ReadPixels refuses until a frame has been
    // drawn.
    if (!s.ok || frame.width <= 0 || frame.height <= 0) return;
    s.lastWidth = frame.width;
    s.lastHeight = frame.height;
    ++s.frameNumber;
    s.world = frame.world;
    const RenderQuality& q = frame.quality;
    const LightState& light = frame.light;
    const ViewState& view = frame.view;

    // Instances of the shadow casters first, then of the view's list.
    s.instances.clear();
    const bool shadows = q.shadows && light.shadows && view.valid && frame.shadowCasters && !frame.shadowCasters->empty();
    if (shadows) s.BuildRuns(*frame.world, *frame.shadowCasters, s.shadowRuns, false);
    if (frame.opaqueAndTransparent) s.BuildRuns(*frame.world, *frame.opaqueAndTransparent, s.runs, true);
    // Both lists are complete by now, so a single upload serves the shadow pass and the view's
    // pass.
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceBuffer);
    // At least doubles when it grows and never shrinks: 300 instances in a buffer for 256 raise
    // the capacity to 512.
    if (s.instances.size() > s.instanceCapacity) s.instanceCapacity = std::max(s.instances.size(), s.instanceCapacity * 2);
    if (!s.instances.empty()) {
        Refill(GL_ARRAY_BUFFER, s.instanceCapacity * sizeof(GpuInstance), s.instances.size() * sizeof(GpuInstance),
               s.instances.data(), GL_STREAM_DRAW);
    }

    // The sun's view: a box around the part of the world near the camera.
    Matrix4 lightViewProjection;
    if (shadows) {
        s.EnsureShadowMap(q.shadowMapSize);
        // With a reach of 40 the box is centred 20 in front of the camera and is 80 wide and high.
        // The light's eye sits 80 back from the centre and the far plane lies at 160, so casters
        // well towards the sun from the centre are still caught.
        const float reach = q.shadowDistance;
        const Vector3 centre = view.position + view.forward * (reach * 0.5f);
        // An up vector nearly parallel to the light's direction leaves the rotation undefined, so
        // a light within about 8 degrees of vertical uses forward instead. The threshold assumes a
        // direction of unit length.
        const Quaternion facing = Quaternion::LookRotation(light.direction, std::fabs(light.direction.y) > 0.99f ? Vector3::forward() : Vector3::up());
        const Matrix4 lightView = Matrix4::View(centre - light.direction * (reach * 2), facing);
        lightViewProjection = Matrix4::Orthographic(-reach, reach, -reach, reach, 0.1f, reach * 4) * lightView;
        glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
        glViewport(0, 0, q.shadowMapSize, q.shadowMapSize);
        glEnable(GL_DEPTH_TEST);
        // glClear obeys the depth mask, so depth writes must be on before the map is cleared.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Front faces wind clockwise here and in the view's pass; with back faces culled, a mesh
        // wound the other way would show its inside.
        glFrontFace(GL_CW);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths a little away from the light, more on steep slopes, so that
        // rounding does not make a lit surface shadow itself.
        glPolygonOffset(1.5f, 2.0f);
        // Uniforms are kept per program, so both shadow programs get the matrix. The plain one
        // goes last, because currentShadow = 0 below claims that it is bound.
        glUseProgram(s.shadowSkinned.id);
        glUniformMatrix4fv(s.shadowSkinned.Uniform("uLightViewProjection"), 1, GL_FALSE, lightViewProjection.m);
        glUseProgram(s.shadow.id);
        glUniformMatrix4fv(s.shadow.Uniform("uLightViewProjection"), 1, GL_FALSE, lightViewProjection.m);
        s.currentShadow = 0;
        for (const State::Run& run : s.shadowRuns) s.DrawRun(run, true);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // The 3D view, scaled and multisampled off screen when the quality asks.
    const float scale = std::clamp(q.resolutionScale, 0.25f, 1.0f);
    // A 1280 x 720 window at scale 0.5 gives 640 x 360; a scale of 0.1 is raised to 0.25 and gives
    // 320 x 180. At least one pixel remains in a tiny window.
    const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(frame.width) * scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(frame.height) * scale)));
    // Scaling is judged by the rounded sizes, not the factor: 100 pixels at 0.999 round back to
    // 100 and need no target of their own unless anti-aliasing is on.
    const bool offscreen = s.EnsureScene(sw, sh, q.antiAliasing, sw != frame.width || sh != frame.height);
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? s.sceneFbo : 0);
    glViewport(0, 0, offscreen ? sw : frame.width, offscreen ? sh : frame.height);
    glDepthMask(GL_TRUE);
    // This colour is what remains behind the canvases when there is no valid view, since the sky
    // is drawn only with one.
    glClearColor(light.skyHorizon.r, light.skyHorizon.g, light.skyHorizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (view.valid) {
        State::FrameUniforms& u = s.frameUniforms;
        u.viewProjection = view.viewProjection;
        u.lightViewProjection = lightViewProjection;
        u.cameraPos = view.position;
        u.lightDir = light.direction;
        const float i = light.intensity;
        // Intensity scales the directional light alone; ambient light goes in as it is.
        u.lightColor = {light.color.r * i, light.color.g * i, light.color.b * i};
        u.ambient = {light.ambient.r, light.ambient.g, light.ambient.b};
        u.fogColor = {light.fogColor.r, light.fogColor.g, light.fogColor.b};
        u.fogStart = light.fogStart;
        u.fogEnd = light.fogEnd;
        u.shadowStrength = std::clamp(light.shadowStrength, 0.0f, 1.0f);
        u.shadowTexel = 1.0f / static_cast<float>(std::max(q.shadowMapSize, 1));
        // Any tap count below 4 means the one-tap variant, so 2 or 3 does not fail but costs and
        // looks like 1.
        u.shadowVariant = !shadows ? 0 : q.shadowTaps >= 4 ? 2 : 1;
        // The shadow, particle or canvas program may still be bound, so the first run has to
        // switch.
        s.currentMesh = -1;

        glEnable(GL_DEPTH_TEST);
        // Less or equal, not less, lets the sky pass at the far plane, where the depth is still
        // the cleared 1.0.
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glActiveTexture(GL_TEXTURE1);
        // Without shadows the white texture fills the unit; the variants then used are compiled
        // without SHADOW_TAPS.
        glBindTexture(GL_TEXTURE_2D, shadows ? s.shadowTexture : s.whiteTexture);
        glBindSampler(1, s.shadowSampler);
        // Unit 0 stays active for the rest of the pass, because TextureId and DrawRun bind on it.
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, s.repeatSampler);

        // Opaque runs come first in the list; the sky fills what they left
        // (tested against their depth, so covered pixels cost nothing), then
        // blending starts at the first transparent run.
        bool skyDrawn = false;
        glDisable(GL_BLEND);
        for (size_t r = 0; r < s.runs.size(); ++r) {
            if (s.runs[r].entity->material.transparent() && !skyDrawn) {
                skyDrawn = true;
                s.DrawSky(view, light);
                glEnable(GL_BLEND);
                // Has to follow DrawSky, which turns depth writes back on. Transparent runs are
                // hidden by opaque things but do not hide one another.
                glDepthMask(GL_FALSE);
            }
            s.DrawRun(s.runs[r], false);
        }
        // With no transparent run the loop never reached the sky, so it is drawn here.
        if (!skyDrawn) s.DrawSky(view, light);
        glDepthMask(GL_TRUE);
        // Takes the comparing sampler off unit 1, so a later user of that unit gets the texture's
        // own settings.
        glBindSampler(1, 0);
        if (frame.particles) s.DrawParticles(*frame.particles, view, light);
    }

    if (offscreen) {
        GLuint source = s.sceneFbo;
        // At equal sizes the blit further down resolves the samples by itself, so this extra step
        // is needed only when the picture is both multisampled and scaled.
        if (s.sceneSamples > 0 && (sw != frame.width || sh != frame.height)) {
            // A multisampled picture resolves at its own size before it is stretched.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolveFbo);
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            source = s.resolveFbo;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, frame.width, frame.height, GL_COLOR_BUFFER_BIT,
                          sw == frame.width && sh == frame.height ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The canvases, at the window's full size.
    if (frame.ui && !frame.ui->batches.empty()) {
        // The view may have left a smaller, scaled viewport behind.
        glViewport(0, 0, frame.width, frame.height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Alpha uses a source factor of 1. Half-transparent over opaque then gives 0.5 + 0.5 = 1,
        // where the colour's factors would give 0.25 + 0.5 = 0.75 and leave the result
        // see-through.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(s.ui.id);
        // Vertices are in the canvas's own pixels; uiWidth and uiHeight give its size where it
        // differs from the window's, and 0 means the window's size.
        glUniform2f(s.ui.Uniform("uScreen"), static_cast<float>(frame.uiWidth > 0 ? frame.uiWidth : frame.width),
                    static_cast<float>(frame.uiHeight > 0 ? frame.uiHeight : frame.height));
        glUniform1i(s.ui.Uniform("uTexture"), 0);
        glBindVertexArray(s.uiVao);
        const UiDrawList& ui = *frame.ui;
        glBindBuffer(GL_ARRAY_BUFFER, s.uiVbo);
        // Keeps the largest size seen, so the storage requested stays the same from frame to frame
        // unless the canvases outgrow it.
        s.uiVertexCapacity = std::max(ui.vertices.size(), s.uiVertexCapacity);
        Refill(GL_ARRAY_BUFFER, s.uiVertexCapacity * sizeof(UiVertex), ui.vertices.size() * sizeof(UiVertex),
               ui.vertices.data(), GL_STREAM_DRAW);
        s.uiIndexCapacity = std::max(ui.indices.size(), s.uiIndexCapacity);
        // Reaches uiIbo only because uiVao is bound; with another vertex array bound, that one's
        // index buffer would be overwritten.
        Refill(GL_ELEMENT_ARRAY_BUFFER, s.uiIndexCapacity * 4, ui.indices.size() * 4, ui.indices.data(), GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, s.clampSampler);
        for (const UiBatch& b : ui.batches) {
            // Begin can open a batch that never receives a triangle.
            if (b.indexCount == 0) continue;
            glBindTexture(GL_TEXTURE_2D, s.TextureId(b.texture));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<size_t>(b.firstIndex) * 4));
        }
        glBindSampler(0, 0);
        glDisable(GL_BLEND);
    }
    // Leaves no vertex array bound, so a later index buffer binding cannot change one of these by
    // accident.
    glBindVertexArray(0);
}

bool GlBackend::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height)
{
    if (!s_->ok || s_->lastWidth <= 0) return false;
    width = s_->lastWidth;
    height = s_->lastHeight;
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * static_cast<size_t>(height));
    // Reads the window's framebuffer, where Render leaves the finished picture. This belongs
    // before the buffers are swapped, as the back buffer's contents are undefined afterwards.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads bottom row first; pictures are written top row first.
    std::vector<uint8_t> line(row);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        // Swaps rows from the outside in. With a height of 5, rows 0 and 4 change places, then 1
        // and 3, and row 2 stays where it is.
        uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(line.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, line.data(), row);
    }
    // Blending leaves varying alpha in the window, which would make parts of a saved picture
    // see-through.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace sq
