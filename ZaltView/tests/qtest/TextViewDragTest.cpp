// Dragging the calculator's selection, on a private X server (Xvfb): the window system's own drag,
// which the offscreen platform does not run. To another program's text field the drag proposes a
// copy and the text stays; within the calculator's text it moves.
#include "ZaltView/CalculatorView.h"
#include "support/PrivateXServer.h"

#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace zaltview;

namespace {

// What a drag over a text field of another program proposes, as the field hears of it.
class ProposedActions final : public QObject {
public:
    QList<Qt::DropAction> proposed;

    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)
            proposed.append(static_cast<QDropEvent *>(event)->proposedAction());
        return false;
    }
};

} // namespace

class TextViewDragTest : public QObject {
    Q_OBJECT

private:
    // Another program's text field, whose drag events `actions` records.
    ProposedActions actions;
    std::unique_ptr<QLineEdit> target;
    std::unique_ptr<CalculatorView> view;

    QWindow *viewWindow() const { return view->windowHandle(); }
    // Where `position` of the text stands in the view's window.
    QPoint pointAt(qsizetype position) const
    {
        QTextCursor cursor = view->textView()->textCursor();
        cursor.setPosition(int(position));
        const QRect caret = view->textView()->cursorRect(cursor);
        return view->textView()->viewport()->mapTo(view.get(), caret.center() + QPoint(2, 0));
    }
    // Presses on the selection and drags it to `to` in `window`, where it lets go. The window
    // system's drag runs its own event loop: the moves after the first come from within it.
    void drag(QWindow *window, QPoint to)
    {
        const QPoint from = pointAt(view->textView()->selectedRange().location + 1);
        QTest::mousePress(viewWindow(), Qt::LeftButton, {}, from);
        QTimer::singleShot(50, this, [this, window, to] {
            QTest::mouseMove(window, to - QPoint(4, 0));
            QTest::mouseMove(window, to);
            QTimer::singleShot(50, this, [window, to] {
                QTest::mouseMove(window, to + QPoint(1, 0));
                QTest::mouseRelease(window, Qt::LeftButton, {}, to + QPoint(1, 0));
            });
        });
        QTest::mouseMove(viewWindow(), from + QPoint(QApplication::startDragDistance() + 4, 0));
        QTRY_VERIFY(!QGuiApplication::mouseButtons());
    }

private slots:
    void init()
    {
        view = std::make_unique<CalculatorView>();
        view->setGeometry(0, 0, 400, 300);
        view->setText(QStringLiteral("12 + 3\nrent 800\n4 * 5"));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        target = std::make_unique<QLineEdit>();
        target->installEventFilter(&actions);
        actions.proposed.clear();
        target->setGeometry(500, 40, 250, 40);
        target->show();
        QVERIFY(QTest::qWaitForWindowExposed(target.get()));
    }
    void cleanup()
    {
        target.reset();
        view.reset();
    }

    void aDragToAnotherProgramCopies()
    {
        view->setSelectedRange({7, 8}); // "rent 800"
        drag(target->windowHandle(), target->rect().center());

        QVERIFY(!actions.proposed.isEmpty());
        for (const Qt::DropAction action : std::as_const(actions.proposed))
            QCOMPARE(action, Qt::CopyAction);
        QCOMPARE(target->text(), QStringLiteral("rent 800"));
        QCOMPARE(view->text(), QStringLiteral("12 + 3\nrent 800\n4 * 5"));
    }

    void aDragWithinTheTextMoves()
    {
        view->setSelectedRange({7, 8}); // "rent 800"
        drag(viewWindow(), pointAt(0) - QPoint(4, 0));

        QVERIFY(actions.proposed.isEmpty());
        QCOMPARE(view->text(), QStringLiteral("rent 80012 + 3\n\n4 * 5"));
    }
};

int main(int argc, char **argv)
{
    // The server is started before the application, which connects to it.
    zalttest::PrivateXServer server(QStringLiteral("800x400x24"));
    if (server.display().isEmpty()) {
        qWarning("Xvfb is not installed or did not start: no drag to test");
        return 0;
    }
    qputenv("DISPLAY", server.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TextViewDragTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TextViewDragTest.moc"
