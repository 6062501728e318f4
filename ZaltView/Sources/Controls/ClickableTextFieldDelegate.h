#pragma once

namespace zaltview {

class ClickableTextField;

// Told of clicks on a `ClickableTextField`, at the release of the mouse button. Main thread.
class ClickableTextFieldDelegate {
public:
    virtual ~ClickableTextFieldDelegate() = default;

    virtual void clickableTextFieldClicked(ClickableTextField &field) = 0;
};

} // namespace zaltview
