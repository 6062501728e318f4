#pragma once

namespace zaltapp {

class ImageButton;

// Told when the pointer enters and leaves an ImageButton. Called on the main thread, synchronously
// from the button's event handling. Not owned by the button.
class ImageButtonDelegate {
public:
    virtual ~ImageButtonDelegate() = default;

    virtual void imageButtonMouseEnter(ImageButton *button) = 0;
    virtual void imageButtonMouseExit(ImageButton *button) = 0;
};

} // namespace zaltapp
