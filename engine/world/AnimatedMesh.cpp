#include "engine/world/AnimatedMesh.h"

#include "engine/graphics/Texture.h"
#include "engine/world/StaticMesh.h"

#include <utility>
#include <vector>

namespace Lanthorn {

// [SECTION] Containers and frames

MeshContainer::~MeshContainer()
{
    for (auto* list : {&diffuseTextures, &bumpTextures, &reflectionTextures})
        for (BaseTexture* texture : *list)
            if (texture)
                texture->release();
    if (mesh)
        mesh->release();
    if (sourceMesh)
        sourceMesh->release();
    // The chain of next containers, freed one after the other.
    MeshContainer* rest = next;
    next = nullptr;
    while (rest) {
        MeshContainer* following = rest->next;
        rest->next = nullptr;
        delete rest;
        rest = following;
    }
}

MeshFrame::MeshFrame()
{
    D3DXMatrixIdentity(&transformationMatrix);
    D3DXMatrixIdentity(&combinedMatrix);
}

void freeFrames(MeshFrame* frame)
{
    std::vector<MeshFrame*> pending;
    if (frame)
        pending.push_back(frame);
    while (!pending.empty()) {
        MeshFrame* current = pending.back();
        pending.pop_back();
        if (current->sibling)
            pending.push_back(current->sibling);
        if (current->firstChild)
            pending.push_back(current->firstChild);
        delete current->meshContainer;
        delete current;
    }
}

// [SECTION] AnimatedMesh

AnimatedMesh::AnimatedMesh(const std::wstring& name) : NamedObject(name) {}

AnimatedMesh::~AnimatedMesh()
{
    freeFrames(m_rootFrame);
}

void AnimatedMesh::setRootFrame(MeshFrame* root)
{
    if (root == m_rootFrame)
        return;
    freeFrames(m_rootFrame);
    m_rootFrame = root;
}

void AnimatedMesh::updateFrameMatrices(MeshFrame* frame, const D3DXMATRIX* parent)
{
    if (!frame)
        frame = m_rootFrame;
    if (!frame)
        return;
    // Each entry is a frame with the parent matrix it and its next siblings take (null: none);
    // worked through with a list, not by recursion, so deep hierarchies cannot exhaust the stack.
    struct Step {
        MeshFrame* frame;
        const D3DXMATRIX* parent;
    };
    std::vector<Step> pending{{frame, parent}};
    while (!pending.empty()) {
        Step step = pending.back();
        pending.pop_back();
        MeshFrame* current = step.frame;
        if (step.parent)
            D3DXMatrixMultiply(&current->combinedMatrix, &current->transformationMatrix, step.parent);
        else
            current->combinedMatrix = current->transformationMatrix;
        if (current->sibling)
            pending.push_back({current->sibling, step.parent});
        if (current->firstChild)
            pending.push_back({current->firstChild, &current->combinedMatrix});
    }
}

} // namespace Lanthorn
