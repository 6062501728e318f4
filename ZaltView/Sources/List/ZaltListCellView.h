#pragma once

#include "Controls/ClickableTextFieldDelegate.h"
#include "Controls/MomentaryImageButtonDelegate.h"
#include "ZaltView/ZaltListCellViewDelegate.h"
#include "ZaltView/ZaltListWindow.h"

#include <QWidget>

#include <optional>

namespace zaltview {

class ClickableTextField;
class MomentaryImageButton;
class ZaltListSelectedMarkView;

// One row of the document list: the title (a `ClickableTextField`), a delete button shown while the
// pointer is inside the row, and a selection mark that stays hidden (the selected row is shown by its
// title colour). The row draws no background of its own.
//
// Rows are made, configured and recycled by `ZaltListView` only. `itemID`, `selected` and `theme` are
// plain stores: whoever changes them applies the change (`updateTheme`, the title's `alwaysActive`).
// The delegate is not owned: it must outlive the row or be cleared. Main thread only.
class ZaltListCellView : public QWidget,
                         public ClickableTextFieldDelegate,
                         public MomentaryImageButtonDelegate {
    Q_OBJECT

public:
    explicit ZaltListCellView(QWidget *parent = nullptr);

    ZaltListCellViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ZaltListCellViewDelegate *delegate) { m_delegate = delegate; }

    std::optional<QString> itemID() const { return m_itemID; }
    void setItemID(std::optional<QString> id) { m_itemID = std::move(id); }

    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }

    ZaltListWindow::Theme theme() const { return m_theme; }
    void setTheme(ZaltListWindow::Theme theme) { m_theme = theme; }

    // Owned by the row.
    ClickableTextField *label() const { return m_label; }
    MomentaryImageButton *deleteButton() const { return m_deleteButton; }
    ZaltListSelectedMarkView *selectedMarkView() const { return m_selectedMarkView; }

    // Drops the hover look: the delete button is hidden, the title is in its normal colour (also
    // clearing `alwaysActive`) and the delete button forgets the pointer.
    void reset();
    // Applies `theme` to the title colours and the delete button's images.
    void updateTheme();

    void clickableTextFieldClicked(ClickableTextField &field) override;
    void momentaryImageButtonClicked(MomentaryImageButton &button) override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUp();

    ZaltListCellViewDelegate *m_delegate = nullptr;
    std::optional<QString> m_itemID;
    bool m_selected = false;
    ZaltListWindow::Theme m_theme = ZaltListWindow::Theme::light;
    ClickableTextField *m_label = nullptr;
    MomentaryImageButton *m_deleteButton = nullptr;
    ZaltListSelectedMarkView *m_selectedMarkView = nullptr;
};

} // namespace zaltview
