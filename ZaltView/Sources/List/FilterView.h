#pragma once

#include "Controls/MomentaryImageButtonDelegate.h"
#include "ZaltView/FilterViewDelegate.h"
#include "ZaltView/ZaltListWindow.h"

#include <QWidget>

class QLabel;

namespace zaltview {

class MomentaryImageButton;
class TextFieldWithCustomizableCaret;

// The search row of the document list: a magnifier, a text field and a clear button on a rounded
// background. Every change of the text by the user is reported to the delegate at once (no delay, no
// trimming). The clear button is shown exactly while the field holds text. While the field has the
// keyboard focus, a ring goes round the row.
//
// The delegate is not owned: it must outlive the view or be cleared (nullptr). Main thread only.
class FilterView : public QWidget, public MomentaryImageButtonDelegate {
    Q_OBJECT

public:
    explicit FilterView(QWidget *parent = nullptr);

    FilterViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(FilterViewDelegate *delegate) { m_delegate = delegate; }

    // A plain store; `updateTheme` applies it.
    ZaltListWindow::Theme theme() const { return m_theme; }
    void setTheme(ZaltListWindow::Theme theme) { m_theme = theme; }

    // Owned by the view.
    QLabel *searchImageView() const { return m_searchImageView; }
    TextFieldWithCustomizableCaret *textField() const { return m_textField; }
    MomentaryImageButton *clearSearchButton() const { return m_clearSearchButton; }

    // Hides the clear button exactly while the field is empty. The owner calls it after setting the text.
    void updateClearButton();
    // Applies `theme`: the placeholder, the text, caret, selection and placeholder colours, the
    // magnifier and the clear button's images.
    void updateTheme();
    // Empties the field as the clear button does, and reports the change.
    void clearSearch();

    void momentaryImageButtonClicked(MomentaryImageButton &button) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textEdited(const QString &text);

    FilterViewDelegate *m_delegate = nullptr;
    ZaltListWindow::Theme m_theme = ZaltListWindow::Theme::light;
    QLabel *m_searchImageView = nullptr;
    TextFieldWithCustomizableCaret *m_textField = nullptr;
    MomentaryImageButton *m_clearSearchButton = nullptr;
};

} // namespace zaltview
