// The main of every GoogleTest program.
#include <QCoreApplication>
#include <QEvent>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Tests leave their application alive, and with it every network access manager that has not
    // been deleted yet. Each runs a thread of its own that may still be connecting; it must stop
    // before exit() takes down the statics it uses.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qDeleteAll(application->findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly));
    }
    return result;
}
