#include "engine/render3d/CameraManager.h"

#include "engine/render3d/Camera.h"

#include <algorithm>

namespace Lanthorn {

CameraManager* CameraManager::getInstance()
{
    static CameraManager manager;
    return &manager;
}

CameraManager::~CameraManager()
{
    std::vector<Camera*> cameras;
    cameras.swap(m_cameras);
    m_activeCamera = nullptr;
    for (Camera* camera : cameras)
        camera->release();
}

Camera* CameraManager::getCamera(const std::wstring& name) const
{
    for (Camera* camera : m_cameras)
        if (camera->getName() == name)
            return camera;
    return nullptr;
}

bool CameraManager::addCamera(Camera* camera)
{
    if (!camera || std::find(m_cameras.begin(), m_cameras.end(), camera) != m_cameras.end())
        return false;
    camera->addRef();
    m_cameras.push_back(camera);
    return true;
}

bool CameraManager::removeCamera(Camera* camera)
{
    auto it = std::find(m_cameras.begin(), m_cameras.end(), camera);
    if (it == m_cameras.end())
        return false;
    m_cameras.erase(it);
    if (m_activeCamera == camera)
        m_activeCamera = nullptr;
    camera->release();
    return true;
}

} // namespace Lanthorn
