// The yardstick of start-up: a bare Qt window holding a text edit, at Zalt's default window size,
// with nothing else. bench/startup-figures.sh times it beside Zalt.
#include <QApplication>
#include <QTextEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextEdit edit;
    edit.resize(500, 500);
    edit.show();
    return app.exec();
}
