#pragma once

#include <memory>
#include <string>
#include <vector>

namespace sq {

class GameObject;

// A loaded scene: it owns its objects, in creation order (which, for a scene
// read from a file, is the file's order).
//
// Each object knows its slot in the list, so a destroy or a move takes its
// subtree out at the subtree's cost: it leaves empty slots, and the list
// closes them up in one order-keeping pass once they are half of it (never
// while a teardown walks the list by index). Readers of objects() skip the
// empty slots.
class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::vector<GameObject*>& rootObjects() const { return roots_; }
    // In creation order, with empty slots (null) where objects left.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }

private:
    friend class GameObject;
    friend class SceneLoader;
    friend class Transform;

    // Appends an object and tells it its slot.
    void Add(std::unique_ptr<GameObject> object);
    // Takes objects of this scene out of their slots, leaving the slots
    // empty; they come back in the scene's order (the list is sorted so).
    std::vector<std::unique_ptr<GameObject>> Take(std::vector<GameObject*>& objects);
    // Closes up the empty slots once they are half the list, unless a walk
    // holds the list by index.
    void CompactIfSparse();

    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    size_t holes_ = 0;
    int walks_ = 0;  // teardowns walking objects_ by index
    std::vector<GameObject*> roots_;
};

}  // namespace sq
