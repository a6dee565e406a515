#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderBackend.h"

namespace sq {

// The OpenGL backend: GL 3.3 core on desktops, GLES 3.0 on phones, functions
// through libepoxy. Made while the window's context is current, and used
// only on that thread. Meshes and textures are uploaded on first sight and
// again when their version moves; repeated mesh-and-material pairs are drawn
// instanced, one call per run of the sorted list.
class GlBackend final : public RenderBackend {
public:
    // Reads the shaders from `shaderDirectory`; ok() tells whether they built.
    explicit GlBackend(std::string shaderDirectory);
    ~GlBackend() override;

    bool ok() const;
    const char* name() const override { return "gl"; }
    bool drawsPictures() const override { return true; }
    void Render(const RenderFrame& frame) override;
    void ReleaseMesh(const Mesh& mesh) override;
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;

    // What the driver says it is ("OpenGL ES 3.2 Mesa ..."), for the log.
    std::string description() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace sq
