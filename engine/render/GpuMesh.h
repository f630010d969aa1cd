#pragma once
// A primitive mesh uploaded into a vertex array: position at attribute 0,
// normal at attribute 1, 16-bit indices.
#include "engine/render/GlHeaders.h"
#include "engine/render/PrimitiveMesh.h"

namespace engine {

class GpuMesh {
public:
    GpuMesh() = default;
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    void Upload(const PrimitiveMesh& mesh);
    void Release();
    void Draw() const;

private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint ibo_ = 0;
    GLsizei indexCount_ = 0;
};

} // namespace engine
