#pragma once

#include <QLabel>

namespace zaltapp {

// A short notice the window keeps in view until it is no longer true (a document that cannot be
// saved) or the person has read it (where the last session's unsaved text was kept): wrapped text
// on a tinted band, which reports a click, or Space or Return while it has the focus (it takes it by
// Tab too, and then shows a ring in its text colour). Its text can be selected, so a path it names
// can be copied. Main thread only.
class NoticeField : public QLabel {
    Q_OBJECT

public:
    explicit NoticeField(QWidget *parent = nullptr);

    // The band's colours; selected text shows in them the other way round.
    void setColors(const QColor &text, const QColor &background);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace zaltapp
