/*
 * Makes a label that ignores the pointer, text interaction and keyboard focus.
 */
#include "UnclickableTextField.h"

namespace zaltapp {

UnclickableTextField::UnclickableTextField(QWidget *parent) : QLabel(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
}

} // namespace zaltapp
