#pragma once

namespace zaltview {

class MomentaryImageButton;

// Told of every click of a `MomentaryImageButton`, at the moment the mouse button goes down.
// Called on the main thread, synchronously from the button's mouse handling.
class MomentaryImageButtonDelegate {
public:
    virtual ~MomentaryImageButtonDelegate() = default;

    virtual void momentaryImageButtonClicked(MomentaryImageButton &button) = 0;
};

// Told when the pointer enters and leaves a `MomentaryImageButton`. Called on the main thread.
class MomentaryImageButtonMouseTrackingDelegate {
public:
    virtual ~MomentaryImageButtonMouseTrackingDelegate() = default;

    virtual void momentaryImageButtonMouseEntered(MomentaryImageButton &button) = 0;
    virtual void momentaryImageButtonMouseExited(MomentaryImageButton &button) = 0;
};

} // namespace zaltview
