#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

namespace sq {

// Keyframed local pose curves for the bones under an animator, each bone
// named by its path from the animator's object ("" is that object itself,
// "Body/Head" a grandchild). Values between keys are interpolated linearly
// (rotations by slerp); before the first key and after the last the end keys
// hold. A clip is plain data, shared by every animator that plays it. Its
// events fire once per pass through the clip, and only while it is the state
// being played or faded into, never while it fades out.
class AnimationClip {
public:
    struct VectorKey {
        float time = 0;  // seconds from the start of the clip
        Vector3 value;
    };
    struct RotationKey {
        float time = 0;  // seconds from the start of the clip
        Quaternion value;
    };
    // The curves of one bone. A curve with no keys leaves that part of the
    // bone alone. Rotation comes from `rotation` (slerped) or, if that is
    // empty, from `euler` (degrees, each angle interpolated on its own, so one
    // segment may turn a bone further than half a turn).
    // The arc from one rotation key to the next, worked out by Finish() so
    // that sampling a slerp costs one sine and cosine rather than an arc
    // cosine, two sines and a normalization.
    struct RotationArc {
        float angle = 0;  // radians
        float cosAngle = 1;
        float inverseSin = 0;  // 0 when the keys are too close to need a slerp
    };
    struct Bone {
        std::string path;
        std::vector<VectorKey> position;
        std::vector<RotationKey> rotation;
        std::vector<VectorKey> euler;
        std::vector<VectorKey> scale;
        std::vector<RotationArc> rotationArcs;  // per rotation key to the next; filled by Finish()

        bool animatesPosition() const { return !position.empty(); }
        bool animatesRotation() const { return !rotation.empty() || !euler.empty(); }
        bool animatesScale() const { return !scale.empty(); }
    };

    // A named operation the animator calls on its object's components when
    // playback passes `time` (footsteps, the moment a blow lands).
    struct Event {
        float time = 0;  // seconds from the start of the clip
        std::string function;
    };

    std::string name;
    float length = 0;  // seconds; 0: up to the last key
    bool loop = true;  // what a state playing this clip does unless it says otherwise
    std::vector<Bone> bones;
    std::vector<Event> events;  // in time order once finished

    // The curves of the bone at `path`, added if new.
    Bone& BoneAt(std::string_view path);

    // Puts every curve's keys in time order, turns each rotation key into the
    // hemisphere of the one before (the same rotation, so each segment takes
    // the short way), and settles the length; call once the curves are filled
    // in. A clip is not changed after it is shared.
    void Finish();

    // The clip's length for timing: a clip with no length (a single pose)
    // counts one second, as an empty state does, so exit times still work.
    float duration() const { return length > 0 ? length : 1.0f; }

    // Curve values at `time` seconds (clamped to the keys).
    static Vector3 Sample(const std::vector<VectorKey>& keys, float time);
    static Quaternion Sample(const std::vector<RotationKey>& keys, float time);
    static Quaternion SampleRotation(const Bone& bone, float time);
};

}  // namespace sq
