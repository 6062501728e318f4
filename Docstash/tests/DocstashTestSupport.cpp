/*
 * Provides test helpers: the one application object the store's event-loop reports need, a
 * presenter's rows as entry ids, and dates made from seconds.
 */
#include "DocstashTestSupport.h"

#include <QStandardPaths>

namespace docstashtest {

QCoreApplication *coreApplication()
{
    // Reuses an existing application, so test mode and the names are set only on the first call.
    if (QCoreApplication *app = QCoreApplication::instance())
        return app;
    QStandardPaths::setTestModeEnabled(true);
    // These are static because the application keeps using argc and argv after this function
    // returns.
    static int argc = 1;
    static char name[] = "DocstashTests";
    static char *argv[] = {name, nullptr};
    // Never destroyed: it must outlive every test and Qt's own global objects.
    auto *app = new QCoreApplication(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("velmor-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("DocstashTests"));
    return app;
}

QStringList presenterIds(const docstash::DocstashPresenter &presenter)
{
    QStringList ids;
    for (int row = 0; row < presenter.entriesCount(); ++row) {
        const auto entry = presenter[row];
        ids << (entry ? entry->entryId : QStringLiteral("<none>"));
    }
    return ids;
}

platform::Date dateAt(double seconds)
{
    return platform::Date::fromSecondsSinceReferenceDate(seconds);
}

} // namespace docstashtest
